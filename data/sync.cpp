/*
 * Translates between the type codes of marks and comments and their data-file tags through one
 * table, which both directions search row by row. The wxString form is built from the byte form,
 * so the two cannot differ.
 */
#include "data/sync.h"

namespace {

struct cSyncTag {
  int32_t typeCode;
  const char* tag;
};

// Codes above 8 that are not listed tag "CO"; others that are not listed have no tag.
constexpr cSyncTag kSyncTags[] = {
    // clang-format off
    {kSyncChartStart,          "SCHS"},
    {kSyncChartEnd,            "SCHE"},
    {kSyncLightCurveStart,     "SLCS"},
    {kSyncLightCurveEnd,       "SLCE"},
    {kSyncInductionCurveStart, "SICS"},
    {kSyncInductionCurveEnd,   "SICE"},
    {kSyncRecoveryStart,       "SRES"},
    {kSyncSpectrum,            "SPEC"},
    {kSyncComment,             "C"},
    {kSyncDeviceLine,          "D"},
    // clang-format on
};

}  // namespace

std::string_view SyncTypeTagBytes(int32_t typeCode) {
  for (const auto& row : kSyncTags) {
    if (row.typeCode == typeCode) return row.tag;
  }
  // User comments (11) have no row and end here as "CO", while 6 lies below kSyncSpectrum and gets
  // the empty tag.
  return typeCode > kSyncSpectrum ? "CO" : "";
}

wxString SyncTypeTag(int32_t typeCode) {
  const std::string_view tag = SyncTypeTagBytes(typeCode);
  return wxString::FromAscii(tag.data(), tag.size());
}

int32_t SyncTypeOfTag(std::string_view tag) {
  if (tag == "S") return kSyncChartStart;
  for (const auto& row : kSyncTags) {
    // The limit keeps "C" and "D" out: their codes 10 and 12 exceed 8, so both tags give -1.
    if (row.typeCode <= kSyncSpectrum && tag == row.tag) return row.typeCode;
  }
  return -1;
}

cSync::cSync(int64_t time, int32_t typeCode, const wxString& description, const wxString& text)
    : cRecord(typeCode, time), text(text), description(description) {}

wxString cSync::GetTypeTag() const { return SyncTypeTag(GetTypeCode()); }

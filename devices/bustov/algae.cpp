// The algae-analysis answer "XC" of a bus fluorometer: a measurement record with the fluorescence at four
// wavelengths and the chlorophyll per algae group, or, in reference mode, the stored reference spectra as
// device settings.
#include <algorithm>
#include <map>

#include "core/tools/hexparse.h"
#include "data/dynmeasure.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"

namespace {

enum eAlgaeReading { arU2, arU4, arW, arL };

// Slots of the fields that carry no value type.
constexpr int kRecordNumber = -1;
constexpr int kFurther1 = -2, kFurther2 = -3, kFurther3 = -4;

struct AlgaeField {
  int position;
  eAlgaeReading reading;
  int slot;             // value type, or one of the slots above
  const char* setting;  // the device setting of the reference read-back
};

// Positions in the text after the address and "XC"; the first 4 characters are not used.
const AlgaeField kAlgaeFields[] = {
    // pos  reading slot           setting
    // clang-format off
    {   4, arU4, kRecordNumber, nullptr},
    {   8, arW,  178,           "ALGAE_REF_CYANO_F450"},
    {  12, arW,  179,           "ALGAE_REF_CYANO_F520"},
    {  16, arW,  180,           "ALGAE_REF_CYANO_F630"},
    {  20, arW,  181,           "ALGAE_REF_CYANO_F660"},
    {  24, arW,  184,           "ALGAE_REF_GREEN_F450"},
    {  28, arW,  185,           "ALGAE_REF_GREEN_F520"},
    {  32, arW,  186,           "ALGAE_REF_GREEN_F630"},
    {  36, arW,  187,           "ALGAE_REF_GREEN_F660"},
    {  40, arW,  190,           "ALGAE_REF_BROWN_F450"},
    {  44, arW,  191,           "ALGAE_REF_BROWN_F520"},
    {  48, arW,  192,           "ALGAE_REF_BROWN_F630"},
    {  52, arW,  193,           "ALGAE_REF_BROWN_F660"},
    {  56, arU2, 182,           "ALGAE_REF_CYANO_GAIN"},
    {  58, arU2, 188,           "ALGAE_REF_GREEN_GAIN"},
    {  60, arU2, 194,           "ALGAE_REF_BROWN_GAIN"},
    {  62, arL,  183,           "ALGAE_REF_CYANO_CHLOROPHYLL"},
    {  70, arL,  189,           "ALGAE_REF_GREEN_CHLOROPHYLL"},
    {  78, arL,  195,           "ALGAE_REF_BROWN_CHLOROPHYLL"},
    {  86, arU4, 168,           nullptr},
    {  90, arU4, 169,           nullptr},
    {  94, arU4, 170,           nullptr},
    {  98, arU4, 171,           nullptr},
    { 102, arU2, 176,           nullptr},
    { 104, arU4, 177,           nullptr},
    { 108, arW,  kFurther1,     nullptr},
    { 112, arW,  kFurther2,     nullptr},
    { 116, arW,  kFurther3,     nullptr},
    { 120, arL,  172,           nullptr},
    { 128, arL,  173,           nullptr},
    { 136, arL,  174,           nullptr},
    // clang-format on
};

constexpr int kChlCyano = 172, kChlGreen = 173, kChlBrown = 174, kChlTotal = 175;

// The published result list, in order; the reference values of a group go out as no value when the group's
// chlorophyll has none.
const int kListOrder[] = {178, 179, 180, 181, 184, 185,       186,       187,       190, 191, 192,
                          193, 168, 169, 170, 171, kFurther1, kFurther2, kFurther3, 172, 173, 174};
struct AlgaeGroup {
  int chlorophyll;
  int firstReference;
};
const AlgaeGroup kGroups[] = {{kChlCyano, 178}, {kChlGreen, 184}, {kChlBrown, 190}};

// The reference settings in the order they are stored: per group F450 to F660, chlorophyll, gain.
const int kReferenceOrder[] = {178, 179, 180, 181, 183, 182, 184, 185, 186,
                               187, 189, 188, 190, 191, 192, 193, 195, 194};

constexpr int kFirstAlgaeType = 168, kLastAlgaeType = 195;
constexpr int kAlgaeModelNumber = 37;

int Width(eAlgaeReading reading) {
  switch (reading) {
    case arU2: return 2;
    case arU4:
    case arW: return 4;
    case arL: return 8;
  }
  return 0;
}

// A field that the text does not hold whole has no value: a short answer must not pass a few digits off as
// a measured value.
int32_t ReadField(const wxString& text, const AlgaeField& field) {
  const size_t width = size_t(Width(field.reading));
  if (size_t(field.position) + width > text.length()) return NO_VALUE;
  const wxString digits = text.Mid(size_t(field.position), width);
  switch (field.reading) {
    case arW: return HexWordValue(digits, hexPlain, 1);
    case arL: return ParseHexSigned(digits);  // "80000000" is the no-value marker itself
    default: return ParseHexUnsigned(digits);
  }
}

// The sum of the groups that have a value, none when no group has one; kept inside 32 bits.
int32_t ChlorophyllTotal(std::map<int, int32_t>& values) {
  int64_t sum = 0;
  bool any = false;
  for (int id : {kChlCyano, kChlGreen, kChlBrown}) {
    if (values[id] == NO_VALUE) continue;
    sum += values[id];
    any = true;
  }
  if (!any) return NO_VALUE;
  return int32_t(std::clamp<int64_t>(sum, int64_t(NO_VALUE) + 1, INT32_MAX));
}

const char* SettingOf(int slot) {
  for (const AlgaeField& field : kAlgaeFields)
    if (field.slot == slot) return field.setting;
  return nullptr;
}

}  // namespace

std::unique_ptr<cMeasure> cBusTov::AlgaeAnalysisResult(const wxString& text, int64_t time, bool reference,
                                                       std::vector<int>* list) {
  std::map<int, int32_t> values;
  for (const AlgaeField& field : kAlgaeFields) values[field.slot] = ReadField(text, field);
  values[kChlTotal] = ChlorophyllTotal(values);

  if (list) {
    for (int slot : kListOrder) {
      bool masked = false;
      for (const AlgaeGroup& group : kGroups)
        masked |=
            slot >= group.firstReference && slot < group.firstReference + 4 && values[group.chlorophyll] == NO_VALUE;
      list->push_back(masked ? NO_VALUE : values[slot]);
    }
  }
  if (reference) {
    for (int slot : kReferenceOrder) SetVariable(SettingOf(slot), values[slot], true, false);
    return nullptr;
  }
  std::vector<int32_t> ids, recordValues;
  for (int id = kFirstAlgaeType; id <= kLastAlgaeType; ++id) {
    ids.push_back(id);
    recordValues.push_back(values[id]);
  }
  const int32_t recordNumber = values[kRecordNumber] == NO_VALUE ? 0 : values[kRecordNumber];
  return std::make_unique<cAlgaeAnalysisMeasure>(time, kAlgaeModelNumber, deviceNumber, recordNumber, ids, recordValues,
                                                 kDynKindAlgaeAnalysis, true);
}

/*
 * Works on algae reference spectra outside the charts: it recalculates stored records from them,
 * derives chlorophyll and normalised values, and writes and reads one group's reference as text.
 * Recalculation first settles which groups take part and then runs a fresh calculator over each
 * algae record that has all its measured values. FormatReferenceFile and ParseReferenceFile are
 * counterparts and must agree on keys, decimals and the "-" for no value. The parser doesn't stop
 * at bad input; it reports the problem in the result's fault text, which a caller has to check
 * before using the numbers.
 */
#include "spectrum/model/algaereferences.h"

#include <algorithm>
#include <cmath>
#include <wx/strconv.h>

#include "core/tools/codepage.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "core/valuetypeids.h"
#include "data/dataentrylist.h"
#include "data/dynmeasure.h"
#include "spectrum/model/algaecalculator.h"

const char* const kAlgaeGroupNames[3] = {"CYANO", "GREEN", "BROWN"};

namespace {

// The gain belongs with the four readings: a record lacking any of the five is not recalculated.
constexpr int kMeasuredIds[5] = {vt_F450, vt_F520, vt_F630, vt_F660, vt_PMGain};
// Lower case, because the parser lowers each key before comparing. The order must match kFileKeys
// and the numbers array, as all three share an index.
constexpr const char* kNumericKeys[5] = {"f450", "f520", "f630", "f660", "gain"};
constexpr const char* kFileKeys[5] = {"F450", "F520", "F630", "F660", "Gain"};
// How a missing value is saved.
constexpr const char* kNoValueText = "-";

wxString DecodeReferenceText(const std::string& bytes) {
  auto starts = [&](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
  // Byte-order marks are tested first and cut off, since a mark left in place would become part of
  // the first key and keep it from matching.
  if (starts("\xEF\xBB\xBF", 3)) return wxString::FromUTF8(bytes.data() + 3, bytes.size() - 3);
  if (starts("\xFF\xFE", 2)) return wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
  if (starts("\xFE\xFF", 2)) return wxString(bytes.data() + 2, wxMBConvUTF16BE(), bytes.size() - 2);
  const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
  // FromUTF8 answers an empty string for bytes that aren't valid UTF-8, which is the signal to use
  // the code page. The second test keeps a truly empty file from being taken for that case.
  return utf8.empty() && !bytes.empty() ? BytesToText(bytes) : utf8;
}

}  // namespace

cAlgaeReferenceCopies::cAlgaeReferenceCopies() {
  for (auto& group : f) std::fill(std::begin(group), std::end(group), NO_VALUE);
  std::fill(std::begin(gain), std::end(gain), NO_VALUE);
  std::fill(std::begin(chlorophyll), std::end(chlorophyll), NO_VALUE);
}

// One missing value rules out the whole group, gain and chlorophyll included.
bool cAlgaeReferenceCopies::IsSet(int group) const {
  return std::none_of(std::begin(f[group]), std::end(f[group]), [](int32_t v) { return v == NO_VALUE; }) &&
         gain[group] != NO_VALUE && chlorophyll[group] != NO_VALUE;
}

int RecalculateAlgaeRecords(cDataEntryList& entries, const cAlgaeReferenceCopies& references,
                            const std::array<bool, 3>& chosen) {
  const bool all = std::none_of(chosen.begin(), chosen.end(), [](bool on) { return on; });
  // Choosing nothing means all groups, but a group must still be set. With nothing chosen and
  // green alone reported, green alone takes part; with cyano chosen but not reported, nothing
  // does.
  std::array<bool, 3> takesPart{};
  for (int g = 0; g < 3; ++g) takesPart[size_t(g)] = (all || chosen[size_t(g)]) && references.IsSet(g);
  // Before the bus reported a reference no result can be worked out: the records keep theirs.
  if (std::none_of(takesPart.begin(), takesPart.end(), [](bool on) { return on; })) {
    WriteTraceLine("Algae recalculation: no reference of the groups chosen was reported, records left as they are");
    return 0;
  }
  int done = 0;
  for (int i = 0; i < entries.GetCount(); ++i) {
    // The record's class tells an "AA" record without making its tag's text.
    if (!dynamic_cast<const cAlgaeAnalysisMeasure*>(entries.Item(i))) continue;
    auto* record = static_cast<cDynMeasure*>(entries.ItemForChange(i, false));
    if (std::any_of(std::begin(kMeasuredIds), std::end(kMeasuredIds),
                    [&](int id) { return record->GetValue(id) == NO_VALUE; })) {
      WriteTraceLine("Algae recalculation: record " + std::to_string(i) + " lacks a measured value, left as it is");
      continue;
    }
    // A new calculator for each record keeps one record's data out of the next. Its groups are
    // cleared first, so that those not taking part stay without a reference, and the references
    // must be in place before Calculate.
    cAlgaeAnalysisCalculator calculator;
    calculator.ClearGroups();
    calculator.ReadMeasurement(*record);
    for (int g = 0; g < 3; ++g) {
      if (!takesPart[size_t(g)]) continue;
      const int32_t* f = references.f[g];
      calculator.SetReference(g, f[0], f[1], f[2], f[3], references.gain[g], references.chlorophyll[g]);
    }
    calculator.Calculate();
    calculator.WriteResults(*record);
    ++done;
  }
  return done;
}

int32_t AssignmentChlorophyll(int32_t sum, int32_t gain) {
  // Each gain step is a factor of the square root of 2: a sum of 27244 at step 28 gives 2 x 100 =
  // 200, that is 2.00. Writing 30.0 makes the subtraction floating point, so an extreme gain can't
  // overflow.
  const double c = std::round(std::pow(1.4142135623730951, 30.0 - gain) * sum / 272.44);
  // Clamping comes before the cast because converting a double outside the int range is undefined.
  // The lower bound leaves INT32_MIN out of the results, and an infinite or undefined power
  // becomes NO_VALUE.
  return std::isfinite(c) ? int32_t(std::clamp(c, double(INT32_MIN + 1), double(INT32_MAX))) : NO_VALUE;
}

std::array<wxString, 4> NormalisedReferenceTexts(const int32_t (&values)[4]) {
  std::array<wxString, 4> texts;
  texts.fill("-");
  int32_t peak = 0;
  for (int32_t v : values)
    if (v != NO_VALUE) peak = std::max(peak, v);
  // A peak of 0 must return here, as the factor below divides by it.
  if (values[0] == NO_VALUE || peak <= 0) return texts;
  // For 500, 1000, 250, 2000 the factor is 0.5 and the texts stand for 250, 500, 125 and 1000.
  const double factor = 1000.0 / peak;
  for (int k = 0; k < 4; ++k)
    if (values[k] != NO_VALUE) texts[size_t(k)] = FormatFixedPoint(int32_t(std::round(values[k] * factor)), 0, true);
  return texts;
}

std::string FormatReferenceFile(const wxString& description, const int32_t (&f)[4], int32_t gain,
                                int32_t chlorophyll) {
  // The buffer is kept in a variable because the text is copied from its memory on the next line.
  const wxScopedCharBuffer utf8 = description.utf8_str();
  std::string text = "Description=" + std::string(utf8.data(), utf8.length()) + "\r\n";
  const char* keys[4] = {"F450=", "F520=", "F630=", "F660="};
  for (int k = 0; k < 4; ++k) text += keys[k] + FormatFixedPointRaw(f[k], 0, true) + "\r\n";
  text += "Gain=" + FormatFixedPointRaw(gain, 0, true) + "\r\n";
  // Written with two decimals, as the parser reads it back: 1234 stands for 12.34.
  text += "Chlorophyll=" + FormatFixedPointRaw(chlorophyll, 2, true) + "\r\n";
  return text;
}

cReferenceFileContent ParseReferenceFile(const std::string& bytes) {
  cReferenceFileContent content;
  content.numbers.fill(NO_VALUE);
  wxString text = DecodeReferenceText(bytes);
  // Pairs are replaced before lone carriage returns, so that a CR LF counts as one line end and
  // not two.
  text.Replace("\r\n", "\n");
  text.Replace("\r", "\n");
  // The file's own way of saying "no value", as a missing value is saved; a text that reads as no number
  // otherwise is a damaged value, not a missing one.
  const auto missing = [](const wxString& value) {
    return value == kNoValueText;
  };
  std::array<bool, 5> readable{};  // the key's last value is a number or "-"
  wxString unreadable;
  bool chlorophyllSeen = false;
  // The '\0' turns off wxSplit's escape character, by default a backslash, which would otherwise
  // join a description ending in one to the next line.
  for (const wxString& line : wxSplit(text, '\n', '\0')) {
    // Splits at the first '=', so a description may contain more of them. Lines without one are
    // skipped.
    const int equals = line.Find('=');
    if (equals == wxNOT_FOUND) continue;
    const wxString key = line.Left(size_t(equals)).Lower();
    const wxString value = line.Mid(size_t(equals) + 1);
    for (int i = 0; i < 5; ++i) {
      if (key != kNumericKeys[i]) continue;
      // A repeated key overwrites both the number and its readable flag, so the last line counts.
      // The flag is needed because "-" and damaged text both end up as NO_VALUE.
      content.numbers[size_t(i)] = ParseIntOrNone(value, true);
      readable[size_t(i)] = content.numbers[size_t(i)] != NO_VALUE || missing(value);
    }
    if (key == "chlorophyll") {
      chlorophyllSeen = true;
      content.lines.push_back({cReferenceFileLine::k_Chlorophyll, value});
      // Read as the instrument's setting of two decimals will read it.
      if (unreadable.empty() && !missing(value) && ParseFixedPoint(value, 2) == NO_VALUE)
        unreadable = "Chlorophyll=" + value;
    }
    if (key == "description") content.lines.push_back({cReferenceFileLine::k_Description, value});
  }
  // The first problem found wins: the five numbers in file order, then an unreadable chlorophyll,
  // then a missing one. A missing description is accepted.
  for (int i = 0; i < 5 && content.fault.empty(); ++i)
    if (!readable[size_t(i)]) content.fault = wxString(kFileKeys[i]) + " is missing or unreadable";
  if (content.fault.empty() && !unreadable.empty()) content.fault = "\"" + unreadable + "\" cannot be read";
  if (content.fault.empty() && !chlorophyllSeen) content.fault = "Chlorophyll is missing";
  return content;
}

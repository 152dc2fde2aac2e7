/*
 * Exercises the recalculation of algae records from copies of the reference values, the
 * chlorophyll figure for an assignment, the reference texts scaled to their peak, and the text
 * file a reference is saved to. The recalculation tests put records in a cDataEntryList, run
 * RecalculateAlgaeRecords and compare the records with a calculator driven by hand or with a
 * snapshot taken before. The file tests check writing and parsing apart and then chained. Groups
 * are indexed cyano, green, brown, and a missing number is NO_VALUE in memory and "-" in text.
 */
#include "spectrum/model/algaereferences.h"

#include <gtest/gtest.h>

#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/dataentrylist.h"
#include "data/dynmeasure.h"
#include "spectrum/model/algaecalculator.h"
#include "support/referencerows.h"

namespace algaereferences_test {

constexpr int32_t N = NO_VALUE;

// The ids run without a gap from vt_F450, so a value's position is its id minus vt_F450;
// AlgaeRecord relies on that.
std::vector<int32_t> AlgaeIds() {
  std::vector<int32_t> ids;
  for (int id = vt_F450; id <= vt_RefBrownChl; ++id) ids.push_back(id);
  return ids;
}

// An "AA" record with its measurement and everything else missing.
cAlgaeAnalysisMeasure* AlgaeRecord(std::initializer_list<int32_t> measured, int32_t gain) {
  const std::vector<int32_t> ids = AlgaeIds();
  std::vector<int32_t> values(ids.size(), N);
  std::copy(measured.begin(), measured.end(), values.begin());
  values[size_t(vt_PMGain - vt_F450)] = gain;
  return new cAlgaeAnalysisMeasure(1000, 37, 1, 1, ids, values, kDynKindAlgaeAnalysis, true);
}

// The numbers differ between the groups, with gains 20, 21, 22 and chlorophyll 100, 200, 300, so
// that a mix-up of groups shows in the results.
cAlgaeReferenceCopies References() {
  cAlgaeReferenceCopies r;
  const int32_t f[3][4] = {{9000, 2500, 6000, 3000}, {3000, 9000, 1500, 500}, {1200, 2000, 4000, 9500}};
  for (int g = 0; g < 3; ++g) {
    std::copy(std::begin(f[g]), std::end(f[g]), r.f[g]);
    r.gain[g] = 20 + g;
    r.chlorophyll[g] = 100 * (g + 1);
  }
  return r;
}

std::vector<int32_t> ValuesOf(const cMeasure& m) { return {m.GetValues(), m.GetValues() + m.GetValueCount()}; }

TEST(AlgaeRecalculation, ChangesOnlyAlgaeRecordsToTheCalculatorsResult) {
  cDataEntryList entries;
  const std::vector<int32_t> ids = AlgaeIds();
  // Carries the same ids as the algae records, so the ids cannot tell it apart; its type and kind
  // have to.
  auto* other = new cUserDeviceMeasure(900, 99, 2, 1, ids, std::vector<int32_t>(ids.size(), 7), kDynKindUserDevice, true);
  entries.Add(other, true);
  entries.Add(AlgaeRecord({5000, 6000, 3000, 4000}, 18), true);
  entries.Add(AlgaeRecord({1000, 900, 800, 2000}, 25), true);
  const std::vector<int32_t> otherBefore = ValuesOf(*other);
  const cAlgaeReferenceCopies refs = References();

  struct Row {
    // No flag set means the same as all three set, hence the groups {0, 1, 2} in the first row.
    std::array<bool, 3> chosen;
    std::vector<int> groups;
    const char* shows;
  } rows[] = {
      {{false, false, false}, {0, 1, 2}, "nothing chosen: all three"},
      {{false, true, false}, {1}, "green alone"},
      {{true, false, true}, {0, 2}, "cyano and brown"},
  };
  // The rows work on the same records in turn, so a run has to clear what the one before it stored
  // for groups no longer chosen: green's F450 reference is 3000 after the second row and missing
  // after the third.
  for (const Row& r : rows) {
    entries.ClearModified();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RecalculateAlgaeRecords(entries, refs, r.chosen), 2) << r.shows;
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(entries.IsModified()) << r.shows;
    EXPECT_EQ(ValuesOf(*other), otherBefore) << r.shows;
    for (int i : {1, 2}) {
      auto& record = dynamic_cast<cAlgaeAnalysisMeasure&>(*entries.Item(i));
      cAlgaeAnalysisCalculator alone;
      alone.ClearGroups();
      alone.ReadMeasurement(record);
      for (int g : r.groups) alone.SetReference(g, refs.f[g][0], refs.f[g][1], refs.f[g][2], refs.f[g][3], refs.gain[g], refs.chlorophyll[g]);
      // gtest allows one capture of standard output at a time, so a CaptureStdout needs its
      // GetCapturedStdout before the next one starts.
      testing::internal::CaptureStdout();
      alone.Calculate();
      testing::internal::GetCapturedStdout();
      // Starts as a copy of the recalculated record, so the comparison bears on the values
      // WriteResults sets.
      cAlgaeAnalysisMeasure expected(1000, 37, 1, 1, AlgaeIds(), ValuesOf(record), kDynKindAlgaeAnalysis, true);
      alone.WriteResults(expected);
      EXPECT_EQ(ValuesOf(record), ValuesOf(expected)) << r.shows << ", record " << i;
      EXPECT_EQ(record.GetValue(vt_RefGreenF450), (r.groups == std::vector<int>{0, 2} ? N : 3000)) << r.shows;
      int64_t total = 0;
      for (int g : r.groups) total += alone.m_chlorophyll[g];
      EXPECT_EQ(record.GetValue(vt_ChlTotal), total) << r.shows;
    }
  }
}

TEST(AlgaeRecalculation, SkipsIncompleteRecordsAndUnsetGroups) {
  cDataEntryList entries;
  // One missing measured value is enough to skip a record, and so is a missing gain in the next
  // one. Either way the record keeps its values and one trace line is written.
  entries.Add(AlgaeRecord({5000, N, 3000, 4000}, 18), true);
  entries.Add(AlgaeRecord({5000, 6000, 3000, 4000}, N), true);
  const std::vector<int32_t> before0 = ValuesOf(*static_cast<cMeasure*>(entries.Item(0)));
  const std::vector<int32_t> before1 = ValuesOf(*static_cast<cMeasure*>(entries.Item(1)));
  testing::internal::CaptureStdout();
  EXPECT_EQ(RecalculateAlgaeRecords(entries, References(), {false, false, false}), 0);
  const std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
  EXPECT_EQ(ValuesOf(*static_cast<cMeasure*>(entries.Item(0))), before0);
  EXPECT_EQ(ValuesOf(*static_cast<cMeasure*>(entries.Item(1))), before1);

  // A group the bus never reported takes no part.
  cAlgaeReferenceCopies partial = References();
  // A missing gain alone makes the group unset, although its four values and its chlorophyll are
  // there.
  partial.gain[2] = N;
  EXPECT_FALSE(partial.IsSet(2));
  EXPECT_FALSE(cAlgaeReferenceCopies().IsSet(0));
  entries.Add(AlgaeRecord({5000, 6000, 3000, 4000}, 18), true);
  testing::internal::CaptureStdout();
  RecalculateAlgaeRecords(entries, partial, {false, false, false});
  testing::internal::GetCapturedStdout();
  const auto* done = static_cast<cMeasure*>(entries.Item(2));
  // Brown's result and its stored reference both stay missing, although no flag set otherwise asks
  // for all three groups.
  EXPECT_EQ(done->GetValue(vt_ChlBrown), N);
  EXPECT_EQ(done->GetValue(vt_RefBrownF450), N);
  EXPECT_NE(done->GetValue(vt_ChlCyano), N);
}

// "Recalculate" before the bus reported the references chosen, or with no instrument at all, keeps every
// record's results and leaves the data set unmodified.
TEST(AlgaeRecalculation, WithoutAReportedReferenceChangesNothing) {
  cAlgaeReferenceCopies onlyCyano;
  const cAlgaeReferenceCopies all = References();
  // Only cyano is filled in; the other groups keep the unset state of a new object. The third row
  // asks for green and brown, and the reported cyano must not step in for them.
  std::copy(std::begin(all.f[0]), std::end(all.f[0]), onlyCyano.f[0]);
  onlyCyano.gain[0] = all.gain[0];
  onlyCyano.chlorophyll[0] = all.chlorophyll[0];
  struct Row {
    cAlgaeReferenceCopies references;
    std::array<bool, 3> chosen;
    const char* shows;
  } rows[] = {
      {cAlgaeReferenceCopies(), {false, false, false}, "nothing reported"},
      {cAlgaeReferenceCopies(), {true, true, true}, "nothing reported, all chosen"},
      {onlyCyano, {false, true, true}, "only an unchosen group reported"},
  };
  for (const Row& r : rows) {
    cDataEntryList entries;
    auto* record = AlgaeRecord({5000, 6000, 3000, 4000}, 18);
    // Earlier results are planted so that a run which wiped them before finding no usable
    // reference would fail the comparison.
    record->SetValue(vt_ChlCyano, 1234);
    record->SetValue(vt_ChlTotal, 1234);
    record->SetValue(vt_AAError, 7);
    entries.Add(record, true);
    // Comes after Add, so that a mark left from filling the list is not taken for one set by the
    // recalculation.
    entries.ClearModified();
    const std::vector<int32_t> before = ValuesOf(*record);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RecalculateAlgaeRecords(entries, r.references, r.chosen), 0) << r.shows;
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(entries.IsModified()) << r.shows;
    EXPECT_EQ(ValuesOf(*static_cast<cMeasure*>(entries.Item(0))), before) << r.shows;
  }
}

TEST(AlgaeAssignment, ChlorophyllTextAgreesWithDecimalForEveryGainStep) {
  const auto rows = qvtest::ReferenceRows("tests/spectrum/model/assignment_reference.py");
  // The exact count, 427 rows of sum, gain and expected text, keeps a short or empty table from
  // passing.
  ASSERT_EQ(rows.size(), 7u * 61u);
  for (const auto& row : rows) {
    const int32_t sum = std::stoi(row[0]), gain = std::stoi(row[1]);
    EXPECT_EQ(FormatFixedPoint(AssignmentChlorophyll(sum, gain), 2, true), wxString::FromUTF8(row[2]))
        << sum << " at gain " << gain;
  }
}

TEST(AlgaeReferenceTexts, NormalisedToThePeak) {
  // The largest value becomes 1000 and the others scale with it: 3 against a peak of 8 gives 375.
  // A missing first value blanks all four texts, while one further on blanks only its own. With a
  // peak of 0 there is nothing to divide by, so all four are "-".
  struct Row {
    int32_t values[4];
    std::array<const char*, 4> texts;
  } rows[] = {
      {{250, 500, 125, 0}, {"500", "1000", "250", "0"}},
      {{3, 1, 1, 1}, {"1000", "333", "333", "333"}},
      {{N, 1, 1, 1}, {"-", "-", "-", "-"}},
      {{0, 0, 0, 0}, {"-", "-", "-", "-"}},
      {{200, N, 100, N}, {"1000", "-", "500", "-"}},
      {{1, 2, 3, 8}, {"125", "250", "375", "1000"}},
  };
  for (const Row& r : rows) {
    const auto texts = NormalisedReferenceTexts(r.values);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(texts[size_t(k)], r.texts[size_t(k)]) << r.values[0] << ", " << k;
  }
}

TEST(AlgaeReferenceFile, SavedLines) {
  // A negative number is written with a blank after the minus, "- 3", and a missing one as a lone
  // "-". Chlorophyll is held in hundredths, so 5 becomes 0.05. Lines end in CR LF, and the
  // description is written as UTF-8.
  struct Row {
    int32_t f[4];
    int32_t gain, chlorophyll;
    const char* text;
  } rows[] = {
      {{100, N, 300, 400}, -3, 5,
       "Description=Lake \xC3\xA9t\xC3\xA9\r\nF450=100\r\nF520=-\r\nF630=300\r\nF660=400\r\nGain=- 3\r\nChlorophyll=0.05\r\n"},
      {{0, 1, 2, 3}, 30, 1234,
       "Description=Lake \xC3\xA9t\xC3\xA9\r\nF450=0\r\nF520=1\r\nF630=2\r\nF660=3\r\nGain=30\r\nChlorophyll=12.34\r\n"},
      {{-12, 0, 0, 0}, N, -5,
       "Description=Lake \xC3\xA9t\xC3\xA9\r\nF450=- 12\r\nF520=0\r\nF630=0\r\nF660=0\r\nGain=-\r\nChlorophyll=- 0.05\r\n"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(FormatReferenceFile(wxString::FromUTF8("Lake \xC3\xA9t\xC3\xA9"), r.f, r.gain, r.chlorophyll), r.text);
}

TEST(AlgaeReferenceFile, LoadedLines) {
  using L = cReferenceFileLine;
  const std::string whole = "Description=a\r\nF450=100\r\nF520=200\r\nF630=300\r\nF660=400\r\nGain=- 3\r\n";
  struct Row {
    // Some literals are split because a hexadecimal escape would swallow a following F, and an
    // octal one a following digit. The UTF-16 row passes its length of 14 because the text
    // contains zero bytes.
    std::string file;
    // F450, F520, F630, F660 and gain, in this order. A missing and an unreadable value both give
    // NO_VALUE here; only the fault tells them apart.
    std::array<int32_t, 5> numbers;
    // Description and chlorophyll stay text, in file order and with repeats, whereas a repeated
    // number key keeps only its last value.
    std::vector<std::pair<L::eKind, const char*>> lines;
    const char* fault;  // "" for a file that may reach the instrument
    const char* shows;
  } rows[] = {
      {whole + "Chlorophyll=0.05\r\n", {100, 200, 300, 400, -3}, {{L::k_Description, "a"}, {L::k_Chlorophyll, "0.05"}},
       "", "a saved file"},
      {"Description=a\r\nF450=100\r\nF520=-\r\nF630=300\r\nF660=400\r\nGain=- 3\r\nChlorophyll=0.05\r\n",
       {100, N, 300, 400, -3}, {{L::k_Description, "a"}, {L::k_Chlorophyll, "0.05"}}, "", "a value saved as missing"},
      {"Description=a\r\nF450=-\r\nF520=-\r\nF630=-\r\nF660=-\r\nGain=-\r\nChlorophyll=-\r\n", {N, N, N, N, N},
       {{L::k_Description, "a"}, {L::k_Chlorophyll, "-"}}, "", "every value saved as missing"},
      {"F450=1\nF520=- \nF630=3\nF660=4\nGain=5\nChlorophyll=6\n", {1, 0, 3, 4, 5}, {{L::k_Chlorophyll, "6"}}, "",
       "a minus and a blank read as the number 0"},
      {"F450=1\nF520=2\nF630=3\nF660=4\nGain=x\nGain=-\nChlorophyll=6\n", {1, 2, 3, 4, N},
       {{L::k_Chlorophyll, "6"}}, "", "the last value counts, also when it is none"},
      {"F450=1\nF520=2\nF630=3\nF660=4\nGain=-\nGain=x\nChlorophyll=6\n", {1, 2, 3, 4, N},
       {{L::k_Chlorophyll, "6"}}, "Gain is missing or unreadable", "an unreadable value after a missing one"},
      {"f450=1\nCHLOROPHYLL=2\rGAIN=4\r\nF660=9", {1, N, N, 9, 4}, {{L::k_Chlorophyll, "2"}},
       "F520 is missing or unreadable", "any case, any line end"},
      {"F450 = 100\nF520=1.5\nF630=abc\nF660=+5\n", {N, 15, N, N, N}, {}, "F450 is missing or unreadable",
       "a blank before = matches no key"},
      {"F450=\nF520=1 000\nF630=99999999999\nGain=1\nGain=2\n", {0, 1000, N, N, 2}, {},
       "F630 is missing or unreadable", "empty, blanks, too big, last"},
      {"Description=a=b\nChlorophyll=1\nChlorophyll=2.50\nno equals here\n", {N, N, N, N, N},
       {{L::k_Description, "a=b"}, {L::k_Chlorophyll, "1"}, {L::k_Chlorophyll, "2.50"}},
       "F450 is missing or unreadable", "in file order"},
      {"", {N, N, N, N, N}, {}, "F450 is missing or unreadable", "an empty file"},
      {whole.substr(0, 40), {100, 200, 0, N, N}, {{L::k_Description, "a"}}, "F660 is missing or unreadable",
       "a file cut short"},
      {whole, {100, 200, 300, 400, -3}, {{L::k_Description, "a"}}, "Chlorophyll is missing", "no chlorophyll"},
      {"F450=1\nF520=2\nF630=3\nF660=4\nGain=5\nChlorophyll=6\n", {1, 2, 3, 4, 5}, {{L::k_Chlorophyll, "6"}},
       "", "no description"},
      {"\xEF\xBB\xBF" "F450=7\r\nDescription=\xC3\xA9\r\n", {7, N, N, N, N}, {{L::k_Description, "\xC3\xA9"}},
       "F520 is missing or unreadable", "a byte-order mark"},
      {"Description=caf\xE9\nF450=8", {8, N, N, N, N}, {{L::k_Description, "caf\xC3\xA9"}},
       "F520 is missing or unreadable", "not UTF-8: the code page"},
      {std::string("\xFF\xFE" "F\0" "4\0" "5\0" "0\0" "=\0" "6\0", 14), {6, N, N, N, N}, {},
       "F520 is missing or unreadable", "UTF-16 with its mark"},
  };
  // The fault names the first failing key in the order of numbers, and chlorophyll last. In the
  // file cut short, the 40 characters end right after "F630=", whose empty value reads as 0, so
  // the fault names F660. A decimal point in a number key is dropped: 1.5 reads as 15.
  for (const Row& r : rows) {
    const cReferenceFileContent content = ParseReferenceFile(r.file);
    EXPECT_EQ(content.numbers, r.numbers) << r.shows;
    EXPECT_EQ(content.fault, r.fault) << r.shows;
    ASSERT_EQ(content.lines.size(), r.lines.size()) << r.shows;
    for (size_t i = 0; i < r.lines.size(); ++i) {
      EXPECT_EQ(content.lines[i].kind, r.lines[i].first) << r.shows;
      EXPECT_EQ(content.lines[i].value, wxString::FromUTF8(r.lines[i].second)) << r.shows;
    }
  }
  // A chlorophyll the instrument's setting cannot read, also when a readable one came first.
  for (const char* value : {"NaN", "=", "--", "- ", "", "99999999999", "1e3", "1,2,3"}) {
    const cReferenceFileContent content =
        ParseReferenceFile(whole + "Chlorophyll=1.00\r\nChlorophyll=" + value + "\r\n");
    // The fault quotes the value as it stood in the file, trailing blank included.
    EXPECT_EQ(content.fault, wxString("\"Chlorophyll=") + value + "\" cannot be read") << value;
  }
}

// What the program saved, missing values and all, loads back as it was: "-" is no value, not a damaged one.
TEST(AlgaeReferenceFile, ASavedFileLoadsBack) {
  struct Row {
    const char* description;
    int32_t f[4];
    int32_t gain, chlorophyll;
  } rows[] = {
      {"Lake \xC3\xA9t\xC3\xA9", {100, N, 300, 400}, -3, 5},
      {"", {N, N, N, N}, N, N},
      {"a=b", {-12, 0, 32000, N}, 30, 1234},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.description);
    const wxString description = wxString::FromUTF8(r.description);
    const cReferenceFileContent content = ParseReferenceFile(FormatReferenceFile(description, r.f, r.gain, r.chlorophyll));
    EXPECT_EQ(content.fault, "");
    EXPECT_EQ(content.numbers, (std::array<int32_t, 5>{r.f[0], r.f[1], r.f[2], r.f[3], r.gain}));
    ASSERT_EQ(content.lines.size(), 2u);
    EXPECT_EQ(content.lines[0].kind, cReferenceFileLine::k_Description);
    // A line is split at its first "=" only, which keeps "a=b" whole. An empty description still
    // yields its line, hence two lines in each row.
    EXPECT_EQ(content.lines[0].value, description);
    EXPECT_EQ(content.lines[1].kind, cReferenceFileLine::k_Chlorophyll);
    // Reading with two decimals restores the hundredths, "0.05" to 5, and turns "-" back into
    // NO_VALUE.
    EXPECT_EQ(ParseFixedPoint(content.lines[1].value, 2), r.chlorophyll);
  }
}

}  // namespace algaereferences_test

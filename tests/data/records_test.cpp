// The record classes: tags and type codes against a fixture, values by id, shared layouts of the dynamic
// records and the scaled spectrum samples.
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/dynmeasure.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/spectrum.h"
#include "tests/core/tablefixture.h"

namespace records_test {

// Builds records through their constructors and compares what they answer with fixed expectations,
// the type codes and tags with a fixture table. Values are read by id; a value a record lacks
// comes back as NO_VALUE rather than as an error. Several tests pass fewer or more values than
// ids, since the records have to fit the two lists to each other. The dynamic records also share
// id layouts held by cDynMeasAdmin, which outlive single records, so layout counts are compared as
// differences.
std::vector<int32_t> Ids(const cMeasure& record) {
  return {record.GetValueTypeIds(), record.GetValueTypeIds() + record.GetValueCount()};
}

// Leaves open just what the scaling depends on, the samples and the two integration times; the
// rest is fixed filler, of which the tests read back the description "PAR: 12". The samples come
// by value and are moved on.
cSpectrum Spectrum(std::vector<int32_t> samples, int32_t integrationTime, int32_t calibrationIntegrationTime) {
  return cSpectrum(1000, "PAR: 12", "", std::move(samples), {1, 2, 3, 4, 5, 6}, integrationTime,
                   calibrationIntegrationTime, 3, 0, 0);
}

// The names given here are the keys of the fixture rows, so a renamed or added record needs the
// same change in recordtags_expected.tsv.
TEST(RecordTags, MatchTheFixture) {
  std::vector<std::pair<wxString, std::unique_ptr<cRecord>>> records;
  for (int code = 0; code <= 13; ++code)
    records.emplace_back(wxString::Format("cSync %d", code), std::make_unique<cSync>(1000, code, "", ""));
  // A code outside the range 0 to 13 has its own fixture row, so its tag is pinned as well.
  records.emplace_back("cSync -1", std::make_unique<cSync>(1000, -1, "", ""));
  records.emplace_back("cSpectrum", std::make_unique<cSpectrum>(Spectrum({1}, 10, 10)));
  // All four combinations of the two flags, as both may affect the tag. The name part is appended
  // to "cSatMeasure" and has to match the fixture text exactly, leading blank included.
  const struct {
    const char* name;
    bool foFm, regular;
  } pulses[] = {
      {"", false, true}, {" Fo/Fm", true, true}, {" not regular", false, false}, {" Fo/Fm not regular", true, false}};
  for (const auto& p : pulses) {
    records.emplace_back(
        wxString("cSatMeasure") + p.name,
        std::make_unique<cSatMeasure>(1000, 1, 3, 1, 500, 1000, 250, 235, 84, NO_VALUE, p.foFm, ' ', p.regular));
  }
  for (bool foFm : {false, true}) {
    records.emplace_back(
        wxString("cNembSatMeasure") + (foFm ? " Fo/Fm" : ""),
        std::make_unique<cNembSatMeasure>(1000, 1, 3, 1, 500, 1000, 250, 235, 84, NO_VALUE, 10, foFm, ' '));
  }
  records.emplace_back("cLightMeterMeasure",
                       std::make_unique<cLightMeterMeasure>(1000, 1, 1, std::vector{8}, std::vector{100}));
  records.emplace_back("cOnlineMeasure", std::make_unique<cOnlineMeasure>(1000, 1, 3, 1, 100, 235, 400));
  records.emplace_back("cMultiOnlineMeasure",
                       std::make_unique<cMultiOnlineMeasure>(1000, 1, 3, 1, 50, vt_cFt, std::vector{1, 2}));
  records.emplace_back("cUniversalOnlineMeasure",
                       std::make_unique<cUniversalOnlineMeasure>(1000, 1, 3, 1, std::vector{8}, std::vector{1}));
  // The dynamic records below get neither ids nor values: type code and tag must not depend on
  // them. The number before the last flag is the kind, for example 4 for cPex500Measure.
  const std::vector<int32_t> none;
  records.emplace_back("cPex500Measure", std::make_unique<cPex500Measure>(1000, 13, 1, 1, none, none, 4, true));
  records.emplace_back("cPex500MeasureOld", std::make_unique<cPex500MeasureOld>(1000, 13, 1, 1, none, none, 1, true));
  records.emplace_back("cPex485pHMeasure", std::make_unique<cPex485pHMeasure>(1000, 12, 1, 1, none, none, 2, true));
  records.emplace_back("cPex485pHOnlineMeasure",
                       std::make_unique<cPex485pHOnlineMeasure>(1000, 12, 1, 1, none, none, 3, false));
  records.emplace_back("cDynTovOnlineMeasure",
                       std::make_unique<cDynTovOnlineMeasure>(1000, 3, 1, 1, none, none, 5, false));
  records.emplace_back("cAlgaeAnalysisMeasure",
                       std::make_unique<cAlgaeAnalysisMeasure>(1000, 37, 1, 1, none, none, 7, true));
  records.emplace_back("cPorometerMeasure", std::make_unique<cPorometerMeasure>(1000, 3, 1, 1, none, none, 8, true));
  records.emplace_back("cUserDeviceMeasure", std::make_unique<cUserDeviceMeasure>(1000, 32, 1, 1, none, none, 6, true));

  // Code and tag are read through the cRecord base, so the overrides of each class are what gets
  // compared.
  qvtest::TableRows dump;
  for (const auto& [name, record] : records)
    dump.push_back({name, wxString::Format("%d", record->GetTypeCode()), record->GetTypeTag()});
  qvtest::ExpectSameRows(dump, qvtest::ReadFixture("recordtags_expected.tsv"), {"record", "type code", "tag"});
}

// The entry keeps ownership; AsRecord hands out a plain pointer into it, which is valid no longer
// than the entry lives.
TEST(Records, TravelAsDataEntries) {
  std::unique_ptr<cDataEntry> entry = std::make_unique<cSync>(1234, kSyncLightCurveEnd, "Light Curve end", "");
  const cRecord* record = AsRecord(entry.get());
  // An ASSERT rather than an EXPECT, because the next lines dereference the pointer.
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetTime(), 1234);
  EXPECT_EQ(record->GetTypeTag(), "SLCE");
  const auto* sync = dynamic_cast<const cSync*>(record);
  ASSERT_NE(sync, nullptr);
  EXPECT_EQ(sync->GetDescription(), "Light Curve end");
  EXPECT_FALSE(sync->IsSpectrum());
}

// Leaving out the last constructor argument lowers the value count from 3 to 2, but the id list
// stays the same. What a record carries is therefore decided by the count, not by the list.
TEST(OnlineMeasure, WithoutFtHasNoFt) {
  const cOnlineMeasure withFt(1000, 1, 3, 7, 100, 235, 400);
  EXPECT_EQ(withFt.GetValue(vt_cFt), 400);
  EXPECT_TRUE(withFt.HasValueType(vt_cFt));
  const cOnlineMeasure withoutFt(1000, 1, 3, 7, 100, 235);
  EXPECT_EQ(withoutFt.GetValueCount(), 2);
  EXPECT_EQ(withoutFt.GetValue(vt_cPar), 100);
  EXPECT_EQ(withoutFt.GetValue(vt_cTemp), 235);
  EXPECT_EQ(withoutFt.GetValue(vt_cFt), NO_VALUE);
  EXPECT_FALSE(withoutFt.HasValueType(vt_cFt));
  // Index 2 lies behind the value count of 2 and is still readable, because the list keeps its
  // three ids.
  EXPECT_EQ(withoutFt.GetValueTypeIds()[2], 1) << "the id list stays 2, 3, 1";
  EXPECT_TRUE(withoutFt.IsFast());
}

// Here the value count is the number of samples, 50, while there is a single id. Code that walks
// the ids up to GetValueCount(), as Ids() does, must not be used on this class.
TEST(MultiOnlineMeasure, AnswersWithItsFirstSample) {
  std::vector<int32_t> samples(50);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int32_t(100 + i);
  const cMultiOnlineMeasure series(1000, 1, 3, 7, 50, 1, samples);
  EXPECT_EQ(series.GetValue(vt_cFt), 100);
  EXPECT_EQ(series.GetValue(vt_cPar), NO_VALUE);
  EXPECT_EQ(series.GetValueCount(), 50);
  EXPECT_TRUE(series.HasValueType(vt_cFt));
  EXPECT_FALSE(series.HasValueType(vt_iAxB12)) << "one id, however many samples";
  // With no samples there is no first one to answer with, so even the record's own id gives
  // NO_VALUE.
  const cMultiOnlineMeasure empty(1000, 1, 3, 7, 50, 1, {});
  EXPECT_EQ(empty.GetValue(vt_cFt), NO_VALUE);
}

// Three ids meet two values: the count follows the ids, and vt_uPar1, left without a value, reads
// as NO_VALUE. An id outside the list, vt_cFt, gives the same answer, so GetValue alone cannot
// tell the two cases apart.
TEST(UniversalOnlineMeasure, FindsItsIdsAndFitsItsValues) {
  const cUniversalOnlineMeasure record(1000, 1, 3, 7, {vt_PAR, vt_Temp, vt_uPar1}, {100, 235});
  EXPECT_EQ(record.GetValueCount(), 3);
  EXPECT_EQ(record.GetValue(vt_Temp), 235);
  EXPECT_EQ(record.GetValue(vt_uPar1), NO_VALUE);
  EXPECT_EQ(record.GetValue(vt_cFt), NO_VALUE);
  EXPECT_EQ(Ids(record), (std::vector<int32_t>{vt_PAR, vt_Temp, vt_uPar1}));
}

TEST(DynMeasure, SameDynamicIdsInAnotherOrderShareOneLayout) {
  // Kind 4: uTemp, uPar1, uPar2, uAtt, LeafTemp, LeafPar, AirHum, AirTemp, then the dynamic ids.
  const std::vector<int32_t> fixed{215, 1200, 1100, 50, 220, 900, 650, 210};
  // Ids and values are swapped together: the first record pairs vt_pH with 7001 as its first
  // dynamic entry, the second as its last. Both must therefore answer 7001 for vt_pH.
  std::vector<int32_t> first = fixed, second = fixed;
  first.insert(first.end(), {7001, 7002});
  second.insert(second.end(), {7002, 7001});
  // Layouts belong to the kind and not to a test, so earlier tests may have left some; only the
  // growth by one is meaningful.
  const size_t before = cDynMeasAdmin::ForKind(kDynKindPex500).LayoutCount();
  const cPex500Measure a(1000, 13, 1, 1, {vt_pH, vt_cUbat}, first, kDynKindPex500, true);
  const cPex500Measure b(1000, 13, 1, 2, {vt_cUbat, vt_pH}, second, kDynKindPex500, true);
  EXPECT_EQ(cDynMeasAdmin::ForKind(kDynKindPex500).LayoutCount(), before + 1);
  // Compares the addresses of the two id arrays, not their contents: both records must point into
  // the same layout.
  EXPECT_EQ(a.GetValueTypeIds(), b.GetValueTypeIds());
  // The second record gave its values in the other order, so they have to be rearranged to the
  // shared layout; otherwise its two dynamic values would come back swapped.
  for (const cPex500Measure* record : {&a, &b}) {
    EXPECT_EQ(record->GetValue(vt_pH), 7001);
    EXPECT_EQ(record->GetValue(vt_cUbat), 7002);
    EXPECT_EQ(record->GetValue(vt_uTemp), 215);
    EXPECT_EQ(record->GetValue(vt_AirTemp), 210);
    EXPECT_EQ(record->FixedCount(), 8);
  }
  // The eight fixed ids come first, then the two dynamic ones, in one order for both records.
  EXPECT_EQ(Ids(a), (std::vector<int32_t>{vt_uTemp, vt_uPar1, vt_uPar2, vt_uAtt, vt_LeafTemp, vt_LeafPar, vt_AirHum,
                                          vt_AirTemp, vt_pH, vt_cUbat}));
}

// The dynamic value is taken from the end of the list and the fixed ones from its front. With
// {1..6, 700} the last goes to vt_pH, six fill fixed places, and the eighth, vt_AirTemp, is empty.
// With ten values before the 700, 9 and 10 are dropped.
TEST(DynMeasure, TakesExactlyTheFixedCountOfItsKind) {
  struct Case {
    const char* name;
    std::vector<int32_t> values;  // fixed values, then the one dynamic value
    int32_t uTemp, uPar1, airTemp, ph;
  };
  const Case cases[] = {
      // clang-format off
      {"complete",           {1, 2, 3, 4, 5, 6, 7, 8, 700},          1, 2, 8, 700},
      {"two fixed missing",  {1, 2, 3, 4, 5, 6, 700},                1, 2, NO_VALUE, 700},
      {"no fixed value",     {700},                                  NO_VALUE, NO_VALUE, NO_VALUE, 700},
      {"two fixed too many", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 700},   1, 2, 8, 700},
      {"no value at all",    {},                                     NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE},
      // clang-format on
  };
  for (const Case& c : cases) {
    const cPex500Measure record(1000, 13, 1, 1, {78}, c.values, kDynKindPex500, true);
    // Eight fixed places and one dynamic id make 9, however many values were passed.
    EXPECT_EQ(record.GetValueCount(), 9) << c.name;
    EXPECT_EQ(record.GetValue(vt_uTemp), c.uTemp) << c.name;
    EXPECT_EQ(record.GetValue(vt_uPar1), c.uPar1) << c.name;
    EXPECT_EQ(record.GetValue(vt_AirTemp), c.airTemp) << c.name;
    EXPECT_EQ(record.GetValue(vt_pH), c.ph) << c.name;
  }
}

TEST(DynMeasure, SpeedGivesTypeCodeAndFastFlag) {
  // One dynamic id and three values: 100 and 235 fill the fixed places, and 400 belongs to id 1,
  // which is vt_cFt. The final false makes the record fast.
  const cDynTovOnlineMeasure fast(1000, 3, 1, 1, {1}, {100, 235, 400}, kDynKindTovOnline, false);
  EXPECT_EQ(fast.GetTypeCode(), 22);
  EXPECT_TRUE(fast.IsFast());
  EXPECT_EQ(fast.GetValue(vt_cPar), 100);
  EXPECT_EQ(fast.GetValue(vt_cFt), 400);
  // This kind has no fixed places, so the whole value list belongs to the dynamic ids.
  const cAlgaeAnalysisMeasure slow(1000, 37, 1, 1, {vt_F450, vt_F520}, {5, 6}, kDynKindAlgaeAnalysis, true);
  EXPECT_EQ(slow.GetTypeCode(), 17);
  EXPECT_FALSE(slow.IsFast());
  EXPECT_EQ(slow.GetValue(vt_F520), 6);
  EXPECT_EQ(slow.FixedCount(), 0);
}

TEST(DynMeasure, SetValueOnlyForCarriedIds) {
  // Twelve fixed values and one dynamic value, 700 for id 78. Ids 78 and 51 are carried and can be
  // set, one from each part; 8 and 500 are not, and setting them must neither add a value nor
  // change the count of 13.
  cPex485pHMeasure record(1000, 12, 1, 1, {78}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 700}, kDynKindPex485pH, true);
  record.SetValue(78, 710);
  record.SetValue(51, 650);
  record.SetValue(8, 1);
  record.SetValue(500, 1);
  EXPECT_EQ(record.GetValue(vt_pH), 710);
  EXPECT_EQ(record.GetValue(vt_ph1), 650);
  EXPECT_EQ(record.GetValue(vt_PAR), NO_VALUE);
  EXPECT_EQ(record.GetValueCount(), 13);
}

TEST(DynMeasure, LayoutsOutliveTheirRecords) {
  // Declared outside the block, so that the address is still at hand when the record it came from
  // has been destroyed.
  const int32_t* ids = nullptr;
  {
    const cUserDeviceMeasure gone(1000, 32, 1, 1, {8, 9}, {1, 2}, kDynKindUserDevice, true);
    ids = gone.GetValueTypeIds();
  }
  // The same ids in the other order find the layout left by the first record, and vt_PAR, id 8,
  // still gets its own value 4.
  const cUserDeviceMeasure next(1000, 32, 1, 1, {9, 8}, {3, 4}, kDynKindUserDevice, true);
  EXPECT_EQ(next.GetValueTypeIds(), ids);
  EXPECT_EQ(next.GetValue(vt_PAR), 4);
}

TEST(LightMeterMeasure, PutsEachValueAtItsId) {
  // Ids 9 and 8 take 235 and 100 by position, and id 1 is left without a value. So vt_cFt is
  // listed but empty, while vt_cPar is not listed at all; both read as NO_VALUE.
  const cLightMeterMeasure record(1000, 2, 5, {9, 8, 1}, {235, 100});
  EXPECT_EQ(record.GetModelNumber(), 13);
  EXPECT_EQ(record.GetValue(vt_PAR), 100);
  EXPECT_EQ(record.GetValue(vt_Temp), 235);
  EXPECT_EQ(record.GetValue(vt_cFt), NO_VALUE);
  EXPECT_EQ(record.GetValue(vt_cPar), NO_VALUE);
  EXPECT_EQ(record.GetValueByName("PAR"), 100);
  EXPECT_EQ(record.GetValueByName("nothing of the kind"), NO_VALUE);
}

// The result is sample x 10000 x calibration time / integration time, with the division last: 1 x
// 10000 x 1 / 3 gives 3333, whereas dividing first would give 0. For 500 with times 20 and 40 it
// is 10000000.
TEST(Spectrum, ScalesSamplesToTheCalibrationIntegrationTime) {
  struct Case {
    const char* name;
    int32_t sample, integrationTime, calibrationIntegrationTime;
    // 64 bits wide, since INT32_MAX x 10000 is valid but exceeds 32 bits. Multiplying by INT32_MAX
    // once more, about 4.6e22, exceeds 64 bits too and must give NO_VALUE instead of a wrapped
    // number.
    int64_t expected;
  };
  const Case cases[] = {
      // clang-format off
      {"Int = IntC gives v x 10000",      123,      40, 40,  1230000},
      {"negative sample, Int = IntC",     -7,       40, 40,  -70000},
      {"quotient truncates",              1,        3,  1,   3333},
      {"doubled integration time",        500,      20, 40,  10000000},
      {"missing sample",                  NO_VALUE, 40, 40,  NO_VALUE},
      {"Int 0: no value, not 1/0",        123,      0,  40,  NO_VALUE},
      {"negative Int: no value",          123,      -5, 40,  NO_VALUE},
      {"no overflow of 64 bits",          INT32_MAX, 1, INT32_MAX, NO_VALUE},
      {"large but representable",         INT32_MAX, 1, 1,   int64_t(INT32_MAX) * 10000},
      // clang-format on
  };
  for (const Case& c : cases) {
    const cSpectrum spectrum = Spectrum({c.sample}, c.integrationTime, c.calibrationIntegrationTime);
    EXPECT_EQ(spectrum.GetScaledValue(0), c.expected) << c.name;
  }
  // Two samples allow the indexes 0 and 1; one past the end and a negative index must both give
  // NO_VALUE.
  const cSpectrum spectrum = Spectrum({1, 2}, 10, 10);
  EXPECT_EQ(spectrum.GetScaledValue(2), NO_VALUE);
  EXPECT_EQ(spectrum.GetScaledValue(-1), NO_VALUE);
  EXPECT_TRUE(spectrum.IsSpectrum());
  EXPECT_EQ(spectrum.GetDescription(), "PAR: 12");
}

}  // namespace records_test

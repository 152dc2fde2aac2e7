// Saturation-pulse records: layouts, tags, extra values, the pulse trace and the mended cases, with values
// worked out by hand.
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/pulsearithmetic.h"
#include "data/satmeasure.h"

namespace satmeasure_test {

// Builds a short record, without Fo and Fm, at PAR 250 and temperature 235. With F 500 and Fm'
// 1000 it has Y(II) 500 and ETR 525, the figures many tests below start from.
cSatMeasure ShortPulse(int32_t f, int32_t fmPrime, int32_t etrFactor = 84, int32_t foPrime = NO_VALUE) {
  return cSatMeasure(1000, 1, 3, 17, f, fmPrime, 250, 235, etrFactor, foPrime, false, ' ', true);
}

// Copies the ids out of the record's array, so that layouts can be compared by content and the
// copy survives a later change of layout.
std::vector<int32_t> Ids(const cMeasure& record) {
  return {record.GetValueTypeIds(), record.GetValueTypeIds() + record.GetValueCount()};
}

// Each row gives the inputs of one extended record and the one value to read back by its id.
// Ratios are held in thousandths: (1000 - 500) / 1000 is 500. ETR is held in tenths: 0.5 x 250 x
// 0.5 x 0.84 = 52.5 is 525.
TEST(SatMeasure, WorkedCases) {
  struct Case {
    const char* name;
    int32_t f, fmPrime, par, etrFactor, foPrime, fo, fm;
    bool foFm;
    int id;
    int32_t expected;
  };
  // The rows sit in pairs around the limits: Fm 49 gives no Fv/Fm, while Fm 50 with Fo 9 gives 41
  // / 50 = 820. The estimated Fo' is Fo / (Fv/Fm + Fo/Fm') = 300 / (0.8 + 0.3) = 272.7. A factor
  // of 0 is replaced by 84, whereas a missing factor leaves ETR without a value unless PAR is 0.
  const Case cases[] = {
      // clang-format off
      {"Y(II) of F 500, Fm' 1000",           500, 1000, 250, 84, NO_VALUE, 300, 1500, false, 10, 500},
      {"ETR 500 x 250 x 0.5 x 0.84",         500, 1000, 250, 84, NO_VALUE, 300, 1500, false, 11, 525},
      {"F 9: no Y(II)",                      9,   1000, 250, 84, NO_VALUE, 300, 1500, false, 10, NO_VALUE},
      {"F 9: no ETR",                        9,   1000, 250, 84, NO_VALUE, 300, 1500, false, 11, NO_VALUE},
      {"F above Fm': no Y(II)",              1001, 1000, 250, 84, NO_VALUE, 300, 1500, false, 10, NO_VALUE},
      {"Fm' 49: no Y(II)",                   40,  49,   250, 84, NO_VALUE, 300, 1500, false, 10, NO_VALUE},
      {"F 9: no qP",                         9,   1000, 250, 84, NO_VALUE, 300, 1500, false, 16, NO_VALUE},
      {"F 9: no Y(NPQ)",                     9,   1000, 250, 84, NO_VALUE, 300, 1500, false, 21, NO_VALUE},
      {"Fo 9, Fm 49: no Fv/Fm",              500, 1000, 250, 84, NO_VALUE, 9,   49,   false, 25, NO_VALUE},
      {"Fo 9, Fm 50: Fv/Fm 820",             500, 1000, 250, 84, NO_VALUE, 9,   50,   false, 25, 820},
      {"Fo' estimated 272.7 -> 273",         500, 1000, 250, 84, NO_VALUE, 300, 1500, false, 12, 273},
      {"Fo/Fm pulse keeps Fv/Fm",            500, 1000, 250, 84, NO_VALUE, 300, 1500, true,  25, 800},
      {"Fo/Fm pulse: no qP",                 500, 1000, 250, 84, NO_VALUE, 300, 1500, true,  16, NO_VALUE},
      {"Fo/Fm pulse: no NPQ",                500, 1000, 250, 84, NO_VALUE, 300, 1500, true,  19, NO_VALUE},
      {"Fo/Fm pulse: no Y(NO)",              500, 1000, 250, 84, NO_VALUE, 300, 1500, true,  20, NO_VALUE},
      {"ETR factor 0 stored as 0.84",        500, 1000, 250, 0,  NO_VALUE, 300, 1500, false, 13, 84},
      {"ETR factor 0 computes with 0.84",    500, 1000, 250, 0,  NO_VALUE, 300, 1500, false, 11, 525},
      {"negative PAR: no ETR",               500, 1000, -1,  84, NO_VALUE, 300, 1500, false, 11, NO_VALUE},
      {"no ETR factor, PAR 10: no ETR",      500, 1000, 10,  NO_VALUE, NO_VALUE, 300, 1500, false, 11, NO_VALUE},
      {"no ETR factor, PAR 39: no ETR",      500, 1000, 39,  NO_VALUE, NO_VALUE, 300, 1500, false, 11, NO_VALUE},
      {"no ETR factor, PAR 0: ETR 0",        500, 1000, 0,   NO_VALUE, NO_VALUE, 300, 1500, false, 11, 0},
      {"missing Fo: no Fv/Fm",               500, 1000, 250, 84, 400, NO_VALUE, 1500, false, 25, NO_VALUE},
      {"missing Fo: no qN",                  500, 1000, 250, 84, 400, NO_VALUE, 1500, false, 17, NO_VALUE},
      {"Fm 0: no Y(NO) instead of 1/0",      500, 1000, 250, 84, 400, 300, 0,     false, 20, NO_VALUE},
      // clang-format on
  };
  for (const Case& c : cases) {
    // Fo and Fm are always passed, even as NO_VALUE, so every case runs through the extended form.
    const cSatMeasure record(1000, 1, 3, 17, c.f, c.fmPrime, c.par, 235, c.etrFactor, c.foPrime, c.fo, c.fm, c.foFm,
                             ' ', true);
    EXPECT_EQ(record.GetValue(c.id), c.expected) << c.name;
  }
}

TEST(SatMeasure, EstimatedFoPrimeIsMarkedCalculated) {
  // No Fo' is given, so the record estimates it from the reference pair and marks only that value.
  const cSatMeasure estimated(1000, 1, 3, 17, 500, 1000, 250, 235, 84, NO_VALUE, 300, 1500, false, ' ', true);
  EXPECT_TRUE(estimated.IsValueCalculated(vt_FoPrime));
  EXPECT_FALSE(estimated.IsValueCalculated(vt_YII));
  const cSatMeasure measured(1000, 1, 3, 17, 500, 1000, 250, 235, 84, 400, 300, 1500, false, ' ', true);
  EXPECT_FALSE(measured.IsValueCalculated(vt_FoPrime));
  // A reference given later marks the estimate it makes; a measured Fo' stays measured.
  cSatMeasure later = ShortPulse(500, 1000);
  later.SetFoFm(300, 1500);
  EXPECT_EQ(later.GetValue(vt_FoPrime), 273);
  EXPECT_TRUE(later.IsValueCalculated(vt_FoPrime));
  // The first estimate stays. Working it out again with Fo 310 would give 310 / (0.793 + 0.31),
  // about 281, but the value remains 273 and keeps its mark.
  later.SetFoFm(310, 1500);
  EXPECT_EQ(later.GetValue(vt_FoPrime), 273);
  EXPECT_TRUE(later.IsValueCalculated(vt_FoPrime));
  // With a measured Fo' of 400, a new reference pair must not turn the value into a calculated
  // one.
  cSatMeasure measuredLater(1000, 1, 3, 17, 500, 1000, 250, 235, 84, 400, 300, 1500, false, ' ', true);
  measuredLater.SetFoFm(310, 1500);
  EXPECT_FALSE(measuredLater.IsValueCalculated(vt_FoPrime));
}

TEST(SatMeasure, TagsFollowTheFlags) {
  struct Case {
    bool foFm, regular;
    const char* tag;
    const char* underwaterTag;
  };
  // An irregular pulse is tagged "*" whether or not it is an Fo/Fm pulse. The underwater tag
  // depends on the Fo/Fm flag alone.
  const Case cases[] = {
      {false, true, "F", "AF"}, {true, true, "FO", "AFO"}, {false, false, "*", "AF"}, {true, false, "*", "AFO"}};
  for (const Case& c : cases) {
    const cSatMeasure pulse(1000, 1, 3, 1, 500, 1000, 250, 235, 84, NO_VALUE, c.foFm, ' ', c.regular);
    EXPECT_EQ(pulse.GetTypeTag(), c.tag) << c.tag;
    EXPECT_EQ(pulse.GetTypeCode(), 15);
    EXPECT_FALSE(pulse.IsFast());
    // This constructor takes no regular flag, so both values of that flag in the table must lead
    // to the same underwater tag.
    const cNembSatMeasure underwater(1000, 1, 3, 1, 500, 1000, 250, 235, 84, NO_VALUE, 125, c.foFm, ' ');
    EXPECT_EQ(underwater.GetTypeTag(), c.underwaterTag) << c.tag;
  }
}

TEST(SatMeasure, LayoutsListTheirIdsInPositionOrder) {
  cSatMeasure pulse = ShortPulse(500, 1000);
  EXPECT_EQ(Ids(pulse),
            (std::vector<int32_t>{vt_F, vt_FmPrime, vt_PAR, vt_YII, vt_EtrFactor, vt_ETR, vt_Temp, vt_FoPrime}));
  // Position 3 belongs to Y(II) in this layout, as the list above shows.
  EXPECT_EQ(pulse.GetValues()[3], 500);
  // The extended layout is not the short one with ids appended: the temperature moves from
  // position 6 to 16 and Fo' from 7 to 11. A position remembered from before this call would read
  // another value.
  pulse.SetFoFm(300, 1500);
  EXPECT_EQ(Ids(pulse), (std::vector<int32_t>{vt_F, vt_FmPrime, vt_PAR, vt_YII, vt_YNO, vt_YNPQ, vt_EtrFactor, vt_ETR,
                                              vt_Fo, vt_Fm, vt_Fv, vt_FoPrime, vt_qP, vt_qL, vt_qN, vt_NPQ, vt_Temp}));
  // Ties the two arrays together: the value at a position must be the one found by the id at that
  // position.
  for (int32_t position = 0; position < pulse.GetValueCount(); ++position) {
    const int32_t id = pulse.GetValueTypeIds()[position];
    EXPECT_EQ(pulse.GetValues()[position], pulse.GetValue(id)) << "id " << id;
  }
  // An id the layout does not hold gives NO_VALUE, and so does a negative one, so callers need no
  // check of their own.
  EXPECT_EQ(pulse.GetValue(vt_Depth), NO_VALUE);
  EXPECT_EQ(pulse.GetValue(211), NO_VALUE);
  EXPECT_EQ(pulse.GetValue(-1), NO_VALUE);
  // Looked up by label, with the space before the bracket.
  EXPECT_EQ(pulse.GetValueByName("Y (II)"), 500);
  EXPECT_EQ(pulse.GetValueByName("no such label"), NO_VALUE);
}

TEST(SatMeasure, UnderwaterRecordHoldsTheDepthInFront) {
  cNembSatMeasure underwater(1000, 1, 3, 1, 500, 1000, 250, 235, 84, NO_VALUE, 125, false, ' ');
  // The eight values of a short record and the depth.
  EXPECT_EQ(underwater.GetValueCount(), 9);
  EXPECT_EQ(Ids(underwater), (std::vector<int32_t>{vt_Depth, vt_F, vt_FmPrime, vt_PAR, vt_YII, vt_EtrFactor, vt_ETR,
                                                   vt_Temp, vt_FoPrime}));
  underwater.SetFoFm(300, 1500);
  // The seventeen values of an extended record and the depth, which keeps its place through the
  // change of layout.
  EXPECT_EQ(underwater.GetValueCount(), 18);
  EXPECT_EQ(underwater.GetValue(vt_Depth), 125);
  EXPECT_EQ(underwater.GetValue(vt_FoPrime), 273);
  EXPECT_TRUE(underwater.HasValueType(vt_Depth));
  // The depth in front shifts every other position by one, so the match between ids and values is
  // checked again for this type.
  for (int32_t position = 0; position < underwater.GetValueCount(); ++position) {
    const int32_t id = underwater.GetValueTypeIds()[position];
    EXPECT_EQ(underwater.GetValues()[position], underwater.GetValue(id)) << "id " << id;
  }
  // Its line has no place for extra values.
  underwater.AddExtraValues({45}, {77});
  // The call is ignored rather than refused with an error: the count stays at 18.
  EXPECT_FALSE(underwater.HasExtraValues());
  EXPECT_EQ(underwater.GetValueCount(), 18);
}

TEST(SatMeasure, ExtraValuesAttachOnceAndShareTheirLayout) {
  cSatMeasure first = ShortPulse(500, 1000);
  first.AddExtraValues({45, 46}, {1200, 215});
  // Values are attached once. This second call must leave 1200 and 215 as they are.
  first.AddExtraValues({45, 46}, {9, 9});
  EXPECT_EQ(first.GetValue(vt_uPar1), 1200);
  EXPECT_EQ(first.GetValue(vt_uTemp), 215);
  // Eight values of the short layout and two extra.
  EXPECT_EQ(first.GetValueCount(), 10);

  cSatMeasure second = ShortPulse(500, 1000);
  // Ids in the opposite order: each value goes with its id, so 216 belongs to 46 and 1300 to 45.
  second.AddExtraValues({46, 45}, {216, 1300});
  // Compares the addresses of the id arrays, not their contents, so equal copies would fail here.
  EXPECT_EQ(second.GetValueTypeIds(), first.GetValueTypeIds()) << "same ids in another order share the layout";
  EXPECT_EQ(second.GetValue(vt_uPar1), 1300);
  EXPECT_EQ(second.GetValue(vt_uTemp), 216);
  // The extra ids come back in ascending order, not in the order they were given.
  EXPECT_EQ(second.GetExtraIds(), (std::vector<int32_t>{vt_uPar1, vt_uTemp}));
  EXPECT_TRUE(second.HasValueType(vt_uPar1));
  EXPECT_EQ(second.GetValue(vt_YII), 500);
}

// Pulses one after the other, short and extended, with the same extra ids, others, fewer and the first again:
// each takes the layout of its own ids and kind, whatever the pulse before it took.
TEST(SatMeasure, EachPulseTakesTheLayoutOfItsOwnExtraIds) {
  // The order of the rows matters: a repeat, the same ids on the other kind, fewer ids, the same
  // ids reversed, and then an earlier set again. A layout wrongly carried over from the preceding
  // pulse would show as wrong ids or a wrong count.
  const struct {
    bool extended;
    std::vector<int32_t> ids;
    std::vector<int32_t> sorted;  // the layout's extra ids
  } rows[] = {
      {false, {45, 46}, {45, 46}}, {false, {45, 46}, {45, 46}}, {true, {45, 46}, {45, 46}}, {false, {45}, {45}},
      {false, {46, 45}, {45, 46}}, {true, {46}, {46}},          {true, {46}, {46}},         {false, {45, 46}, {45, 46}},
      {true, {45, 46, 47}, {45, 46, 47}},
  };
  for (const auto& row : rows) {
    // The extended form comes from passing Fo 300 and Fm 1200 at construction, the short one from
    // leaving them out.
    cSatMeasure pulse = row.extended
                            ? cSatMeasure(1000, 1, 3, 17, 500, 1000, 250, 235, 84, NO_VALUE, 300, 1200, false, ' ', true)
                            : ShortPulse(500, 1000);
    std::vector<int32_t> values;
    // The value is derived from its id, 450 for 45, so a value stored under the wrong id is
    // noticed.
    for (int32_t id : row.ids) values.push_back(id * 10);
    pulse.AddExtraValues(row.ids, values);
    ASSERT_EQ(pulse.GetExtraIds(), row.sorted) << row.extended << " " << row.ids.size();
    // For example 17 + 3 = 20 for the last row.
    ASSERT_EQ(pulse.GetValueCount(), (row.extended ? 17 : 8) + int(row.ids.size()));
    for (int32_t id : row.ids) ASSERT_EQ(pulse.GetValue(id), id * 10) << id;
    // Fo exists only in the extended layout, so this shows that the kind was kept as well as the
    // ids.
    EXPECT_EQ(pulse.GetValue(vt_Fo), row.extended ? 300 : NO_VALUE);
  }
}

TEST(SatMeasure, SetFoFmCarriesExtraValuesIntoTheExtendedLayout) {
  cSatMeasure pulse = ShortPulse(500, 1000);
  // Given in descending order, so the values have to be put in the layout's order first and then
  // moved again by SetFoFm.
  pulse.AddExtraValues({46, 45}, {215, 1200});
  pulse.SetFoFm(300, 1500);
  EXPECT_TRUE(pulse.IsExtended());
  // Seventeen values of the extended layout and the two extra ones.
  EXPECT_EQ(pulse.GetValueCount(), 19);
  EXPECT_EQ(pulse.GetValue(vt_uPar1), 1200);
  EXPECT_EQ(pulse.GetValue(vt_uTemp), 215);
  // (1500 - 300) / 1500 = 0.8.
  EXPECT_EQ(pulse.GetValue(vt_Fv), 800);
  EXPECT_EQ(pulse.GetValue(vt_YII), 500);
  // The temperature changes position in the extended layout, so its value must be moved and not
  // just left in place.
  EXPECT_EQ(pulse.GetValue(vt_Temp), 235);
  for (int32_t position = 0; position < pulse.GetValueCount(); ++position) {
    const int32_t id = pulse.GetValueTypeIds()[position];
    EXPECT_EQ(pulse.GetValues()[position], pulse.GetValue(id)) << "id " << id;
  }
  // A second reference pair recomputes in place.
  pulse.SetFoFm(300, 1200);
  // The record is already extended, so the count does not grow again.
  EXPECT_EQ(pulse.GetValueCount(), 19);
  // (1200 - 300) / 1200 = 0.75, worked out from the new pair.
  EXPECT_EQ(pulse.GetValue(vt_Fv), 750);
  EXPECT_EQ(pulse.GetValue(vt_uPar1), 1200);
}

TEST(SatMeasure, ExtraValueOfAPulseTypeLeavesTheArithmeticAlone) {
  cSatMeasure pulse = ShortPulse(500, 1000);
  // Attached before SetFoFm, so that the extra value is already in the record when the extended
  // values are worked out.
  pulse.AddExtraValues({7}, {4000});
  pulse.SetFoFm(300, 1500);
  EXPECT_EQ(pulse.GetValue(vt_YII), 500);
  // (1000 - 500) / (1000 - 272.7) = 0.6875, rounded to 688. Taking 4000 for Fm' would give a
  // different result.
  EXPECT_EQ(pulse.GetValue(vt_qP), 688) << "qP from the measured Fm', not the extra value";
}

TEST(SatMeasure, MissingExtraValuesAreNoValue) {
  cSatMeasure pulse = ShortPulse(500, 1000);
  // Three ids but one value: values are matched to ids from the front, and the ids left over read
  // as NO_VALUE.
  pulse.AddExtraValues({45, 46, 47}, {1200});
  EXPECT_EQ(pulse.GetValue(vt_uPar1), 1200);
  EXPECT_EQ(pulse.GetValue(vt_uTemp), NO_VALUE);
  EXPECT_EQ(pulse.GetValue(vt_uPar2), NO_VALUE);
}

TEST(SatMeasure, PulseTraceIsReplacedAndOwned) {
  cSatMeasure pulse = ShortPulse(500, 1000);
  // A record starts without a trace, so callers must check for null before using it.
  EXPECT_EQ(pulse.GetSatGraph(), nullptr);
  // Ownership passes to the record. The next call replaces this trace of three values with one of
  // two.
  pulse.SetSatGraph(std::make_unique<cMultiOnlineMeasure>(0, 1, 3, 17, 50, 1, std::vector<int32_t>{1, 2, 3}));
  pulse.SetSatGraph(std::make_unique<cMultiOnlineMeasure>(0, 1, 3, 17, 50, 1, std::vector<int32_t>{4, 5}));
  ASSERT_NE(pulse.GetSatGraph(), nullptr);
  // Two values, the first of them 4, identify the second trace.
  EXPECT_EQ(pulse.GetSatGraph()->GetValueCount(), 2);
  EXPECT_EQ(pulse.GetSatGraph()->GetValue(vt_cFt), 4);
}

TEST(EtrFactorFromEtr, ReproducesTheStoredEtr) {
  // The ETR formula solved for the factor: 52.5 / (250 x 0.5 x 0.5) = 0.84, held as 84.
  const int32_t factor = EtrFactorFromEtr(250, 500, 1000, 525);
  EXPECT_EQ(factor, 84);
  // The way back: a record built with the derived factor must arrive at the ETR it was derived
  // from.
  const cSatMeasure pulse(1000, 1, 3, 1, 500, 1000, 250, 235, factor, NO_VALUE, false, ' ', true);
  EXPECT_EQ(pulse.GetValue(vt_ETR), 525);
  // Fm' 0, and PAR 0 in the next check, would make the divisor zero or undefined. The result is
  // then 0, which a record replaces with 84, while a missing ETR gives NO_VALUE.
  EXPECT_EQ(EtrFactorFromEtr(250, 500, 0, 525), 0);
  EXPECT_EQ(EtrFactorFromEtr(0, 500, 1000, 525), 0);
  EXPECT_EQ(EtrFactorFromEtr(250, 500, 1000, NO_VALUE), NO_VALUE) << "no ETR is no factor";
}

}  // namespace satmeasure_test

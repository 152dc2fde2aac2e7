/*
 * Checks, with GoogleTest, a calculator that explains a four-value measurement as a mix of up to
 * three reference rows. A typical case clears the groups, sets references (which also makes their
 * groups active), sets the measurement, runs Calculate and then reads the shares in per mille, the
 * error and the chlorophyll values from the object's members. Some cases call GridSearch or
 * Deviation directly to look at one stage of the search. Two cases pass their inputs to a Python
 * script and compare its answers with the calculator's. The fixed reference table and two helpers
 * supply most of the synthetic mixes.
 */
#include "spectrum/model/algaecalculator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "support/referencerows.h"

namespace algaecalculator_test {

// Three well-separated references, at gain 20 and 1.00, 2.00 and 4.00 µg/l.
constexpr int32_t kRefs[3][4] = {{9000, 2500, 6000, 3000}, {3000, 9000, 1500, 500}, {1200, 2000, 4000, 9500}};

// Each number in the list is both the group index and the row of kRefs, so it must lie in 0 to 2.
// Groups left out stay inactive after ClearGroups. The shift gives chlorophylls of 100, 200 and
// 400, matching the 1.00, 2.00 and 4.00 µg/l of the table.
cAlgaeAnalysisCalculator WithReferences(std::initializer_list<int> groups) {
  cAlgaeAnalysisCalculator c;
  c.ClearGroups();
  for (int g : groups) c.SetReference(g, kRefs[g][0], kRefs[g][1], kRefs[g][2], kRefs[g][3], 20, 100 << g);
  return c;
}

// The measurement that the shares give with the calculator's own integer mixing.
void MixInto(cAlgaeAnalysisCalculator& c, const int (&shares)[3], int64_t total, int gain) {
  // The sums are kept in 64 bits because a share times a total, and then times a reference value,
  // can exceed 32 bits; the results must fit 32 bits again for SetMeasurement.
  int64_t m[4] = {0, 0, 0, 0};
  for (int g = 0; g < 3; ++g) {
    const int64_t rs = int64_t(kRefs[g][0]) + kRefs[g][1] + kRefs[g][2] + kRefs[g][3];
    // Rounds the group's part of the total half up. A share of 300 in a total of 8000 gives
    // (2400000 + 500) / 1000 = 2400.
    const int64_t a = (shares[g] * total + 500) / 1000;
    // Truncates per group and value before adding. For green, 2400 * 3000 / 14000 gives 514, so
    // the four values may add up to slightly less than the total.
    for (int k = 0; k < 4; ++k) m[k] += a * kRefs[g][k] / rs;
  }
  c.SetMeasurement(int32_t(m[0]), int32_t(m[1]), int32_t(m[2]), int32_t(m[3]), gain);
}

TEST(AlgaeCalculator, MixesAtGridSharesComeBackExactly) {
  // The shares are multiples of 10, the step of the fine search, and add up to 1000; otherwise an
  // exact match could not be expected.
  const int shares[][3] = {{100, 300, 600}, {0, 0, 1000}, {500, 500, 0}, {330, 330, 340},
                           {1000, 0, 0},    {20, 970, 10}, {0, 1000, 0}, {650, 0, 350}};
  for (const auto& s : shares) {
    // At the smallest total one step of 10 per mille is still 80 counts, far more than the few
    // counts lost to truncation.
    for (int64_t total : {8000, 40000, 120000}) {
      cAlgaeAnalysisCalculator c = WithReferences({0, 1, 2});
      MixInto(c, s, total, 20);
      c.Calculate();
      EXPECT_EQ(c.m_fraction[0], s[0]) << s[0] << "/" << s[1] << "/" << s[2] << " of " << total;
      EXPECT_EQ(c.m_fraction[1], s[1]) << s[0] << "/" << s[1] << "/" << s[2] << " of " << total;
      EXPECT_EQ(c.m_fraction[2], s[2]) << s[0] << "/" << s[1] << "/" << s[2] << " of " << total;
    }
  }
}

TEST(AlgaeCalculator, GroupChoiceDecidesTheSearch) {
  struct Row {
    std::vector<int> groups;
    int shares[3];
    int want[3];
    const char* shows;
  } rows[] = {
      {{0, 1}, {300, 700, 0}, {300, 700, 0}, "cyano and green: two-way, green = 1000 - cyano"},
      {{0, 2}, {400, 0, 600}, {400, 0, 600}, "brown with cyano: three-way, green stays 0"},
      {{1, 2}, {0, 250, 750}, {0, 250, 750}, "brown with green: three-way, cyano stays 0"},
      {{1}, {300, 300, 400}, {0, 1000, 0}, "one group: share 1000 without a search"},
      {{}, {300, 300, 400}, {0, 1000, 0}, "no group: the search's start"},
  };
  for (const Row& r : rows) {
    cAlgaeAnalysisCalculator c;
    c.ClearGroups();
    for (int g : r.groups) c.SetReference(g, kRefs[g][0], kRefs[g][1], kRefs[g][2], kRefs[g][3], 20, 100);
    // Filling the reference table directly, without SetReference, leaves the groups inactive. The
    // result then depends on the empty choice of groups and not on absent references.
    if (r.groups.empty()) {
      for (int g = 0; g < 3; ++g) std::copy(std::begin(kRefs[g]), std::end(kRefs[g]), c.m_reference[g]);
    }
    // In the last two rows the measurement is a true mix of three groups, yet the wanted result is
    // 0/1000/0: the active groups decide the outcome there, not the data.
    MixInto(c, r.shares, 30000, 20);
    c.Calculate();
    for (int g = 0; g < 3; ++g) {
      EXPECT_EQ(c.m_fraction[g], r.want[g]) << r.shows << ", group " << g;
      const bool active = std::find(r.groups.begin(), r.groups.end(), g) != r.groups.end();
      // An inactive group must report NO_VALUE and not 0, so that "not looked for" stays distinct
      // from "none found".
      if (!active) {
        EXPECT_EQ(c.m_chlorophyll[g], NO_VALUE) << r.shows << ", group " << g;
      }
    }
  }
}

TEST(AlgaeCalculator, OneGroupWritesATraceAndTheReferenceChlorophyll) {
  const char* traces[3] = {"CALC Only blue\n", "CALC Only green\n", "CALC Only brown\n"};
  for (int g = 0; g < 3; ++g) {
    cAlgaeAnalysisCalculator c = WithReferences({g});
    // The sum is 10000, and gain 21 is one step above the reference gain of 20, so the expected
    // value is scaled by 1 / sqrt(2).
    c.SetMeasurement(1000, 2000, 3000, 4000, 21);
    testing::internal::CaptureStdout();
    c.Calculate();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), traces[g]);
    // Held as a double so that the division below keeps its fraction until the final truncation.
    const double rs = kRefs[g][0] + kRefs[g][1] + kRefs[g][2] + kRefs[g][3];
    // For cyano: 0.7071 * 10000 * 100 / 20500 = 34.49, which the cast cuts to 34.
    EXPECT_EQ(c.m_chlorophyll[g], int32_t(std::pow(1.4142135623730951, -1) * 10000 * (100 << g) / rs)) << g;
  }
}

TEST(AlgaeCalculator, ErrorIsDeviationPerSumRoundedHalfUp) {
  // Cyano alone with a reference of one wavelength: D = 10^2 + 5^2 + 5^2 = 150 at S = 1000.
  cAlgaeAnalysisCalculator c;
  c.ClearGroups();
  c.SetReference(0, 1000, 0, 0, 0, 20, 100);
  c.SetMeasurement(990, 5, 5, 0, 20);
  c.Calculate();
  EXPECT_EQ(c.Deviation(1000, 0, 0), 150);
  // The error is ten times the deviation over the sum: 10 * 150 / 1000 = 1.5, rounded half up to
  // 2.
  EXPECT_EQ(c.m_error, 2);
  c.SetMeasurement(1000, 0, 0, 0, 20);
  c.Calculate();
  EXPECT_EQ(c.m_error, 0);
  c.SetMeasurement(0, 0, 0, 0, 20);  // nothing measured: no error, no division
  c.Calculate();
  EXPECT_EQ(c.m_error, 0);
  // The group is active, so an empty measurement yields a chlorophyll of 0 and not NO_VALUE.
  EXPECT_EQ(c.m_chlorophyll[0], 0);
}

TEST(AlgaeCalculator, EqualDeviationsKeepTheFirstInScanOrder) {
  // Three equal references fit every mix equally well.
  cAlgaeAnalysisCalculator c;
  c.ClearGroups();
  for (int g = 0; g < 3; ++g) c.SetReference(g, 100, 200, 300, 400, 20, 100);
  c.SetMeasurement(1000, 2000, 3000, 4000, 20);
  c.Calculate();
  // The scan begins with cyano 0 and green 0, which leaves 1000 for brown. A later mix must be
  // strictly better to replace it, so a change of the comparison to "less or equal" would show
  // here.
  EXPECT_EQ(c.m_fraction[0], 0);
  EXPECT_EQ(c.m_fraction[1], 0);
  EXPECT_EQ(c.m_fraction[2], 1000);
  c.ClearGroups();
  // Setting the flags directly switches to the two-way search. Its first candidate is cyano 0, and
  // green takes the remaining 1000.
  c.m_active[0] = c.m_active[1] = true;
  c.Calculate();
  EXPECT_EQ(c.m_fraction[0], 0);
  EXPECT_EQ(c.m_fraction[1], 1000);
}

TEST(AlgaeCalculator, FineWindowIsClippedToTheShareRange) {
  cAlgaeAnalysisCalculator c = WithReferences({0, 1, 2});
  const int pureGreen[3] = {0, 1000, 0};
  MixInto(c, pureGreen, 30000, 20);
  // The arguments are the step, then the cyano range, then the green range; this is a window of 50
  // around 0/1000. Truncation makes the measured sum 29998, and mixing that again gives 19284
  // against the measured 19285 in the second value, hence a deviation of 1.
  EXPECT_LE(c.GridSearch(10, -50, 50, 950, 1050), 1);  // the mix truncates a little
  EXPECT_EQ(c.m_fraction[0], 0);
  EXPECT_EQ(c.m_fraction[1], 1000);
  const int16_t before[3] = {c.m_fraction[0], c.m_fraction[1], c.m_fraction[2]};
  EXPECT_GT(c.GridSearch(10, 1010, 1050, 0, 10), 2000000000);  // an empty window touches nothing
  // Compared as vectors because two plain arrays would be compared by address.
  EXPECT_EQ(std::vector<int16_t>(c.m_fraction, c.m_fraction + 3), std::vector<int16_t>(before, before + 3));
}

// Cyano and green references alike make a long, flat valley: the coarse pass stops 50 per mille (in one share)
// from the best mix of the fine grid, which the fine pass still reaches at the edge of its window.
TEST(AlgaeCalculator, FinePassReachesFiftyBeyondTheCoarseResult) {
  cAlgaeAnalysisCalculator c;
  c.ClearGroups();
  c.SetReference(0, kRefs[0][0], kRefs[0][1], kRefs[0][2], kRefs[0][3], 20, 100);
  c.SetReference(1, 9047, 2701, 7213, 4021, 20, 100);
  c.SetReference(2, kRefs[2][0], kRefs[2][1], kRefs[2][2], kRefs[2][3], 20, 100);
  c.SetMeasurement(14612, 9441, 12663, 7872, 20);
  c.GridSearch(50, 0, 1000, 0, 1000);
  // Must be copied before the next search, which overwrites m_fraction.
  const int coarse[2] = {c.m_fraction[0], c.m_fraction[1]};
  c.GridSearch(10, 0, 1000, 0, 1000);
  const std::vector<int16_t> wholeGrid(c.m_fraction, c.m_fraction + 3);
  // The cyano result of 190 cannot lie exactly 50 from a multiple of 50, so the distance comes
  // from green: the coarse pass stops at 650 or 750 while the best is 700. A fine window any
  // narrower than 50 would miss it.
  EXPECT_EQ(std::max(std::abs(wholeGrid[0] - coarse[0]), std::abs(wholeGrid[1] - coarse[1])), 50);
  c.Calculate();
  EXPECT_EQ(std::vector<int16_t>(c.m_fraction, c.m_fraction + 3), wholeGrid);
  EXPECT_EQ(wholeGrid, (std::vector<int16_t>{190, 700, 110}));
}

TEST(AlgaeCalculator, BrightSignalsDoNotOverflow) {
  cAlgaeAnalysisCalculator c;
  c.ClearGroups();
  c.SetReference(0, 1, 0, 0, 0, 20, 100);
  // The sum is 128000, and the single-wavelength reference puts all of it into the first value.
  c.SetMeasurement(32000, 32000, 32000, 32000, 20);
  // E = (128000, 0, 0, 0): 96000^2 + 3 x 32000^2, beyond 32 bits.
  EXPECT_EQ(c.Deviation(1000, 0, 0), 12288000000);
  // A mix of bright references: the overflow would let a wrong mix win.
  cAlgaeAnalysisCalculator bright;
  bright.ClearGroups();
  bright.SetReference(0, 32000, 1000, 1000, 1000, 20, 100);
  bright.SetReference(1, 1000, 32000, 1000, 1000, 20, 100);
  bright.SetReference(2, 1000, 1000, 1000, 32000, 20, 100);
  bright.SetMeasurement(31000, 31000, 2000, 1000, 20);
  bright.Calculate();
  // The tolerance is two steps of the fine grid.
  EXPECT_NEAR(bright.m_fraction[0], 500, 20);
  EXPECT_NEAR(bright.m_fraction[1], 500, 20);
  EXPECT_LE(bright.m_fraction[2], 20);
}

// Values at the ends of 32 bits against the whole calculation in unbounded integers: E reaches 2^33, its
// squares pass 64 bits, and 10 x D passes them again.
TEST(AlgaeCalculator, ThirtyTwoBitExtremesAgreeWithUnboundedIntegers) {
  // These short names keep the rows readable. B is just below the 32-bit limit, and four of them
  // add up to 8000000000.
  constexpr int32_t M = INT32_MAX, L = INT32_MIN, B = 2000000000;
  struct Row {
    // The twelve reference values are three groups of four, so group g starts at index 4 * g.
    int32_t refs[12], measured[4], gain, referenceGains[3], chlorophylls[3];
    bool active[3];
  } rows[] = {
      {{9000, 2500, 6000, 3000, 3000, 9000, 1500, 500, 1200, 2000, 4000, 9500}, {B, B, B, B}, 20, {20, 20, 20},
       {100, 200, 400}, {1, 1, 1}},
      {{9000, 2500, 6000, 3000, 1000, 1000, 1000, 1000, 1200, 2000, 4000, 9500}, {B, B, B, B}, 20, {20, 20, 20},
       {100, 10000, 400}, {1, 0, 1}},
      {{9000, 2500, 6000, 3000, 3000, 9000, 1500, 500, 1200, 2000, 4000, 9500}, {M, M, M, M}, 2, {30, 30, 30},
       {M, M, M}, {1, 1, 0}},
      {{M, 0, 0, 0, 0, M, 0, 0, 0, 0, 0, M}, {M, 0, M, M}, 20, {20, 20, 20}, {100, 200, 400}, {1, 1, 1}},
      {{M, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {M, M, M, M}, 20, {20, 20, 20}, {100, 200, 400}, {1, 0, 0}},
      {{M, 1, 1, 1, 1, M, 1, 1, 1, 1, 1, M}, {M, M, 0, 0}, 20, {20, 20, 20}, {M, M, M}, {1, 1, 1}},
      {{9000, 2500, 6000, 3000, 3000, 9000, 1500, 500, 1200, 2000, 4000, 9500}, {L, L, L, L}, 20, {20, 20, 20},
       {100, 200, 400}, {1, 1, 1}},
      {{9000, 2500, 6000, 3000, 3000, 9000, 1500, 500, 1200, 2000, 4000, 9500}, {M, L, M, L}, 20, {20, 20, 20},
       {100, 200, 400}, {1, 1, 1}},
      {{-5, 3, 1, 2, 3000, 9000, 1500, 500, 1200, 2000, 4000, 9500}, {B, 7, B, 9}, L, {M, 20, 20}, {M, 200, 400},
       {1, 0, 1}},
  };
  std::ostringstream input;
  std::vector<std::vector<std::string>> got;
  for (const Row& r : rows) {
    // One line per row, in a fixed order the script relies on: references, measurement, gain,
    // reference gains, chlorophylls, active flags. Inactive groups are written as well, which
    // keeps the number of fields constant.
    for (int32_t v : r.refs) input << v << ' ';
    for (int32_t v : r.measured) input << v << ' ';
    input << r.gain;
    for (int32_t v : r.referenceGains) input << ' ' << v;
    for (int32_t v : r.chlorophylls) input << ' ' << v;
    for (bool on : r.active) input << ' ' << int(on);
    input << '\n';
    cAlgaeAnalysisCalculator c;
    c.ClearGroups();
    for (int g = 0; g < 3; ++g)
      if (r.active[g])
        c.SetReference(g, r.refs[4 * g], r.refs[4 * g + 1], r.refs[4 * g + 2], r.refs[4 * g + 3], r.referenceGains[g],
                       r.chlorophylls[g]);
    c.SetMeasurement(r.measured[0], r.measured[1], r.measured[2], r.measured[3], r.gain);
    // A row with a single active group prints a trace; capturing and dropping it keeps the test
    // output quiet.
    testing::internal::CaptureStdout();
    c.Calculate();
    testing::internal::GetCapturedStdout();
    std::vector<std::string> values;
    for (int16_t f : c.m_fraction) values.push_back(std::to_string(f));
    values.push_back(std::to_string(c.m_error));
    // Inactive groups are written as "-", since the comparison below is between strings, field by
    // field: three shares, the error, three chlorophylls.
    for (int32_t v : c.m_chlorophyll) values.push_back(v == NO_VALUE ? "-" : std::to_string(v));
    got.push_back(values);
  }
  const auto exact = qvtest::RunPython("tests/spectrum/model/unmixing_reference.py", {"exact"}, input.str());
  ASSERT_EQ(exact.status, 0);
  std::istringstream lines(exact.out);
  for (size_t i = 0; i < got.size(); ++i) {
    std::string line;
    // Stops at the first absent line, because comparing further rows would only repeat the same
    // failure.
    ASSERT_TRUE(std::getline(lines, line));
    std::istringstream fields(line);
    std::vector<std::string> want{std::istream_iterator<std::string>(fields), {}};
    EXPECT_EQ(got[i], want) << "row " << i;
  }
  // A fixed value that does not depend on the script. It corresponds to a share of 420: 8000000000
  // * 0.42 * 100 / 20500 = 16390243.9, truncated.
  EXPECT_EQ(got[0][4], "16390243");  // cyano of the first row

  // A reference of one wavelength at the limit: E = (4m, 0, 0, 0), D = (3m)^2 + 3 x m^2.
  cAlgaeAnalysisCalculator one;
  one.ClearGroups();
  one.SetReference(0, M, 0, 0, 0, 20, 100);
  one.SetMeasurement(M, M, M, M, 20);
  // Declared in the deviation's own type so that the product below is formed in it: 12 * m * m is
  // about 5.5e19, beyond the 1.8e19 that 64 unsigned bits can hold.
  const cAlgaeDeviation m = M;
  EXPECT_TRUE(one.Deviation(1000, 0, 0) == 12 * m * m);
}

TEST(AlgaeCalculator, ZeroReferenceSumsContributeNothing) {
  cAlgaeAnalysisCalculator c;
  c.ClearGroups();
  // The sum of this reference is 0, so a share of cyano adds nothing to the mix instead of
  // dividing by zero. Any such share would leave part of the measurement unexplained, which is why
  // green must get all 1000.
  c.SetReference(0, 0, 0, 0, 0, 20, 100);
  c.SetReference(1, 3000, 9000, 1500, 500, 20, 100);
  c.SetMeasurement(3000, 9000, 1500, 500, 20);
  c.Calculate();
  EXPECT_EQ(c.m_chlorophyll[0], 0);
  EXPECT_EQ(c.m_fraction[1], 1000);
  EXPECT_EQ(c.m_error, 0);
}

TEST(AlgaeCalculator, GainStepsScaleByRootTwo) {
  // Whole powers of two are exact: two steps above the reference is half, not 0.4999... truncated to 4999.
  struct Row {
    int referenceGain, gain;
    int32_t chlorophyll;
  } rows[] = {{20, 20, 10000}, {20, 21, 7071}, {20, 22, 5000},  {20, 24, 2500},   {20, 26, 1250},
              {20, 28, 625},   {22, 20, 20000}, {21, 20, 14142}, {30, 2, 163840000}, {2, 30, 0}};
  for (const Row& r : rows) {
    cAlgaeAnalysisCalculator c;
    c.ClearGroups();
    // Reference and measurement are equal, so share and sum ratio are both 1 and the result is
    // 10000 times the gain factor alone. For 30 against 2 that is 2^14 * 10000 = 163840000; the
    // reverse gives 0.61, truncated to 0.
    c.SetReference(1, 1000, 1000, 1000, 1000, r.referenceGain, 10000);
    c.SetMeasurement(1000, 1000, 1000, 1000, r.gain);
    testing::internal::CaptureStdout();
    c.Calculate();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.m_chlorophyll[1], r.chlorophyll) << r.referenceGain << " vs " << r.gain;
  }
  EXPECT_EQ(RootTwoPower(-2), 0.5);
  EXPECT_EQ(RootTwoPower(-1), std::sqrt(2.0) / 2);
  EXPECT_EQ(RootTwoPower(3), 2 * std::sqrt(2.0));
  EXPECT_EQ(RootTwoPower(-3000), 0.0);
  // The difference of two 32-bit gains can reach 4294967295, so the exponent is passed in 64 bits.
  // The result exceeds the range of a double and becomes infinity.
  EXPECT_TRUE(std::isinf(RootTwoPower(int64_t(INT32_MAX) * 2)));
}

// Noisy mixes land near scipy's least-squares optimum, and each chlorophyll is the formula evaluated apart.
TEST(AlgaeCalculator, NoisyMixesNearTheLeastSquaresOptimum) {
  const auto rows = qvtest::ReferenceRows("tests/spectrum/model/unmixing_reference.py", {"mixes"});
  ASSERT_GE(rows.size(), 30u);
  std::ostringstream formulaInput;
  std::vector<int32_t> chlorophylls;
  int gain = 14;
  for (const auto& row : rows) {
    int v[19];
    // Each row holds twelve reference values, four measured values and the three shares of the
    // optimum.
    for (int i = 0; i < 19; ++i) v[i] = std::stoi(row[size_t(i)]);
    cAlgaeAnalysisCalculator c;
    c.ClearGroups();
    for (int g = 0; g < 3; ++g) c.SetReference(g, v[4 * g], v[4 * g + 1], v[4 * g + 2], v[4 * g + 3], 10 + g * 5, 137 * (g + 1));
    c.SetMeasurement(v[12], v[13], v[14], v[15], gain);
    c.Calculate();
    for (int g = 0; g < 3; ++g) {
      EXPECT_NEAR(c.m_fraction[g], v[16 + g], 20) << "group " << g << " of mix " << v[12] << " " << v[13] << " "
                                                  << v[14] << " " << v[15];
      // Uses the share the calculator itself found, so the chlorophyll formula is tested apart
      // from any difference in the search. The value stored below must keep the same order as
      // these lines.
      formulaInput << c.MeasurementSum() << ' ' << c.m_fraction[g] << ' ' << 10 + g * 5 << ' ' << gain << ' '
                   << 137 * (g + 1) << ' ' << c.ReferenceSum(g) << '\n';
      chlorophylls.push_back(c.m_chlorophyll[g]);
    }
    // Runs from 14 to 30 and then on from 2, which makes 29 gains; the 30 or more rows required
    // above therefore cover each of them.
    gain = gain == 30 ? 2 : gain + 1;
  }
  const auto formula =
      qvtest::RunPython("tests/spectrum/model/unmixing_reference.py", {"chlorophyll"}, formulaInput.str());
  ASSERT_EQ(formula.status, 0);
  std::istringstream values(formula.out);
  for (int32_t got : chlorophylls) {
    long long want = 0;
    ASSERT_TRUE(values >> want);
    EXPECT_EQ(got, want);
  }
}

}  // namespace algaecalculator_test

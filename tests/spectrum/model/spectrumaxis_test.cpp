/*
 * Checks the axis of the spectrum charts, which holds its values as scaled integers: valueDecimals
 * and labelFactor say how a stored number reads, labelDecimals how finely a label shows it. The
 * tests set a window, zoom it about a pixel, derive tick steps from it and format labels and full
 * values. A reference table then covers the rounding of labels.
 */
#include "spectrum/model/spectrumaxis.h"

#include <gtest/gtest.h>

#include "core/tools/fixedpoint.h"
#include "support/referencerows.h"

namespace spectrumaxis_test {

cSpectrumAxis Axis(int minimum, int maximum, int minimumSpan) {
  return cSpectrumAxis(L"Test", L"u", 0, minimum, maximum, minimumSpan, 1);
}

// Values are thousandths of a nanometre: 350000 is 350 nm, and the minimum span of 10000 is 10 nm.
cSpectrumAxis Wavelengths() { return cSpectrumAxis(L"Wavelength", L"nm", 3, 350000, 850000, 10000, 1); }

TEST(SpectrumAxis, NewAxisShowsItsFullRangeWithItsOwnDecimals) {
  const cSpectrumAxis axis(L"Light", L"%", 2, 0, 1410065408, 50, 100);
  EXPECT_EQ(axis.visibleFrom, 0);
  EXPECT_EQ(axis.visibleTo, 1410065408);
  EXPECT_EQ(axis.valueDecimals, 2);
  // The label decimals start out equal to the value decimals; an axis with coarser labels has to
  // set them afterwards.
  EXPECT_EQ(axis.labelDecimals, 2);
  EXPECT_EQ(axis.labelFactor, 100);
}

TEST(SpectrumAxis, SetVisibleRangeShiftsWidensAndKeepsTheWindowInTheRange) {
  // The order of the two steps shows in -20..-10: shifted to 0..10 and then widened about 5 it
  // becomes -45..55, while widening first and shifting second would end at 0..100.
  struct Row {
    int minimum, maximum, minimumSpan, from, to, wantFrom, wantTo;
    const char* shows;
  } rows[] = {
      {0, 1000, 10, -50, 100, 0, 150, "below the minimum: shifted up, span kept"},
      {0, 1000, 10, 950, 1100, 850, 1000, "beyond the maximum: shifted down"},
      {0, 1000, 100, 0, 10, -45, 55, "too narrow: widened around its centre and not shifted again"},
      {0, 1000, 100, -20, -10, -45, 55, "the shift comes before the widening"},
      {0, 1000, 10, -500, 3000, 0, 1000, "wider than the full range: the full range"},
      {0, 1000, 10, 200, 400, 200, 400, "inside: kept"},
      {350000, 850000, 10000, 500000, 500000, 495000, 505000, "a span of 0 on the wavelength axis"},
  };
  for (const Row& r : rows) {
    cSpectrumAxis axis = Axis(r.minimum, r.maximum, r.minimumSpan);
    axis.SetVisibleRange(r.from, r.to);
    EXPECT_EQ(axis.visibleFrom, r.wantFrom) << r.shows;
    EXPECT_EQ(axis.visibleTo, r.wantTo) << r.shows;
  }
}

TEST(SpectrumAxis, ZoomAtKeepsTheValueUnderThePixelAndStopsAtTheLimits) {
  struct Row {
    int from, to, pixel;
    // Multiplies the visible span, so a factor below 1 zooms in. At pixel 250 of 500 the value is
    // 500; the span of 1000 shrinks to 800 and is laid out so that 500 stays there, giving
    // 100..900. The call returns false when the limits leave the window as it was.
    double factor;
    bool changes;
    int wantFrom, wantTo;
    const char* shows;
  } rows[] = {
      {0, 1000, 250, 0.8, true, 100, 900, "zoom in about pixel 250 of 500: 500 stays under it"},
      {0, 1000, 0, 0.5, true, 0, 500, "about the left edge"},
      {0, 1000, 250, 1.25, false, 0, 1000, "zooming out while all is visible"},
      {400, 500, 250, 0.5, false, 400, 500, "zooming in at the minimum span"},
      {100, 300, 250, 1.5, true, 50, 350, "zoom out about the centre"},
      {800, 1000, 500, 2.0, true, 600, 1000, "zoom out at the right edge stays inside"},
  };
  for (const Row& r : rows) {
    cSpectrumAxis axis = Axis(0, 1000, 100);
    axis.SetVisibleRange(r.from, r.to);
    EXPECT_EQ(axis.ZoomAt(r.pixel, 500, r.factor), r.changes) << r.shows;
    EXPECT_EQ(axis.visibleFrom, r.wantFrom) << r.shows;
    EXPECT_EQ(axis.visibleTo, r.wantTo) << r.shows;
  }
}

TEST(SpectrumAxis, TickStepsOverTheWavelengthRange) {
  // Over 600 px, 75 px cover 62500 units, so the step goes up to 100000 and the first tick from
  // 350000 to 400000. Over 1000 px they cover 37500, the step is 50000, and 350000 is itself a
  // multiple.
  struct Row {
    int from, to, length, step, first, decade;
    const char* shows;
  } rows[] = {
      {350000, 850000, 600, 100000, 400000, 1000000, "500 nm over 600 px: 50 nm would be 60 px"},
      {350000, 850000, 632, 100000, 400000, 1000000, "the whole range over 632 px"},
      {350000, 850000, 300, 200000, 400000, 1000000, "over 300 px: 400, 600, 800"},
      {350000, 850000, 1000, 50000, 350000, 100000, "over 1000 px: from 350, bold at 100 nm multiples"},
      {400000, 500000, 600, 20000, 400000, 100000, "a first value on a multiple is kept"},
  };
  for (const Row& r : rows) {
    cSpectrumAxis axis = Wavelengths();
    axis.SetVisibleRange(r.from, r.to);
    // The spacing is an argument here, while cTickSteps takes it from the axis.
    const cSpectrumTickSteps ticks(axis, r.length, 75);
    EXPECT_EQ(ticks.step, r.step) << r.shows;
    EXPECT_EQ(ticks.first, r.first) << r.shows;
    EXPECT_EQ(ticks.decade, r.decade) << r.shows;
  }
  const cSpectrumAxis axis = Wavelengths();
  for (int length : {0, -40}) EXPECT_FALSE(cSpectrumTickSteps(axis, length, 75).HasTicks()) << length;
}

TEST(SpectrumAxis, ValuesAndLabelsFollowTheDecimalsAndTheFactor) {
  struct Row {
    // The stored number is divided by the factor and by ten for each value decimal: 123456 with
    // factor 100 and two decimals is 12.3456. FormatValue keeps all these digits, FormatLabel
    // rounds to labelDecimals, so 350.500 gives 351.
    int valueDecimals, labelDecimals, labelFactor, value;
    const wchar_t* label;
    const char* text;
  } rows[] = {
      {3, 0, 1, 350000, L"350", "350.000"},
      {3, 0, 1, 350500, L"351", "350.500"},
      {2, 0, 100, 123456, L"12", "12.3456"},
      {1, 0, 10000, 50000000, L"500", "500.00000"},
      {1, 0, 10000, 123, L"0", "0.00123"},
      {2, 0, 100, -123456, L"- 12", "- 12.3456"},
      {2, 1, 100, 125000, L"12.5", "12.5000"},
  };
  for (const Row& r : rows) {
    cSpectrumAxis axis(L"", L"", r.valueDecimals, 0, 1000, 1, r.labelFactor);
    axis.labelDecimals = r.labelDecimals;
    EXPECT_EQ(axis.FormatLabel(r.value), r.label) << r.value;
    EXPECT_EQ(axis.FormatValue(r.value), r.text) << r.value;
  }
}

TEST(SpectrumAxis, LabelFactorZeroTracesOncePerLabel) {
  cSpectrumAxis axis = Axis(0, 1000, 10);
  // A factor of 0 cannot be divided by; the label falls back to "-" and the message comes with
  // each call, not just the first.
  axis.labelFactor = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(axis.FormatLabel(5), L"-");
  EXPECT_EQ(axis.FormatLabel(6), L"-");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Label factor 0 will definitely cause problems!\nLabel factor 0 will definitely cause problems!\n");
}

// Labels against exact decimal arithmetic.
TEST(SpectrumAxis, LabelsAgreeWithDecimalHalfUp) {
  const auto rows = qvtest::ReferenceRows("tests/spectrum/model/spectrum_reference.py");
  ASSERT_GT(rows.size(), 1000u);
  for (const auto& row : rows) {
    if (row[0] == "label") {
      cSpectrumAxis axis(L"", L"", std::stoi(row[1]), 0, 1, 1, std::stoi(row[3]));
      axis.labelDecimals = std::stoi(row[2]);
      // The table holds the rounded result as an integer in units of the last label decimal.
      // Formatting it the same way leaves only the rounding to compare.
      EXPECT_EQ(axis.FormatLabel(std::stoi(row[4])), FormatFixedPointWide(std::stoi(row[5]), axis.labelDecimals, true))
          << row[1] << " " << row[2] << " " << row[3] << ": " << row[4];
    }
  }
}

}  // namespace spectrumaxis_test

// The window-free rules of the bound controls: the entry patterns against python3, trimming, step texts and
// arithmetic, the held arrow's schedule, enable lists, three-state boxes, curve boxes, chart resolutions and
// device entries.
#include "ui/controllogic.h"

#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/varcommand.h"
#include "tests/support/referencerows.h"

namespace controllogic_test {

TEST(SettingEntryPattern, AgreesWithPythonOnEveryEntry) {
  const auto rows = qvtest::ReferenceRows("tests/ui/settingentry_reference.py");
  // The loop below checks nothing when it gets no rows, so an empty or badly shortened reference
  // list has to fail here.
  ASSERT_GT(rows.size(), 20u);
  for (const auto& row : rows) {
    // Stops the test before the fields are indexed: they hold the entry, the strict verdict and
    // the verdict with no value allowed, where "1" means accepted.
    ASSERT_EQ(row.size(), 3u);
    const wxString entry = wxString::FromUTF8(row[0]);
    SCOPED_TRACE("entry \"" + row[0] + "\"");
    EXPECT_EQ(IsValidSettingEntry(entry, false), row[1] == "1") << "strict";
    EXPECT_EQ(IsValidSettingEntry(entry, true), row[2] == "1") << "no value allowed";
  }
}

TEST(SettingEntryPattern, NamedCases) {
  // The two flags are the expected results for the second argument false and true. They differ
  // only for a lone "-", which stands for no value.
  struct cCase {
    const char* entry;
    bool strict;
    bool noValue;
  };
  // Comma and point both serve as the decimal sign, but a digit is needed on each side of it, so
  // "1." and ".5" fail. A colon takes at most two digits before it here: "12:30:15" passes and
  // "123:45" does not.
  const cCase cases[] = {
      // clang-format off
      {"12", true, true},        {"-3", true, true},       {"- 3", true, true},    {"1,5", true, true},
      {"0.25", true, true},      {"7:05", true, true},     {"12:30:15", true, true}, {"-", false, true},
      {"1.", false, false},      {".5", false, false},     {"123:45", false, false}, {"1e3", false, false},
      // clang-format on
      // The bus would read it as 53.
      {"5 3", false, false},
  };
  for (const cCase& c : cases) {
    EXPECT_EQ(IsValidSettingEntry(c.entry, false), c.strict) << c.entry;
    EXPECT_EQ(IsValidSettingEntry(c.entry, true), c.noValue) << c.entry;
  }
}

TEST(SettingEntryPattern, TrimsBothEnds) {
  // Spaces and tabs go from the ends only. The inner space of " - 3 " stays, and the named cases
  // accept "- 3" as it is.
  EXPECT_EQ(TrimEntry("  12 \t"), "12");
  EXPECT_EQ(TrimEntry(" - 3 "), "- 3");
  EXPECT_TRUE(IsValidSettingEntry(TrimEntry("  7:05  "), false));
}

TEST(SettingSteps, TextsAndWheelNotches) {
  struct cCase {
    int count;
    const char* text;
  };
  // The sign picks the character, and the size only chooses between two and three of them: 2 and 7
  // both give "+++IT". A count of 0 gives no text, so there is nothing to send.
  const cCase cases[] = {{1, "++IT"}, {-1, "--IT"}, {2, "+++IT"}, {7, "+++IT"}, {-2, "---IT"}, {0, ""}};
  for (const cCase& c : cases) EXPECT_EQ(SettingStepText(c.count, "IT"), c.text) << c.count;
  EXPECT_EQ(WheelSteps(120, 120), 1);
  EXPECT_EQ(WheelSteps(-240, 120), -2);
  EXPECT_EQ(WheelSteps(100, 120), 0) << "truncated toward zero";
  // Rounding down would give -1 here, and a partial notch would then step downwards but not
  // upwards.
  EXPECT_EQ(WheelSteps(-100, 120), 0);
  // A notch size of 0 has to be caught before the division.
  EXPECT_EQ(WheelSteps(120, 0), 0);
}

TEST(SpinField, StepsWithinLimits) {
  struct cCase {
    const char* what;
    int value, count, minimum, maximum, expected;
  };
  // A count of 1 or -1 moves by 1, a larger one by 10 whatever its size: 50 with -2 gives 40, and
  // 4 with -3 would reach -6 and stops at 0. In the last row 2147483647 + 10 does not fit an int,
  // so the limit has to be applied without forming that sum in an int.
  const cCase cases[] = {
      {"big step up stops at the maximum", 95, 2, 0, 100, 100},
      {"small step down", 100, -1, 0, 100, 99},
      {"small step up", 5, 1, 0, 100, 6},
      {"big step down stops at the minimum", 4, -3, 0, 100, 0},
      {"big step down", 50, -2, 0, 100, 40},
      {"no step", 50, 0, 0, 100, 50},
      {"limit at the end of the range", 2147483647, 2, 0, 2147483647, 2147483647},
  };
  for (const cCase& c : cases) EXPECT_EQ(SpinStepValue(c.value, c.count, c.minimum, c.maximum), c.expected) << c.what;
}

TEST(SpinField, InitialText) {
  // The starting text is brought inside the limits: 250 becomes 100 and -5 becomes 0. With limits
  // that contradict each other no number fits, so the text is empty.
  EXPECT_EQ(SpinInitialText("250", 0, 100), "100");
  EXPECT_EQ(SpinInitialText("-5", 0, 100), "0");
  EXPECT_EQ(SpinInitialText("42", 0, 100), "42");
  EXPECT_EQ(SpinInitialText("42", 10, 5), "") << "maximum below minimum";
}

TEST(SpinButton, RepeatSchedule) {
  // Count 1 is the press; each slow tick adds one.
  std::vector<int> stepsAt;
  for (int tick = 1; tick <= 40; ++tick) {
    // The press has already used count 1, so tick 1 is count 2. Ticks that make no step return 0
    // and are left out of the list.
    const int delta = SpinRepeatDelta(tick + 1, 3);
    // A single step returns the given step, 3, and is stored as its tick; another nonzero result
    // is stored as the negated tick. The sign in the list therefore tells the kind of step, not
    // its direction.
    if (delta != 0) stepsAt.push_back(delta == 3 ? tick : -tick);
  }
  // Single steps at ticks 15, 17, ..., 31; double steps (shown negative) from tick 33.
  EXPECT_EQ(stepsAt, (std::vector<int>{15, 17, 19, 21, 23, 25, 27, 29, 31, -33, -35, -37, -39}));
  // Count 34 is tick 33, the first double step, so a step of -1 doubles to -2 and keeps its
  // direction.
  EXPECT_EQ(SpinRepeatDelta(34, -1), -2);
}

TEST(DisableList, StatesAndRule) {
  const char* names[] = {"S", "A"};
  cDisableList list(2, names);
  struct cStep {
    const char* name;
    int value;
    int device;
    bool enabled;
    bool handled;
  };
  // The rows run in order on one list, which remembers a state for each name. S=0 does not enable
  // while A is still 5, A=0 for device 3 is not taken, and only the global A=0 enables. X is not
  // in the list, so it returns the present state and stays unhandled. Read as a value, -1 counts
  // as on.
  const cStep steps[] = {
      // clang-format off
      {"S", 1, -1, false, true},  {"A", 5, -1, false, true}, {"S", 0, -1, false, true},
      {"X", 0, -1, false, false}, {"A", 0, 3, false, false},  {"A", 0, -1, true, true},
      {"X", 1, -1, true, false},  {"A", -1, -1, false, true},
      // clang-format on
  };
  for (const cStep& s : steps) {
    // Built anew for each step, because Apply marks the command as handled and an old mark would
    // hide a step that did not take it.
    cVarCommand command(ch_Status, s.name, s.value, s.device);
    EXPECT_EQ(list.Apply(command, false), s.enabled) << s.name << "=" << s.value << " @" << s.device;
    EXPECT_EQ(command.handled, s.handled) << s.name;
  }
  cDisableList flags(2, names);
  cVarCommand negative(ch_Status, "A", -1, -1);
  EXPECT_TRUE(flags.Apply(negative, true)) << "as a flag, -1 is off";
  EXPECT_TRUE(cDisableList().Apply(negative, false)) << "an empty list leaves it enabled";
}

TEST(SettingCheckbox, States) {
  // The arguments are the value, the unchecked value, the checked value and whether a third state
  // exists. A value that matches neither gives the third state, or unchecked where there is none.
  EXPECT_EQ(SettingBoxState(1, 0, 1, true), bs_Checked);
  EXPECT_EQ(SettingBoxState(0, 0, 1, true), bs_Unchecked);
  EXPECT_EQ(SettingBoxState(2, 0, 1, true), bs_Undetermined);
  EXPECT_EQ(SettingBoxState(NO_VALUE, 0, 1, true), bs_Undetermined);
  EXPECT_EQ(SettingBoxState(2, 0, 1, false), bs_Unchecked);
  EXPECT_EQ(SettingBoxState(4, 4, 4, true), bs_Checked) << "the checked value wins";
}

TEST(CurveBox, FollowsCombinedPrograms) {
  struct cCase {
    const char* name;
    cCurvePrograms programs;  // own, LCR, ICR, main curve running
    bool ticked;
  };
  // LC follows LCR, and IC follows ICR, only while the main curve runs. REC follows either of them
  // only while it does not. A box's own program ticks it in both cases.
  const cCase cases[] = {
      {"LC", {false, true, false, true}, true},   {"LC", {false, true, false, false}, false},
      {"LC", {false, false, true, true}, false},  {"IC", {false, false, true, true}, true},
      {"IC", {false, true, false, true}, false},  {"REC", {false, true, false, false}, true},
      {"REC", {false, false, true, false}, true}, {"REC", {false, true, false, true}, false},
      {"REC", {true, false, false, true}, true},  {"LC", {true, false, false, false}, true},
  };
  for (const cCase& c : cases) {
    const cCurvePrograms& p = c.programs;
    EXPECT_EQ(CurveBoxTicked(c.name, p), c.ticked)
        << c.name << " own " << p.own << " LCR " << p.lightCurveWithRecovery << " ICR " << p.inductionCurveWithRecovery
        << " main " << p.mainCurveRunning;
  }
}

TEST(ChartResolution, LabelsAndOrder) {
  // The values are hundredths of a point per second: 500 / 100 gives "5/s". Below 100 the fraction
  // turns round and is cut to a whole number, so 30 gives 100 / 30 = 3 and "1/3s". Zero and
  // negative values give no label.
  EXPECT_EQ(ChartResolutionLabel(1000), "10/s");
  EXPECT_EQ(ChartResolutionLabel(100), "1/s");
  EXPECT_EQ(ChartResolutionLabel(10), "1/10s");
  EXPECT_EQ(ChartResolutionLabel(30), "1/3s");
  EXPECT_EQ(ChartResolutionLabel(500), "5/s");
  EXPECT_EQ(ChartResolutionLabel(0), "");
  EXPECT_EQ(ChartResolutionLabel(-5), "");
  const std::vector<int> values{1000, 100, 10};
  // The result is the place where a new value keeps the list descending: 500 goes between 1000 and
  // 100, 5 goes to the end at 3. A value already listed gives -1, so it is not added twice.
  EXPECT_EQ(ChartResolutionSlot(values, 500), 1);
  EXPECT_EQ(ChartResolutionSlot(values, 100), -1);
  EXPECT_EQ(ChartResolutionSlot(values, 5), 3);
  EXPECT_EQ(ChartResolutionSlot(values, 2000), 0);
}

TEST(DeviceEntries, PrefixKeepsNumbersApart) {
  const wxArrayString entries = [] {
    wxArrayString list;
    // Number 30 stands before number 3 on purpose: a search for "#3" without the colon would stop
    // at entry 0 instead of 1.
    list.Add("#30: VELL");
    list.Add("#3: VELL");
    list.Add("#1: TOV");
    return list;
  }();
  EXPECT_EQ(FindDeviceEntry(entries, 3), 1);
  EXPECT_EQ(FindDeviceEntry(entries, 30), 0);
  EXPECT_EQ(FindDeviceEntry(entries, 4), -1);
  EXPECT_EQ(DeviceOfEntry("#30: VELL"), 30);
  EXPECT_EQ(DeviceOfEntry("#x: VELL"), NO_VALUE);
  EXPECT_EQ(MacroLine("S", 1), "$S = 1");
}

}  // namespace controllogic_test

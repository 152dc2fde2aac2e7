// The collection's group status (curve records, pulse count, recovery start, global switch commands) and
// its common settings (merging, global and per-device values, steps, reset).
#include <gtest/gtest.h>

#include "tests/devices/groupdevices.h"

namespace qvtest {
namespace devicegroups_test {

using Lines = std::vector<std::string>;

// Adds nothing to the fixture except a suite name of its own. The tests below drive the group
// through reports of real devices or posted commands, then read two logs: listener->records for
// the records written and the recorder for bus traffic. Both logs keep growing until cleared, so a
// test clears them right before the step it checks.
class GroupStatusTest : public GroupFixture {};

TEST_F(GroupStatusTest, NewNamesStartUnknownAndTheirFirstAggregationWritesNothing) {
  GroupDevice& a = Real(2);
  Report(a, "LC", 1);
  // Both logs are cleared here because device 2's own LC report leaves lines and a start record
  // behind, which the emptiness checks further down would otherwise catch.
  recorder->Clear();
  listener->records.clear();
  GroupDevice& b = Real(3);
  b.AddSwitchSetting("LC_FOFM");
  Rebuild();
  // Status values are stored in parallel with the names, so index 6 found here is the position
  // read from StatusValues() next.
  EXPECT_EQ(collection->StatusNames().Index("LC_FOFM"), 6);
  EXPECT_EQ(collection->StatusValues()[6], 0) << "aggregated from -1";
  EXPECT_EQ(collection->StatusValues()[1], 1) << "LC of device 2";
  EXPECT_TRUE(listener->records.empty());
  EXPECT_EQ(recorder->Lines({ch_Unknown}), Lines{"0 StatusVarListRebuilt"});
  EXPECT_EQ(collection->MeasureCount(), 0);
}

// The rows run in order on the same device, and each 1 is followed by its 0. That brings the group
// back to off before the next curve starts; a reordered row would meet a group value that has not
// changed and write no record.
TEST_F(GroupStatusTest, CurveSwitchesWriteTheirStartAndEndRecords) {
  GroupDevice& a = Real(2);
  GroupDevice& b = Real(3);
  struct Row {
    const char* name;
    int value;
    std::string record;
  } rows[] = {
      // clang-format off
      {"LC", 1, "2 Light Curve start|"},    {"LC", 0, "3 Light Curve end|"},
      {"LCR", 1, "2 Light Curve start|"},   {"LCR", 0, "3 Light Curve end|"},
      {"IC", 1, "4 Induction Curve start|"}, {"IC", 0, "5 Induction Curve end|"},
      // clang-format on
      {"ICR", 1, "4 Induction Curve start|"},
      {"ICR", 0, "5 Induction Curve end|"},
  };
  for (const Row& row : rows) {
    listener->records.clear();
    recorder->Clear();
    Report(a, row.name, row.value);
    EXPECT_EQ(listener->records, Lines{row.record}) << row.name << "=" << row.value;
    // The group's post comes inside the delivery of the device's own report.
    std::string value = std::string(row.name) + "=" + std::to_string(row.value);
    EXPECT_EQ(recorder->Lines({ch_Status}), (Lines{"10 " + value + " @-1", "10 " + value + " @2"})) << value;
  }
  // A second device's curve keeps the group on until both are off.
  Report(a, "LC", 1);
  // The group value is on while at least one device is on: a=1, b=1 gives 1, a=0, b=1 still gives
  // 1, and only a=0, b=0 gives the falling edge that writes the end record.
  Report(b, "LC", 1);
  listener->records.clear();
  Report(a, "LC", 0);
  EXPECT_TRUE(listener->records.empty());
  Report(b, "LC", 0);
  EXPECT_EQ(listener->records, Lines{"3 Light Curve end|"});
}

// A command for device -1 goes out to the devices, but the pulse is counted from what they report
// back. The first S=1 raises the group value and posts MN=1; the second finds it already raised,
// so only the device's own line appears and the count stays at 1.
TEST_F(GroupStatusTest, GlobalPulseReachesEveryDeviceAndCountsOnce) {
  GroupDevice& a = Real(2);
  GroupDevice& b = Real(3);
  recorder->Clear();
  {
    // The capture has to be alive while the command is posted, since each device prints its line
    // during that call; the block ends it before the rest of the test.
    StdoutCapture out;
    recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1));
    EXPECT_EQ(out.Lines(), (Lines{"Set status S to 1", "Set status S to 1"}));
  }
  EXPECT_EQ(a.calls, Lines{"SetSwitchSetting S=1"});
  EXPECT_EQ(b.calls, Lines{"SetSwitchSetting S=1"});
  recorder->Clear();
  Report(a, "S", 1);
  EXPECT_EQ(StatusLines(), (Lines{"14 MN=1 @-1", "10 S=1 @-1", "10 S=1 @2"}));
  recorder->Clear();
  Report(b, "S", 1);
  EXPECT_EQ(StatusLines(), Lines{"10 S=1 @3"});
  EXPECT_EQ(collection->MeasureCount(), 1);
  // A name that is no status name is not forwarded.
  a.calls.clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "NOSUCH", 1, -1));
  EXPECT_TRUE(a.calls.empty());
}

TEST_F(GroupStatusTest, MainCurveEndDuringRecoveryCurveStartsRecovery) {
  GroupDevice& a = Real(2);
  Report(a, "MAINCURVERUNN", 1);
  Report(a, "LCR", 1);
  // Drops the start records written by the two switches above, so that the recovery record has to
  // stand alone.
  listener->records.clear();
  // Both changes come into one aggregation: the device changes its store first, then reports.
  Change([&] { a.SetSwitchValue("MAINCURVERUNN", 0); });
  EXPECT_EQ(listener->records, Lines{"7 Recovery start|"});
}

class CommonSettingsTest : public GroupFixture {};

// The merged range is the overlap of both ranges, and the merged step the greatest common divisor.
// Row three: 3..11 and 0..20 overlap in 3..11, steps 2 and 4 give 2, and the limits move inward to
// multiples of 2, giving 4..10. With equal steps the limits stay as they are, so row two keeps
// 4..7 although 7 is no whole number of steps from 4.
TEST_F(CommonSettingsTest, DefinitionsMergeIntoTheNarrowestRangeAndACommonStep) {
  struct Row {
    const char* what;
    int min1, max1, step1, min2, max2, step2;
    int min, max, step;
  } rows[] = {
      {"different steps, greatest common divisor", 1, 12, 2, 2, 21, 3, 2, 12, 1},
      {"same step, no rounding", 1, 10, 2, 4, 7, 2, 4, 7, 2},
      {"range rounded to the new step", 3, 11, 2, 0, 20, 4, 4, 10, 2},
  };
  for (const Row& row : rows) {
    GroupDevice& a = Real(2);
    GroupDevice& b = Real(3);
    a.Define("SI", row.min1, row.max1, row.step1);
    b.Define("SI", row.min2, row.max2, row.step2);
    Rebuild();
    const cVariableDefinition* si = collection->GetCommonSetting("SI");
    ASSERT_NE(si, nullptr) << row.what;
    EXPECT_EQ(si->min, row.min) << row.what;
    EXPECT_EQ(si->max, row.max) << row.what;
    EXPECT_EQ(si->step, row.step) << row.what;
    Change([&] { collection->RemoveVirtualChannels(); });
    // Only virtual channels can be removed, so both devices are lost first. The next row then
    // creates devices 2 and 3 afresh, with no SI left from this one.
    Lose(&a);
    Lose(&b);
    Change([&] { collection->RemoveVirtualChannels(); });
  }
}

TEST_F(CommonSettingsTest, ValuesSurviveRebuildsAndVanishedNamesAreAnnounced) {
  GroupDevice& a = Real(2);
  a.Define("SI", 1, 12, 1, 5);
  a.Define("AI", 1, 12, 1, 3);
  // The last argument keeps TO a per-device setting, so it must show up neither among the
  // announcements nor in GetCommonSetting.
  a.Define("TO", -300, 300, 1, 4, false);
  recorder->Clear();
  Rebuild();
  EXPECT_EQ(recorder->Lines({ch_Setting}), (Lines{"11 SI=5 @-1", "11 AI=3 @-1"})) << "new values announced";
  EXPECT_EQ(collection->GetCommonSetting("TO"), nullptr) << "not common";
  recorder->Clear();
  Rebuild();
  EXPECT_TRUE(recorder->Lines({ch_Setting}).empty()) << "kept values are not announced again";
  Lose(&a);
  Change([&] { collection->RemoveVirtualChannels(); });
  EXPECT_EQ(collection->CommonSettings().GetCount(), 0);
  // A name that vanishes with its last device is announced with "-" in place of a value.
  EXPECT_EQ(recorder->Lines({ch_Setting}), (Lines{"11 SI=- @-1", "11 AI=- @-1"}));
}

TEST_F(CommonSettingsTest, GlobalValueIsAdjustedAppliedToAllAndCorrected) {
  GroupDevice& a = Real(2);
  GroupDevice& b = Real(3);
  a.Define("SI", 0, 12, 2, 4);
  b.Define("SI", 0, 12, 2, 4);
  Rebuild();
  a.calls.clear();
  b.calls.clear();
  recorder->Clear();
  recorder->WatchHandled();
  // 7 lies in 0..12 but off the step of 2, so it becomes 6. The devices get the adjusted value,
  // and the 6 is posted back so that the sender's 7 does not stand.
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "SI", 7, -1));
  EXPECT_EQ(collection->GetCommonSetting("SI")->value, 6);
  EXPECT_EQ(a.calls, Lines{"SetNumericSetting SI=6"});
  EXPECT_EQ(b.calls, Lines{"SetNumericSetting SI=6"});
  EXPECT_EQ(recorder->Lines({ch_Setting}).back(), "11 SI=6 @-1 deferred");

  // A differing value for one device is refused and corrected for that device.
  recorder->Clear();
  a.calls.clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "SI", 8, 3));
  EXPECT_TRUE(a.calls.empty());
  EXPECT_EQ(recorder->Lines({ch_Setting}).back(), "11 SI=6 @3 deferred");
  EXPECT_EQ(collection->GetCommonSetting("SI")->value, 6);
}

// With no common value yet, there is nothing for a device's value to contradict, so the 9 sent for
// device 2 becomes the common one. Compare the test above, where an existing 6 wins over an 8 for
// one device.
TEST_F(CommonSettingsTest, DeviceValueWithoutCommonValueSetsAllAndRefusersAreTold) {
  GroupDevice& a = Real(2);
  GroupDevice& b = Real(3);
  a.Define("SI", 0, 12, 1);
  Rebuild();
  recorder->Clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "SI", wxString("9"), 2));
  EXPECT_EQ(collection->GetCommonSetting("SI")->value, 9);
  EXPECT_EQ(a.VariableValue("SI"), 9);
  EXPECT_EQ(b.calls, Lines{}) << "b has no SI";
  Lines setting = recorder->Lines({ch_Setting});
  // Searched for rather than compared by position, as only the closing line for -1 has a fixed
  // place.
  EXPECT_NE(std::find(setting.begin(), setting.end(), "11 SI=9 @3 deferred"), setting.end()) << "b refused";
  EXPECT_EQ(setting.back(), "11 SI=9 @-1 deferred");
}

TEST_F(CommonSettingsTest, CwSetsTheClockInterval) {
  GroupDevice& a = Real(2);
  a.Define("CW", 10, 2400, 10, 60);
  Rebuild();
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "CW", 120, -1));
  EXPECT_EQ(collection->ClockInterval(), 120);
  // "-" stands for no value and clears the interval along with the setting.
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "CW", wxString("-"), -1));
  EXPECT_EQ(collection->ClockInterval(), NO_VALUE);
}

TEST_F(CommonSettingsTest, PlainStepsMoveTheCommonValueFineAndCoarse) {
  GroupDevice& a = Real(2);
  a.Define("EF", 10, 100, 1, 37, true, 5);
  Rebuild();
  struct Row {
    const char* text;
    int expected;
  } rows[] = {{"+++EF", 40}, {"---EF", 35}, {"++EF", 36}, {"--EF", 35}, {"++NOSUCH", 35}};
  for (const Row& row : rows) {
    recorder->Post(std::make_unique<cCommand>(ch_DevSetting, row.text));
    EXPECT_EQ(collection->GetCommonSetting("EF")->value, row.expected) << row.text;
    EXPECT_EQ(a.VariableValue("EF"), row.expected) << row.text;
  }
  // At the top of the range nothing moves.
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "EF", 100, -1));
  // Cleared after the 100 is set, so that a line found below could only come from the step.
  recorder->Clear();
  recorder->Post(std::make_unique<cCommand>(ch_DevSetting, "++EF"));
  EXPECT_TRUE(recorder->Lines({ch_Setting}).empty());
}

// The reset drops the value but keeps the definition: GetCommonSetting still returns an entry, now
// with hasValue false, until the device delivers its settings again.
TEST_F(CommonSettingsTest, ResetSettingsClearsCommonValuesAndAsksRealDevices) {
  GroupDevice& a = Real(2);
  a.Define("SI", 0, 12, 1, 4);
  Rebuild();
  a.calls.clear();
  recorder->Post(std::make_unique<cCommand>(ch_SettingsAdmin, "ResetSettings"));
  EXPECT_FALSE(collection->GetCommonSetting("SI")->hasValue);
  EXPECT_EQ(a.calls, Lines{"RequestSettingsAgain"});
}

}  // namespace devicegroups_test
}  // namespace qvtest

// The device factory over its model table, with test models for a few rows: what it creates, how it hands
// the caller's arguments on, revival of virtual channels, refusals, flags and announcements.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/devicetypes.h"
#include "tests/core/tablefixture.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace devicefactory_test {

// Checks the model table against a fixture file and then creates devices from it through the
// collection, using test models that record their arguments and calls. The table decides which
// arguments reach a model, which extra steps run and which firmware is accepted; the tests pick
// types whose rows differ in these points. A creation request can end in a new device, in a
// virtual channel turned real, or in nothing, and the null result of the last two has to be told
// apart by the state of the collection. Besides the returned device, the tests look at the bus
// lines, the probe ports, the current channel and the notices to the user.
wxString ArgumentsName(eModelArgs args) {
  switch (args) {
    case ma_Standard: return "standard";
    case ma_SpareZero: return "spare 0";
    case ma_LoggerCw: return "CW from logger first";
    case ma_Logger: return "logger";
    case ma_Sensor: return "sensor";
    case ma_Station: return "station";
    case ma_Classic: return "classic";
    case ma_Based: return "based";
    case ma_NoComment: return "no comment";
    case ma_User: return "user";
  }
  // The switch has no default label, so a compiler can warn about an enumerator without a case. A
  // value outside the list yields "?" and fails the comparison with the fixture.
  return "?";
}

wxString StepsText(unsigned steps) {
  // The order of this list, not that of the table, fixes the order of the words in the fixture. A
  // step bit without an entry here would not show in the dump at all.
  const std::pair<unsigned, const char*> names[] = {
      {ms_OnlyNumberZero, "number 0 only"},        {ms_NoCurrentStep, "no current"},
      {ms_SetsLoggerFirst, "logger first"},        {ms_ClockBeforeAnnounce, "clock before announce"},
      {ms_TraceAnnounce, "trace at announce"},     {ms_TraceBuild, "trace at build"},
      {ms_SettingsWhenReal, "settings when real"}, {ms_Eparsel, "EPARSEL"}};
  wxString text;
  // Joins the names of the set bits: ms_NoCurrentStep with ms_ClockBeforeAnnounce gives "no
  // current, clock before announce", and no bits give an empty text.
  for (const auto& [bit, name] : names)
    if (steps & bit) text += (text.empty() ? "" : ", ") + wxString(name);
  return text;
}

TEST(ModelTable, MatchesTheFixtureAndTheDeviceTypeCodes) {
  int count = 0;
  const cModelRow* rows = ModelRows(count);
  TableRows dump;
  for (int i = 0; i < count; ++i) {
    const cModelRow& r = rows[i];
    // The cells must keep the order of the column names passed to ExpectSameRows below.
    dump.push_back({wxString::Format("%d", r.type), r.code, r.className, ArgumentsName(r.args),
                    wxString::Format("%d", r.modelNumber), r.clearsClock ? "yes" : "no",
                    wxString::Format("%d", r.firmwareMinimum), StepsText(r.steps)});
    EXPECT_EQ(DeviceTypeCode(r.type), r.code) << "type " << r.type;
    // Compares addresses, not contents, so it also proves that no type has two rows: the lookup
    // could return just one of them.
    EXPECT_EQ(FindModelRow(r.type), &r);
  }
  ExpectSameRows(dump, ReadFixture("devicemodels_expected.tsv"),
                 {"type", "code", "class", "arguments", "model", "clock", "firmware", "steps"});
  // Types without a row, below, between and above the used ones, must give null and not a
  // neighbouring row.
  for (int type : {-1, 10, 11, 15, 41, 42}) EXPECT_EQ(FindModelRow(type), nullptr) << type;
}

class FactoryTest : public DeviceFixture {};

// Create takes number, type, virtual flag, port, firmware and comment. The first real device is
// announced and then made current by itself, which is why the identity lines for @-1 and a second
// round of value list and chart lines follow the group lines. The exact order of the posts is part
// of the check.
TEST_F(FactoryTest, FirstRealDeviceIsAnnouncedAndMadeCurrent) {
  recorder->Clear();
  TestDevice* device = Create(3, 3, false, 4, 0x90, "north");
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(recorder->Lines(),
            (std::vector<std::string>{"21 ValueListRebuilt", "16 ChartCapabilities= @-1", "16 ChartResolution=100 @-1",
                                      "1 AddChannel #3", "23 NewGroup 0 3", "25 CC 3", "26 CC 3", "27 CC 3",
                                      "16 DeviceModelDescr= @-1", "16 DeviceModelNr= @-1", "16 DeviceSerialNr= @-1",
                                      "16 DeviceComment=north @-1", "23 Mode=SingleChannel", "21 ValueListRebuilt",
                                      "16 ChartCapabilities= @-1", "16 ChartResolution=100 @-1"}));
  EXPECT_EQ(collection->CurrentIndex(), 0);
  EXPECT_TRUE(device->IsCurrent());
  EXPECT_EQ(device->arguments.firmwareVersion, 0x90);
  EXPECT_EQ(device->arguments.portIndex, 4);
  EXPECT_EQ(device->Comment(), "north");
  EXPECT_EQ(collection->ProbePorts(), std::vector<int>{4});

  Create(4, 3, false, 5);
  EXPECT_EQ(collection->CurrentIndex(), 0) << "a second device leaves the current channel";
  EXPECT_EQ(collection->ProbePorts(), (std::vector<int>{4, 5}));
}

TEST_F(FactoryTest, DeviceSearchRecordsBecomeConnectedDevices) {
  // The text splits into address, V, type code and firmware: "0a" becomes number 10, "04" type 3
  // and "90" firmware 0x90.
  cFoundDevice found = cFoundDevice::FromIdText("0aV0490");
  ASSERT_EQ(found.id.type, 3);
  EXPECT_TRUE(collection->CreateDeviceFromId(4, found));
  ASSERT_EQ(collection->Count(), 1);
  EXPECT_EQ(collection->At(0)->DeviceNumber(), 10);
  EXPECT_EQ(collection->At(0)->FirmwareVersion(), 0x90);
  EXPECT_FALSE(collection->At(0)->IsVirtual());
  EXPECT_FALSE(collection->CreateDeviceFromId(4, found)) << "the number is taken";
  ExpectCollectionInvariants(*collection);
}

// A real call for a number held by a virtual channel of the same type changes that channel in
// place: it takes the new port and firmware and is announced as devirtualized, not added. The
// result is null all the same, so a caller that needs the device has to look it up.
TEST_F(FactoryTest, VirtualChannelFoundAgainIsRevived) {
  TestDevice* device = Create(7, 3, true, -1, 0x80);
  EXPECT_TRUE(collection->ProbePorts().empty()) << "virtual calls add no probe port";
  recorder->Clear();
  EXPECT_EQ(Create(7, 3, false, 9, 0x91), nullptr);
  EXPECT_EQ(collection->Count(), 1);
  EXPECT_FALSE(device->IsVirtual());
  EXPECT_EQ(device->PortIndex(), 9);
  EXPECT_EQ(device->FirmwareVersion(), 0x91);
  std::vector<std::string> channels = recorder->Lines({ch_ChannelList});
  EXPECT_EQ(channels, std::vector<std::string>{"1 DevirtualizeChannel #7"});
  // Building the settings list is the one model call of a revival; it is also what clears the
  // virtual state.
  EXPECT_EQ(device->calls, std::vector<std::string>{"BuildSettingsList"});
  EXPECT_EQ(collection->ProbePorts(), std::vector<int>{9});
}

// A number in use is refused whether the request names the same model or another. The existing
// device keeps its port 4, and no channel or group line is posted.
TEST_F(FactoryTest, TakenNumbersCreateNothing) {
  TestDevice* device = Create(7, 3, false, 4);
  recorder->Clear();
  EXPECT_EQ(Create(7, 3, false, 8), nullptr) << "a real device holds the number";
  EXPECT_EQ(Create(7, 3, false, 8), nullptr);
  EXPECT_EQ(Create(7, 12, true, -1), nullptr) << "another model";
  EXPECT_EQ(collection->Count(), 1);
  EXPECT_EQ(device->PortIndex(), 4);
  EXPECT_TRUE(recorder->Lines({ch_ChannelList, ch_DevGroup}).empty());
  // A refused real call still adds its port to the probe ports, but twice the same port gives one
  // entry. The virtual call with port -1 adds none.
  EXPECT_EQ(collection->ProbePorts(), (std::vector<int>{4, 8})) << "the caller's port joins once";

  // Revival needs the same model: a type 3 found at the number of a virtual type 12 leaves that
  // channel virtual.
  TestDevice* other = Create(8, 12, true, -1);
  EXPECT_EQ(Create(8, 3, false, 4), nullptr) << "a virtual channel of another model is not revived";
  EXPECT_TRUE(other->IsVirtual());
}

// The lowest accepted firmware comes from the row: 0x87 for types 26 and 27, 0x88 for 28. Each is
// tried one below and exactly at the limit. A refusal leaves the number free, so the instrument is
// created under it once its firmware fits.
TEST_F(FactoryTest, OutdatedFirmwareIsRefusedLiveOnly) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(Create(26, 26, false, 4, 0x86), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(notices, std::vector<std::string>{"Outdated Firmware: Your Vell-TOV has an outdated firmware version.\n"
                                              "Please stop Quorvantel and run the TOV Firmware\nUpdate tool."});
  EXPECT_EQ(collection->DeviceIndex(26), -1) << "the number stays free";
  EXPECT_EQ(Create(26, 26, false, 4, 0x86), nullptr);
  EXPECT_EQ(notices.size(), 2u) << "found again, told again";

  // Each capture has to be ended by fetching its text before the next one starts, because the test
  // library allows one capture of stdout at a time.
  testing::internal::CaptureStdout();
  EXPECT_NE(Create(26, 26, false, 4, 0x87), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "***Send Vell2Tov addchannel command\n");
  testing::internal::CaptureStdout();
  EXPECT_NE(Create(27, 26, true, -1, 0x86), nullptr) << "a virtual call skips the check";
  // Ends the capture and drops the text; what a virtual creation prints is not checked.
  testing::internal::GetCapturedStdout();

  notices.clear();
  // Puts in a test model for type 27, so the creation at the limit can return a device.
  SetModelMakerOverride(27, &MakeTestDevice<0>);
  EXPECT_EQ(Create(29, 27, false, 4, 0x86), nullptr);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Your Karsel-TOV has an outdated firmware version."), std::string::npos);
  EXPECT_NE(Create(29, 27, false, 4, 0x87), nullptr);

  notices.clear();
  EXPECT_EQ(Create(28, 28, false, 4, 0x87), nullptr);
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("Your Bramel-TOV has an outdated firmware version."), std::string::npos);
  EXPECT_NE(Create(28, 28, false, 4, 0x88), nullptr);
}

TEST_F(FactoryTest, WithoutANotifierTheUserGetsAWarning) {
  collection->SetUserNotifier(nullptr);
  recorder->Clear();
  EXPECT_EQ(Create(26, 26, false, 4, 0x10), nullptr);
  std::vector<std::string> warnings = recorder->Lines({ch_Info});
  ASSERT_EQ(warnings.size(), 1u);
  // Compares just the start and the end of the line. Unlike the notice, the warning begins with
  // the message itself and has no title in front.
  EXPECT_EQ(warnings[0].substr(0, 38), "24 AddWarning Your Vell-TOV has an out");
  EXPECT_EQ(warnings[0].substr(warnings[0].size() - 3), " L3");
}

// Three ways to get nothing. Type 41 returns before it touches anything, not even the probe ports.
// Types 10 and -2 have no row and type 0 has a row without a model; these calls fail later, which
// shows in port 4 being on the list afterwards.
TEST_F(FactoryTest, TypeFortyOneAndUnknownOrUnbuiltTypes) {
  recorder->Clear();
  EXPECT_EQ(Create(3, 41, false, 4), nullptr);
  EXPECT_TRUE(recorder->log.empty()) << "type 41 has no side effect";
  EXPECT_TRUE(collection->ProbePorts().empty());
  EXPECT_EQ(Create(3, 10, false, 4), nullptr);
  EXPECT_EQ(Create(3, -2, false, 4), nullptr);
  EXPECT_EQ(Create(3, 0, false, 4), nullptr) << "a row whose model is not built";
  EXPECT_EQ(collection->DeviceIndex(3), -1);
  EXPECT_TRUE(recorder->Lines({ch_ChannelList}).empty());
  EXPECT_EQ(collection->ProbePorts(), std::vector<int>{4});
}

// Type 9 is accepted at number 0 alone. Being the first device, it sets the flag that makes a
// later type 1 device omit its own CW setting.
TEST_F(FactoryTest, LoggerOnlyAtNumberZeroAndFirstLoggerFlag) {
  EXPECT_EQ(Create(3, 9, false, 4), nullptr);
  EXPECT_EQ(collection->DeviceIndex(3), -1);
  TestDevice* logger = Create(0, 9, false, 4, 0x12, "field");
  ASSERT_NE(logger, nullptr);
  EXPECT_TRUE(collection->LoggerFirst());
  EXPECT_EQ(logger->DeviceNumber(), 0);
  EXPECT_EQ(logger->Comment(), "field");
  EXPECT_EQ(collection->CurrentIndex(), -1) << "the logger is never made current by creation";
  EXPECT_FALSE(collection->ClockByCollection());
  TestDevice* head = Create(5, 1, false, 4);
  EXPECT_TRUE(head->arguments.cwOmitted);
  // This is an index in the collection and not a device number: the logger sits at 0, so the
  // measuring device 5 is at 1.
  EXPECT_EQ(collection->CurrentIndex(), 1);
}

// The same two types in the opposite order: the logger is no longer first, so the device created
// after it keeps its CW setting.
TEST_F(FactoryTest, LoggerAfterAnotherDeviceSetsNoFirstFlag) {
  Create(5, 1, false, 4);
  Create(0, 9, false, 4);
  EXPECT_FALSE(collection->LoggerFirst());
  EXPECT_FALSE(Create(6, 1, false, 4)->arguments.cwOmitted);
}

// The row passes on the number but neither the comment nor a spare value: "bench" is lost and the
// comment stays empty.
TEST_F(FactoryTest, ClassicDeviceKeepsTheCallersNumber) {
  TestDevice* classic = Create(5, 19, false, 4, 0x20, "bench");
  ASSERT_NE(classic, nullptr);
  EXPECT_EQ(classic->DeviceNumber(), 5);
  EXPECT_EQ(classic->Comment(), "");
  EXPECT_EQ(classic->arguments.spare, 0);
  EXPECT_EQ(collection->FindDevice(5), classic);
  EXPECT_EQ(collection->DeviceIndex(5), 0);
  TestDevice* second = Create(6, 19, false, 5);
  ASSERT_NE(second, nullptr) << "two classic channels do not collide";
  EXPECT_EQ(collection->FindDevice(6), second);
}

// The call asks for a real device on port 7 with firmware 0x33, and the row overrides all three;
// number and comment are kept. As the device is virtual, it adds no probe port, does not count as
// a real channel and is not made current.
TEST_F(FactoryTest, UserDeviceIsAlwaysVirtualWithoutPort) {
  recorder->Clear();
  TestDevice* user = Create(40, 32, false, 7, 0x33, "Batch created");
  ASSERT_NE(user, nullptr);
  EXPECT_TRUE(user->IsVirtual());
  EXPECT_EQ(user->PortIndex(), -1);
  EXPECT_EQ(user->FirmwareVersion(), 0);
  EXPECT_EQ(user->Comment(), "Batch created");
  EXPECT_EQ(collection->CurrentIndex(), -1);
  EXPECT_EQ(collection->RealChannelCount(), 0);
  EXPECT_TRUE(collection->ProbePorts().empty());
  EXPECT_EQ(recorder->Lines({ch_ChannelList, ch_DevGroup}),
            (std::vector<std::string>{"1 AddChannel #40", "23 NewGroupVirt 5"}));
}

TEST_F(FactoryTest, WeatherStationGetsTheCallersPortAndStaysVirtualFromAFile) {
  TestDevice* live = Create(20, 14, false, 12);
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->PortIndex(), 12);
  EXPECT_FALSE(live->IsVirtual());
  EXPECT_EQ(live->FirmwareVersion(), 0);
  EXPECT_EQ(collection->CurrentIndex(), -1) << "the station is never made current by creation";

  // The station is built first and then switched by a call of Virtualize, which its log shows. The
  // live station above therefore remains the one real channel.
  TestDevice* loaded = Create(21, 14, true, -1);
  ASSERT_NE(loaded, nullptr);
  EXPECT_TRUE(loaded->IsVirtual());
  EXPECT_EQ(loaded->PortIndex(), -1);
  EXPECT_EQ(loaded->calls, std::vector<std::string>{"Virtualize"});
  EXPECT_EQ(collection->RealChannelCount(), 1);
}

// The type asked for and the model number stored differ: type 30 is kept as model 29, in the
// device as well as in the lookup by device number.
TEST_F(FactoryTest, BasedRowsStoreTheirBaseNumber) {
  TestDevice* lun = Create(30, 30, false, 4);
  ASSERT_NE(lun, nullptr);
  EXPECT_EQ(lun->ModelNumber(), 29);
  EXPECT_EQ(collection->ModelNumberOf(30), 29);
  EXPECT_EQ(lun->calls, std::vector<std::string>{"BuildSettingsList"}) << "settings built when real";
  TestDevice* loaded = Create(31, 30, true, -1);
  EXPECT_TRUE(loaded->calls.empty()) << "no settings list for a virtual call";
}

// The flag is set again before each row, so a row that leaves it alone cannot pass or fail on what
// the row before did. The calls are virtual, which shows that the clearing does not depend on a
// connected device.
TEST_F(FactoryTest, ClockFlagFollowsTheRows) {
  struct Case {
    int type;
    bool cleared;
  } cases[] = {{3, true}, {12, false}, {13, true}, {19, true}, {30, false}, {32, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    if (c.type == 13) SetModelMakerOverride(13, &MakeTestDevice<1>);
    collection->SetClockByCollection(true);
    // Adding the type to 50 gives each row its own number, 53 to 82, so none is refused as taken.
    ASSERT_NE(Create(50 + c.type, c.type, true, -1), nullptr);
    EXPECT_EQ(collection->ClockByCollection(), !c.cleared);
  }
}

// Leaves a trace in the call log, so the test can see when the setter runs. The cast holds because
// the makers used with it build a TestDevice.
void MarkEparsel(cDevice* device) { static_cast<TestDevice*>(device)->calls.push_back("EPARSEL"); }

// A model class of another folder registers its maker at start-up; a test's replacement still wins.
TEST_F(FactoryTest, RegisteredMakersAndTheirEparselSetter) {
  // Type 36 has the EPARSEL step and is registered with a setter, type 27 has no such step and
  // goes without. Both rows build nothing until a maker is registered.
  RegisterModelMaker(36, &MakeTestDevice<0>, &MarkEparsel);
  RegisterModelMaker(27, &MakeTestDevice<0>);
  TestDevice* gorve = Create(60, 36, false, 4);
  ASSERT_NE(gorve, nullptr) << "the registered maker builds the row's type";
  EXPECT_EQ(gorve->arguments.modelNumber, 36);
  EXPECT_EQ(gorve->calls, (std::vector<std::string>{"EPARSEL", "BuildSettingsList"}))
      << "the flag decides which settings the list defines";
  ASSERT_NE(Create(61, 27, false, 5), nullptr) << "a row without EPARSEL step needs no setter";

  // The override is set while the registration is still in place, so category 3 can come from the
  // override alone.
  SetModelMakerOverride(36, &MakeConnectedTestDevice<3>);
  EXPECT_EQ(Create(62, 36, true, -1)->DeviceCategory(), 3) << "the override comes first";
  // The registrations are not part of the fixture and would reach into later tests, so both are
  // taken back along with the override. The last creation proves that type 36 then has no maker
  // left.
  RegisterModelMaker(36, nullptr);
  RegisterModelMaker(27, nullptr);
  SetModelMakerOverride(36, nullptr);
  EXPECT_EQ(Create(63, 36, true, -1), nullptr) << "unregistered, the table's empty column holds again";
}

}  // namespace devicefactory_test
}  // namespace qvtest

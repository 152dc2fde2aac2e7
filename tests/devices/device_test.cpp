// The device base: construction, the switch to the virtual state, the generic bus handlers (bus command in,
// posts out), the identity texts and the replay list.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/onlinemeasure.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace device_test {

// Posts bus commands to a device or calls it directly, then compares the lines a recorder
// collected, the stored values and the model calls the test device logged. Fixture devices sit in
// a collection; one of them can be made current, and the current one also answers to and speaks
// for the global address, shown as @-1, beside its own number. The recorder is cleared after the
// setup and before the step under test, because the setup posts lines too. The bulk of the handler
// rules sits in one table that a single test walks through with a fresh collection per row.
class DeviceTest : public DeviceFixture {};

// A model that names its own values: the online list follows them.
class ValueDevice : public TestDevice {
 public:
  using TestDevice::TestDevice;
  // The construction test expects GetOnlineValueIds to return these four ids in exactly this
  // order, so the order is part of the check.
  std::vector<int> GetValueIds() const override { return {vt_cFt, vt_cPar, vt_cTemp, vt_cUbat}; }
};

// The device is built directly from its arguments and not through the collection, so a line in the
// log could come from the constructor alone. The log is emptied first because the fixture may have
// posted already.
TEST_F(DeviceTest, ConstructionAndIdentityOfTheClass) {
  recorder->Clear();
  cModelArguments arguments{3, 0x90, true, -1, 7, "greenhouse", 0, false};
  ValueDevice device(arguments, 0);
  EXPECT_TRUE(recorder->log.empty()) << "a device posts nothing while constructed";
  // The name with the suffix "(#7)" must resolve to the same channel as the plain name. The next
  // check rules out that the two agree merely because both are unknown.
  EXPECT_EQ(table->GetChannel("DeviceComment(#7)"), table->GetChannel("DeviceComment"));
  EXPECT_NE(table->GetChannel("DeviceComment(#7)"), kNoChannel);
  EXPECT_TRUE(device.IsClockMaster());
  EXPECT_FALSE(device.IsCurrent());
  EXPECT_EQ(device.Comment(), "greenhouse");
  EXPECT_EQ(device.ClassName(), "cDevice");
  EXPECT_EQ(device.GetProcessorName(), "cDevice");
  EXPECT_EQ(device.ModelName(), "Test3");
  EXPECT_EQ(device.GetOnlineValueIds(), (std::vector<int>{vt_cFt, vt_cPar, vt_cTemp, vt_cUbat}));
}

// Virtualize is given one of everything a device stores, so the test shows what is dropped
// (settings, status variables, switch values) and what survives (switch names, serial number,
// value types).
TEST_F(DeviceTest, VirtualizeZeroesSwitchesAndDropsSettingsAndStatus) {
  TestDevice& device = Connected(5);
  for (const char* name : {"S", "AL", "ML"}) device.AddSwitchSetting(name);
  device.SetSwitchValue("AL", 1);
  cVariableDefinition definition;
  definition.name = "IT";
  definition.max = 100;
  device.AddVariable(definition);
  device.SetVariable("IT", 50, false, false);
  device.AddStatusVariable("ST", true);
  device.SetIdentity("descr", "nr", "serial", false);
  device.AddValueType(vt_YII);
  // Filling the device may post as well; after this, the log holds what Virtualize itself sends.
  recorder->Clear();

  device.Virtualize();

  EXPECT_TRUE(device.IsVirtual());
  // All three switches are posted as 0, in the order they were added, although AL alone was on.
  // The device was never made current, so no line goes to @-1.
  EXPECT_EQ(recorder->Lines(), (std::vector<std::string>{"10 S=0 @5", "10 AL=0 @5", "10 ML=0 @5"}));
  EXPECT_EQ(device.SettingValue("S"), 0) << "switch names stay";
  EXPECT_EQ(device.SettingValue("AL"), 0);
  EXPECT_EQ(device.VariableValue("IT"), NO_VALUE);
  EXPECT_EQ(device.Definitions().GetCount(), 0);
  EXPECT_FALSE(device.HasStatusVariable("ST"));
  EXPECT_EQ(device.SerialNumber(), "serial");
  EXPECT_EQ(device.ValueTypes(), std::vector<int>{vt_YII});

  // Building the settings list is what ends the virtual state; the factory relies on the same step
  // when it revives a channel.
  device.BuildSettingsList();
  EXPECT_FALSE(device.IsVirtual());
}

// A step or bus command and what it leaves behind.
struct HandlerCase {
  const char* name;
  bool current;
  // A factory and not a ready command: posting takes over a unique_ptr, which an entry of a const
  // table could not give away. It also builds the command when its row runs, after the fixture is
  // up.
  std::function<std::unique_ptr<cBaseCommand>()> command;
  // The mark left by the device alone, since the test unsubscribes the collection. A command can
  // count as handled and still change nothing, as the unknown status name does.
  bool handled;
  std::vector<std::string> posts;  // everything but the current-channel switch
  const char* state;               // IT, ROP, chart resolution, comment, MN and the model calls afterwards
};

std::unique_ptr<cBaseCommand> Plain(const char* text) { return std::make_unique<cCommand>(ch_Unknown, text); }
// A device number of -1 addresses the command globally, which the recorder prints as @-1.
std::unique_ptr<cBaseCommand> Var(int channel, const char* name, int value, int device) {
  return std::make_unique<cVarCommand>(channel, name, value, device);
}
// The value travels as text here, so the rows built with it show how the handlers convert it: "41"
// is stored as 41, and "02" is posted again as 2.
std::unique_ptr<cBaseCommand> Text(int channel, const char* name, const char* text, int device) {
  return std::make_unique<cVarCommand>(channel, name, wxString(text), device);
}

// IT starts at 37 with a coarse factor of 10, and coarse steps land on multiples of ten: 37+10=47
// is expected as 40, 37-10=27 as 20. A step on the current device posts to both addresses, while
// an exact setting is passed on deferred to the address it did not come from. For the chart, 300
// lies 200 from both 100 and 500 and the first wins, 450 is nearer to 500, and 2000000 leaves 100
// in place. A comment is cut to 20 characters and the cut text is posted back, even when the
// device is not current.
const HandlerCase kHandlerCases[] = {
    {"++ on a device that is not current",
     false,
     [] { return Plain("++IT"); },
     false,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"++ steps by the step",
     true,
     [] { return Plain("++IT"); },
     true,
     {"11 IT=38 @-1", "11 IT=38 @5"},
     "IT=38 ROP=0 chart=100 comment= MN=0 SetNumericSetting IT=38"},
    {"+++ steps coarse",
     true,
     [] { return Plain("+++IT"); },
     true,
     {"11 IT=40 @-1", "11 IT=40 @5"},
     "IT=40 ROP=0 chart=100 comment= MN=0 SetNumericSetting IT=40"},
    {"--- steps coarse down",
     true,
     [] { return Plain("---IT"); },
     true,
     {"11 IT=20 @-1", "11 IT=20 @5"},
     "IT=20 ROP=0 chart=100 comment= MN=0 SetNumericSetting IT=20"},
    {"++ of an unknown name", true, [] { return Plain("++XX"); }, false, {}, "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"++ of a common setting", true, [] { return Plain("++CW"); }, false, {}, "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"++ of a setting without value",
     true,
     [] { return Plain("++NV"); },
     true,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"global setting, exact, to the current",
     true,
     [] { return Var(ch_Setting, "IT", 40, -1); },
     true,
     {"11 IT=40 @5 deferred"},
     "IT=40 ROP=0 chart=100 comment= MN=0 SetNumericSetting IT=40"},
    {"device setting, exact, to the current",
     true,
     [] { return Var(ch_Setting, "IT", 40, 5); },
     true,
     {"11 IT=40 @-1 deferred"},
     "IT=40 ROP=0 chart=100 comment= MN=0 SetNumericSetting IT=40"},
    {"device setting, not current",
     false,
     [] { return Var(ch_Setting, "IT", 40, 5); },
     true,
     {},
     "IT=40 ROP=0 chart=100 comment= MN=0 SetNumericSetting IT=40"},
    {"global setting, not current",
     false,
     [] { return Var(ch_Setting, "IT", 40, -1); },
     false,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"setting as text",
     false,
     [] { return Text(ch_Setting, "IT", "41", 5); },
     true,
     {},
     "IT=41 ROP=0 chart=100 comment= MN=0 SetNumericSetting IT=41"},
    {"setting of another device",
     true,
     [] { return Var(ch_Setting, "IT", 40, 6); },
     false,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"ROP for another device",
     false,
     [] { return Var(ch_Status, "ROP", 1, 6); },
     true,
     {},
     "IT=37 ROP=1 chart=100 comment= MN=0"},
    {"global status to the current",
     true,
     [] { return Var(ch_Status, "ST", 1, -1); },
     true,
     {"10 ST=1 @5"},
     "IT=37 ROP=0 chart=100 comment= MN=0 ApplyStatusValue ST=1"},
    {"device status to the current",
     true,
     [] { return Var(ch_Status, "ST", 1, 5); },
     true,
     {"10 ST=1 @-1"},
     "IT=37 ROP=0 chart=100 comment= MN=0 ApplyStatusValue ST=1"},
    {"status text gets its canonical form",
     false,
     [] { return Text(ch_Status, "ST", "02", 5); },
     true,
     {"10 ST=2 @5"},
     "IT=37 ROP=0 chart=100 comment= MN=0 ApplyStatusValue ST=2"},
    {"unknown status name",
     false,
     [] { return Var(ch_Status, "XX", 1, 5); },
     true,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"measure number from any device id",
     false,
     [] { return Var(ch_Devices, "MN", 12, 6); },
     true,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=12"},
    {"chart resolution: first of equal distances",
     false,
     [] { return Var(ch_OtherVars, "ChartResolution", 300, -1); },
     true,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"chart resolution: nearest",
     false,
     [] { return Var(ch_OtherVars, "ChartResolution", 450, -1); },
     true,
     {},
     "IT=37 ROP=0 chart=500 comment= MN=0"},
    {"chart resolution a million away",
     false,
     [] { return Var(ch_OtherVars, "ChartResolution", 2000000, -1); },
     true,
     {},
     "IT=37 ROP=0 chart=100 comment= MN=0"},
    {"comment, current, global",
     true,
     [] { return Text(ch_OtherVars, "DeviceComment", "bay 3", -1); },
     true,
     {"16 DeviceComment=bay 3 @5"},
     "IT=37 ROP=0 chart=100 comment=bay 3 MN=0 ScheduleCommentUpload"},
    {"comment, not current",
     false,
     [] { return Text(ch_OtherVars, "DeviceComment", "bay 3", 5); },
     true,
     {},
     "IT=37 ROP=0 chart=100 comment=bay 3 MN=0 ScheduleCommentUpload"},
    {"comment of 25 characters, current",
     true,
     [] { return Text(ch_OtherVars, "DeviceComment", "abcdefghijklmnopqrstuvwxy", 5); },
     true,
     {"16 DeviceComment=abcdefghijklmnopqrst @5 deferred", "16 DeviceComment=abcdefghijklmnopqrst @-1 deferred"},
     "IT=37 ROP=0 chart=100 comment=abcdefghijklmnopqrst MN=0 ScheduleCommentUpload"},
    {"comment of 25 characters, not current",
     false,
     [] { return Text(ch_OtherVars, "DeviceComment", "abcdefghijklmnopqrstuvwxy", 5); },
     true,
     {"16 DeviceComment=abcdefghijklmnopqrst @5 deferred"},
     "IT=37 ROP=0 chart=100 comment=abcdefghijklmnopqrst MN=0 ScheduleCommentUpload"},
};

// Puts the stored values and the logged model calls into one string, so a row fails on a wrong
// value as well as on a call that is missing, surplus or out of order.
std::string State(const TestDevice& device) {
  std::string state = "IT=" + std::to_string(device.VariableValue("IT")) + " ROP=" + (device.RopFlag() ? "1" : "0") +
                      " chart=" + std::to_string(device.ChartResolution()) +
                      " comment=" + device.Comment().utf8_string() + " MN=" + std::to_string(device.MeasureNumber());
  for (const std::string& call : device.calls) state += " " + call;
  return state;
}

TEST_F(DeviceTest, HandlersTurnBusCommandsIntoStoresAndPosts) {
  for (const HandlerCase& c : kHandlerCases) {
    SCOPED_TRACE(c.name);
    // No device or log entry may carry over from the row before. The recorder is gone while the
    // collection is replaced, so the replacement is not recorded.
    recorder.reset();
    collection = std::make_unique<TestCollection>();
    recorder = std::make_unique<BusRecorder>();
    TestDevice& device = Connected(5);
    // Gives the rows addressed to 6 a real addressee. Device 5 must ignore a setting meant for 6,
    // yet it takes ROP and the measure number from there.
    Connected(6);
    // The base variable of the table; the two below are copies of it that differ in a single
    // trait, so a different outcome can be put down to that trait.
    cVariableDefinition it;
    it.name = "IT";
    it.max = 100;
    it.coarseFactor = 10;
    it.value = 37;
    it.hasValue = true;
    device.AddVariable(it);
    cVariableDefinition cw = it;
    cw.name = "CW";
    // Marks CW as a common setting: a step on it is left unhandled, so its value does not move.
    cw.internal = true;
    device.AddVariable(cw);
    cVariableDefinition none = it;
    none.name = "NV";
    // A step on a variable without a value is claimed by the device but posts nothing and calls no
    // model method.
    none.hasValue = false;
    device.AddVariable(none);
    device.AddStatusVariable("ST", true);
    // Gives ST a known value of 0, so that the 1 and 2 of the table are real changes.
    device.SetStatusValue("ST", 0, true, false, 5);
    // The order matters: 100 comes first and is therefore the expected winner when a request lies
    // equally far from both entries.
    device.AddChartResolution(100);
    device.AddChartResolution(500);
    if (c.current) MakeCurrent(5);
    // The setup above logs model calls too; without this they would show up at the end of every
    // state string.
    device.calls.clear();
    // The collection marks every status command; here only the device's own marks count.
    collection->Unsubscribe();
    recorder->WatchHandled();
    recorder->Clear();

    bool handled = recorder->Post(c.command());

    EXPECT_EQ(handled, c.handled);
    // The command under test is not among the expected lines, just what the device posts in
    // response. ch_Devices is left out of the filter, which hides the posts of the current-channel
    // switch.
    EXPECT_EQ(recorder->Lines({ch_Setting, ch_Status, ch_OtherVars, ch_Unknown, ch_ValueVar}), c.posts);
    EXPECT_EQ(State(device), c.state);
  }
}

// The device is current and the commands carry its own number, so nothing but the virtual state
// explains the refusal. Losing ST is no explanation either, since a real device reports an unknown
// status name as handled.
TEST_F(DeviceTest, VirtualDevicesLeaveSettingAndStatusCommandsAlone) {
  TestDevice& device = Connected(5);
  device.AddStatusVariable("ST", true);
  MakeCurrent(5);
  device.Virtualize();
  // The collection marks status commands as handled by itself; left subscribed, it would turn the
  // expected false into true.
  collection->Unsubscribe();
  recorder->WatchHandled();
  EXPECT_FALSE(recorder->Post(Var(ch_Status, "ST", 1, 5)));
  EXPECT_FALSE(recorder->Post(Var(ch_Status, "ROP", 1, 5)));
  EXPECT_FALSE(device.RopFlag());
  EXPECT_FALSE(recorder->Post(Var(ch_Setting, "IT", 1, 5)));
}

// A device that becomes current presents itself under the global address: settings first, then
// status, identity texts and comment. The internal CW must not appear, and a variable without a
// value is shown as a dash.
TEST_F(DeviceTest, CurrentChannelSwitchAnnouncesIdentityGlobally) {
  TestDevice& device = Connected(5);
  Connected(6);
  cVariableDefinition it;
  it.name = "IT";
  it.max = 100;
  device.AddVariable(it);
  cVariableDefinition cw = it;
  cw.name = "CW";
  cw.internal = true;
  device.AddVariable(cw);
  device.AddStatusVariable("ST", true);
  device.SetIdentity("descr", "nr", "serial", false);
  recorder->Clear();

  MakeCurrent(5);
  EXPECT_TRUE(device.IsCurrent());
  EXPECT_EQ(
      recorder->Lines({ch_Setting, ch_Status, ch_OtherVars}),
      (std::vector<std::string>{"11 IT=- @-1", "10 ST=- 1 @-1", "16 DeviceModelDescr=descr @-1",
                                "16 DeviceModelNr=nr @-1", "16 DeviceSerialNr=serial @-1", "16 DeviceComment= @-1"}));
  // Making another device current is enough to take the flag from device 5; nothing has to be
  // called on it.
  MakeCurrent(6);
  EXPECT_FALSE(device.IsCurrent());
}

TEST_F(DeviceTest, SetIdentityPostsOnlyChangedTexts) {
  TestDevice& device = Connected(5);
  MakeCurrent(5);
  device.SetIdentity("descr", "nr", "serial", true);
  recorder->Clear();
  device.SetIdentity("descr", "nr", "serial", true);
  EXPECT_TRUE(recorder->log.empty());
  device.SetIdentity("descr", "nr2", "serial", true);
  // One text out of three changed, so one name is posted, but twice: under the device's number
  // and, because it is current, globally.
  EXPECT_EQ(recorder->Lines(), (std::vector<std::string>{"16 DeviceModelNr=nr2 @5", "16 DeviceModelNr=nr2 @-1"}));
  recorder->Clear();
  // With false as the last argument the new texts are stored without a post. SetSerialNumber is
  // silent as well, which the empty log after both calls shows.
  device.SetIdentity("d", "n", "s", false);
  device.SetSerialNumber("s2");
  EXPECT_TRUE(recorder->log.empty());
  EXPECT_EQ(device.SerialNumber(), "s2");
}

// The list depends on whether the device is current. Otherwise it holds nothing but the device's
// own comment; the current device adds its settings and identity for the global address and its
// status variables for both addresses. The internal CW is left out in both cases.
TEST_F(DeviceTest, ReplayListOfCurrentAndOtherDevice) {
  TestDevice& device = Connected(5);
  cVariableDefinition it;
  it.name = "IT";
  it.max = 100;
  device.AddVariable(it);
  cVariableDefinition cw = it;
  cw.name = "CW";
  cw.internal = true;
  device.AddVariable(cw);
  device.AddStatusVariable("AY", true);
  device.AddStatusVariable("S", true);
  // S gets a value and AY does not, so the list shows both forms: "S=1" and the dash of a status
  // without a value.
  device.SetStatusValue("S", 1, true, false, 5);
  device.SetIdentity("descr", "nr", "serial", false);
  EXPECT_EQ(StateLines(device.GetStateCommands()), std::vector<std::string>{"16 DeviceComment= @5"});

  MakeCurrent(5);
  EXPECT_EQ(StateLines(device.GetStateCommands()),
            (std::vector<std::string>{"11 IT=- @-1", "16 DeviceModelDescr=descr @-1", "16 DeviceModelNr=nr @-1",
                                      "16 DeviceSerialNr=serial @-1", "16 DeviceComment= @-1", "10 AY=- 1 @-1",
                                      "10 AY=- 1 @5", "10 S=1 @-1", "10 S=1 @5", "16 DeviceComment= @5"}));
}

TEST_F(DeviceTest, MeasureValuesAreAnnouncedForTheDeviceAndGlobally) {
  TestDevice& device = Connected(5);
  // The last three numbers are the light, temperature and fluorescence values expected below.
  // Temperature is held in tenths, so 215 is posted as 21.5.
  cOnlineMeasure online(1750000000000, 5, 3, 1, 120, 215, 800);
  recorder->Clear();
  // With true, values go to the global address alone, and a device that is not current has no
  // business there. The call still returns true although nothing was posted.
  EXPECT_TRUE(device.SendMeasureCommands(online, true));
  EXPECT_TRUE(recorder->log.empty()) << "global only, not current";
  EXPECT_TRUE(device.SendMeasureCommands(online, false));
  EXPECT_EQ(recorder->Lines(), (std::vector<std::string>{"12 cPar=120 @5", "12 cTemp=21.5 @5", "12 cFt=800 @5"}));

  MakeCurrent(5);
  recorder->Clear();
  device.SendMeasureCommands(online, true);
  EXPECT_EQ(recorder->Lines(), (std::vector<std::string>{"12 cPar=120 @-1", "12 cTemp=21.5 @-1", "12 cFt=800 @-1"}));

  // A series is not fully supported by this call: it reports an error line and then posts the
  // first value, 500, without light or temperature. Since the device is now current and the flag
  // is false, that value goes to both addresses.
  cMultiOnlineMeasure series(1750000000000, 5, 3, 1, 100, 1, {500, 510, 520});
  recorder->Clear();
  device.SendMeasureCommands(series, false);
  EXPECT_EQ(recorder->Lines(),
            (std::vector<std::string>{
                "24 AddError Device, SendMeasureCommands funktioniert (noch) nicht bei MultiOnlineMeasure! L0",
                "12 cFt=500 @5", "12 cFt=500 @-1"}));
}

}  // namespace device_test
}  // namespace qvtest

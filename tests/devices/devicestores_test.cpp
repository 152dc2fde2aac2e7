// The stores of a device: the value rule and the three setters as one table, status variables, switches
// and value types, each with what reaches the bus.
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/valuetypes.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace {

constexpr int NONE = NO_VALUE;

struct StoreCase {
  const char* name;
  int min, max, step, decimals;
  bool internal;
  int initial;      // NONE: the setting has no value yet
  int common;       // NONE: no common setting; else the value of the collection's common "IT" (step 60)
  bool current;
  char setter;      // 'A' SetVariableAt, 'S' SetVariable, 'T' SetVariableFromText
  int value;
  const char* text;
  bool announce, apply;
  bool result;
  const char* stored;
  const char* numeric;  // the SetNumericSetting call, "" for none
  std::vector<std::string> posts;
};

const StoreCase kStoreCases[] = {
  {"exact change, no echo",        0, 100, 5, 0, false, NONE, NONE, false, 'A', 45,   "", false, true,  true,  "45",  "IT=45",  {}},
  {"announce echoes exact change", 0, 100, 5, 0, false, NONE, NONE, false, 'A', 45,   "", true,  true,  true,  "45",  "IT=45",  {"11 IT=45 @5 deferred"}},
  {"47 stores 45, posted back",    0, 100, 5, 0, false, NONE, NONE, false, 'A', 47,   "", false, true,  false, "45",  "IT=45",  {"11 IT=45 @5 deferred"}},
  {"47 on the current device",     0, 100, 5, 0, false, NONE, NONE, true,  'A', 47,   "", false, true,  false, "45",  "IT=45",  {"11 IT=45 @5 deferred", "11 IT=45 @-1 deferred"}},
  {"45 again changes nothing",     0, 100, 5, 0, false, 45,   NONE, true,  'A', 45,   "", false, true,  true,  "45",  "",       {}},
  {"200 is clamped to 100",        0, 100, 5, 0, false, NONE, NONE, false, 'A', 200,  "", false, true,  false, "100", "IT=100", {"11 IT=100 @5 deferred"}},
  {"200 again: posted, not sent",  0, 100, 5, 0, false, 100,  NONE, false, 'A', 200,  "", false, true,  false, "100", "",       {"11 IT=100 @5 deferred"}},
  {"200 again with announce",      0, 100, 5, 0, false, 100,  NONE, false, 'A', 200,  "", true,  true,  false, "100", "",       {}},
  {"-7 rounds towards zero",    -100, 100, 5, 0, false, NONE, NONE, false, 'A', -7,   "", false, true,  false, "- 5", "IT=-5",  {"11 IT=- 5 @5 deferred"}},
  {"-5 is then clamped to 0",      0, 100, 5, 0, false, NONE, NONE, false, 'A', -7,   "", false, true,  false, "0",   "IT=0",   {"11 IT=0 @5 deferred"}},
  {"no value on no value",         0, 100, 5, 0, false, NONE, NONE, true,  'A', NONE, "", false, true,  true,  "-",   "",       {}},
  {"no value clears a value",      0, 100, 5, 0, false, 45,   NONE, false, 'A', NONE, "", false, true,  false, "-",   "IT=-",   {"11 IT=- @5 deferred"}},
  {"without apply nothing sent",   0, 100, 5, 0, false, NONE, NONE, false, 'A', 47,   "", false, false, false, "45",  "",       {"11 IT=45 @5 deferred"}},
  {"common flag: no echo",         0, 100, 5, 0, true,  NONE, NONE, true,  'A', 47,   "", false, true,  false, "45",  "IT=45",  {}},
  {"common flag with announce",    0, 100, 5, 0, true,  NONE, NONE, false, 'A', 47,   "", true,  true,  false, "45",  "IT=45",  {"11 IT=45 @5 deferred"}},
  {"common flag, 200 again",       0, 100, 5, 0, true,  100,  NONE, false, 'A', 200,  "", false, true,  false, "100", "",       {}},
  {"SetVariable takes the rule",   0, 100, 5, 0, false, NONE, NONE, false, 'S', 47,   "", false, true,  false, "45",  "IT=45",  {"11 IT=45 @5 deferred"}},
  {"corrected to the common 120", 60, 900, 60, 0, true,  NONE, 120,  false, 'S', 150,  "", false, false, false, "120", "IT=120", {}},
  {"common 120 itself goes on",   60, 900, 60, 0, true,  NONE, 120,  false, 'S', 120,  "", false, false, true,  "120", "",       {}},
  {"common without a value",      60, 900, 60, 0, true,  NONE, NONE, false, 'S', 150,  "", false, false, false, "120", "",       {}},
  {"apply skips the common",      60, 900, 60, 0, true,  NONE, 120,  false, 'S', 150,  "", false, true,  false, "120", "IT=120", {}},
  {"text taken exactly",           0, 1000, 1, 1, false, NONE, NONE, false, 'T', 0,   "1.5",  false, true, true,  "1.5", "IT=15", {}},
  {"text with a trailing zero",    0, 1000, 1, 1, false, NONE, NONE, true,  'T', 0,   "1.50", false, true, false, "1.5", "IT=15", {"11 IT=1.5 @5 deferred", "11 IT=1.5 @-1 deferred"}},
  {"trailing zero, announced",     0, 1000, 1, 1, false, NONE, NONE, false, 'T', 0,   "1.50", true,  true, false, "1.5", "IT=15", {"11 IT=1.5 @5 deferred"}},
  {"text rounded to the step",     0, 100, 5, 0, false, NONE, NONE, false, 'T', 0,    "47",   false, true, false, "45",  "IT=45", {"11 IT=45 @5 deferred"}},
  {"text \"-\" clears",            0, 100, 5, 0, false, 45,   NONE, false, 'T', 0,    "-",    false, true, false, "-",   "IT=-",  {"11 IT=- @5 deferred"}},
};

class StoreTest : public DeviceFixture {};

TEST_F(StoreTest, SettersFollowTheValueRule) {
  for (const StoreCase& c : kStoreCases) {
    SCOPED_TRACE(c.name);
    // The common "IT" of a row stays with the collection, so each row gets a collection of its own.
    recorder.reset();
    collection = std::make_unique<TestCollection>();
    recorder = std::make_unique<BusRecorder>();
    if (c.common != NONE) {
      cVariableDefinition common;
      common.name = "IT";
      common.min = 60;
      common.max = 14400;
      common.step = 60;
      common.internal = true;
      common.value = c.common;
      common.hasValue = true;
      collection->AddCommonSetting(common);
    } else if (std::string(c.name) == "common without a value") {
      cVariableDefinition common;
      common.name = "IT";
      common.step = 60;
      common.internal = true;
      collection->AddCommonSetting(common);
    }
    TestDevice& device = Connected(5);
    cVariableDefinition definition;
    definition.name = "IT";
    definition.min = c.min;
    definition.max = c.max;
    definition.step = c.step;
    definition.decimals = c.decimals;
    definition.internal = c.internal;
    if (c.initial != NONE) {
      definition.value = c.initial;
      definition.hasValue = true;
    }
    ASSERT_TRUE(device.AddVariable(definition));
    if (c.current) MakeCurrent(5);
    recorder->Clear();

    bool result = false;
    recorder->Run([&] {
      if (c.setter == 'A') result = device.SetVariableAt(0, c.value, c.announce, c.apply);
      if (c.setter == 'S') result = device.SetVariable("IT", c.value, c.announce, c.apply);
      if (c.setter == 'T') result = device.SetVariableFromText("IT", c.text, c.announce, c.apply);
    });

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(device.Definitions()[0].FormatValue().utf8_string(), c.stored);
    std::vector<std::string> numeric;
    if (*c.numeric) numeric.push_back(std::string("SetNumericSetting ") + c.numeric);
    EXPECT_EQ(device.calls, numeric);
    EXPECT_EQ(recorder->Lines({ch_Setting}), c.posts);
  }
}

TEST_F(StoreTest, SettersRefuseVirtualDevicesAndUnknownNames) {
  TestDevice& device = Connected(5);
  cVariableDefinition definition;
  definition.name = "IT";
  definition.max = 100;
  device.AddVariable(definition);
  EXPECT_FALSE(device.AddVariable(definition)) << "a second definition of a name";
  EXPECT_EQ(device.Definitions().GetCount(), 1);
  EXPECT_FALSE(device.SetVariable("XX", 5, false, true));
  EXPECT_FALSE(device.SetVariableFromText("XX", "5", false, true));
  EXPECT_EQ(device.VariableValue("XX"), NO_VALUE);
  EXPECT_TRUE(device.SetVariable("IT", 5, false, true));
  EXPECT_EQ(device.VariableValueUnlessVirtual("IT"), 5);
  EXPECT_EQ(table->GetChannel("IT(#5)"), ch_Setting) << "the device form is registered";

  device.Virtualize();
  EXPECT_EQ(device.VariableValue("IT"), NO_VALUE) << "definitions are gone";
  cVariableDefinition again = definition;
  device.AddVariable(again);
  device.SetVariableAt(0, 7, false, false);
  EXPECT_EQ(device.VariableValue("IT"), 7);
  EXPECT_EQ(device.VariableValueUnlessVirtual("IT"), NO_VALUE);
  EXPECT_FALSE(device.SetVariable("IT", 5, false, true));
  EXPECT_FALSE(device.SetVariableFromText("IT", "5", false, true));
  EXPECT_EQ(device.VariableValue("IT"), 7);
}

struct StatusCase {
  const char* name;
  bool current;
  int stored;  // the value before the call
  const char* variable;
  int value;
  bool fromDevice, notify;
  int commandDevice;
  bool result;
  std::vector<std::string> posts;
  std::vector<std::string> calls;
};

const StatusCase kStatusCases[] = {
  {"unknown name",                   true,  -1, "X", 1, true,  true,  5,  false, {},                     {}},
  {"the stored value posts nothing", true,  1,  "S", 1, true,  true,  5,  true,  {},                     {}},
  {"instrument report",              false, 0,  "S", 1, true,  false, 5,  true,  {"10 S=1 @5"},          {}},
  {"instrument report, current",     true,  0,  "S", 1, true,  false, 5,  true,  {"10 S=1 @5", "10 S=1 @-1"}, {}},
  {"global request is mirrored",     true,  0,  "S", 1, false, false, -1, true,  {"10 S=1 @5"},          {}},
  {"device request is mirrored",     true,  0,  "S", 1, false, false, 5,  true,  {"10 S=1 @-1"},         {}},
  {"device request, not current",    false, 0,  "S", 1, false, false, 5,  true,  {},                     {}},
  {"notify tells the model",         false, 0,  "S", 1, false, true,  5,  true,  {},                     {"ApplyStatusValue S=1"}},
};

TEST_F(StoreTest, StatusValuesAreMirroredIntoTheOtherForm) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.name);
    recorder.reset();
    collection = std::make_unique<TestCollection>();
    recorder = std::make_unique<BusRecorder>();
    TestDevice& device = Connected(5);
    device.AddStatusVariable("S", true);
    EXPECT_EQ(device.StatusValue("S"), -1) << "no value yet";
    device.SetStatusValue("S", c.stored, true, false, 5);
    if (c.current) MakeCurrent(5);
    recorder->Clear();
    device.calls.clear();
    bool result = false;
    recorder->Run([&] { result = device.SetStatusValue(c.variable, c.value, c.fromDevice, c.notify, c.commandDevice); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(recorder->Lines({ch_Status}), c.posts);
    EXPECT_EQ(device.calls, c.calls);
  }
}

TEST_F(StoreTest, StatusVariablesRegisterBothNames) {
  TestDevice& device = Connected(5);
  device.AddStatusVariable("AY", false);
  EXPECT_TRUE(device.HasStatusVariable("AY"));
  EXPECT_FALSE(device.HasStatusVariable("ay"));
  EXPECT_EQ(table->GetChannel("AY"), ch_Status);
  EXPECT_EQ(table->GetChannel("AY(#5)"), ch_Status);
}

TEST_F(StoreTest, SwitchesMatchCaseAndDropOnePendingEcho) {
  TestDevice& device = Connected(5);
  device.AddSwitchSetting("S");
  device.AddSwitchSetting("AL");
  EXPECT_EQ(device.IndexOfSetting("S"), 0);
  EXPECT_EQ(device.IndexOfSetting("s"), -1);
  EXPECT_EQ(device.SettingValue("AL"), 0);
  EXPECT_EQ(device.SettingValue("XX"), -1);
  EXPECT_EQ(table->GetChannel("AL"), ch_Status);
  EXPECT_TRUE(device.IsSwitchEchoFree("XX"));

  recorder->Clear();
  device.MarkSwitchEchoPending("AL");
  device.SetSwitchValue("AL", 1);
  EXPECT_EQ(device.SettingValue("AL"), 0) << "the first differing report is the echo";
  device.SetSwitchValue("AL", 1);
  device.SetSwitchValue("AL", 1);
  device.SetSwitchValue("XX", 1);
  EXPECT_EQ(device.SettingValue("AL"), 1);
  EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 AL=1 @5"});
}

TEST_F(StoreTest, ValueTypesAndDeviceValues) {
  TestDevice& device = Connected(5);
  device.AddValueType(10);
  device.AddValueType(10);
  EXPECT_FALSE(device.AddValueTypeOnce(10));
  EXPECT_TRUE(device.AddValueTypeOnce(11));
  EXPECT_EQ(device.ValueTypes(), (std::vector<int>{10, 10, 11}));
  EXPECT_TRUE(device.HasValueType(11));
  EXPECT_FALSE(device.HasValueType(12));
  EXPECT_EQ(table->GetChannel("YII"), ch_ValueVar);
  EXPECT_EQ(table->GetChannel("YII(#5)"), ch_ValueVar);

  MakeCurrent(5);
  recorder->Clear();
  device.PostDeviceValue(1, 100);
  device.PostDeviceValue(206, 1234);
  std::vector<std::string> lines = recorder->Lines({ch_ValueVar});
  ASSERT_EQ(lines.size(), 2u) << "value type 1 posts nothing";
  EXPECT_EQ(recorder->log[0].device, 5);
  EXPECT_EQ(recorder->log[1].device, -1);
  EXPECT_EQ(recorder->log[0].name, GetValueTypes().GetName(206));
}

}  // namespace
}  // namespace qvtest

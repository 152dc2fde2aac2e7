// The stores of a device: the value rule and the three setters as one table, status variables, switches
// and value types, each with what reaches the bus.
#include <cctype>
#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace devicestores_test {

// Drives the setters of a test device and compares the return value, the stored value, the calls
// that reach the model and the posts on the bus. A table row builds its own collection and device,
// sets the starting state, clears the recorder and then makes the one call under test, so the
// recorded posts belong to that call. Posts come in two forms: id 5 is the form of the device, id
// -1 the form without a device, which the rows expect only while the device is current.
constexpr int NONE = NO_VALUE;

// The definitions of the rows: 'A' 0..100 step 5, 'N' -100..100 step 5, 'C' 60..900 step 60, 'T' 0..1000
// step 1 with one decimal; upper case plain, lower case with the common flag.
struct StoreCase {
  const char* name;
  // The switch in RowDefinition ignores the case; a letter other than a, n, c or t would leave the
  // limits at the defaults of cVariableDefinition.
  char kind;
  int initial;  // NONE: the setting has no value yet
  int common;   // NONE: no common setting; else the value of the collection's common "IT" (step 60)
  bool current;
  char setter;          // 'A' SetVariableAt, 'S' SetVariable, 'T' SetVariableFromText
  const char* request;  // the value asked for ("-" is NO_VALUE) or, for 'T', the text
  // For a plain setting without announce, a post follows when the request was corrected (47 to
  // 45); with announce it follows when the stored value changed, so 200 on a stored 100 stays
  // silent. With the common flag only announced changes are posted. apply passes a changed value
  // on to SetNumericSetting.
  bool announce, apply;
  // True when the request was stored as given. Text is compared as text, so "1.50" stored as "1.5"
  // gives false; clearing a held value also gives false, while "-" on a setting without a value
  // gives true.
  bool result;
  // The text from FormatValue: -5 reads "- 5" and a raw 15 with one decimal reads "1.5", while the
  // numeric field has the raw -5 and 15.
  const char* stored;
  const char* numeric;  // the SetNumericSetting call, "" for none
  const char* posts;    // the device ids of the deferred posts of the stored value, in order
};

// Must differ from NONE: the row loop adds no common setting for NONE, but for NOVAL it adds one
// whose hasValue is false.
constexpr int NOVAL = -999;  // a common setting without value
constexpr bool Y = true;
constexpr bool N = false;

// clang-format off
const StoreCase kStoreCases[] = {
  {"exact change, no echo",        'A', NONE, NONE,  N, 'A', "45",   N, Y, Y, "45",  "IT=45",  ""},
  {"announce echoes exact change", 'A', NONE, NONE,  N, 'A', "45",   Y, Y, Y, "45",  "IT=45",  "5"},
  {"47 stores 45, posted back",    'A', NONE, NONE,  N, 'A', "47",   N, Y, N, "45",  "IT=45",  "5"},
  {"47 on the current device",     'A', NONE, NONE,  Y, 'A', "47",   N, Y, N, "45",  "IT=45",  "5 -1"},
  {"45 again changes nothing",     'A', 45,   NONE,  Y, 'A', "45",   N, Y, Y, "45",  "",       ""},
  {"200 is clamped to 100",        'A', NONE, NONE,  N, 'A', "200",  N, Y, N, "100", "IT=100", "5"},
  {"200 again: posted, not sent",  'A', 100,  NONE,  N, 'A', "200",  N, Y, N, "100", "",       "5"},
  {"200 again with announce",      'A', 100,  NONE,  N, 'A', "200",  Y, Y, N, "100", "",       ""},
  {"-7 rounds towards zero",       'N', NONE, NONE,  N, 'A', "-7",   N, Y, N, "- 5", "IT=-5",  "5"},
  {"-5 is then clamped to 0",      'A', NONE, NONE,  N, 'A', "-7",   N, Y, N, "0",   "IT=0",   "5"},
  {"no value on no value",         'A', NONE, NONE,  Y, 'A', "-",    N, Y, Y, "-",   "",       ""},
  {"no value clears a value",      'A', 45,   NONE,  N, 'A', "-",    N, Y, N, "-",   "IT=-",   "5"},
  {"without apply nothing sent",   'A', NONE, NONE,  N, 'A', "47",   N, N, N, "45",  "",       "5"},
  {"common flag: no echo",         'a', NONE, NONE,  Y, 'A', "47",   N, Y, N, "45",  "IT=45",  ""},
  {"common flag with announce",    'a', NONE, NONE,  N, 'A', "47",   Y, Y, N, "45",  "IT=45",  "5"},
  {"common flag, 200 again",       'a', 100,  NONE,  N, 'A', "200",  N, Y, N, "100", "",       ""},
  {"SetVariable takes the rule",   'A', NONE, NONE,  N, 'S', "47",   N, Y, N, "45",  "IT=45",  "5"},
  {"corrected to the common 120",  'c', NONE, 120,   N, 'S', "150",  N, N, N, "120", "IT=120", ""},
  {"common 120 itself goes on",    'c', NONE, 120,   N, 'S', "120",  N, N, Y, "120", "",       ""},
  {"common without a value",       'c', NONE, NOVAL, N, 'S', "150",  N, N, N, "120", "",       ""},
  {"apply skips the common",       'c', NONE, 120,   N, 'S', "150",  N, Y, N, "120", "IT=120", ""},
  {"text taken exactly",           'T', NONE, NONE,  N, 'T', "1.5",  N, Y, Y, "1.5", "IT=15",  ""},
  {"text with a trailing zero",    'T', NONE, NONE,  Y, 'T', "1.50", N, Y, N, "1.5", "IT=15",  "5 -1"},
  {"trailing zero, announced",     'T', NONE, NONE,  N, 'T', "1.50", Y, Y, N, "1.5", "IT=15",  "5"},
  {"text rounded to the step",     'A', NONE, NONE,  N, 'T', "47",   N, Y, N, "45",  "IT=45",  "5"},
  {"text \"-\" clears",            'A', 45,   NONE,  N, 'T', "-",    N, Y, N, "-",   "IT=-",   "5"},
};
// clang-format on

cVariableDefinition RowDefinition(char kind) {
  // Values are raw integers, so with decimals = 1 the text "1.5" is the value 15. Limits that a
  // case does not set keep their defaults; 'A' relies on this for its lower limit, where -7 ends
  // as 0.
  cVariableDefinition definition;
  definition.name = "IT";
  switch (tolower(kind)) {
    case 'a': definition.max = 100, definition.step = 5; break;
    case 'n': definition.min = -100, definition.max = 100, definition.step = 5; break;
    case 'c': definition.min = 60, definition.max = 900, definition.step = 60; break;
    case 't': definition.max = 1000, definition.decimals = 1; break;
  }
  definition.internal = islower(kind);
  return definition;
}

class StoreTest : public DeviceFixture {};

// In the four rows with a common setting, 150 becomes 120 on the step of 60. Without apply this
// correction is still sent if the common setting has a value; it is not sent if that has none, or
// if 120 itself was asked for. With apply it is sent in any case.
TEST_F(StoreTest, SettersFollowTheValueRule) {
  for (const StoreCase& c : kStoreCases) {
    SCOPED_TRACE(c.name);
    // The common "IT" of a row stays with the collection, so each row gets a collection of its own.
    recorder.reset();
    collection = std::make_unique<TestCollection>();
    recorder = std::make_unique<BusRecorder>();
    // Made before the common "IT", which the collection's rebuilds would drop: no device defines it.
    TestDevice& device = Connected(5);
    // Three cases: NONE skips the block, NOVAL adds a common setting without a value, and another
    // number becomes its value.
    if (c.common != NONE) {
      cVariableDefinition common;
      common.name = "IT";
      common.min = 60;
      common.max = 14400;
      common.step = 60;
      common.internal = true;
      common.hasValue = c.common != NOVAL;
      common.value = common.hasValue ? c.common : NO_VALUE;
      collection->AddCommonSetting(common);
    }
    cVariableDefinition definition = RowDefinition(c.kind);
    // The starting value goes in with the definition, so no setter runs for it; hasValue has to be
    // set along with value.
    if (c.initial != NONE) {
      definition.value = c.initial;
      definition.hasValue = true;
    }
    // "IT" must become the first definition, because SetVariableAt and the check of the stored
    // text both use index 0.
    ASSERT_TRUE(device.AddVariable(definition));
    // Comes before Clear, so posts caused by the change of the current device do not count towards
    // the row.
    if (c.current) MakeCurrent(5);
    recorder->Clear();

    bool result = false;
    recorder->Run([&] {
      // Used by the setters 'A' and 'S' only; 'T' hands over the text itself, so "1.50" does not
      // pass through atoi.
      int value = std::string(c.request) == "-" ? NONE : atoi(c.request);
      if (c.setter == 'A') result = device.SetVariableAt(0, value, c.announce, c.apply);
      if (c.setter == 'S') result = device.SetVariable("IT", value, c.announce, c.apply);
      if (c.setter == 'T') result = device.SetVariableFromText("IT", c.request, c.announce, c.apply);
    });

    EXPECT_EQ(result, c.result);
    EXPECT_EQ(device.Definitions()[0].FormatValue().utf8_string(), c.stored);
    std::vector<std::string> numeric;
    // An empty numeric field expects an empty call list, so an unwanted call fails the row just as
    // an absent one does.
    if (*c.numeric) numeric.push_back(std::string("SetNumericSetting ") + c.numeric);
    EXPECT_EQ(device.calls, numeric);
    std::vector<std::string> posts;
    std::istringstream ids(c.posts);
    // Splits the ids at blanks and builds one line per id: "5 -1" with stored "45" gives "11 IT=45
    // @5 deferred", then "11 IT=45 @-1 deferred". The comparison of vectors checks the order too.
    for (std::string id; ids >> id;) posts.push_back("11 IT=" + std::string(c.stored) + " @" + id + " deferred");
    EXPECT_EQ(recorder->Lines({ch_Setting}), posts);
  }
}

// The refusal of virtual devices sits in the setters that take a name. SetVariableAt still stores
// 7 on the virtual device, which gives the later refusals a value that they must leave alone.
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
  // The same stored 7 is hidden by this getter once the device is virtual, though VariableValue
  // returns it.
  EXPECT_EQ(device.VariableValueUnlessVirtual("IT"), NO_VALUE);
  EXPECT_FALSE(device.SetVariable("IT", 5, false, true));
  EXPECT_FALSE(device.SetVariableFromText("IT", "5", false, true));
  EXPECT_EQ(device.VariableValue("IT"), 7);
}

// A report from the instrument is posted as @5, and also as @-1 if the device is current. A
// request is posted only in the form it did not come in: commandDevice -1 gives @5, and 5 gives
// @-1 if the device is current. An unchanged value returns true without a post.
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

// clang-format off
const StatusCase kStatusCases[] = {
  {"unknown name",                   Y, -1, "X", 1, Y, Y, 5,  N, {},                           {}},
  {"the stored value posts nothing", Y, 1,  "S", 1, Y, Y, 5,  Y, {},                           {}},
  {"instrument report",              N, 0,  "S", 1, Y, N, 5,  Y, {"10 S=1 @5"},                {}},
  {"instrument report, current",     Y, 0,  "S", 1, Y, N, 5,  Y, {"10 S=1 @5", "10 S=1 @-1"},  {}},
  {"global request is mirrored",     Y, 0,  "S", 1, N, N, -1, Y, {"10 S=1 @5"},                {}},
  {"device request is mirrored",     Y, 0,  "S", 1, N, N, 5,  Y, {"10 S=1 @-1"},               {}},
  {"device request, not current",    N, 0,  "S", 1, N, N, 5,  Y, {},                           {}},
  {"notify tells the model",         N, 0,  "S", 1, N, Y, 5,  Y, {},                           {"ApplyStatusValue S=1"}},
};
// clang-format on

TEST_F(StoreTest, StatusValuesAreMirroredIntoTheOtherForm) {
  for (const StatusCase& c : kStatusCases) {
    SCOPED_TRACE(c.name);
    recorder.reset();
    collection = std::make_unique<TestCollection>();
    recorder = std::make_unique<BusRecorder>();
    TestDevice& device = Connected(5);
    device.AddStatusVariable("S", true);
    EXPECT_EQ(device.StatusValue("S"), -1) << "no value yet";
    // Seeds the starting value as an instrument report with notify off. The posts this may cause
    // are removed by the Clear below, before the call under test.
    device.SetStatusValue("S", c.stored, true, false, 5);
    if (c.current) MakeCurrent(5);
    recorder->Clear();
    device.calls.clear();
    bool result = false;
    recorder->Run(
        [&] { result = device.SetStatusValue(c.variable, c.value, c.fromDevice, c.notify, c.commandDevice); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(recorder->Lines({ch_Status}), c.posts);
    EXPECT_EQ(device.calls, c.calls);
  }
}

// Adding the variable is enough to register both names; no value has been set yet. Names are
// matched with their case.
TEST_F(StoreTest, StatusVariablesRegisterBothNames) {
  TestDevice& device = Connected(5);
  device.AddStatusVariable("AY", false);
  EXPECT_TRUE(device.HasStatusVariable("AY"));
  EXPECT_FALSE(device.HasStatusVariable("ay"));
  EXPECT_EQ(table->GetChannel("AY"), ch_Status);
  EXPECT_EQ(table->GetChannel("AY(#5)"), ch_Status);
}

// Trace for "AL": the value starts at 0, the first report of 1 is swallowed by the pending mark,
// the second stores 1 and posts it, and the third changes nothing. The unknown "XX" is ignored, so
// one post remains.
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

// AddValueType keeps duplicates while AddValueTypeOnce refuses them, hence YII twice and ETR once,
// in the order of adding.
TEST_F(StoreTest, ValueTypesAndDeviceValues) {
  TestDevice& device = Connected(5);
  device.AddValueType(vt_YII);
  device.AddValueType(vt_YII);
  EXPECT_FALSE(device.AddValueTypeOnce(vt_YII));
  EXPECT_TRUE(device.AddValueTypeOnce(vt_ETR));
  EXPECT_EQ(device.ValueTypes(), (std::vector<int>{vt_YII, vt_YII, vt_ETR}));
  EXPECT_TRUE(device.HasValueType(vt_ETR));
  EXPECT_FALSE(device.HasValueType(vt_FoPrime));
  EXPECT_EQ(table->GetChannel("YII"), ch_ValueVar);
  EXPECT_EQ(table->GetChannel("YII(#5)"), ch_ValueVar);

  MakeCurrent(5);
  recorder->Clear();
  device.PostDeviceValue(1, 100);
  device.PostDeviceValue(206, 1234);
  std::vector<std::string> lines = recorder->Lines({ch_ValueVar});
  // Has to be an ASSERT, since the next lines index the first two log entries.
  ASSERT_EQ(lines.size(), 2u) << "value type 1 posts nothing";
  EXPECT_EQ(recorder->log[0].device, 5);
  EXPECT_EQ(recorder->log[1].device, -1);
  EXPECT_EQ(recorder->log[0].name, GetValueTypes().GetName(206));
}

}  // namespace devicestores_test
}  // namespace qvtest

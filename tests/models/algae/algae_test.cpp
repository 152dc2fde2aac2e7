// The algae fluorometers: construction of both models, the commands of the light panel, flags, numeric
// settings and calibrations as one table, the state, result and online fields, a lost exchange, and the
// clock of cOmbrelTov.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "devices/bustov/bustov.h"
#include "tests/data/testzone.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/models/algae/algaefixture.h"

namespace qvtest {
namespace algae_test {

// Checks the models without a line or scheduler: each test makes a device on the fake port, acts
// on it or feeds it a framed reply, and compares the queued jobs, the posted lines or the model's
// values. Most cases are table rows, and number lists are compared as text joined by blanks, so
// that a failure prints both lists in full. Make clears the start-up jobs and replaces the
// fixture's device, so a reference from an earlier Make must not be used after the next one.
std::string Join(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
  return text;
}

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class AlgaeModels : public AlgaeFixture {};

TEST_F(AlgaeModels, BothModelsAreBuiltWithTheirValuesSensorsAndSettings) {
  const struct {
    bool ombrel;
    const char* name;
    const char* resultIds;
    const char* onlineIds;
    const char* valueIds;
    int memoryKind;
  } rows[] = {
      {false, "PILVO-TOV", "77 78 79", "65 66 67", "1 2 3 197 65 66 67", 0},
      {true, "OMBREL-TOV", "77 78 79 80", "65 66 67 68", "1 2 3 197 65 66 67 68", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The cast gives both branches the common base type, without which the conditional would not
    // compile for two sibling classes.
    cSorvTov& device = row.ombrel ? static_cast<cSorvTov&>(Make<cOmbrelTov>()) : Make<cPilvoTov>();
    EXPECT_EQ(device.ModelName(), row.name);
    EXPECT_EQ(device.ModelNumber(), row.ombrel ? 4 : 3);
    const wxArrayString& switches = device.SwitchNames();
    // Index gives wxNOT_FOUND, which is -1, for a missing name, so a missing LP fails the
    // comparison below.
    const auto at = [&](const char* name) { return switches.Index(name); };
    EXPECT_GT(at("LP"), at("FOM"));
    EXPECT_GT(at("FOM"), at("FR"));
    EXPECT_EQ(Join(device.ExtraSatIds()), row.resultIds);
    EXPECT_EQ(Join(device.ExtraSatValues()), row.ombrel ? "0 0 0 0" : "0 0 0");
    EXPECT_EQ(Join(device.ExtraOnlineIds()), row.onlineIds);
    EXPECT_EQ(Join(device.GetValueIds()), row.valueIds);
    EXPECT_EQ(device.MemoryKind(), row.memoryKind);
    for (const char* id : {"01", "02", "03"}) EXPECT_NE(device.Sensors().FindById(id), nullptr) << id;
    for (const char* status : {"STIR", "STIC", "CTPU", "LPAL", "CTRL1", "CTRL8"})
      EXPECT_TRUE(device.HasStatusVariable(status)) << status;
    // name, min, max, step, decimals, coarse factor, time format
    const struct {
      // With one decimal the stored number is ten times the shown one: LPI's 1000 is 100.0 and
      // STOT's 600 is 60.0.
      const char* name;
      std::vector<int> definition;
    } variables[] = {
        {"LPI", {0, 1000, 1, 1, 5, 0}}, {"LPR", {0, 100, 1, 0, 5, 0}}, {"LPG", {0, 100, 1, 0, 5, 0}},
        {"LPB", {0, 100, 1, 0, 5, 0}},  {"LPW", {0, 100, 1, 0, 5, 0}}, {"STSP", {0, 100, 1, 0, 5, 0}},
        {"STOT", {0, 600, 1, 1, 10, 0}}, {"STRT", {0, 100, 1, 1, 5, 0}},
    };
    // Starting at -1 lets index 0 pass and makes a missing name, whose index is negative, fail.
    int previous = -1;
    for (const auto& v : variables) {
      const int index = device.Definitions().IndexOf(v.name);
      // Checks presence and order at once, though other definitions may stand between. It has to
      // be an ASSERT, because the index is used for access right after.
      ASSERT_GT(index, previous) << v.name << " in order";
      previous = index;
      const cVariableDefinition& d = device.Definitions()[index];
      // The extra parentheses keep the commas of the braced list from splitting the macro's
      // arguments.
      EXPECT_EQ((std::vector<int>{d.min, d.max, d.step, d.decimals, d.coarseFactor, d.timeFormat}), v.definition)
          << v.name;
    }
    EXPECT_GE(device.Definitions().IndexOf("GA"), 0) << "then the second generation's list";
  }
  // The second argument makes this device virtual from the start; Make passes false there. It is
  // built directly and so leaves the fixture's device in place.
  cOmbrelTov lost(0x90, true, kAlgaePort, kAlgaeAddress, "", 0, false);
  EXPECT_EQ(lost.PollCountdown(), 0);
  EXPECT_LT(lost.Definitions().IndexOf("LPI"), 0) << "a virtual device has no settings list";
  // Starting at 48 puts the first clock poll on the second slow tick, when the count reaches 50.
  EXPECT_EQ(lost.ClockPollCounter(), 48);
  EXPECT_FALSE(lost.HasDeviceClock());
}

// Runs every row on both models, which must queue exactly the same jobs. Rows with an empty list
// show what is ignored: unknown names, names in another case, NO_VALUE, and a setting whose sensor
// is not attached.
TEST_F(AlgaeModels, EveryCommandOfTheFamily) {
  const struct {
    const char* name;
    // Flags go out as H, a register, a mask of bits to keep and the bits to set: H12ff08 sets bit
    // 3 and H12f700 clears it. Any value but 0 counts as on, so STIR 2 sends the same single bit
    // as 1 would.
    std::function<void(cSorvTov&)> act;
    std::vector<std::string> jobs;
  } rows[] = {
      // clang-format off
    {"LP on",             [](cSorvTov& d) { d.SetSwitchSetting("LP", 1); },   {"H12ff01 notify=0 id=-1"}},
    {"LP on again",       [](cSorvTov& d) { d.SetSwitchSetting("LP", 1); d.SetSwitchSetting("LP", 1); },
                                                                              {"H12ff01 notify=0 id=-1"}},
    {"LP off",            [](cSorvTov& d) { d.SetSwitchSetting("LP", 1); d.SetSwitchSetting("LP", 0); },
                                                                              {"H12ff01 notify=0 id=-1", "H12fe00 notify=0 id=-1"}},
    {"STIR 2 counts on",  [](cSorvTov& d) { d.ApplyStatusValue("STIR", 2); }, {"H12ff02 notify=0 id=-1"}},
    {"STIR off",          [](cSorvTov& d) { d.ApplyStatusValue("STIR", 0); }, {"H12fd00 notify=0 id=-1"}},
    {"CTPU on",           [](cSorvTov& d) { d.ApplyStatusValue("CTPU", 1); }, {"H12ff04 notify=0 id=-1"}},
    {"CTPU off",          [](cSorvTov& d) { d.ApplyStatusValue("CTPU", 0); }, {"H12fb00 notify=0 id=-1"}},
    {"STIC on",           [](cSorvTov& d) { d.ApplyStatusValue("STIC", 1); }, {"H12ff08 notify=0 id=-1"}},
    {"STIC off",          [](cSorvTov& d) { d.ApplyStatusValue("STIC", 0); }, {"H12f700 notify=0 id=-1"}},
    {"LPAL on",           [](cSorvTov& d) { d.ApplyStatusValue("LPAL", 1); }, {"H12ff10 notify=0 id=-1"}},
    {"LPAL off",          [](cSorvTov& d) { d.ApplyStatusValue("LPAL", 0); }, {"H12ef00 notify=0 id=-1"}},
    {"LOM on",            [](cSorvTov& d) { d.ApplyStatusValue("LOM", 1); },  {"H12ff20 notify=0 id=-1"}},
    {"LOM off",           [](cSorvTov& d) { d.ApplyStatusValue("LOM", 0); },  {"H12df00 notify=0 id=-1"}},
    {"CTRL1 on",          [](cSorvTov& d) { d.ApplyStatusValue("CTRL1", 1); }, {"H1aff01 notify=0 id=-1"}},
    {"CTRL3 on",          [](cSorvTov& d) { d.ApplyStatusValue("CTRL3", 1); }, {"H1aff04 notify=0 id=-1"}},
    {"CTRL3 off",         [](cSorvTov& d) { d.ApplyStatusValue("CTRL3", 0); }, {"H1afb00 notify=0 id=-1"}},
    {"CTRL8 on",          [](cSorvTov& d) { d.ApplyStatusValue("CTRL8", 1); }, {"H1aff80 notify=0 id=-1"}},
    {"CTRL8 off",         [](cSorvTov& d) { d.ApplyStatusValue("CTRL8", 0); }, {"H1a7f00 notify=0 id=-1"}},
    {"CTRL9 is no output", [](cSorvTov& d) { d.ApplyStatusValue("CTRL9", 1); }, {}},
    {"names keep their case", [](cSorvTov& d) { d.ApplyStatusValue("stir", 1); }, {}},
    {"LPI 55.5 %",        [](cSorvTov& d) { d.SetNumericSetting("LPI", 555); },  {"If4022b notify=1 id=-1"}},
    {"LPR",               [](cSorvTov& d) { d.SetNumericSetting("LPR", 40); },   {"C1428 notify=1 id=-1"}},
    {"LPG",               [](cSorvTov& d) { d.SetNumericSetting("LPG", 30); },   {"C151e notify=1 id=-1"}},
    {"LPB",               [](cSorvTov& d) { d.SetNumericSetting("LPB", 20); },   {"C1614 notify=1 id=-1"}},
    {"LPW",               [](cSorvTov& d) { d.SetNumericSetting("LPW", 10); },   {"C170a notify=1 id=-1"}},
    {"STSP",              [](cSorvTov& d) { d.SetNumericSetting("STSP", 100); }, {"C1964 notify=1 id=-1"}},
    {"STOT 12.5 s",       [](cSorvTov& d) { d.SetNumericSetting("STOT", 125); }, {"Id004e2 notify=1 id=-1"}},
    {"STRT 3.0 s",        [](cSorvTov& d) { d.SetNumericSetting("STRT", 30); },  {"Id1012c notify=1 id=-1"}},
    {"STOT without value", [](cSorvTov& d) { d.SetNumericSetting("STOT", NO_VALUE); }, {}},
    {"OXYMI",             [](cSorvTov& d) { d.SetNumericSetting("OXYMI", 10); }, {"C180a notify=1 id=-1"}},
    {"OXYCT tenfold",     [](cSorvTov& d) { d.SetNumericSetting("OXYCT", 215); }, {"If80866 notify=1 id=-1"}},
    {"OXYCT without value", [](cSorvTov& d) { d.SetNumericSetting("OXYCT", NO_VALUE); }, {}},
    {"OXYCP",             [](cSorvTov& d) { d.SetNumericSetting("OXYCP", 100); }, {"If90064 notify=1 id=-1"}},
    {"OXYCS negative",    [](cSorvTov& d) { d.SetNumericSetting("OXYCS", -5); },  {"Ifafffb notify=1 id=-1"}},
    {"PHC1 negative",     [](cSorvTov& d) { d.SetNumericSetting("PHC1", -300); }, {"Ie0fed4 notify=1 id=-1"}},
    {"PHC2",              [](cSorvTov& d) { d.SetNumericSetting("PHC2", 700); },  {"Ie102bc notify=1 id=-1"}},
    {"AUXC1",             [](cSorvTov& d) { d.SetNumericSetting("AUXC1", 1); },   {"Ie20001 notify=1 id=-1"}},
    {"AUXC2",             [](cSorvTov& d) { d.SetNumericSetting("AUXC2", 2); },   {"Ie30002 notify=1 id=-1"}},
    {"no pyro-pH sensor attached", [](cSorvTov& d) { d.SetNumericSetting("PYPHCT", 5); }, {}},
      // clang-format on
  };
  for (bool ombrel : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(testing::Message() << row.name << (ombrel ? " (OMBREL)" : " (PILVO)"));
      // A new device for each row, because a switch remembers its state: a repeated LP 1 sends
      // nothing the second time.
      cSorvTov& device = ombrel ? static_cast<cSorvTov&>(Make<cOmbrelTov>()) : Make<cPilvoTov>();
      recorder->Run([&] { row.act(device); });
      // Compares the whole list, so an additional or repeated job fails as well as a missing one.
      EXPECT_EQ(Jobs(), row.jobs);
    }
  }
  cSorvTov& device = Make();
  recorder->Run([&] { device.SetSwitchSetting("LP", 1); });
  // A switch change is also posted on the status channel, with the device's address behind the @.
  EXPECT_EQ(recorder->Lines({ch_Status}), (std::vector<std::string>{"10 LP=1 @2"}));
  EXPECT_FALSE(device.IsSwitchEchoFree("LP")) << "the next report of LP is the echo";
  Clear();
  recorder->Run([&] { device.SetNumericSetting("OXYCH", 5); });
  // OXYCH resembles OXYCT and OXYMI in name, so it must not reach their registers; other jobs are
  // allowed here.
  for (const std::string& job : Jobs()) EXPECT_FALSE(job.starts_with("If8") || job.starts_with("C18")) << job;
}

// The command text must match exactly, arrive on ch_SettingsAdmin and find the device current. The
// rows with an empty list each break one of these conditions.
TEST_F(AlgaeModels, SensorCalibrationsOnlyForTheCurrentDevice) {
  const struct {
    const char* text;
    int channel;
    bool current;
    std::vector<std::string> jobs;
  } rows[] = {
      {"CalibrateOxy1", ch_SettingsAdmin, true, {"B80 notify=0 id=-1"}},
      {"CalibrateOxy2", ch_SettingsAdmin, true, {"B81 notify=0 id=-1"}},
      {"CalibratePH1", ch_SettingsAdmin, true, {"B82 notify=0 id=-1"}},
      {"CalibratePH2", ch_SettingsAdmin, true, {"B83 notify=0 id=-1"}},
      {"CalibrateAux1", ch_SettingsAdmin, true, {"B84 notify=0 id=-1"}},
      {"CalibrateAux2", ch_SettingsAdmin, true, {"B85 notify=0 id=-1"}},
      {"CalibrateOxy3", ch_SettingsAdmin, true, {}},
      {"Calibrate pH1", ch_SettingsAdmin, true, {}},
      {"CalibrateOxy1", ch_SettingsAdmin, false, {}},
      {"CalibrateOxy1", ch_Setting, true, {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.text << " on " << row.channel << (row.current ? "" : ", not current"));
    // When the row says not current, Make leaves out the request that would make the device
    // current.
    Make(row.current);
    recorder->Post(std::make_unique<cCommand>(row.channel, row.text));
    EXPECT_EQ(Jobs(), row.jobs);
  }
}

TEST_F(AlgaeModels, ALostDeviceSendsNothing) {
  cSorvTov& device = Make();
  Fail();
  // The clock poll has its own request id, and its failure must be reported like that of any other
  // exchange.
  Fail(algaeIdClock);
  const auto lines = recorder->Lines({ch_ChannelList});
  // A failure only posts the request to virtualize; the device is still connected after the first
  // one, which is why the second is reported too.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "1 VirtualizeChannel #2"), 2) << "once per failed answer";
  recorder->Run([&] { device.Virtualize(); });
  // Drops the two requests above, so that the checks at the end see only what the virtual device
  // does.
  Clear();
  Fail();
  recorder->Run([&] {
    device.SetSwitchSetting("LP", 1);
    device.ApplyStatusValue("STIR", 1);
    device.SetNumericSetting("LPR", 3);
  });
  // The device was made current, so only its being virtual can hold this calibration back.
  recorder->Post(std::make_unique<cCommand>(ch_SettingsAdmin, "CalibrateOxy1"));
  EXPECT_TRUE(Jobs().empty());
  EXPECT_TRUE(recorder->Lines({ch_ChannelList}).empty()) << "a virtual device ignores even a failure";
}

TEST_F(AlgaeModels, TheStateReplySetsSettingsFlagsAndOutputs) {
  cSorvTov& device = Make();
  // Positions count from the start of the whole reply, address digits included. The 2b at 73 is
  // the flag byte, the 81 at 93 the outputs; 04e2 at 69 is 1250, which STOT shows as 125. A byte
  // ff and a word 8000 stand for no value, as LPW and STRT show.
  Answer(AlgaeBody("S", 96,
                   {{59, "0a"}, {67, "64"}, {69, "04e2"}, {73, "2b"}, {75, "00"}, {77, "28"}, {79, "1e"},
                    {81, "14"}, {83, "ff"}, {85, "022b"}, {89, "8000"}, {93, "81"}}));
  const struct {
    const char* name;
    int value;
  } variables[] = {{"LPI", 555}, {"LPR", 40}, {"LPG", 30}, {"LPB", 20}, {"OXYMI", 10},
                   {"LPW", NO_VALUE}, {"STSP", 100}, {"STOT", 125}, {"STRT", NO_VALUE}};
  for (const auto& v : variables) EXPECT_EQ(device.VariableValue(v.name), v.value) << v.name;
  EXPECT_EQ(device.SettingValue("LP"), 1);
  // STIR and STIC hold their bit as masked out of the flag byte, 2 and 8, while the CTRL outputs
  // are reduced to 0 or 1.
  const struct {
    const char* name;
    int value;
  } status[] = {{"STIR", 2}, {"CTPU", 0}, {"STIC", 8}, {"LPAL", 0}, {"CTRL1", 1}, {"CTRL2", 0},
                {"CTRL7", 0}, {"CTRL8", 1}};
  for (const auto& s : status) EXPECT_EQ(device.StatusValue(s.name), s.value) << s.name;
  // Setting a value from a report must not queue the command that would write it to the device;
  // jobs of other kinds may be present.
  for (const std::string& job : Jobs()) EXPECT_FALSE(job.starts_with("H1") || job.starts_with("C1") || job.starts_with("I"))
      << "a report goes nowhere back: " << job;
}

TEST_F(AlgaeModels, ResultAndOnlineValues) {
  for (bool ombrel : {false, true}) {
    SCOPED_TRACE(ombrel ? "OMBREL" : "PILVO");
    cSorvTov& device = ombrel ? static_cast<cSorvTov&>(Make<cOmbrelTov>()) : Make<cPilvoTov>();
    // Words are signed: ff00 is -256, and 8000 means no value. Both models get all four fields,
    // but cPilvoTov takes only the first three.
    Answer(AlgaeBody("R", 64, {{45, "0100"}, {49, "0200"}, {53, "8000"}, {57, "ff00"}}));
    EXPECT_EQ(Join(device.ExtraSatValues()), ombrel ? "256 512 " + std::to_string(NO_VALUE) + " -256"
                                                   : "256 512 " + std::to_string(NO_VALUE));
    const struct {
      const char* name;
      // The values start behind 32 characters, four hex digits each. A value cut short counts as
      // absent, not as the number its remaining digits would make.
      std::string item;
      std::string values;
    } items[] = {
        {"whole", std::string(32, '0') + "0010" "0020" "0030" "0040", ombrel ? "16 32 48 64" : "16 32 48"},
        {"cut inside the second", std::string(32, '0') + "0010" "00", "16 N N" + std::string(ombrel ? " N" : "")},
        {"ended before them", std::string(20, '0'), ombrel ? "N N N N" : "N N N"},
    };
    for (const auto& item : items) {
      SCOPED_TRACE(item.name);
      // The values are appended to the list, so those of the previous item must go first.
      device.ExtraOnlineValues().clear();
      device.AddModelOnlineValues(item.item);
      std::string values;
      // Writes NO_VALUE as N to keep the expected texts readable.
      for (int v : device.ExtraOnlineValues())
        values += (values.empty() ? "" : " ") + (v == NO_VALUE ? std::string("N") : std::to_string(v));
      EXPECT_EQ(values, item.values);
    }
  }
}

// The parameter is the time zone in which the test runs.
class AlgaeClockZones : public AlgaeFixture, public testing::WithParamInterface<const char*> {};

// The expected texts are the same in every zone. A conversion to local time would show 18:51:36 in
// New York and 23:51:36 in Berlin.
TEST_P(AlgaeClockZones, TheOmbrelClockShowsUtcCalendarTimeAndIsPolledEveryFiftyTicks) {
  datatest::cZone zone(GetParam());
  cOmbrelTov& device = Make<cOmbrelTov>();
  // Taken before a clock is known, so that the four entries added by the clock can be told from
  // the rest.
  const size_t withoutClock = device.GetStateCommands().size();
  // Counts the polls queued since the last Clear, not those of the latest tick.
  auto clockPolls = [&] {
    int n = 0;
    for (const std::string& job : Jobs()) n += job == "AR notify=1 id=5";
    return n;
  };
  auto tick = [&] { recorder->Run([&] { device.OnSlowTick(); }); };
  tick();
  EXPECT_EQ(clockPolls(), 0);
  tick();
  EXPECT_EQ(clockPolls(), 1) << "on the second tick";
  // Far more than the 50 ticks of a poll interval, so only the unanswered poll can be holding the
  // next one back.
  for (int i = 0; i < 100; ++i) tick();
  EXPECT_EQ(clockPolls(), 1) << "none while one is unanswered";
  Answer("AR78563412", 7);
  EXPECT_FALSE(device.HasDeviceClock()) << "only the clock poll's reply sets the clock";
  // Forgets the first poll, so that the counts below start from 0 again.
  Clear();
  // The bytes come lowest first: 78 56 34 12 is 0x12345678, or 305419896 seconds since 1970, which
  // is 22:51:36 UTC on 1979-09-05.
  Answer("AR78563412", algaeIdClock);
  EXPECT_EQ(recorder->Lines({ch_MemDev}),
            (std::vector<std::string>{"17 DeviceDate=1979-09-05 @2", "17 DeviceTime=22:51:36 @2",
                                      "17 DeviceTime=22:51:36 @-1", "17 DeviceDate=1979-09-05 @-1"}));
  // The reply, not the sending of the poll, restarts the interval.
  EXPECT_EQ(device.ClockPollCounter(), 0);
  const auto state = StateLines(device.GetStateCommands());
  // An ASSERT, because the next check steps four entries back from the end.
  ASSERT_EQ(state.size(), withoutClock + 4);
  EXPECT_EQ(std::vector<std::string>(state.end() - 4, state.end()),
            (std::vector<std::string>{"17 DeviceTime=22:51:36 @2", "17 DeviceDate=1979-09-05 @2",
                                      "17 DeviceTime=22:51:36 @-1", "17 DeviceDate=1979-09-05 @-1"}));
  // Brings the counter from 0 to 49, one short of the next poll.
  for (int i = 0; i < 49; ++i) tick();
  EXPECT_EQ(clockPolls(), 0);
  tick();
  EXPECT_EQ(clockPolls(), 1) << "50 ticks after the reply";
}

// Test names may not contain a slash, so the first three letters serve as the suffix: UTC, Eur and
// Ame. A further zone must differ in these letters, as names have to be unique.
INSTANTIATE_TEST_SUITE_P(Zones, AlgaeClockZones, testing::Values("UTC", "Europe/Berlin", "America/New_York"),
                         [](const auto& info) { return std::string(info.param).substr(0, 3); });

}  // namespace algae_test
}  // namespace qvtest

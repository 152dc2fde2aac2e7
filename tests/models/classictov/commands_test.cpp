// The commands of a classic device: its settings list per model, every switch, curve, pulse and Fo/Fm sender
// per model with the job that carries it, the settings reset, the light list and the measurement-clock flag.
#include <algorithm>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace commands_test {

// Puts one space between the names and none at either end, so two lists compare equal only if they
// hold the same names in the same order. A failure then shows as two readable lines.
std::string Join(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : " ") + item;
  return text;
}

using ClassicCommands = SendingFixture;

// Order counts here as well as content, because the names are joined as the device lists them: the
// model's own block must come first and the shared block after it.
TEST_F(ClassicCommands, EachModelDefinesItsVariablesBeforeTheFluorometersOwn) {
  // These 17 names belong to the 18 in the cut below, which adds it to the number of spaces in
  // own. For model 19, "G DL AF" has two spaces, so 2 + 18 = 20 names are kept: 3 own and 17
  // common. A name added here needs that 18 raised too.
  const char* const common = "AI MEA EF AW SI SW LCW LCI ICW ICD CI CW TO LO FZ TG LG";
  const struct {
    int model;
    // Separate the names by exactly one space: the cut below counts the spaces, and the joined
    // text is compared as it stands.
    const char* own;
  } rows[] = {
      {19, "G DL AF"},           {21, "G FRI FRW PMG AA MI"}, {22, "G AF FRI FRW"}, {23, "G DL AF DEPTHO DEPTHG"},
      {24, "G AF FRI FRW"},      {25, "G"},                   {35, "G FRI FRW TRM MLC"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.model);
    cClassicTov& made = Model(row.model);
    std::vector<std::string> names;
    for (int i = 0; i < made.Definitions().GetCount(); ++i) names.push_back(made.Definitions()[i].name.utf8_string());
    // The test subclass adds the settings the list leaves out after the list; only the list's part counts.
    names.resize(std::min(names.size(), size_t(std::count(row.own, row.own + strlen(row.own), ' ') + 18)));
    EXPECT_EQ(Join(names), std::string(row.own) + " " + common);
    EXPECT_EQ(made.ClockQueryTicks(), 48);
  }
}

// Each variable is checked on one model that defines it, so a row says nothing about the same name
// on another model.
TEST_F(ClassicCommands, TheModelVariablesHaveTheirRanges) {
  // name, min, max, step, decimals, coarse factor, time format, common
  const struct {
    int model;
    const char* name;
    int min, max, step, decimals, coarse, time;
    bool common;
  } rows[] = {
      {25, "G", 1, 12, 1, 0, 1, 0, true},         {19, "DL", 1, 3, 1, 0, 1, 0, true},
      {19, "AF", 50, 150, 1, 2, 1, 0, false},     {21, "FRI", 1, 12, 1, 0, 1, 0, true},
      {35, "FRW", 5, 600, 5, 0, 10, 1, true},     {21, "PMG", 1, 30, 1, 0, 1, 0, true},
      {21, "AA", 1, 12, 1, 0, 1, 0, true},        {21, "MI", 1, 12, 1, 0, 1, 0, true},
      {23, "DEPTHO", -300, 300, 1, 1, 10, 0, false}, {23, "DEPTHG", 0, 500, 2, 2, 4, 0, false},
      {35, "TRM", 0, 254, 1, 0, 10, 0, false},    {35, "MLC", 0, 254, 1, 0, 10, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cClassicTov& device = Model(row.model);
    // The fixture's subclass also calls AddVariable for these names, with a range of -5000 to
    // 5000. The lookup therefore has to end at the model's own definition: for G that is 1 to 12,
    // and the wide range would fail the row.
    const int index = device.Definitions().IndexOf(row.name);
    ASSERT_GE(index, 0);
    const cVariableDefinition& d = device.Definitions()[index];
    // Compared as one list, so that a failure prints all six numbers together. Their order must
    // match on both sides.
    EXPECT_EQ((std::vector<int>{d.min, d.max, d.step, d.decimals, d.coarseFactor, d.timeFormat}),
              (std::vector<int>{row.min, row.max, row.step, row.decimals, row.coarse, row.time}));
    // The common column stands for the definition's internal flag: true for G, false for AF.
    EXPECT_EQ(d.internal, row.common);
    EXPECT_FALSE(d.hasValue);
    EXPECT_EQ(d.value, 0);
  }
}

// A job is written as Line() shows it, with CR as a visible "\r". M=1 on model 19 gives the kind
// "echoed", the bytes m1 and CR, and the reply "1", CR, LF that JobSpy::Echo finds by trying
// bytes. Several names can share one command: MLB, AUTO64HZ and AUTO100KHZ all send mb, each on
// its own models.
TEST_F(ClassicCommands, EverySwitchGoesOutAsItsModelSendsIt) {
  const struct {
    const char* name;
    int value;
    int model;
    // In sending order, since BEEP=1 must send be1 before bp, and S=1 the pulse before its result
    // poll. An empty list means that this model sends nothing for the switch.
    std::vector<std::string> jobs;
  } rows[] = {
      // clang-format off
    {"M",          1, 19, {"echoed m1\\r echo=1\\r\\n tag=m id=-1 slowly"}},
    {"M",          0, 35, {"echoed m0\\r echo=0\\r\\n tag=m id=-1 slowly"}},
    {"MLF",        1, 22, {"echoed mf1\\r echo=1\\r\\n tag=mf id=-1 slowly"}},
    {"A",          1, 25, {"echoed a1\\r echo=1\\r\\n tag=a id=-1 slowly"}},
    {"FR",         1, 21, {"echoed fr1\\r echo=1\\r\\n tag=fr id=-1 slowly"}},
    {"FR",         1, 19, {}},
    {"MLB",        1, 19, {"echoed mb1\\r echo=1\\r\\n tag=mb id=-1 slowly"}},
    {"MLB",        0, 23, {"echoed mb0\\r echo=0\\r\\n tag=mb id=-1 slowly"}},
    {"MLB",        1, 21, {}},
    {"D",          1, 22, {"echoed da1\\r echo=1\\r\\n tag=da id=-1 slowly"}},
    {"D",          1, 19, {}},
    {"EPAR",       1, 19, {"echoed le1\\r echo=1\\r\\n tag=le id=-1 slowly"}},
    {"PM",         1, 21, {"echoed pm1\\r echo=1\\r\\n tag=pm id=-1 slowly"}},
    {"MPA",        1, 21, {"echoed m+a1\\r echo=1\\r\\n tag=m+a id=-1 slowly"}},
    {"ACTHAL",     1, 24, {"echoed m+a1\\r echo=1\\r\\n tag=m+a id=-1 slowly"}},
    {"SATACTLED",  0, 24, {"echoed a+s0\\r echo=0\\r\\n tag=a+s id=-1 slowly"}},
    {"AUTO64HZ",   1, 24, {"echoed mb1\\r echo=1\\r\\n tag=mb id=-1 slowly"}},
    {"AUTO100KHZ", 1, 22, {"echoed mb1\\r echo=1\\r\\n tag=mb id=-1 slowly"}},
    {"FOM",        1, 22, {"echoed fom1\\r echo=1\\r\\n tag=fom id=-1 slowly"}},
    {"AY",         1, 19, {"plain ay1\\r id=-1 slowly"}},
    {"AY",         0, 19, {"plain ay0\\r id=-1 slowly"}},
    {"BEEP",       0, 19, {"echoed be0\\r echo=0\\r\\n tag=be id=-1 slowly"}},
    {"BEEP",       1, 19, {"echoed be1\\r echo=1\\r\\n tag=be id=-1 slowly", "plain bp\\r id=-1 slowly"}},
    {"LC",         1, 19, {"plain lc1\\r id=-1 slowly"}},
    {"LC",         0, 19, {"plain b\\r id=-1 slowly"}},
    {"LCR",        1, 21, {"plain lc+1\\r id=-1 slowly"}},
    {"IC",         1, 23, {"plain ic1\\r id=-1 slowly"}},
    {"ICR",        1, 35, {"plain ic+1\\r id=-1 slowly"}},
    {"ICR",        0, 35, {"plain b\\r id=-1 slowly"}},
    {"LCALIB",     1, 19, {"plain lec1\\r id=-1 slowly"}},
    {"LCALIB",     0, 22, {"plain lec0\\r id=-1 slowly"}},
    {"S",          1, 19, {"plain s\\r id=-1 slowly", "binary+CR & id=16 len=22 retry=\\r& notify slowly"}},
    {"FOFM",       1, 24, {"plain fms\\r id=-1 slowly"}},
      // clang-format on
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.name << "=" << row.value << " on " << row.model);
    // Each row gets a new device, so no switch set by an earlier row carries over. Sending() also
    // turns on passThrough, without which an operation such as SendEchoedSetting is logged but
    // queues no job.
    cClassicTov& device = Sending(row.model);
    // A row for 0 first turns the switch on and drops the jobs of that step, so that it tests a
    // real change from 1 to 0. For BEEP=0 this removes be1 and bp, leaving be0.
    if (row.value == 0) {
      Switch(row.name, 1);
      Sent();
    }
    Switch(row.name, row.value);
    EXPECT_EQ(Sent(), row.jobs);
    for (const JobSpy::Seen& job : seen) EXPECT_EQ(job.timeout, 100);
    // A name that the model has no setting for gives a negative index and has no stored value to
    // compare.
    if (device.IndexOfSetting(row.name) >= 0) {
      EXPECT_EQ(device.SettingValue(row.name), row.value) << "stored whether sent or not";
    }
  }
}

TEST_F(ClassicCommands, FoFmSetsThePulseSwitchAsAPulseWould) {
  cClassicTov& device = Sending();
  // Any count other than 0 would do: it makes the 0 expected below a reset by the switch and not
  // just a starting value.
  device.SetWatchdogCount(7);
  Switch("FOFM", 1);
  EXPECT_EQ(device.SettingValue("S"), 1);
  EXPECT_EQ(device.WatchdogCount(), 0);
  const auto lines = recorder->Lines({ch_Status});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "10 S=1 @3"), lines.end());
  EXPECT_FALSE(device.IsSwitchEchoFree("S")) << "the next report of S is taken as the echo";
}

// The two kinds of reset differ on model 35: the system reset sends pazsys, while asking for the
// settings again sends paz. Light levels go out one job per changed step, with a letter for the
// step, A for the first to M for the thirteenth.
TEST_F(ClassicCommands, ResetLightListAndClockFlag) {
  const struct {
    const char* name;
    int model;
    // Run after the setup jobs are dropped. The device comes as an argument because each row makes
    // its own.
    std::function<void(cClassicTov&)> act;
    std::vector<std::string> jobs;
  } rows[] = {
      {"system reset on model 35", 35,
       [this](cClassicTov&) { Post(std::make_unique<cCommand>(ch_SettingsAdmin, "ResetSettingsSystem")); },
       {"plain pazsys\\r id=-1 slowly"}},
      {"system reset on model 19", 19,
       [this](cClassicTov&) { Post(std::make_unique<cCommand>(ch_SettingsAdmin, "ResetSettingsSystem")); },
       {"plain paz\\r id=-1 slowly"}},
      {"settings asked again on model 35", 35, [](cClassicTov& d) { d.RequestSettingsAgain(); },
       {"plain paz\\r id=-1 slowly"}},
      {"the light list as stored", 19,
       [this](cClassicTov& d) {
         // Every level equals the stored one, so no job may go out.
         Post(std::make_unique<cVarListCommand>(ch_OtherVars, "LightListChange", d.LightList(), -1));
       },
       {}},
      {"only the third level changed", 19,
       [this](cClassicTov& d) {
         // Index 2 is the third step, letter C, so 100 changed to 120 sends llC120 and the twelve
         // equal levels send nothing.
         std::vector<int> levels = d.LightList();
         levels[2] = 120;
         Post(std::make_unique<cVarListCommand>(ch_OtherVars, "LightListChange", levels, -1));
       },
       {"plain llC120\\r id=-1 slowly"}},
      {"fourteen levels: the fourteenth has no step", 19,
       [this](cClassicTov& d) {
         // Index 12 is the last step, letter M, and sends llM999. The 5 added behind it differs
         // from nothing stored and must be ignored.
         std::vector<int> levels = d.LightList();
         levels[12] = 999;
         levels.push_back(5);
         Post(std::make_unique<cVarListCommand>(ch_OtherVars, "LightListChange", levels, -1));
       },
       {"plain llM999\\r id=-1 slowly"}},
      {"clock flag on", 19, [this](cClassicTov&) { PostStatus("C", 1); }, {"plain c1\\r tag=c id=-1 slowly"}},
      {"clock flag off", 19, [this](cClassicTov&) { PostStatus("C", 0); }, {"plain c0\\r tag=c id=-1 slowly"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    cClassicTov& device = Sending(row.model);
    // The reset and light list commands don't name device 3 (the list goes with -1), so the device
    // is made the current one before they are posted.
    MakeTovCurrent();
    // A known light list to change from.
    Answer(clIdLightList, "100,100,100,100,100,100,100,100,100,100,100,100,100\r\n");
    // Drops whatever the setup queued, so that the comparison sees only the jobs of act.
    Sent();
    row.act(device);
    EXPECT_EQ(Sent(), row.jobs);
  }
  // No light list is answered this time, so the change starts from the levels of a new device. All
  // 13 steps must go out, which holds only while none of them starts at 7.
  cClassicTov& device = Sending();
  MakeTovCurrent();
  std::vector<int> levels(13, 7);
  Post(std::make_unique<cVarListCommand>(ch_OtherVars, "LightListChange", levels, -1));
  // No jobs are dropped after MakeTovCurrent(), so one queued there would raise this count above
  // 13.
  EXPECT_EQ(Sent().size(), 13u);
  EXPECT_EQ(device.LightList(), levels) << "the stored list follows what was sent";
}

}  // namespace commands_test
}  // namespace qvtest

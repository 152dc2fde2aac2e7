// The bus fluorometer's own requests: its definitions by class and firmware, the start-up queries, the poll
// cycle on the slow tick, the comment write and the small commands.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/hexformat.h"
#include "devices/sensor.h"
#include "devices/sensormaker.h"
#include "support/testsupport.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace bustov_test {

class BusTovTest : public BusTovFixture {};

// The names are joined in list order, so one string comparison checks both which definitions exist
// and how they are ordered.
std::string Names(const cDevice& device) {
  std::string names;
  for (int i = 0; i < device.Definitions().GetCount(); ++i)
    names += (names.empty() ? "" : " ") + device.Definitions()[i].name.utf8_string();
  return names;
}

std::string Switches(const cDevice& device) {
  std::string names;
  for (const wxString& name : device.SwitchNames()) names += (names.empty() ? "" : " ") + name.utf8_string();
  return names;
}

struct DefinitionCase {
  const char* name;
  TovOptions options;
  const char* definitions;
  const char* extraSwitches;  // after the twelve of every fluorometer
};

// These names stand between the ones that vary with class and firmware and the closing FZ, TG and
// LG.
const char* const kTail = "AI MEA EF AW SI SW LCW LCI ICW ICD CI CW TO LO";

TEST_F(BusTovTest, DefinitionsByClassAndFirmware) {
  const std::string tail = kTail;
  // The braces give firmware, far-red and G capability, in that order. Far-red brings FRI already
  // at 67, while FRW needs 68 as well.
  const DefinitionCase cases[] = {
      {"fw 64, plain", {64, false, false}, "TRM TRA MLC MI LCL", ""},
      {"fw 65 adds ICL and DAY", {65, false, false}, "TRM TRA MLC MI ICL LCL", " DAY"},
      {"fw 66 adds SLO", {66, false, false}, "TRM TRA MLC MI ICL LCL", " DAY SLO"},
      {"fw 67 far-red: no FRW yet", {67, true, false}, "FRI TRM TRA MLC MI ICL LCL", " FR FOM DAY SLO"},
      {"fw 68 far-red with G", {68, true, true}, "FRI TRM TRA MLC G MI ICL LCL FRW", " FR FOM DAY SLO"},
      {"fw 70 adds ITO and ITG", {70, true, true}, "FRI TRM TRA MLC G MI ICL LCL FRW ITO ITG", " FR FOM DAY SLO"},
  };
  for (const DefinitionCase& c : cases) {
    cBusTov& device = Make(c.options);
    EXPECT_EQ(Names(device), std::string(c.definitions) + " " + tail + " FZ TG LG") << c.name;
    EXPECT_EQ(Switches(device), std::string("S A MLF M LC IC MAINCURVERUNN AY LCR ICR FOFM EPAR") + c.extraSwitches)
        << c.name;
  }
  // The fourth option selects the second generation, which drops G even though the third option
  // asks for it, and puts GA in front.
  cBusTov& second = Make({70, true, true, true});
  EXPECT_EQ(Names(second), "GA FRI TRM TRA MLC MI ICL LCL FRW ITO ITG " + tail + " TG LG")
      << "second generation: no G, no FZ";
  EXPECT_EQ(Switches(second), "S A MLF M LC IC MAINCURVERUNN AY LCR ICR FOFM EPAR FR FOM DAY SLO");
  // The fifth option leaves CW out of the definitions; the other names are those of the plain
  // firmware 64 case.
  cBusTov& omitted = Make({64, false, false, false, true});
  EXPECT_EQ(Names(omitted), "TRM TRA MLC MI LCL AI MEA EF AW SI SW LCW LCI ICW ICD CI TO LO FZ TG LG");
}

TEST_F(BusTovTest, DefinitionFieldsAndRebuildKeepsValues) {
  struct Row {
    bool secondGeneration;
    const char* name;
    int min, max, step, decimals, coarse, time;
    bool common;
  };
  const Row rows[] = {
      // clang-format off
      {false, "CW", 10, 2400, 10, 0, 10, 1, true},   {false, "EF", 10, 100, 1, 2, 5, 0, true},
      {false, "TO", -300, 300, 1, 1, 10, 0, false},  {false, "TG", 0, 500, 2, 2, 4, 0, false},
      {false, "LG", 0, 500, 2, 0, 4, 0, false},      {true, "TG", 0, 500, 1, 2, 4, 0, false},
      {true, "LG", 0, 1000, 1, 0, 4, 0, false},      {true, "GA", 1, 4, 1, 0, 1, 0, true},
      {false, "LCL", 8, 8, 1, 0, 1, 0, true},        {false, "AW", 5, 300, 5, 0, 1, 1, true},
      // clang-format on
  };
  for (const Row& r : rows) {
    cBusTov& device = Make({70, true, true, r.secondGeneration});
    int index = device.Definitions().IndexOf(r.name);
    ASSERT_GE(index, 0) << r.name;
    const cVariableDefinition& d = device.Definitions()[index];
    EXPECT_EQ((std::vector<int>{d.min, d.max, d.step, d.decimals, d.coarseFactor, d.timeFormat, d.internal}),
              (std::vector<int>{r.min, r.max, r.step, r.decimals, r.coarse, r.time, r.common}))
        << r.name << (r.secondGeneration ? " (second generation)" : "");
  }
  cBusTov& device = Make();
  // The light curve has one step more than LCL, so 8 gives 9.
  EXPECT_EQ(device.LightCurveStepCount(), 9) << "LCL = 8";
  EXPECT_EQ(device.InductionCurveStepCount(), 14) << "ICL without a value counts as a missing ICL";
  // With ICL at 20 the induction curve has 21 steps, one more than the setting, in place of the 14
  // used without a value.
  device.SetVariable("ICL", 20, false, false);
  device.SetVariable("TO", 55, false, false);
  // Builds the list a second time on the same device; the values set above have to survive that.
  device.BuildSettingsList();
  EXPECT_EQ(device.VariableValue("TO"), 55);
  EXPECT_EQ(device.InductionCurveStepCount(), 21);
}

TEST_F(BusTovTest, StartupQueriesThenThePollCycle) {
  struct Row {
    const char* name;
    TovOptions options;
    std::vector<std::string> jobs;
  };
  // In these rows G is asked only with firmware 64 and the G option together; with firmware 65 the
  // same option brings no request.
  const Row rows[] = {
      {"fw 64 with G",
       {64, false, true},
       {"Fff00fb00 id=-1", "T tag=T id=1", "S tag=S id=1", "G id=1", "L tag=L id=1"}},
      {"fw 65 with G", {65, false, true}, {"Fff00fb00 id=-1", "T tag=T id=1", "S tag=S id=1", "L tag=L id=1"}},
      {"fw 64 without G", {64, false, false}, {"Fff00fb00 id=-1", "T tag=T id=1", "S tag=S id=1", "L tag=L id=1"}},
  };
  for (const Row& r : rows) {
    tov = std::make_unique<TestBusTov>(r.options.firmware, r.options.gCapable, false, r.options.farRed);
    // Cleared between construction and BuildSettingsList, so that the comparison sees the start-up
    // jobs alone.
    port.Clear();
    tov->BuildSettingsList();
    EXPECT_EQ(Jobs(), r.jobs) << r.name;
    EXPECT_TRUE(tov->IsEnabled()) << r.name;
    EXPECT_EQ(tov->PollCountdown(), 1) << r.name;
  }
  // tov is still the device of the last row, with a countdown of 1, so the next slow tick polls.
  port.Clear();
  tov->OnSlowTick();
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"O id=1", "KC id=1"})) << "the first tick polls";
  port.Clear();
  // 40 ticks are more than twice the 18 of a normal cycle, so the silence comes from the missing
  // reply and not from the countdown.
  for (int i = 0; i < 40; ++i) tov->OnSlowTick();
  EXPECT_TRUE(Jobs().empty()) << "no new poll while no status reply came";
  Answer("O" + std::string(32, '0'));
  port.Clear();
  for (int i = 0; i < 17; ++i) tov->OnSlowTick();
  EXPECT_TRUE(Jobs().empty()) << "17 ticks after the status reply";
  tov->OnSlowTick();
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"O id=1", "KC id=1"})) << "the 18th tick polls again";
}

// The start-up after the device was lost and found again: the result-ready bit is cleared unless a pulse of
// this session still owes its result, whose status is then asked first.
TEST_F(BusTovTest, StartupClearsTheResultBitUnlessAPulseOfThisSessionOwesItsResult) {
  const std::string result = "R" + std::string(32, '0') + "KP0001";
  struct Row {
    const char* name;
    std::function<void(cBusTov&)> before;
    bool owed;
  };
  const Row rows[] = {
      {"no pulse", [](cBusTov&) {}, false},
      {"a pulse asked", [](cBusTov& d) { d.SendSaturationPulse(); }, true},
      {"a pulse started on the instrument", [this](cBusTov&) { Answer(StatusItem({.a = 0x01})); }, true},
      {"a pulse whose result came",
       [&](cBusTov& d) {
         d.SendSaturationPulse();
         // The result settles the pulse asked just before, so nothing is owed at the next
         // start-up.
         Answer(result);
       },
       false},
      {"a pulse the watchdog gave up",
       [this](cBusTov& d) {
         d.SendSaturationPulse();
         d.SetSwitchValue("S", 1);
         // After 31 status replies without a pulse result the watchdog has dropped the pulse,
         // which then no longer counts as owed.
         for (int i = 0; i < 31; ++i) Answer(StatusItem({}));
       },
       false},
  };
  for (const Row& r : rows) {
    cBusTov& device = Make();
    r.before(device);
    // Virtualize plays the loss of the device and BuildSettingsList its return. The port is
    // cleared in between, so only jobs of the second start-up are compared.
    device.Virtualize();
    port.Clear();
    device.BuildSettingsList();
    const std::vector<std::string> jobs = Jobs();
    ASSERT_FALSE(jobs.empty()) << r.name;
    EXPECT_EQ(jobs.front(), r.owed ? "O id=1" : "Fff00fb00 id=-1") << r.name;
    // Counting over the whole list also catches a clear command queued later, which would wipe the
    // result bit of a pulse still owed.
    EXPECT_EQ(std::count(jobs.begin(), jobs.end(), "Fff00fb00 id=-1"), r.owed ? 0 : 1) << r.name;
  }
}

// A probe that asks to be polled, with the id the instrument gives the pyro-pH module.
class PolledSensor : public cSensor {
 public:
  // Kind 2 raises the poll flag and other kinds do not, so in the test below the sensor of kind 6
  // must stay out of the poll.
  PolledSensor(int kind, cDevice* device) : cSensor(kind, "31", device, wxString()) { requestFlag = kind == 2; }
  void SetFlag(int) override {}
};

cSensor* MakePolledSensor(int kind, cDevice* device) { return new PolledSensor(kind, device); }

TEST_F(BusTovTest, SensorsWithTheirPollFlagArePolledBeforeTheStatus) {
  // The maker is set globally, so it has to be in place before AddSensor and taken back before the
  // test ends; otherwise later tests could get PolledSensor objects.
  SetSensorMaker(&MakePolledSensor);
  cBusTov& device = Make();
  device.AddSensor(2);
  device.AddSensor(6);
  device.OnSlowTick();
  SetSensorMaker(nullptr);
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"AK31 id=1", "O id=1", "KC id=1"}));
}

TEST_F(BusTovTest, SmallCommandsTheirTagsAndIds) {
  // Firmware 64 with G, so that both resets are followed by a fresh query of S and of G.
  cBusTov& device = Make({64, true, true});
  device.SendResetSettings(false);
  device.SendResetSettings(true);
  device.SendClockSwitch(true);
  device.SendClockSwitch(false);
  device.SendSwitchFOM(true);
  device.SendSwitchFOM(false);
  device.SendBusCommand("C1203");
  device.SendSaturationPulse();
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"B09 tag=B09 id=-1", "S id=1", "G id=1", "B0a tag=B0a id=-1", "S id=1",
                                              "G id=1", "I0c0001 tag=I0c id=-1", "I0c0000 tag=I0c id=-1",
                                              "H5dff10 id=-1", "H5def00 id=-1", "C1203 id=-1", "B01 id=2"}));
  for (const QueuedJob& job : port.Jobs())
    EXPECT_EQ(job.notify, job.requestId != busIdEchoed) << job.text << ": echoed commands are not notified";
  port.Clear();
  device.SendTimeSync();
  // The text depends on the clock, so its form is checked and not its value.
  ASSERT_EQ(port.Jobs().size(), 1u);
  EXPECT_EQ(port.Jobs()[0].text.substr(0, 2), "AW");
  EXPECT_EQ(port.Jobs()[0].text.size(), 10u) << "AW and 8 hex digits of seconds";
}

TEST_F(BusTovTest, CommentWriteMatchesTheCodePageReference) {
  // The texts cover plain ASCII, accented letters with the euro sign, a letter outside the code
  // page, more than twenty characters, and no text at all.
  const wxString comments[] = {
      wxString::FromUTF8("Leaf 3"),
      wxString::FromUTF8("Blatt é 5 € Süd"),
      wxString::FromUTF8("Ωmega is not in it"),
      wxString::FromUTF8("exactly twenty chars and some more"),
      wxString(),
  };
  for (const wxString& comment : comments) {
    cBusTov& device = Make();
    recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", comment, kTovAddress));
    port.Clear();
    EXPECT_EQ(device.CommentWriteCountdown(), 150);
    // Scheduling sets the countdown back to 150 and the tick takes it to 149, so after 149 rounds
    // it still stands at 149. The 148 ticks that follow bring it to 1, and the single tick after
    // the check writes.
    for (int i = 0; i < 149; ++i) device.ScheduleCommentUpload(), device.OnSlowTick();
    for (int i = 0; i < 148; ++i) device.OnSlowTick();
    bool written = false;
    for (const std::string& job : Jobs()) written = written || job[0] == 'Z';
    EXPECT_FALSE(written) << "each change restarts the countdown";
    device.OnSlowTick();
    // Hex keeps the script's argument to plain ASCII, whatever the comment contains.
    std::string utf8 = BytesToHexRaw(device.Comment().utf8_string());
    ProcessResult reference = RunPython("tests/devices/bustov/commentwrite_reference.py", {utf8});
    ASSERT_EQ(reference.status, 0);
    std::string expected = reference.out.substr(0, reference.out.find('\n'));
    // Jobs() also holds the polls of these ticks, so the write is picked out by its leading Z.
    std::vector<std::string> zs;
    for (const std::string& job : Jobs())
      if (job[0] == 'Z') zs.push_back(job);
    // Comparing with a list of one also checks that the comment is written a single time.
    EXPECT_EQ(zs, std::vector<std::string>{expected + " tag=Z id=-1"}) << comment.utf8_string();
  }
}

}  // namespace bustov_test
}  // namespace qvtest

// The pH module's construction, settings list, resets, measuring switch and poll cycle, and its loss: what a
// real and a virtual module queue and post, and that a module found again through the factory polls again.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/sensors/pex485/phfixture.h"

namespace qvtest {
namespace startup_test {

// Builds pH modules against a recorded port and a recorded message bus, then compares the queued
// jobs and the posts with exact text lines. The real, virtual and clockless constructions come
// first, then the switch and the resets, then what a current module announces. Most steps clear
// the port or recorder first, so a comparison covers just the action before it. The last test goes
// through the device collection instead of the fixture's own module, because losing a device and
// finding it again involves the factory. The five jobs listed here are what a module queues when
// it comes to life, in sending order.
const std::vector<std::string> kPhStartJobs = {"Ffd00 id=-1 quiet", "SR id=1", "TR id=1", "XR00 id=1", "XR01 id=1"};

// Matches a whole recorded line, so channel number, text and address must all agree; a partial
// text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Keeps the order of the settings list, so comparing the result also catches an entry that moved,
// which matters to the tests that use fixed indexes.
std::vector<std::string> Names(const cDevice& device) {
  std::vector<std::string> names;
  const cVariableDefinitionArray& d = device.Definitions();
  for (int i = 0; i < d.GetCount(); ++i) names.push_back(d[i].name.utf8_string());
  return names;
}

class PhStartup : public PhFixture {};

TEST_F(PhStartup, RealModuleReadsItsStateThenPollsOnTheFirstTick) {
  recorder->Run([&] { ph = std::make_unique<cPex485pH>(kPhPort, false, "", kPhAddress, false); });
  EXPECT_EQ(Jobs(), kPhStartJobs);
  // The order counts as well as the content, since the vectors are compared element by element.
  EXPECT_EQ(ph->ValueTypes(), (std::vector<int>{46, 31, 45, 30, 47, 32, 48, 33, 51, 52, 53, 54, 36, 37, 38, 39, 55, 56,
                                                57, 58, 40, 41, 42, 43}));
  EXPECT_EQ(ph->GetValueIds(), (std::vector<int>{30, 32, 31, 33}));
  EXPECT_EQ(ph->ChartResolutions(), (std::vector<int>{100, 500}));
  EXPECT_EQ(Names(*ph), (std::vector<std::string>{"CW",    "TG",    "TO",    "PAR1CAL", "PAR2CAL", "TCG",   "TCO",
                                                  "PH1G",  "PH1O",  "PH2G",  "PH2O",    "PH3G",    "PH3O",  "PH4G",
                                                  "PH4O",  "PH1TG", "PH1TO", "PH2TG",   "PH2TO",   "PH3TG", "PH3TO",
                                                  "PH4TG", "PH4TO"}));
  const cVariableDefinitionArray& d = ph->Definitions();
  EXPECT_EQ(d[0].timeFormat, 1);
  EXPECT_EQ(d[0].step, 10);
  EXPECT_EQ(ph->VariableValue("CW"), 60) << "a module without its interval gets one minute";
  // The 60 seconds appear as 1:00 in the post.
  EXPECT_EQ(recorder->Lines({ch_Setting}), std::vector<std::string>{"11 CW=1:00 @3 deferred"});
  // Starts at 1 because CW at index 0 is the one setting with a value before the registers have
  // been read.
  for (int i = 1; i < d.GetCount(); ++i) EXPECT_FALSE(d[i].hasValue) << d[i].name;
  // Index 3 is PAR1CAL, after CW, TG and TO.
  EXPECT_EQ(d[3].max, 100000);
  EXPECT_EQ(d[3].coarseFactor, 500);
  EXPECT_EQ(ph->SwitchNames().size(), 1u);
  EXPECT_EQ(ph->Par1Sensor(), 1);
  EXPECT_EQ(ph->Par2Sensor(), 1);
  EXPECT_EQ(ph->AuxSensor(), 5);
  EXPECT_EQ(ph->ModelName(), "PEX-485pH");
  EXPECT_EQ(ph->DeviceCategory(), 1);

  // Drops the five start jobs, so that the job counts below see polls alone.
  port.Clear();
  Ticks(1);
  EXPECT_EQ(Jobs(), std::vector<std::string>{"O id=1"});
  Ticks(40);
  EXPECT_EQ(Jobs().size(), 1u) << "the next poll waits for a status answer";
  // The status answer restarts the cycle. Of the following ticks, 17 stay silent and the 18th
  // sends the next poll.
  Answer(PhStatus(0));
  port.Clear();
  Ticks(17);
  EXPECT_TRUE(Jobs().empty());
  Ticks(1);
  EXPECT_EQ(Jobs(), std::vector<std::string>{"O id=1"}) << "18 slow ticks after the status answer";
}

TEST_F(PhStartup, ChartSamplesArePolledOnlyAtTheSlowerResolution) {
  struct Case {
    bool rop;
    int resolution;
    std::vector<std::string> polls;
  } cases[] = {
      {true, 100, {"O"}},
      {true, 500, {"O", "KX"}},
      {false, 500, {"O"}},
  };
  for (const Case& c : cases) {
    // A new module for each row makes the first tick a polling tick again and drops the previous
    // row's settings.
    Make();
    Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", c.resolution, -1));
    Post(std::make_unique<cVarCommand>(ch_Status, "ROP", c.rop ? 1 : 0, -1));
    port.Clear();
    // One tick is enough, because the chart poll KX is queued in the same tick, right after O.
    Ticks(1);
    EXPECT_EQ(JobTexts(), c.polls) << c.rop << " " << c.resolution;
  }
}

TEST_F(PhStartup, VirtualOrClocklessModules) {
  recorder->Run([&] { ph = std::make_unique<cPex485pH>(kPhPort, true, "", kPhAddress, false); });
  EXPECT_TRUE(Jobs().empty());
  EXPECT_FALSE(ph->IsEnabled()) << "no poll cycle";
  EXPECT_EQ(ph->Definitions().GetCount(), 0);
  EXPECT_EQ(ph->ValueTypes().size(), 24u) << "value types exist all the same";
  // Building the settings list is what turns the virtual module into a real one: it queues the
  // same five jobs and starts the poll cycle.
  recorder->Run([&] { ph->BuildSettingsList(); });
  EXPECT_EQ(Jobs(), kPhStartJobs);
  EXPECT_FALSE(ph->IsVirtual());
  EXPECT_TRUE(ph->IsEnabled());
  EXPECT_EQ(ph->VariableValue("CW"), NO_VALUE) << "only the constructor gives CW its minute";

  // Without a clock the CW entry is missing and the others move up by one, so TG is at 0 instead
  // of 1. Code that needs a setting by position has to look it up by name.
  Make(true);
  EXPECT_EQ(ph->Definitions().IndexOf("CW"), -1);
  EXPECT_EQ(ph->Definitions().IndexOf("TG"), 0);
  EXPECT_EQ(ph->Definitions().IndexOf("TO"), 1);
}

TEST_F(PhStartup, MeasuringSwitchAndResets) {
  Make();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> jobs;
    std::vector<std::string> status;
  } cases[] = {
      {"S on", [&] { ph->SetSwitchSetting("S", 1); }, {"B01 id=-1"}, {"10 S=1 @3"}},
      {"S off", [&] { ph->SetSwitchSetting("S", 0); }, {}, {}},
      {"lower-case s", [&] { ph->SetSwitchSetting("s", 1); }, {}, {}},
      {"another switch", [&] { ph->SetSwitchSetting("M", 1); }, {}, {}},
      {"settings reset", [&] { ph->RequestSettingsAgain(); }, {"D00 id=-1", "SR id=1"}, {}},
  };
  // All rows run on one module, so the state carries over. The row that switches S off queues and
  // posts nothing, and the flag checked after the loop is still set from the first row.
  for (const Case& c : cases) {
    port.Clear();
    recorder->Clear();
    recorder->Run(c.act);
    EXPECT_EQ(Jobs(), c.jobs) << c.name;
    EXPECT_EQ(recorder->Lines({ch_Status}), c.status) << c.name;
  }
  EXPECT_TRUE(ph->PcTriggeredMeasure());
  EXPECT_FALSE(ph->Definitions()[1].hasValue) << "a reset forgets the values until the registers come back";
}

TEST_F(PhStartup, SystemResetReachesOnlyTheCurrentModule) {
  Make();
  // The module that is not current goes first: it leaves the command unhandled and queues nothing.
  // Once current, it takes the command and sends D01, where the reset of its own settings sends
  // D00.
  for (bool current : {false, true}) {
    if (current) MakeCurrent();
    port.Clear();
    cCommand reset(ch_SettingsAdmin, "ResetSettingsSystem");
    recorder->Run([&] { ph->OnPlainCommand(&reset); });
    EXPECT_EQ(reset.handled, current);
    const std::vector<std::string> expected =
        current ? std::vector<std::string>{"D01 id=-1", "SR id=1"} : std::vector<std::string>{};
    EXPECT_EQ(Jobs(), expected);
  }
  recorder->Run([&] { ph->Virtualize(); });
  // Cleared after the module turns virtual, so the check below covers just the switch and the
  // reset request.
  port.Clear();
  recorder->Run([&] {
    ph->SetSwitchSetting("S", 1);
    ph->RequestSettingsAgain();
  });
  EXPECT_TRUE(Jobs().empty()) << "a virtual module sends nothing";
}

TEST_F(PhStartup, CurrentModuleAnnouncesItsInputsAndLastMeasurement) {
  Make();
  MakeCurrent();
  recorder->Run([&] { ph->AnnounceIdentity(); });
  auto lines = recorder->Lines({ch_Setting});
  // Compares the last three setting posts, so other settings may be posted ahead of the inputs.
  const std::vector<std::string> inputs(lines.end() - 3, lines.end());
  EXPECT_EQ(inputs, (std::vector<std::string>{"11 PAR1SENSOR=1 @-1", "11 PAR2SENSOR=1 @-1", "11 AUXSENSOR=5 @-1"}));
  EXPECT_TRUE(recorder->Lines({ch_ValueVar}).empty());
  Answer(PhMeasurement());
  // Removes what the answer itself posted; the 12 values counted next come from the announcement.
  recorder->Clear();
  recorder->Run([&] { ph->AnnounceIdentity(); });
  const auto values = recorder->Lines({ch_ValueVar});
  EXPECT_EQ(values.size(), 12u);
  for (const std::string& v : values) EXPECT_NE(v.find("@-1"), std::string::npos) << v;
}

// A module that falls silent is lost once; the factory finds it again and it reads and polls anew.
TEST_F(PhStartup, LostModuleFoundAgainPollsAgain) {
  SetModelMakerOverride(kPex485pHModel, &MakePex485pH);
  cDevice* device = nullptr;
  // The collection keeps the device, and the test holds a plain pointer to it.
  recorder->Run([&] { device = collection->CreateDevice(kPhPort, kPhAddress, kPex485pHModel, 0, false, "", 0); });
  auto* module = dynamic_cast<cPex485pH*>(device);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(JobTexts(), (std::vector<std::string>{"Ffd00", "SR", "TR", "XR00", "XR01"}));
  port.Clear();
  recorder->Run([&] { module->OnSlowTick(); });
  ASSERT_EQ(JobTexts(), std::vector<std::string>{"O"});
  recorder->Clear();
  // A timeout with empty texts stands for the silent module.
  recorder->Run(
      [&] { module->OnComAnswer(comStatusTimedOut, pexModuleIdDecoded, wxString(), wxString(), 0, kPhPort); });
  const auto lost = recorder->Lines({ch_ChannelList});
  // Counting instead of searching makes a second request to virtualize fail the test.
  EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #3"), 1);
  EXPECT_TRUE(Has(lost, "1 ChannelVirtualized #3"));
  EXPECT_TRUE(module->IsVirtual());
  EXPECT_FALSE(module->IsEnabled()) << "its poll cycle stops";
  port.Clear();

  // The result is not needed: the old pointer shows the module real again, so the same object was
  // revived for this port and address.
  recorder->Run([&] { collection->CreateDevice(kPhPort, kPhAddress, kPex485pHModel, 0, false, "", 0); });
  EXPECT_FALSE(module->IsVirtual());
  EXPECT_TRUE(module->IsEnabled());
  EXPECT_EQ(JobTexts(), (std::vector<std::string>{"Ffd00", "SR", "TR", "XR00", "XR01"}));
  port.Clear();
  recorder->Run([&] { module->OnSlowTick(); });
  EXPECT_EQ(JobTexts(), std::vector<std::string>{"O"});
}

}  // namespace startup_test
}  // namespace qvtest

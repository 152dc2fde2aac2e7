// End to end on the simulator's pty with the real scheduler and the real 10 ms timer: a bus fluorometer that
// attaches the oxygen, pH and auxiliary sensors as the first bus family does runs the calibration read-back
// cycle. A calibration variable set to 1 brings "AK" and the id at every expiry of the sensor countdown, in
// ascending id order, and the answers' values are announced as the device's settings; 0 stops the requests
// from the next countdown. The pyro-pH sensor attached later answers under "31", and the OD sensor's
// calibration puts "B88" on the wire.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "comm/comproc.h"
#include "comm/ports/serialnodes.h"
#include "devices/bustov/bustov.h"
#include "sensors/calibrationsensors.h"
#include "sensors/oxysensor.h"
#include "support/simprocess.h"
#include "support/testsupport.h"
#include "tests/sensors/support/sensorowner.h"

namespace qvtest {
namespace sensorcycle_test {

constexpr int kAddress = 2;

// The model the factory makes here: its sensors attached in its constructor, and a count of the sensor
// answers and status replies that reach it.
class CycleTov : public cBusTov {
 public:
  explicit CycleTov(const cModelArguments& a)
      : cBusTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, 0, true, true,
                false, true) {
    sensors.Add(new cOxySensor("01", this), "01");
    sensors.Add(new cPHSensor("02", this), "02");
    sensors.Add(new cAuxSensor("03", this), "03");
  }
  wxString ModelName() const override { return "Cycle-TOV"; }
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t time,
                   int port) override {
    if (status == comStatusAccepted && answer.Mid(2, 2) == "AK") ++sensorAnswers[answer.Mid(4, 2).utf8_string()];
    if (status == comStatusAccepted && answer.Mid(2, 1) == "O") ++statusReplies;
    cBusTov::OnComAnswer(status, requestId, command, answer, time, port);
  }
  std::map<std::string, int> sensorAnswers;
  int statusReplies = 0;
};

cDevice* MakeCycleTov(const cModelArguments& a) { return new CycleTov(a); }

// The device's settings and posted values as the bus announces them for it.
class Announcements : public cCommandProcessor {
 public:
  Announcements() { Subscribe({ch_Setting, ch_ValueVar}, cc_None, false); }
  void OnVariableCommand(cVarCommand* c) override {
    if (c->device == kAddress) seen.push_back(c->name.utf8_string() + "=" + c->text.utf8_string());
  }
  bool Saw(const std::string& assignment) const {
    return std::find(seen.begin(), seen.end(), assignment) != seen.end();
  }
  std::vector<std::string> seen;
};

// Runs each step's action once its condition holds, in order, on the fast tick; ends the loop after the last
// step or at the deadline.
class Script : public cGlobalTimer {
 public:
  struct Step {
    std::function<bool()> when;
    std::function<void()> then;
  };
  Script(wxEventLoopBase* loop, std::vector<Step> steps, int seconds)
      : loop(loop),
        steps(std::move(steps)),
        deadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {
    Start(50);
  }
  void OnFastTick() override {
    while (next < steps.size() && steps[next].when()) steps[next++].then();
    if (next == steps.size() || std::chrono::steady_clock::now() > deadline) loop->Exit();
  }
  size_t Done() const { return next; }

 private:
  wxEventLoopBase* loop;
  std::vector<Step> steps;
  size_t next = 0;
  std::chrono::steady_clock::time_point deadline;
};

// Posts calibration variables to the device as the calibration buttons do.
class Buttons : public cCommandProcessor {
 public:
  void Press(const char* name, int value) {
    PostCommand(std::make_unique<cVarCommand>(ch_Status, name, value, kAddress));
  }
};

const char kTable[] = R"({"instruments": [{"name": "tov", "model": "fluorometer", "address": 2,
  "sensors": {"01": "00fa096003e80dac0032000200010002000c", "02": "02bc0578", "03": "27100064",
              "31": "00c809600064000a0000000200010000"}}]})";

// The "AK" polls sent before each status poll, one group per status poll.
std::vector<std::vector<std::string>> PollGroups(const std::vector<std::string>& commands) {
  std::vector<std::vector<std::string>> groups;
  std::vector<std::string> group;
  for (const std::string& command : commands) {
    if (command.starts_with("AK")) group.push_back(command);
    if (command == "O") {
      groups.push_back(group);
      group.clear();
    }
  }
  return groups;
}

class SensorCycleTest : public SensorFixture {
 protected:
  SensorCycleTest() { SetModelMakerOverride(3, &MakeCycleTov); }
  ~SensorCycleTest() override { SetSerialDeviceNodes({}); }
};

TEST_F(SensorCycleTest, CalibrationReadBackOnTheWire) {
  std::string table = TestHome() + "/sensorcycle.json";
  std::ofstream(table) << kTable;
  SimProcess sim({"--pty", "--script", table});
  ASSERT_TRUE(sim.Ready());
  SetSerialDeviceNodes({sim.PtyPath()});
  cGlobalTimerHelper::SetClock(nullptr);
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  Announcements announced;
  Buttons buttons;
  size_t stepsDone = 0;
  std::map<std::string, int> answers;
  {
    cComProc proc;
    ASSERT_NE(proc.Port(0), nullptr) << "the pty did not open";
    auto* tov = dynamic_cast<CycleTov*>(collection->CreateDevice(0, kAddress, 3, 70, false, "", 0));
    ASSERT_NE(tov, nullptr);
    tov->BuildSettingsList();
    int mark = 0;
    auto& a = tov->sensorAnswers;
    // The calibration starts once a status reply is decoded: the first one is asked twice, to learn its length,
    // and a request sent with the first would go out with no status poll of its own.
    Script script(loop.get(),
                  {{[&] { return tov->statusReplies >= 1; },
                    [&] {
                      buttons.Press("OXYSCALIB", 1);
                    }},
                   {[&] { return a["01"] >= 2; },
                    [&] {
                      buttons.Press("OXYSCALIB", 0);
                      buttons.Press("AUXSCALIB", 1);
                      buttons.Press("PHSCALIB", 1);
                    }},
                   {[&] { return a["02"] >= 2 && a["03"] >= 2; },
                    [&] {
                      buttons.Press("AUXSCALIB", 0);
                      buttons.Press("PHSCALIB", 0);
                      tov->AddSensor(2);
                      buttons.Press("PYPHCALIB", 1);
                    }},
                   {[&] { return a["31"] >= 1; },
                    [&] {
                      buttons.Press("PYPHCALIB", 0);
                      tov->AddSensor(5);
                      buttons.Press("ODCALIBRATE", 1);
                      mark = tov->statusReplies;
                    }},
                   {[&] { return tov->statusReplies >= mark + 2; },
                    [] {
                    }}},
                  40);
    cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
    loop->Run();
    stepsDone = script.Done();
    answers = tov->sensorAnswers;
    collection.reset();
  }
  ASSERT_EQ(stepsDone, 5u) << "the cycle stalled";

  std::vector<std::string> commands, notes;
  for (std::string line; sim.ReadLogLine(line, 200);) {
    if (line.rfind("RX ", 0) == 0 && line.size() >= 7) commands.push_back(line.substr(5, line.size() - 7));
    if (line.rfind("STATE ", 0) == 0) notes.push_back(line);
  }
  // The groups of one phase are alike: collapsed, they give the phases in order.
  std::vector<std::vector<std::string>> phases;
  std::map<std::vector<std::string>, int> expiries;
  for (const auto& group : PollGroups(commands)) {
    if (phases.empty() || phases.back() != group) phases.push_back(group);
    ++expiries[group];
  }
  if (!phases.empty() && phases.front().empty()) phases.erase(phases.begin());
  using Group = std::vector<std::string>;
  EXPECT_EQ(phases, (std::vector<Group>{{"AK01"}, {"AK02", "AK03"}, {"AK31"}, {}}))
      << "0 stops a request from the next countdown; two requests go out in id order";
  EXPECT_GE(expiries[Group{"AK01"}], 2) << "again at every expiry";
  EXPECT_GE((expiries[Group{"AK02", "AK03"}]), 2);
  EXPECT_GE(answers["31"], 1) << "the pyro-pH answer reached its sensor";

  for (const char* value : {"cPhaseshift=2.50", "OXYCT=24.0", "OXYCP=1000", "OXYCS=35.00", "OXYCH=50", "OXYTS=2",
                            "OXYPS=1", "OXYHS=2", "OXYOUT=12", "PHC1=7.00", "PHC2=14.00", "AUXC1=1000.0", "AUXC2=10.0",
                            "cPyPHPhaseshift=2.00", "PYPHCT=24.0", "PYPHCP=100", "PYPHCS=0.10", "PYPHTS=2", "PYPHPS=1"})
    EXPECT_TRUE(announced.Saw(value)) << value << " was announced for the device";

  auto b88 = std::find(commands.begin(), commands.end(), "B88");
  ASSERT_NE(b88, commands.end()) << "the OD calibration reached the instrument";
  EXPECT_GT(b88 - commands.begin(), std::find(commands.begin(), commands.end(), "AK31") - commands.begin());
  EXPECT_NE(std::find(notes.begin(), notes.end(), "STATE 02 action=B88"), notes.end()) << "and was acknowledged";
}

}  // namespace sensorcycle_test
}  // namespace qvtest

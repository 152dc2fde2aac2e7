// A cPilvoTov and a cOmbrelTov on one bus port behind the simulator's algae fluorometers, through the real
// scheduler: the state each reads at start-up, their commands acknowledged at their own addresses, the online
// values of the status polls, and the clock of cOmbrelTov.
#include <algorithm>

#include <gtest/gtest.h>

#include "models/algae/algaetov.h"
#include "sensors/sensormodels.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace algae_sim_test {

// Puts two device models on one simulated bus line and checks them from both ends: the values read
// into the models and the requests the line has seen. The presets come back as model values: b12 =
// 43 is 0x2b, which sets LP, STIR and STIC, and b1a = 129 is 0x81, which sets CTRL1 and CTRL8. The
// test opens the line, creates the devices and runs the line, then changes settings and runs it
// again. Run uses both device pointers, so they must be set before it is called.
const std::string kInstruments =
    R"([{"name": "pilvo", "model": "algae", "address": 1, "preset": {"b12": 43, "b14": 40, "b1a": 129, "wf4": 555},
         "online": [16, 32, 48, 64]},
        {"name": "ombrel", "model": "algae", "address": 2, "preset": {"b19": 77, "wd0": 1250}, "clock": 305419896,
         "online": [1, 2, 3, 4]}])";

class AlgaeOnOneLine : public DeviceFixture {
 protected:
  AlgaeOnOneLine() {
    ClearModelMakerOverrides();
    RegisterSensorModels();
    RegisterAlgaeModels();
  }
  ~AlgaeOnOneLine() override {
    // Registered makers outlive the fixture, so types 3 and 4 are taken out again for the tests
    // that follow.
    for (int type : {3, 4}) RegisterModelMaker(type, nullptr);
  }
  template <class Model>
  Model* Make(int address, int type) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, address, type, 0x90, false, "", 0); });
    // Null when no device was made or it is of another class; the test asserts on this before it
    // uses the pointer.
    return dynamic_cast<Model*>(device);
  }
  // Runs the line with a slow tick of both devices every five scheduler ticks.
  void Run(SimLine& line, int ticks) {
    int n = 0;
    line.Run(
        [&] {
          // The count starts anew with each Run: 3000 ticks give 600 slow ticks, the first on tick
          // 5.
          if (++n % 5 == 0)
            recorder->Run([&] {
              pilvo->OnSlowTick();
              ombrel->OnSlowTick();
            });
          return false;
        },
        ticks);
  }
  // The command texts written to an address.
  static std::vector<std::string> Commands(const SimLine& line, int address) {
    std::vector<std::string> texts;
    // Two hex address digits lead a request and three characters after the command text end it, so
    // anything of five characters or fewer carries no command.
    for (const std::string& r : line.Requests())
      if (r.size() > 5 && std::stoi(r.substr(0, 2), nullptr, 16) == address) texts.push_back(r.substr(2, r.size() - 5));
    return texts;
  }
  static int Count(const std::vector<std::string>& texts, const std::string& text) {
    return int(std::count(texts.begin(), texts.end(), text));
  }
  cPilvoTov* pilvo = nullptr;
  cOmbrelTov* ombrel = nullptr;
};

TEST_F(AlgaeOnOneLine, BothAnswerTheirCommandsAndReplies) {
  SimLine line(kInstruments, "algae.json");
  ASSERT_TRUE(line.Open());
  pilvo = Make<cPilvoTov>(1, 3);
  ombrel = Make<cOmbrelTov>(2, 4);
  ASSERT_NE(pilvo, nullptr);
  ASSERT_NE(ombrel, nullptr);
  Run(line, 3000);
  EXPECT_EQ(pilvo->VariableValue("LPI"), 555);
  EXPECT_EQ(pilvo->VariableValue("LPR"), 40);
  EXPECT_EQ(pilvo->SettingValue("LP"), 1);
  EXPECT_EQ(pilvo->StatusValue("STIR"), 2);
  EXPECT_EQ(pilvo->StatusValue("STIC"), 8);
  EXPECT_EQ(pilvo->StatusValue("CTRL1"), 1);
  EXPECT_EQ(pilvo->StatusValue("CTRL8"), 1);
  EXPECT_EQ(ombrel->VariableValue("STSP"), 77);
  EXPECT_EQ(ombrel->VariableValue("STOT"), 125);
  EXPECT_TRUE(ombrel->HasDeviceClock());
  // Seconds in the simulator, milliseconds in the model; LL is needed because the product does not
  // fit an int.
  EXPECT_EQ(ombrel->DeviceClockMs(), 305419896LL * 1000);
  EXPECT_GE(Count(Commands(line, 2), "AR"), 1);
  EXPECT_EQ(Count(Commands(line, 1), "AR"), 0) << "only cOmbrelTov has a clock";

  recorder->Run([&] {
    pilvo->SetSwitchSetting("LP", 0);
    pilvo->SetStatusValue("CTRL3", 1, false, true, -1);
    ombrel->SetVariable("STSP", 50, true, true);
  });
  recorder->Run([&] { MakeCurrent(2); });
  recorder->Post(std::make_unique<cCommand>(ch_SettingsAdmin, "CalibrateAux2"));
  Run(line, 2000);
  const auto toPilvo = Commands(line, 1);
  const auto toOmbrel = Commands(line, 2);
  // The mask fe clears bit 0 (LP); ff04 below keeps all bits and sets bit 2 (CTRL3).
  EXPECT_EQ(Count(toPilvo, "H12fe00"), 1);
  EXPECT_EQ(Count(toPilvo, "H1aff04"), 1);
  EXPECT_EQ(Count(toOmbrel, "C1932"), 1);
  EXPECT_EQ(Count(toOmbrel, "B85"), 1);
  EXPECT_EQ(Count(toPilvo, "B85"), 0) << "only the current device calibrates";
  EXPECT_FALSE(pilvo->IsVirtual());
  EXPECT_FALSE(ombrel->IsVirtual()) << "every command was acknowledged";
  // The online record's own values stand around the model's.
  auto holds = [](const std::vector<int>& values, const std::vector<int>& part) {
    // The part must appear as one unbroken run, whatever stands before or after it.
    return std::search(values.begin(), values.end(), part.begin(), part.end()) != values.end();
  };
  EXPECT_TRUE(holds(pilvo->ExtraOnlineValues(), {16, 32, 48}));
  EXPECT_FALSE(holds(pilvo->ExtraOnlineValues(), {16, 32, 48, 64})) << "no auxiliary channel";
  EXPECT_TRUE(holds(ombrel->ExtraOnlineValues(), {1, 2, 3, 4}));
}

}  // namespace algae_sim_test
}  // namespace qvtest

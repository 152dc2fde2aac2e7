// The pH module against the simulator's pty over the real scheduler: its start-up reads in order and the
// first status poll, the registers, texts and calibrations it reads, a write the next read shows, a
// measurement it starts, a module that falls silent, is lost once and is found again, and polls answered with
// other letters, asked again with the module kept.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/support/simline.h"
#include "tests/sensors/pex485/phfixture.h"
#include "tests/sensors/support/crcframes.h"
#include "tests/sensors/support/otherreply.h"

namespace qvtest {
namespace sim_test {

std::string Module(const std::string& faults = "") {
  return R"([{"name": "ph", "model": "ph_module", "address": 3, "flags": 0,
    "registers": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 85, 14, 15, 16, 17, 18, 19, 20, 246],
    "calibrations": [12345, 500], "faults": [)" +
         faults + "]}]";
}

class PhSim : public DeviceFixture {
 protected:
  PhSim() { SetModelMakerOverride(kPex485pHModel, &MakePex485pH); }
  cPex485pH* Make() {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, 3, kPex485pHModel, 0, false, "", 0); });
    return dynamic_cast<cPex485pH*>(device);
  }
  // Ticks the line, and the module's slow tick every fifth tick while its timer runs, until done holds.
  bool Run(SimLine& line, cPex485pH* ph, const std::function<bool()>& done, int maxTicks) {
    int tick = 0;
    return line.Run(
        [&] {
          if (++tick % 5 == 0 && ph->IsEnabled()) recorder->Run([&] { ph->OnSlowTick(); });
          return done();
        },
        maxTicks);
  }
};

TEST_F(PhSim, StartUpReadsTheModuleThenPolls) {
  SimLine line(Module(), "ph.json");
  ASSERT_TRUE(line.Open());
  cPex485pH* ph = Make();
  ASSERT_NE(ph, nullptr);
  ASSERT_TRUE(Run(line, ph, [&] { return line.Count("O") >= 2; }, 6000));
  std::vector<std::string> texts = line.Texts();
  texts.resize(6);
  EXPECT_EQ(texts, (std::vector<std::string>{"Ffd00", "SR", "TR", "XR00", "XR01", "O"}));
  ExpectCrcmodFrames(line.Requests());
  EXPECT_EQ(ph->ModelDescription(), "PEX-485pH");
  EXPECT_EQ(ph->SerialNumber(), "SN 0815");
  EXPECT_EQ(ph->Comment(), "pond");
  EXPECT_EQ(ph->VariableValue("TCO"), 1);
  EXPECT_EQ(ph->VariableValue("PH2G"), 10);
  EXPECT_EQ(ph->VariableValue("PH1TO"), 14);
  EXPECT_EQ(ph->VariableValue("PH4TG"), -10);
  EXPECT_EQ(ph->VariableValue("PAR1CAL"), 12345);
  EXPECT_EQ(ph->VariableValue("PAR2CAL"), 500);
  ASSERT_NE(ph->LastOnlineMeasure(), nullptr);
  EXPECT_EQ(ph->LastOnlineMeasure()->GetValue(vt_cph1), 700);
  EXPECT_EQ(ph->LastOnlineMeasure()->GetValue(vt_cuAtt), 800);
}

TEST_F(PhSim, WritesAndMeasurementsReachTheModule) {
  SimLine line(Module(), "ph.json");
  ASSERT_TRUE(line.Open());
  cPex485pH* ph = Make();
  ASSERT_NE(ph, nullptr);
  ASSERT_TRUE(Run(line, ph, [&] { return line.Count("O") >= 1; }, 6000));
  PexRecords records;
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "PH2G", wxString("-2.5"), 3));
  recorder->Run([&] { ph->RequestSettingsAgain(); });
  ASSERT_TRUE(Run(line, ph, [&] { return line.Count("SR") >= 2; }, 6000));
  ASSERT_TRUE(Run(line, ph, [&] { return ph->Definitions()[ph->Definitions().IndexOf("PH2G")].hasValue; }, 2000));
  EXPECT_EQ(ph->VariableValue("PH2G"), -25) << "read back from the module's register";
  recorder->Run([&] { ph->SetSwitchSetting("S", 1); });
  ASSERT_TRUE(Run(line, ph, [&] { return ph->LastMeasure() != nullptr; }, 6000));
  ASSERT_TRUE(Run(line, ph, [&] { return !records.records.empty(); }, 100));
  EXPECT_EQ(RecordLine(*records.records.back()).substr(0, 3), "PH ");
  EXPECT_EQ(ph->SettingValue("S"), 0);
  const auto texts = line.Texts();
  for (const char* sent : {"SW09e7", "D00", "B01", "R"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), sent), texts.end()) << sent;
  ExpectCrcmodFrames(line.Requests());
}

TEST_F(PhSim, SilentModuleIsLostOnceAndFoundAgain) {
  SimLine line(Module(R"({"kind": "silence", "match": "O", "count": 15})"), "ph.json");
  ASSERT_TRUE(line.Open());
  cPex485pH* ph = Make();
  ASSERT_NE(ph, nullptr);
  ASSERT_TRUE(Run(line, ph, [&] { return ph->IsVirtual(); }, 40000));
  const auto lost = recorder->Lines({ch_ChannelList});
  EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #3"), 1);
  EXPECT_FALSE(ph->IsEnabled());
  const size_t sent = line.Requests().size();
  Run(line, ph, [] { return false; }, 500);
  EXPECT_EQ(line.Requests().size(), sent) << "a lost module sends nothing";

  recorder->Run([&] { collection->CreateDevice(0, 3, kPex485pHModel, 0, false, "", 0); });
  EXPECT_FALSE(ph->IsVirtual());
  ASSERT_TRUE(Run(line, ph, [&] { return ph->LastOnlineMeasure() != nullptr; }, 6000));
  const std::vector<std::string> all = line.Texts();
  std::vector<std::string> again(all.begin() + long(sent), all.end());
  again.resize(std::min<size_t>(again.size(), 6));
  EXPECT_EQ(again, (std::vector<std::string>{"Ffd00", "SR", "TR", "XR00", "XR01", "O"}));
}

// A reply of other letters (a late reply to an earlier request) leaves its poll unanswered: the status poll
// comes at its usual time, another poll goes out again, and a module that answers so is never lost over it.
TEST_F(PhSim, PollsAnsweredWithOtherLettersGoOnAndTheModuleIsKept) {
  const OtherLettersRow<cPex485pH> rows[] = {
      {"O", 3, 5, [](cPex485pH& ph) { return ph.LastOnlineMeasure() != nullptr; }},
      {"XR00", 3, 4, [](cPex485pH& ph) { return ph.VariableValue("PAR1CAL") == 12345; }},
      {"SR", 20, 16, [](cPex485pH&) { return true; }},
  };
  for (const OtherLettersRow<cPex485pH>& row : rows) {
    SCOPED_TRACE(row.request);
    SimLine line(Module(OtherReplyFault(row.request, "TR", row.count)), "ph.json");
    ASSERT_TRUE(line.Open());
    cPex485pH* ph = Make();
    ASSERT_NE(ph, nullptr);
    EXPECT_TRUE(Run(line, ph, [&] {
      return ph->IsVirtual() || (line.Count(row.request) >= row.asked && line.Count("O") >= 5 && row.answered(*ph));
    }, 40000)) << "the poll cycle goes on";
    EXPECT_FALSE(ph->IsVirtual());
    const auto lost = recorder->Lines({ch_ChannelList});
    EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #3"), 0);
    collection = std::make_unique<TestCollection>();  // the next row's module is a new one
  }
}

}  // namespace sim_test
}  // namespace qvtest

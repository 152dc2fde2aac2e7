// The pH module against the simulator's pty over the real scheduler: its start-up reads in order and the
// first status poll (each first reply of a kind asked twice, to learn its length), the registers, texts and
// calibrations it reads, a write the next read shows, a measurement it starts, a module that falls silent, is
// lost once and is found again, polls answered with other letters, asked again with the module kept, the
// flags of the first status reply acted on once, and replies damaged on the line, asked again and never
// decoded.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/support/simline.h"
#include "tests/sensors/pex485/phfixture.h"
#include "tests/sensors/support/crcframes.h"
#include "tests/sensors/support/damagedreplies.h"
#include "tests/sensors/support/otherreply.h"

namespace qvtest {
namespace sim_test {

std::string Module(const std::string& faults = "", const std::string& more = "") {
  return R"([{"name": "ph", "model": "ph_module", "address": 3, "flags": 0,
    "registers": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 85, 14, 15, 16, 17, 18, 19, 20, 246],
    "calibrations": [12345, 500])" +
         more + R"(, "faults": [)" + faults + "]}]";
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
  ASSERT_TRUE(Run(line, ph, [&] { return line.Count("O") >= 2 && ph->LastOnlineMeasure(); }, 6000));
  // The calibrations share their letters: the second is known by the first.
  const std::vector<std::string> startUp = {"Ffd00", "SR", "SR", "TR", "TR", "XR00", "XR00", "XR01", "O", "O"};
  std::vector<std::string> texts = line.Texts();
  texts.resize(startUp.size());
  EXPECT_EQ(texts, startUp);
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
  ASSERT_TRUE(Run(
      line, ph, [&] { return line.Count("SR") >= 3; }, 6000))
      << "after the start-up's two";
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
  EXPECT_EQ(again, (std::vector<std::string>{"Ffd00", "SR", "TR", "XR00", "XR01", "O"}))
      << "the lengths it learned before";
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

// A status reply that lost its letter on the line is digits alone: no acknowledgement, but no status either,
// so the status poll comes again at its usual time.
TEST_F(PhSim, AStatusReplyThatLostItsLetterIsPolledOn) {
  SimLine line(Module(R"({"kind": "dropped_char", "match": "O", "at": 2, "count": 3})"), "ph.json");
  ASSERT_TRUE(line.Open());
  cPex485pH* ph = Make();
  ASSERT_NE(ph, nullptr);
  EXPECT_TRUE(Run(
      line, ph, [&] { return ph->IsVirtual() || (line.Count("O") >= 6 && ph->LastOnlineMeasure()); }, 40000))
      << "the status cycle goes on";
  EXPECT_FALSE(ph->IsVirtual());
  ASSERT_NE(ph->LastOnlineMeasure(), nullptr);
  EXPECT_EQ(ph->LastOnlineMeasure()->GetValue(vt_cph1), 700);
}

// The module reports its flags in one status reply only, and the first is asked again to learn its length:
// what that one asks for is read once all the same, a measurement fetched and recorded once.
TEST_F(PhSim, FlagsOfTheFirstStatusReplyAreActedOnOnce) {
  struct Row {
    const char* name;
    int flags;
    bool started;  // by the program, with "B01"
    int measurements;
    int settingsReads;
    int calibrationReads;
  };
  const Row rows[] = {
      {"a measurement of the module's own", 0x02, false, 1, 2, 2},
      {"a measurement the program started", 0x00, true, 1, 2, 2},
      {"settings and calibrations", 0x05, false, 0, 3, 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    collection = std::make_unique<TestCollection>();
    recorder->Clear();
    std::string module = Module();
    module.replace(module.find(R"("flags": 0)"), 10, R"("flags": )" + std::to_string(row.flags));
    SimLine line(module, "ph.json");
    ASSERT_TRUE(line.Open());
    PexRecords records;
    cPex485pH* ph = Make();
    ASSERT_NE(ph, nullptr);
    // Before the first status poll, so that its reply reports the measurement; the data set numbers it here.
    if (row.started) recorder->Run([&] { ph->SetSwitchSetting("S", 1); });
    const int number = ph->MeasureNumber();
    recorder->Clear();
    ASSERT_TRUE(Run(
        line, ph, [&] { return ph->IsVirtual() || line.Count("O") >= 8; }, 40000));
    EXPECT_FALSE(ph->IsVirtual());
    const auto measured = std::count_if(records.records.begin(), records.records.end(),
                                        [](const auto& r) { return RecordLine(*r).rfind("PH ", 0) == 0; });
    EXPECT_EQ(measured, row.measurements) << "recorded";
    EXPECT_EQ(ph->SettingValue("S"), 0);
    const bool announced = row.measurements > 0 && !row.started;
    EXPECT_EQ(ph->MeasureNumber(), number + (announced ? 1 : 0));
    const auto devices = recorder->Lines({ch_Devices});
    EXPECT_EQ(
        std::count_if(devices.begin(), devices.end(), [](const std::string& l) { return l.rfind("14 MN=", 0) == 0; }),
        announced ? 1 : 0);
    EXPECT_EQ(line.Count("R"), row.measurements ? 2 : 0) << "its first reply asked again to learn its length";
    EXPECT_EQ(line.Count("SR"), row.settingsReads);
    EXPECT_EQ(line.Count("XR00"), row.calibrationReads);
  }
}

// The faults' runs of the module: every decoded reply of it (status, chart samples, registers, texts,
// calibration, measurement), with chart samples and a measurement the program starts.
struct Letter {
  const char* command;
  int at;
  bool between;
};
const Letter kLetters[] = {{"O", 9, true},    {"KX", 8, true},    {"SR", 10, false},
                           {"TR", 30, false}, {"XR00", 8, false}, {"R", 12, false}};

class PhFaultSim : public PhSim {
 protected:
  struct Outcome {
    std::set<std::string> posted;
    std::set<std::string> records;
    std::vector<std::string> measurements;  // each once as recorded, in order
    bool kept = false;
    std::vector<std::string> sent;
    int par1Cal = 0;
    int ph4tg = 0;
  };
  Outcome RunWith(const std::string& faults, const char* file) {
    Outcome outcome;
    collection = std::make_unique<TestCollection>();
    recorder->Clear();
    SimLine line(Module(faults, R"(, "kx": "0003e80003200003e9000321")"), file);
    EXPECT_TRUE(line.Open());
    if (!line.Open()) return outcome;
    PexRecords records;
    cPex485pH* ph = Make();
    EXPECT_NE(ph, nullptr);
    if (!ph) return outcome;
    recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 500, -1));
    recorder->Post(std::make_unique<cVarCommand>(ch_Status, "ROP", 1, -1));
    EXPECT_TRUE(Run(
        line, ph, [&] { return ph->IsVirtual() || line.Count("O") >= 16; }, 40000))
        << "past the status damages: the flag of a new measurement comes in one status reply only";
    recorder->Run([&] { ph->SetSwitchSetting("S", 1); });
    EXPECT_TRUE(Run(
        line, ph, [&] { return ph->IsVirtual() || (ph->LastMeasure() != nullptr && line.Count("O") >= 24); }, 60000))
        << "the measurement comes and the module is polled on";
    for (const std::string& l : recorder->Lines())
      if (l.find("ChartResolution=") == std::string::npos && l.find("ROP=") == std::string::npos)
        outcome.posted.insert(l);
    for (const auto& r : records.records) {
      const std::string text = WithoutTime(RecordLine(*r));
      outcome.records.insert(text);
      if (text.rfind("PH ", 0) == 0) outcome.measurements.push_back(text);
    }
    outcome.kept = !ph->IsVirtual() && collection->FindDevice(3) == ph;
    outcome.sent = line.Texts();
    outcome.par1Cal = ph->VariableValue("PAR1CAL");
    outcome.ph4tg = ph->VariableValue("PH4TG");
    return outcome;
  }
};

// Each damage once on every decoded reply, its checksum right: each is asked again and none decoded, so the
// run posts and records nothing the undamaged run does not, the module stays and its values are right.
TEST_F(PhFaultSim, DamagedRepliesAreAskedAgainAndNeverDecoded) {
  const Outcome whole = RunWith("", "whole.json");
  ASSERT_TRUE(whole.kept);
  std::string faults;
  for (const Letter& letter : kLetters)
    faults += (faults.empty() ? "" : ", ") + DamagedReplyFaults(letter.command, letter.at, letter.between);
  const Outcome damaged = RunWith(faults, "damaged.json");
  EXPECT_TRUE(damaged.kept) << "the module stays";
  EXPECT_EQ(Beyond(damaged.posted, whole.posted), std::set<std::string>()) << "posted from a damaged reply";
  EXPECT_EQ(Beyond(damaged.records, whole.records), std::set<std::string>()) << "recorded from a damaged reply";
  EXPECT_EQ(damaged.par1Cal, 12345);
  EXPECT_EQ(damaged.ph4tg, -10);
  for (const Letter& letter : kLetters) {
    const auto asked = std::count(damaged.sent.begin(), damaged.sent.end(), letter.command);
    EXPECT_GE(asked, 7) << letter.command << ": asked again after each damage";
  }
  EXPECT_EQ(std::count(damaged.sent.begin(), damaged.sent.end(), "B01"), 1) << "the trigger is never sent twice";
}

// A busy module answers a request late, when the next one has gone out: each decoded reply so once. The late
// reply is the answer to its own request only (the retry of it), never to the next one, which is asked again:
// the run records what the undamaged run does, its measurement once.
TEST_F(PhFaultSim, ALateReplyIsNeverTakenForTheNextRequestsAnswer) {
  const Outcome whole = RunWith("", "whole.json");
  ASSERT_TRUE(whole.kept);
  ASSERT_EQ(whole.measurements.size(), 1u);
  for (const Letter& letter : kLetters) {
    SCOPED_TRACE(letter.command);
    const Outcome late = RunWith(LateReplyFault(letter.command), "late.json");
    EXPECT_TRUE(late.kept) << "the module stays";
    EXPECT_EQ(late.measurements, whole.measurements);
    EXPECT_EQ(Beyond(late.posted, whole.posted), std::set<std::string>());
    EXPECT_EQ(Beyond(late.records, whole.records), std::set<std::string>());
    EXPECT_EQ(std::count(late.sent.begin(), late.sent.end(), "B01"), 1) << "the trigger is never sent twice";
  }
}

}  // namespace sim_test
}  // namespace qvtest

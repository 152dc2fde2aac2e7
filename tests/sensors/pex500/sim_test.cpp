// The light meter against the simulator's pty over the real scheduler: its start-up reads in order and the
// first status poll (each first reply of a kind asked twice, to learn its length), the answers filling
// identity, settings and profiles, the memory download around the ring end, with a silent meter ending it as
// lost, polls answered with other letters, asked again with the meter kept, a measurement reported in the
// first status reply fetched once, and replies damaged on the line, asked again and never decoded.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/support/downloadmodels.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"
#include "tests/sensors/pex500/pex500fixture.h"
#include "tests/sensors/support/damagedreplies.h"
#include "tests/sensors/support/otherreply.h"

namespace qvtest {
namespace sim_test {

std::string Meter(const std::string& faults = "", const std::string& more = "") {
  return R"([{"name": "pex", "model": "light_meter", "address": 5, "settings": {"4": 2, "6": 3, "8": 1, "12": 241,
    "38": 18, "54": 5}, "profiles": {"2": [12345, "Quantum", 1]}, "newest": 300, "start": 12, "stored": 289)" +
         more + R"(, "faults": [)" + faults + "]}]";
}

class PexSim : public DeviceFixture {
 protected:
  PexSim() { SetModelMakerOverride(13, &MakePex500); }
  cPex500* Make() {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, 5, 13, 14, false, "", 0); });
    return dynamic_cast<cPex500*>(device);
  }
  // Ticks the line, and the meter's slow tick every fifth tick, until done holds.
  bool Run(SimLine& line, cPex500* pex, const std::function<bool()>& done, int maxTicks) {
    int tick = 0;
    return line.Run(
        [&] {
          if (++tick % 5 == 0 && collection->FindDevice(5) == pex && !pex->IsVirtual()) pex->OnSlowTick();
          return done();
        },
        maxTicks);
  }
  int Count(const std::string& line) const {
    const auto lines = recorder->Lines();
    return int(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(PexSim, StartUpReadsTheMeterThenPolls) {
  SimLine line(Meter(), "pex.json");
  ASSERT_TRUE(line.Open());
  cPex500* pex = Make();
  ASSERT_NE(pex, nullptr);
  ASSERT_TRUE(Run(
      line, pex, [&] { return line.Count("O") >= 2 && pex->LastOnlineMeasure(); }, 6000));
  // The profiles share their letters: the later ones are known by the first.
  std::vector<std::string> expected = {"Ffd00", "SR", "SR", "TR", "TR", "ML", "ML", "XR01"};
  for (const char* n : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "0a", "0b"}) expected.push_back(std::string("XR") + n);
  expected.push_back("O");
  expected.push_back("O");
  std::vector<std::string> texts = line.Texts();
  texts.resize(std::min(texts.size(), expected.size()));
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(pex->ModelDescription(), "PEX-500");
  EXPECT_EQ(pex->SerialNumber(), "SN 4711");
  EXPECT_EQ(pex->Comment(), "field");
  EXPECT_EQ(pex->Par1Sensor(), 2);
  EXPECT_EQ(pex->Par2Sensor(), 3);
  EXPECT_EQ(pex->LeafclipType(), 1);
  EXPECT_EQ(pex->VariableValue("TO"), -15);
  EXPECT_EQ(pex->VariableValue("CW"), 180);
  EXPECT_EQ(pex->VariableValue("RANGE"), 5);
  EXPECT_EQ(pex->ParProfileDescr(2), "Quantum");
  EXPECT_EQ(pex->VariableValue("PARPROFILE2_CAL"), 12345);
  EXPECT_EQ(pex->VariableValue("PARUNIT2"), 1);
  EXPECT_EQ(pex->ParProfileDescr(10), "P10");
  EXPECT_NE(pex->LastOnlineMeasure(), nullptr);
}

TEST_F(PexSim, DownloadAroundTheRingEndStoresEachPlaceOnce) {
  SimLine line(Meter(), "pex.json");
  ASSERT_TRUE(line.Open());
  cPex500* pex = Make();
  ASSERT_NE(pex, nullptr);
  PexRecords records;
  recorder->Clear();
  recorder->Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{39990, 9}, 5));
  ASSERT_TRUE(Run(line, pex, [&] { return Count("16 DownloadFinished=1 @5") > 0; }, 20000));
  std::vector<int> places;
  for (const auto& r : records.records)
    if (auto* m = dynamic_cast<const cPex500Measure*>(r.get())) places.push_back(m->GetMeasureNumber());
  std::vector<int> expected;
  for (int p = 39991; p <= 40000; ++p) expected.push_back(p);
  for (int p = 1; p <= 10; ++p) expected.push_back(p);
  EXPECT_EQ(places, expected);
  EXPECT_EQ(Count("22 ProgressWindowProgress=1"), 20);
  EXPECT_EQ(recorder->Lines({ch_Progress}).back(), "22 ProgressWindowClose");
  EXPECT_TRUE(recorder->Lines({ch_Info}).empty());
}

TEST_F(PexSim, SilentMeterEndsTheDownloadAsLost) {
  SimLine line(Meter(R"({"kind": "silence", "match": "MR0003"})"), "pex.json");
  ASSERT_TRUE(line.Open());
  cPex500* pex = Make();
  ASSERT_NE(pex, nullptr);
  DownloadCollector got;
  recorder->Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{39990, 9}, 5));
  ASSERT_TRUE(Run(line, pex, [&] { return got.Count("DownloadFinished=1") > 0; }, 60000));
  EXPECT_EQ(got.Count("ProgressWindowProgress=1"), 12);
  EXPECT_EQ(got.events.back(), "ProgressWindowClose");
  std::erase_if(got.warnings, [](const std::string& w) { return w.find("memory download") == std::string::npos; });
  ASSERT_EQ(got.warnings.size(), 1u);
  EXPECT_NE(got.warnings[0].find("memory download incomplete (device lost): 12 of 20"), std::string::npos)
      << got.warnings[0];
}

TEST_F(PexSim, MemoryPageCommandsReachTheMeter) {
  SimLine line(Meter(), "pex.json");
  ASSERT_TRUE(line.Open());
  cPex500* pex = Make();
  ASSERT_NE(pex, nullptr);
  ASSERT_TRUE(Run(line, pex, [&] { return Count("17 MemEnd=300 @5") > 0; }, 6000));
  recorder->Clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemStart", 300, 5));
  recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemClear", 1, 5));
  ASSERT_TRUE(Run(line, pex, [&] { return Count("17 MemEnd=- 1 @5") > 0; }, 6000));
  const auto texts = line.Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "MS012c00"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "MC"), texts.end());
  recorder->Clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "SendMemParameters", 0, 5));
  const auto lines = recorder->Lines({ch_MemDev});
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "17 RingBufferSize=40000 @5");
  EXPECT_EQ(lines[3], "17 MemStart=0 @5");
  EXPECT_EQ(lines[4], "17 MemEnd=- 1 @5");
  EXPECT_EQ(lines[5], "17 MemDatasets=0 @5");
}

// A reply of other letters (a late reply to an earlier request) leaves its poll unanswered: the status poll
// comes at its usual time, another poll goes out again, and a meter that answers so is never lost over it.
TEST_F(PexSim, PollsAnsweredWithOtherLettersGoOnAndTheMeterIsKept) {
  const OtherLettersRow<cPex500> rows[] = {
      {"O", 3, 5, [](cPex500& pex) { return pex.LastOnlineMeasure() != nullptr; }},
      {"XR02", 3, 4, [](cPex500& pex) { return pex.ParProfileDescr(2) == "Quantum"; }},
      {"SR", 20, 16, [](cPex500&) { return true; }},
  };
  for (const OtherLettersRow<cPex500>& row : rows) {
    SCOPED_TRACE(row.request);
    SimLine line(Meter(OtherReplyFault(row.request, "TR", row.count)), "pex.json");
    ASSERT_TRUE(line.Open());
    cPex500* pex = Make();
    ASSERT_NE(pex, nullptr);
    EXPECT_TRUE(Run(line, pex, [&] {
      return pex->IsVirtual() || (line.Count(row.request) >= row.asked && line.Count("O") >= 5 && row.answered(*pex));
    }, 40000)) << "the poll cycle goes on";
    EXPECT_FALSE(pex->IsVirtual());
    EXPECT_EQ(Count("1 VirtualizeChannel #5"), 0);
    collection = std::make_unique<TestCollection>();  // the next row's meter is a new one
  }
}

// The meter reports a new measurement in one status reply only, and the first is asked again to learn its
// length: a measurement started before it is fetched and recorded once all the same, and ends the switch.
TEST_F(PexSim, AMeasurementInTheFirstStatusReplyIsFetchedOnce) {
  SimLine line(Meter(), "pex.json");
  ASSERT_TRUE(line.Open());
  PexRecords records;
  cPex500* pex = Make();
  ASSERT_NE(pex, nullptr);
  // The data set numbers it here.
  recorder->Run([&] { pex->SetSwitchSetting("S", 1); });
  const int number = pex->MeasureNumber();
  recorder->Clear();
  ASSERT_TRUE(Run(
      line, pex, [&] { return pex->IsVirtual() || line.Count("O") >= 8; }, 40000));
  EXPECT_FALSE(pex->IsVirtual());
  EXPECT_EQ(std::count_if(records.records.begin(), records.records.end(),
                          [](const auto& r) { return RecordLine(*r).rfind("PEX", 0) == 0; }),
            1);
  EXPECT_EQ(pex->SettingValue("S"), 0);
  EXPECT_EQ(pex->MeasureNumber(), number) << "the program started it";
  EXPECT_TRUE(recorder->Lines({ch_Devices}).empty());
  EXPECT_EQ(line.Count("B01"), 1);
  EXPECT_EQ(line.Count("R"), 2) << "its first reply asked again to learn its length";
}

// The faults' runs of the meter: every decoded reply of it, with chart and fast samples, a measurement the
// program starts and a memory download.
struct Letter {
  const char* command;
  int at;
  bool between;
};
const Letter kLetters[] = {{"O", 23, true},   {"KX", 8, true},       {"SR", 10, false},
                           {"TR", 30, false}, {"ML", 8, false},      {"XR01", 8, false},
                           {"R", 20, false},  {"MR0001", 12, false}, {"KC", 6, true}};

class PexFaultSim : public PexSim {
 protected:
  struct Outcome {
    std::set<std::string> posted;
    std::set<std::string> records;
    std::vector<std::string> all;  // every record as often as it was recorded, sorted
    bool kept = false;
    std::vector<std::string> sent;
  };
  Outcome RunWith(const std::string& faults, const char* file) {
    Outcome outcome;
    collection = std::make_unique<TestCollection>();
    recorder->Clear();
    SimLine line(Meter(faults, R"(, "kx": "0003e80003200003e9000321", "kc": "212321247123")"), file);
    EXPECT_TRUE(line.Open());
    if (!line.Open()) return outcome;
    PexRecords records;
    cPex500* pex = Make();
    EXPECT_NE(pex, nullptr);
    if (!pex) return outcome;
    recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 500, -1));
    recorder->Post(std::make_unique<cVarCommand>(ch_Status, "ROP", 1, -1));
    EXPECT_TRUE(Run(
        line, pex, [&] { return pex->IsVirtual() || line.Count("O") >= 16; }, 40000))
        << "past the status damages: the flag of a new measurement comes in one status reply only";
    recorder->Run([&] { pex->SetSwitchSetting("S", 1); });
    EXPECT_TRUE(Run(
        line, pex, [&] { return pex->IsVirtual() || (pex->LastMeasure() != nullptr && line.Count("O") >= 24); }, 60000))
        << "the measurement comes and the meter is polled on";
    recorder->Post(std::make_unique<cVarListCommand>(ch_MemDev, "MemDownload", std::vector<int>{0, 9}, 5));
    EXPECT_TRUE(Run(
        line, pex, [&] { return pex->IsVirtual() || Count("16 DownloadFinished=1 @5") > 0; }, 40000));
    // The fast samples of input 1, in place of the chart samples.
    recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 10000, -1));
    EXPECT_TRUE(Run(
        line, pex, [&] { return pex->IsVirtual() || line.Count("KC") >= 16; }, 40000));
    // The meter's clock runs on between the runs.
    for (const std::string& l : recorder->Lines())
      if (l.find("DeviceTime=") == std::string::npos && l.find("DeviceDate=") == std::string::npos &&
          l.find("ChartResolution=") == std::string::npos && l.find("ROP=") == std::string::npos)
        outcome.posted.insert(l);
    for (const auto& r : records.records) {
      const std::string text = WithoutTime(RecordLine(*r));
      outcome.records.insert(text);
      outcome.all.push_back(text);
    }
    std::sort(outcome.all.begin(), outcome.all.end());
    outcome.kept = !pex->IsVirtual() && collection->FindDevice(5) == pex;
    outcome.sent = line.Texts();
    EXPECT_EQ(pex->Par1Sensor(), 2);
    EXPECT_EQ(pex->VariableValue("TO"), -15);
    EXPECT_EQ(pex->VariableValue("CW"), 180);
    EXPECT_EQ(pex->ParProfileDescr(1), "P1");
    EXPECT_EQ(pex->VariableValue("PARPROFILE1_CAL"), 10000);
    EXPECT_EQ(pex->Comment(), "field");
    return outcome;
  }
};

// Every decoded reply of the meter (status, chart and fast samples, settings, texts, memory limits, a profile,
// the measurement, a memory block) once with each damage, its checksum right: each is asked again and none
// decoded, so the run posts and records nothing the undamaged run does not, the meter stays and its values
// are right.
TEST_F(PexFaultSim, DamagedRepliesAreAskedAgainAndNeverDecoded) {
  const Outcome whole = RunWith("", "whole.json");
  ASSERT_TRUE(whole.kept);
  ASSERT_EQ(std::count_if(whole.records.begin(), whole.records.end(),
                          [](const std::string& r) { return r.rfind("PEX", 0) == 0; }),
            11)
      << "the measurement and the ten places of the download";
  std::string faults;
  for (const Letter& letter : kLetters)
    faults += (faults.empty() ? "" : ", ") + DamagedReplyFaults(letter.command, letter.at, letter.between);
  const Outcome damaged = RunWith(faults, "damaged.json");
  EXPECT_TRUE(damaged.kept) << "the meter stays";
  EXPECT_EQ(Beyond(damaged.posted, whole.posted), std::set<std::string>()) << "posted from a damaged reply";
  EXPECT_EQ(Beyond(damaged.records, whole.records), std::set<std::string>()) << "recorded from a damaged reply";
  EXPECT_EQ(damaged.records, whole.records);
  for (const Letter& letter : kLetters) {
    const auto asked = std::count(damaged.sent.begin(), damaged.sent.end(), letter.command);
    EXPECT_GE(asked, 7) << letter.command << ": asked again after each damage";
  }
  EXPECT_EQ(std::count(damaged.sent.begin(), damaged.sent.end(), "B01"), 1) << "the trigger is never sent twice";
}

// A busy meter answers a request late, when the next one has gone out: each decoded reply so once. The late
// reply is the answer to its own request only (the retry of it), never to the next one, which is asked again:
// the run records what the undamaged run does, its measurement and each stored place once.
TEST_F(PexFaultSim, ALateReplyIsNeverTakenForTheNextRequestsAnswer) {
  const Outcome whole = RunWith("", "whole.json");
  ASSERT_TRUE(whole.kept);
  for (const Letter& letter : kLetters) {
    SCOPED_TRACE(letter.command);
    const Outcome late = RunWith(LateReplyFault(letter.command), "late.json");
    EXPECT_TRUE(late.kept) << "the meter stays";
    EXPECT_EQ(Beyond(late.posted, whole.posted), std::set<std::string>());
    EXPECT_EQ(late.records, whole.records);
    auto measured = [](const std::vector<std::string>& all) {
      return std::count_if(all.begin(), all.end(), [](const std::string& r) { return r.rfind("PEX", 0) == 0; });
    };
    EXPECT_EQ(measured(late.all), measured(whole.all)) << "each measurement once";
    EXPECT_EQ(std::count(late.sent.begin(), late.sent.end(), "B01"), 1) << "the trigger is never sent twice";
  }
}

}  // namespace sim_test
}  // namespace qvtest

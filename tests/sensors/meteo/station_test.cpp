// The weather station: its answers on a fake port as one table (records, posted values, the next poll), its
// loss; end to end over loopback TCP against the simulator, polled once a second, lost and found again, and
// built virtual by the factory; and on the simulator's pty, damaged answers asked again and never filed.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "comm/busframe.h"
#include "comm/comproc.h"
#include "comm/ports/networkporttable.h"
#include "core/tools/codepage.h"
#include "core/valuetypeids.h"
#include "sensors/meteo/meteo.h"
#include "support/simprocess.h"
#include "support/testsupport.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"
#include "tests/sensors/support/modulefixture.h"
#include "tests/sensors/support/damagedreplies.h"

namespace qvtest {
namespace station_test {

constexpr int kStationAddress = 4;
constexpr int kStationPort = 4;

class StationFixture : public DeviceFixture {
 protected:
  StationFixture() { SetModelMakerOverride(kMeteoModel, &MakeMeteo); }
  void Answer(cMeteo& station, const std::string& body, int status = comStatusAccepted) {
    const wxString frame = BytesToText(BusFrame(kStationAddress, body));
    recorder->Run([&] { station.OnComAnswer(status, 1, wxString(), frame, 2'000'000, kStationPort); });
  }
  void Ticks(cMeteo& station, int n) {
    recorder->Run([&] {
      for (int i = 0; i < n; ++i) station.OnSlowTick();
    });
  }
  PexRecords data;
};

std::vector<std::string> Texts(const FakePort& port) {
  std::vector<std::string> texts;
  for (const QueuedJob& job : port.Jobs()) texts.push_back(job.text + " id=" + std::to_string(job.requestId));
  return texts;
}

TEST_F(StationFixture, AnswersOnAFakePort) {
  struct Case {
    const char* name;
    std::string answer;
    std::vector<std::string> records;
    std::vector<std::string> values;
  } cases[] = {
      {"raw values", "O00FA01F4005A", {"UO t=2000000 #0 3=250 60=500 61=90"}, {"12 cTemp=25.0 @4", "12 cTemp=25.0 @-1"}},
      {"a negative temperature", "Off38ffff0000", {"UO t=2000000 #0 3=-200 60=65535 61=0"},
       {"12 cTemp=- 20.0 @4", "12 cTemp=- 20.0 @-1"}},
      {"digits past the fields are not read", "O00010002000399", {"UO t=2000000 #0 3=1 60=2 61=3"},
       {"12 cTemp=0.1 @4", "12 cTemp=0.1 @-1"}},
      {"another tag", "X00FA01F4005A", {}, {}},
  };
  FakePort port({kStationPort});
  for (const Case& c : cases) {
    cMeteo station(kStationPort, kStationAddress, "", false);
    Ticks(station, 1);
    EXPECT_EQ(Texts(port), std::vector<std::string>{"O id=1"}) << c.name;
    data.records.clear();
    recorder->Clear();
    port.Clear();
    Answer(station, c.answer);
    std::vector<std::string> records;
    for (const auto& r : data.records) records.push_back(RecordLine(*r));
    EXPECT_EQ(records, c.records) << c.name;
    EXPECT_EQ(recorder->Lines({ch_ValueVar}), c.values) << c.name << ": wind is recorded, never posted";
    Ticks(station, 19);
    EXPECT_TRUE(port.Jobs().empty()) << c.name;
    Ticks(station, 1);
    EXPECT_EQ(Texts(port), std::vector<std::string>{"O id=1"}) << c.name << ": one second after the answer";
    port.Clear();
  }
}

TEST_F(StationFixture, FailedPollLosesTheStation) {
  FakePort port({kStationPort});
  cMeteo station(kStationPort, kStationAddress, "", false);
  EXPECT_EQ(station.DeviceCategory(), 3);
  EXPECT_EQ(station.ModelName(), "Meteorol. Station");
  Ticks(station, 1);
  recorder->Clear();
  Answer(station, "", comStatusTimedOut);
  EXPECT_EQ(recorder->Lines({ch_ChannelList}), std::vector<std::string>{"1 VirtualizeChannel #4"});
  recorder->Run([&] { station.Virtualize(); });
  EXPECT_FALSE(station.IsEnabled());
  recorder->Run([&] { station.BuildSettingsList(); });
  EXPECT_TRUE(station.IsEnabled());
  port.Clear();
  Ticks(station, 1);
  EXPECT_EQ(Texts(port), std::vector<std::string>{"O id=1"}) << "found again, it polls again";
}

// The simulator listens on loopback; the scheduler and the station's slow tick are driven by hand, each
// fast tick a millisecond apart, so that replies arrive between ticks as they would.
class StationOverTcp : public StationFixture {
 protected:
  StationOverTcp() {
    const std::string table = TestHome() + "/station.json";
    std::ofstream(table) << R"({"instruments": [{"name": "meteo", "model": "weather_station", "address": 4,
      "temperature": -35, "faults": [{"kind": "silence", "match": "O", "count": 15 }]}]})";
    sim = std::make_unique<SimProcess>(std::vector<std::string>{"--tcp", "0", "--script", table});
    if (!sim->Ready()) return;
    netIndex = cComPort::firstNetwork + NetworkPortCount();
    AddNetworkPort("127.0.0.1", sim->TcpPort());
    proc = std::make_unique<cComProc>();
  }
  ~StationOverTcp() override { proc.reset(); }

  const cNetworkPortScope ports;

  bool Run(cMeteo* station, const std::function<bool()>& done, int timeoutMs) {
    const qvtest::Deadline deadline(timeoutMs);
    for (int tick = 1; !deadline.Passed(); ++tick) {
      if (done()) return true;
      proc->OnFastTick();
      if (tick % 5 == 0 && station->IsEnabled()) recorder->Run([&] { station->OnSlowTick(); });
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  std::unique_ptr<SimProcess> sim;
  std::unique_ptr<cComProc> proc;
  int netIndex = -1;
};

TEST_F(StationOverTcp, PolledOnceASecondLostAndFoundAgain) {
  ASSERT_TRUE(sim->Ready());
  ASSERT_NE(proc->Port(netIndex), nullptr) << "the loopback connection did not open";
  testing::internal::CaptureStdout();
  cDevice* device = nullptr;
  recorder->Run([&] { device = collection->CreateDevice(netIndex, kStationAddress, kMeteoModel, 0, true, "", 0); });
  auto* station = dynamic_cast<cMeteo*>(device);
  ASSERT_NE(station, nullptr);
  EXPECT_TRUE(station->IsVirtual());
  EXPECT_FALSE(station->IsEnabled()) << "a station read from a file keeps its timer off";

  // Found: the first poll goes unanswered through all its attempts.
  recorder->Run([&] { collection->CreateDevice(netIndex, kStationAddress, kMeteoModel, 0, false, "", 0); });
  ASSERT_FALSE(station->IsVirtual());
  ASSERT_TRUE(Run(station, [&] { return station->IsVirtual(); }, 20000));
  EXPECT_FALSE(station->IsEnabled());

  recorder->Run([&] { collection->CreateDevice(netIndex, kStationAddress, kMeteoModel, 0, false, "", 0); });
  ASSERT_TRUE(Run(station, [&] { return data.records.size() >= 2; }, 20000));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(RecordLine(*data.records[0]).substr(0, 3), "UO ");
  ASSERT_NE(data.Measure(1), nullptr);
  EXPECT_EQ(data.Measure(0)->GetValue(vt_cTemp), -35);
  EXPECT_EQ(data.Measure(1)->GetValue(vt_cWindSpeed), 500);
  const int64_t apart = data.Measure(1)->GetTime() - data.Measure(0)->GetTime();
  EXPECT_GE(apart, 100) << "the next poll waits 20 slow ticks after the answer";
}

// Answers that lost, doubled or were cut by one or two characters with a right checksum are asked again and
// never filed, the station kept, and so is one that comes late; answers in upper-case hex, whose digits of letters would cut a reply of many
// items apart, and answers of other firmwares' lengths are each filed as they come.
TEST_F(StationFixture, DamagedAnswersOnThePtyAreAskedAgainAndNeverFiled) {
  struct Row {
    const char* name;
    std::string station;  // further fields of the simulator's row
    int polls;            // the answers filed, at least
    std::vector<int32_t> temperatures;  // of the first records filed; the rest as the last
    int asked;            // the polls sent, at least
  } rows[] = {
      {"each damage once, in a field and to the letter",
       R"(, "faults": [)" + DamagedReplyFaults("O", 5, true) + ", " + DamagedReplyFaults("O", 2, true) + "]", 15, {250},
       28},
      // The first answer is asked again to learn its length, and so the second is the first filed.
      {"upper-case digits",
       R"(, "answers": {"O": ["O00FA01F4005A", "O00FB01F4005A", "O0100012C00B4", "O0FA0000A0168", "OFF38ABCD0DEF"]})",
       4, {251, 256, 4000, -200}, 5},
      // Other firmwares' lengths: asked once more to learn them, then filed as they come.
      {"digits past the fields", R"(, "answers": {"O": "O00fa01f4005a0123"})", 4, {250}, 5},
      // A busy station's answer comes when the poll's retry has gone out, and that one's in the next poll's
      // place: each filed once, as the answer to a poll of its own.
      {"an answer late", R"(, "faults": [)" + LateReplyFault("O") + "]", 4, {250}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    collection = std::make_unique<TestCollection>();  // no station of an earlier row talks to the new line
    data.records.clear();
    recorder->Clear();
    SimLine line(R"([{"name": "meteo", "model": "weather_station", "address": 4)" + row.station + "}]",
                 "station.json");
    ASSERT_TRUE(line.Open());
    testing::internal::CaptureStdout();
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kStationAddress, kMeteoModel, 0, false, "", 0); });
    auto* station = dynamic_cast<cMeteo*>(device);
    ASSERT_NE(station, nullptr);
    EXPECT_TRUE(line.RunWithSlowTicks(
        *recorder, [&] { return station->IsVirtual() || int(data.records.size()) >= row.polls; }, 200000));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(station->IsVirtual());
    EXPECT_GE(line.Count("O"), row.asked);
    for (size_t i = 0; i < data.records.size(); ++i) {
      const cMeasure* m = data.Measure(i);
      ASSERT_NE(m, nullptr);
      EXPECT_EQ(m->GetValue(vt_cTemp), row.temperatures[std::min(i, row.temperatures.size() - 1)]) << i;
      if (row.temperatures.size() == 1) {
        EXPECT_EQ(m->GetValue(vt_cWindSpeed), 500) << i;
        EXPECT_EQ(m->GetValue(vt_cWindDir), 90) << i;
      }
    }
    if (row.temperatures.size() > 1)
      EXPECT_EQ(out.find("Communication error"), std::string::npos) << "no answer of the station is refused";
    const auto lost = recorder->Lines({ch_ChannelList});
    EXPECT_EQ(std::count(lost.begin(), lost.end(), "1 VirtualizeChannel #4"), 0);
  }
}

}  // namespace station_test
}  // namespace qvtest

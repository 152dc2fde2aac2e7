// End to end on the simulator's pty with the real scheduler and the real 10 ms timer: a bus fluorometer at
// address 2 sends its start-up queries, polls about 900 ms after each status reply, follows a pulse that the
// instrument starts to its record, keeps the passwords of its settings reply out of every trace, and becomes
// a virtual channel once the instrument falls silent.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "comm/comproc.h"
#include "comm/ports/serialnodes.h"
#include "core/tools/hexformat.h"
#include "core/tools/timestamps.h"
#include "core/valuetypeids.h"
#include "data/satmeasure.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"
#include "support/simprocess.h"
#include "support/testsupport.h"
#include "tests/comm/comtestsupport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace pty_test {

constexpr int kAddress = 2;
const std::string kWifiPassword = "pty-Wifi-s3cret";
const std::string kUploadPassword = "Upl0ad!pw";

// The model the factory makes here: it notes when it polls and when status replies come.
class PtyTov : public cBusTov {
 public:
  explicit PtyTov(const cModelArguments& a)
      : cBusTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, 0, true, true,
                false, true) {}
  void PollStatus() override {
    polls.push_back(NowMs());
    if (!shortTimeouts) return cBusTov::PollStatus();
    QueuePoll("O", "", busIdDecoded, 10);  // a silent instrument fails after 15 tries of 100 ms
  }
  void OnComAnswer(int status, int requestId, const wxString& command, const wxString& answer, std::int64_t time,
                   int port) override {
    if (status == comStatusAccepted && BusReplyCode(answer) == "O") statusReplies.push_back(NowMs());
    cBusTov::OnComAnswer(status, requestId, command, answer, time, port);
  }
  std::vector<int64_t> polls;
  std::vector<int64_t> statusReplies;
  static inline bool shortTimeouts = false;
};

cDevice* MakePtyTov(const cModelArguments& a) { return new PtyTov(a); }

class Records : public cCommandProcessor {
 public:
  Records() { Subscribe({ch_DataDelivery, ch_OtherVars, ch_Setting, ch_Status}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    auto entry = c->TakeEntry();
    if (auto* sat = dynamic_cast<cSatMeasure*>(entry.get())) {
      entry.release();
      pulses.emplace_back(sat);
    }
  }
  void OnVariableCommand(cVarCommand* c) override { descriptions += c->GetDescription().utf8_string() + "\n"; }
  std::vector<std::unique_ptr<cSatMeasure>> pulses;
  std::string descriptions;
};

// Ends the event loop once the condition holds or the deadline has passed.
class LoopWatch : public cGlobalTimer {
 public:
  LoopWatch(wxEventLoopBase* loop, std::function<bool()> done, int seconds)
      : loop(loop), done(std::move(done)), deadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {
    Start(50);
  }
  void OnFastTick() override {
    if (done() || std::chrono::steady_clock::now() > deadline) loop->Exit();
  }

 private:
  wxEventLoopBase* loop;
  std::function<bool()> done;
  std::chrono::steady_clock::time_point deadline;
};

std::string Text(const std::string& s, size_t bytes) { return BytesToHexPadded(s, int(bytes)); }

std::string Table(bool silentStatus, const std::string& faults = "", bool traceInResult = true) {
  std::string passwords = Text("lab", 32) + Text(kWifiPassword, 32) + Text("acct", 16) + Text(kUploadPassword, 16);
  std::string settings = "00" + std::string(2, '0') + "03" + std::string(63, '0');
  settings.replace(24, 2, "0a");  // EF: an ETR factor of 0.10
  return R"({"instruments": [{"name": "tov", "model": "fluorometer", "address": 2, "pulse_after": 2,
    "pulse_items": 2, "settings": ")" +
         settings + R"(", "ks": "80c0)" + passwords + R"(",
    "result": "01f407d0000000780064000020000032", "kr": "04100123", "kp": "0064012c01f4", "kp_in_result": )" +
         (traceInResult ? "true" : "false") + R"(,
    "faults": [)" +
         (silentStatus ? R"({"kind": "silence", "match": "O"})" : faults) + "]}]}";
}

class BusPtyTest : public DeviceFixture {
 protected:
  void SetUp() override { SetModelMakerOverride(3, &MakePtyTov); }
  void TearDown() override { SetSerialDeviceNodes({}); }

  // The instrument's device on the pty's port, its settings list run; null when the collection made none.
  PtyTov* AddDevice() {
    auto* tov = static_cast<PtyTov*>(collection->CreateDevice(0, kAddress, 3, 70, false, "", 0));
    if (tov) tov->BuildSettingsList();
    return tov;
  }

  // The simulator on a pty with the table, serial port 0 pointed at it and the real clock.
  std::unique_ptr<SimProcess> StartSim(const std::string& name, const std::string& table) {
    const std::string path = TestHome() + "/" + name + ".json";
    std::ofstream(path) << table;
    auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--pty", "--script", path});
    if (sim->Ready()) SetSerialDeviceNodes({sim->PtyPath()});
    cGlobalTimerHelper::SetClock(nullptr);
    return sim;
  }

  // Runs the instrument's device on port 0 under the real timer until done holds or the seconds have passed,
  // and hands it to look before the collection goes; false when the port or the device could not be made.
  // Standard output is captured meanwhile, so nothing is asserted inside.
  bool RunDevice(const std::function<bool(PtyTov&)>& done, int seconds, const std::function<void(PtyTov&)>& look) {
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    testing::internal::CaptureStdout();
    PtyTov* tov = nullptr;
    {
      cComProc proc;
      tov = proc.Port(0) ? AddDevice() : nullptr;
      if (tov) {
        LoopWatch watch(loop.get(), [&] { return done(*tov); }, seconds);
        cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
        loop->Run();
        look(*tov);
      }
      collection.reset();
    }
    testing::internal::GetCapturedStdout();
    return tov != nullptr;
  }

  // The commands the simulator received, without address and CRC.
  static std::vector<std::string> Received(SimProcess& sim) {
    std::vector<std::string> commands;
    std::string line;
    while (sim.ReadLogLine(line, 200))
      if (line.rfind("RX ", 0) == 0 && line.size() >= 7) commands.push_back(line.substr(5, line.size() - 7));
    return commands;
  }
};

TEST_F(BusPtyTest, StartupPollCyclePulseAndNoPasswordInAnyTrace) {
  std::string table = TestHome() + "/fluorometer.json";
  std::ofstream(table) << Table(false);
  SimProcess sim({"--pty", "--script", table});
  ASSERT_TRUE(sim.Ready());
  SetSerialDeviceNodes({sim.PtyPath()});
  cGlobalTimerHelper::SetClock(nullptr);
  DeviceLogReader log;
  ASSERT_TRUE(log.Found());
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  Records records;
  // Nothing is asserted while stdout is captured: a failure's message would go into the capture.
  bool portOpened = false, deviceMade = false;
  std::vector<int64_t> polls, statusReplies;
  int settingS = -1, ai = -1;
  testing::internal::CaptureStdout();
  {
    cComProc proc;
    portOpened = proc.Port(0) != nullptr;
    PtyTov* tov = portOpened ? AddDevice() : nullptr;
    deviceMade = tov != nullptr;
    if (tov) {
      LoopWatch watch(
          loop.get(), [&] { return !records.pulses.empty() && tov->SettingValue("S") == 0 && tov->polls.size() >= 6; },
          25);
      cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
      loop->Run();
      polls = tov->polls;
      statusReplies = tov->statusReplies;
      settingS = tov->SettingValue("S");
      ai = tov->VariableValue("AI");
    }
    collection.reset();
  }
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(portOpened) << "the pty did not open";
  ASSERT_TRUE(deviceMade);

  ASSERT_EQ(records.pulses.size(), 1u) << "one pulse record";
  const cSatMeasure& pulse = *records.pulses[0];
  EXPECT_EQ(pulse.GetDeviceNumber(), kAddress);
  EXPECT_EQ(pulse.GetValue(vt_F), 500);
  EXPECT_EQ(pulse.GetValue(vt_FmPrime), 2000);
  EXPECT_EQ(pulse.GetValue(vt_PAR), 120);
  ASSERT_NE(pulse.GetSatGraph(), nullptr);
  EXPECT_EQ(pulse.GetSatGraph()->GetValueCount(), 3);
  EXPECT_EQ(settingS, 0);
  EXPECT_EQ(ai, 3);
  // The port sends one job at a time and every poll here is answered: the k-th reply answers the k-th poll,
  // whatever the clock read (a reply can be handled in the same millisecond as its poll).
  for (size_t i = 1; i < polls.size(); ++i) {
    ASSERT_LT(i - 1, statusReplies.size()) << "poll " << i - 1 << " has its status reply";
    EXPECT_GE(polls[i] - statusReplies[i - 1], 850) << "poll " << i << " follows its status reply by 18 slow ticks";
  }

  std::vector<std::string> commands = Received(sim);
  // The clock switch-off may reach the device before its start-up queries: the collection takes the clock
  // from a lone device that cannot drive it. The queries' order is what this run checks.
  while (!commands.empty() && commands.front().starts_with("I0c")) commands.erase(commands.begin());
  // Each first reply is asked again: its length is this instrument's once it comes twice.
  const std::vector<std::string> startup = {"Fff00fb00", "T", "T", "S", "S", "L", "L", "O", "O", "KC"};
  ASSERT_GE(commands.size(), startup.size());
  EXPECT_EQ(std::vector<std::string>(commands.begin(), commands.begin() + startup.size()), startup);
  auto result = std::find(commands.begin(), commands.end(), "R");
  ASSERT_NE(result, commands.end()) << "the result was polled";
  EXPECT_EQ(*(result - 1), "Fff00fb00") << "after clearing the result-ready bit";
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "KP"), 0) << "the trace came with the result";

  std::string deviceLog = log.All();
  EXPECT_FALSE(log.Lines("CS8").empty()) << "the device log traced the traffic";
  for (const std::string& secret :
       {kWifiPassword, kUploadPassword, BytesToHexRaw(kWifiPassword), BytesToHexRaw(kUploadPassword)}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << "standard output holds " << secret;
    EXPECT_EQ(deviceLog.find(secret), std::string::npos) << "the device log holds " << secret;
    EXPECT_EQ(records.descriptions.find(secret), std::string::npos) << "a description holds " << secret;
  }
}

TEST_F(BusPtyTest, SilentInstrumentBecomesAVirtualChannel) {
  std::unique_ptr<SimProcess> sim = StartSim("silent", Table(true));
  ASSERT_TRUE(sim->Ready());
  PtyTov::shortTimeouts = true;
  bool isVirtual = false, enabled = true;
  ASSERT_TRUE(RunDevice([](PtyTov& tov) { return tov.IsVirtual(); }, 15, [&](PtyTov& tov) {
    isVirtual = tov.IsVirtual();
    enabled = tov.IsEnabled();
  }));
  PtyTov::shortTimeouts = false;
  EXPECT_TRUE(isVirtual);
  EXPECT_FALSE(enabled) << "a virtual channel no longer polls";
  std::vector<std::string> channels = recorder->Lines({ch_ChannelList});
  EXPECT_NE(std::find(channels.begin(), channels.end(), "1 VirtualizeChannel #2"), channels.end());
  EXPECT_NE(std::find(channels.begin(), channels.end(), "1 ChannelVirtualized #2"), channels.end());
}

// A status reply that lost a character on the way and still has a right checksum: read shifted, its state
// byte B would say that a result is ready, and a pulse that was never taken would be fetched and recorded.
// It is asked again instead, and the poll cycle goes on.
TEST_F(BusPtyTest, AStatusReplyShiftedByALostCharacterIsAskedAgainNotDecoded) {
  std::unique_ptr<SimProcess> sim =
      StartSim("shifted", Table(false, R"({"kind": "dropped_char", "match": "O", "count": 1, "at": 14})"));
  ASSERT_TRUE(sim->Ready());
  Records records;
  size_t statusReplies = 0;
  bool lost = false;
  ASSERT_TRUE(RunDevice([](PtyTov& tov) { return tov.statusReplies.size() >= 3; }, 15, [&](PtyTov& tov) {
    statusReplies = tov.statusReplies.size();
    lost = tov.IsVirtual();
  }));
  EXPECT_GE(statusReplies, 3u);
  EXPECT_FALSE(lost);
  EXPECT_TRUE(records.pulses.empty()) << "no pulse recorded";
  const std::vector<std::string> commands = Received(*sim);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "R"), 0) << "no result asked";
  auto first = std::find(commands.begin(), commands.end(), "O");
  ASSERT_NE(first, commands.end());
  ASSERT_NE(first + 1, commands.end());
  EXPECT_EQ(*(first + 1), "O") << "the damaged status reply is asked again";
}

// A reply whose letters are not its request's passes the bus check and is decoded by its own letters; the
// request stays unanswered and goes out again (the status poll at its usual time), and a device that answers
// so is never lost over it, even past the tries a silent device gets.
TEST_F(BusPtyTest, ARequestAnsweredWithOtherLettersIsAskedAgainAndTheDeviceKept) {
  struct Row {
    const char* name;
    const char* request;
    int count;  // the replies of other letters it gets
    int asked;  // the times it goes out, at least
  };
  const Row rows[] = {
      {"the status poll", "O", 3, 4},
      {"the settings poll, more often than a silent device is tried", "S", 20, 16},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    collection = std::make_unique<TestCollection>();  // the last row's went with its run
    std::unique_ptr<SimProcess> sim =
        StartSim(std::string("other-") + row.request,
                 Table(false, std::string(R"({"kind": "other_reply", "data": "L", "match": ")") + row.request +
                                  R"(", "count": )" + std::to_string(row.count) + "}"));
    ASSERT_TRUE(sim->Ready());
    size_t statusReplies = 0;
    bool lost = false;
    ASSERT_TRUE(RunDevice([](PtyTov& tov) { return tov.statusReplies.size() >= 3 || tov.IsVirtual(); }, 20,
                          [&](PtyTov& tov) {
                            statusReplies = tov.statusReplies.size();
                            lost = tov.IsVirtual();
                          }));
    EXPECT_FALSE(lost);
    EXPECT_GE(statusReplies, 3u) << "the poll cycle goes on";
    const std::vector<std::string> commands = Received(*sim);
    EXPECT_GE(std::count(commands.begin(), commands.end(), row.request), row.asked);
    std::vector<std::string> channels = recorder->Lines({ch_ChannelList});
    EXPECT_EQ(std::find(channels.begin(), channels.end(), "1 VirtualizeChannel #2"), channels.end());
  }
}

// The line goes down just after the instrument took "B01": it measures the pulse and answers every poll, but no
// answer comes through until the device is lost (the fifteen tries of a poll, however long a busy machine
// takes for them). Found again on the same port, it still holds the result, which the start-up must fetch,
// not clear as a stale one.
TEST_F(BusPtyTest, APulseTakenBeforeTheDeviceWasLostIsFetchedWhenItIsFoundAgain) {
  std::unique_ptr<SimProcess> sim = StartSim("lost", Table(false, R"({"kind": "lost", "after": "B01", "count": 15})"));
  ASSERT_TRUE(sim->Ready());
  Records records;
  PtyTov::shortTimeouts = true;
  bool lost = false, foundAgain = false;
  int64_t askedAt = 0;
  auto run = [&](PtyTov& tov) {
    if (askedAt == 0 && !tov.statusReplies.empty()) {
      askedAt = NowMs();
      tov.StartSaturationPulse();
    }
    // The collection's own hot-plug probe may find it again between two looks of the watch, so the loss is
    // read from the bus as well.
    const std::vector<std::string> channels = recorder->Lines({ch_ChannelList});
    lost = lost || tov.IsVirtual() ||
           std::find(channels.begin(), channels.end(), "1 ChannelVirtualized #2") != channels.end();
    // What the hot-plug probe does when the address answers again (nothing, where it has done so already).
    if (lost && !foundAgain) {
      foundAgain = true;
      collection->CreateDevice(0, kAddress, 3, 70, false, "", 0);
    }
    return !records.pulses.empty();
  };
  ASSERT_TRUE(RunDevice(run, 25, [](PtyTov&) {}));
  PtyTov::shortTimeouts = false;
  EXPECT_TRUE(lost) << "the device was declared lost";
  EXPECT_TRUE(foundAgain);
  ASSERT_EQ(records.pulses.size(), 1u) << "the pulse measured while the line was down";
  EXPECT_EQ(records.pulses[0]->GetValue(vt_F), 500);
  EXPECT_EQ(records.pulses[0]->GetValue(vt_FmPrime), 2000);
}

// The device is lost at each step of its second pulse and found again on the same port: every pulse is
// fetched once and recorded once under its own number, the owed one included, and the settings read again
// give every record its ETR factor. Each row loses the device to damaged replies of the request named.
TEST_F(BusPtyTest, APulseOwedOverALossIsRecordedOnceUnderItsOwnNumber) {
  struct Row {
    const char* name;
    std::string fault;
    bool traceInResult;
  };
  auto damaged = [](const char* request) {
    return std::string(R"({"kind": "bad_crc", "after": "B01", "after_nth": 2, "count": 15, "match": ")") + request +
           "\"}";
  };
  const Row rows[] = {
      {"before Fff00fb00", damaged("O"), true},
      {"after Fff00fb00, before R", damaged("R"), true},
      {"after R, before KP", damaged("KP"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    collection = std::make_unique<TestCollection>();  // the last row's went with its run
    std::unique_ptr<SimProcess> sim = StartSim("owed", Table(false, row.fault, row.traceInResult));
    ASSERT_TRUE(sim->Ready());
    Records records;
    PtyTov::shortTimeouts = true;
    bool lost = false;
    int64_t lostAt = 0, lastPulseAt = 0;
    size_t triggered = 0;
    auto run = [&](PtyTov& tov) {
      if (tov.IsVirtual()) {
        if (!lost) lostAt = NowMs();
        lost = true;
        // What the hot-plug probe does once the address answers again.
        if (NowMs() - lostAt > 300) collection->CreateDevice(0, kAddress, 3, 70, false, "", 0);
        return false;
      }
      // The user's next pulse, once the last one is in and the settings are known.
      if (triggered < 3 && records.pulses.size() == triggered && tov.SettingValue("S") == 0 &&
          !tov.statusReplies.empty() && tov.VariableValue("EF") != NO_VALUE) {
        ++triggered;
        lastPulseAt = NowMs();
        tov.SetSwitchSetting("S", 1);
      }
      return records.pulses.size() >= 3 && NowMs() - lastPulseAt > 3000;
    };
    ASSERT_TRUE(RunDevice(run, 40, [](PtyTov&) {}));
    PtyTov::shortTimeouts = false;
    EXPECT_TRUE(lost) << "the device was lost";
    ASSERT_EQ(records.pulses.size(), 3u) << "three pulses, each once";
    std::vector<int> numbers;
    for (const auto& pulse : records.pulses) {
      numbers.push_back(pulse->GetMeasureNumber());
      EXPECT_EQ(pulse->GetValue(vt_F), 500);
      EXPECT_EQ(pulse->GetValue(vt_FmPrime), 2000);
      EXPECT_EQ(pulse->GetValue(vt_EtrFactor), 10) << "ETR factor of measure " << pulse->GetMeasureNumber();
      EXPECT_NE(pulse->GetValue(vt_ETR), NO_VALUE) << "ETR of measure " << pulse->GetMeasureNumber();
    }
    EXPECT_EQ(numbers, (std::vector<int>{numbers[0], numbers[0] + 1, numbers[0] + 2})) << "no gap, no number twice";
    const std::vector<std::string> commands = Received(*sim);
    // The first result is asked twice, to learn the length of its reply.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "R"),
              1 + (row.fault.find(R"("R")") != std::string::npos ? 3 + 15 : 3))
        << "each result asked once (the damaged ones again)";
  }
}

}  // namespace pty_test
}  // namespace qvtest

// End to end on the simulator's pty, the program's own 10 ms timer walking the clients (driven by a clock that
// moves 10 ms a tick, so every fifth tick is a slow one): a BRAMEL-TOV-III sends its start-up queries in order,
// reads both settings blocks on its first status reply and polls the clock on the second slow tick; a PAR-list
// calibration opens the progress window, follows the instrument's count, closes at its end and reads the
// changed light list; a second one aborted from the window stops the instrument. The multichannel fluorometer
// switches heads and reads each head's gains. Every frame the program wrote carries the CRC-8/MAXIM of crcmod.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/globaltimer.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/satmeasure.h"
#include "data/winprogress.h"
#include "models/bus2/busmodels.h"
#include "models/bus2/vell2tov.h"
#include "support/testsupport.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace vell2_sim_test {

constexpr int kBramel = 5;
constexpr int kMultiplexer = 7;

const std::string kBramelLine =
    R"([{"name": "bramel", "model": "vell2", "address": 5, "firmware": 144, "calibration_polls": 4}])";
// The heads' values as the program holds them; the instrument starts on head 1.
const std::string kMultiplexerLine = R"([{"name": "mux", "model": "vell2", "address": 7, "head": 1, "heads": [
  {"LG": 128, "LO": 18, "TG": 40, "TO": -2, "FZ": 256, "TRM": 10, "TRA": 11},
  {"LG": 64, "LO": -300, "TG": 2, "TO": 7, "FZ": 0, "TRM": 1, "TRA": 2},
  {"LG": 300, "LO": 0, "TG": 100, "TO": 300, "FZ": 1000, "TRM": 20, "TRA": 30},
  {"LG": 2, "LO": 1, "TG": 4, "TO": 3, "FZ": 5, "TRM": 6, "TRA": 7}]}])";
const char* const kHeadNames[] = {"LG", "LO", "TG", "TO", "FZ", "TRM", "TRA"};
const std::vector<int> kHeadValues[] = {
    {128, 18, 40, -2, 256, 10, 11}, {64, -300, 2, 7, 0, 1, 2}, {300, 0, 100, 300, 1000, 20, 30}, {2, 1, 4, 3, 5, 6, 7}};

std::int64_t clockUs = 0;
std::int64_t SchedulerClock() { return clockUs; }

struct WindowLog {
  std::vector<std::string> lines;
  bool pressed = false;
};

class LoggedDialog : public cProgressDialog {
 public:
  explicit LoggedDialog(WindowLog& log) : log(log) {}
  ~LoggedDialog() override { log.lines.push_back("close"); }
  bool Update(int percent) override {
    log.lines.push_back("update " + std::to_string(percent));
    return !log.pressed;
  }

 private:
  WindowLog& log;
};

class Vell2SimTest : public DeviceFixture {
 protected:
  Vell2SimTest() {
    ClearModelMakerOverrides();
    RegisterBusModels();
  }
  ~Vell2SimTest() override {
    cGlobalTimerHelper::SetClock(nullptr);
    for (int type : {0, 1, 2, 17, 20, 28, 36, 38}) RegisterModelMaker(type, nullptr);
  }
  // From now on the timer's clock stands still but for the ticks below; the first slow tick is the fifth.
  void StartScheduler() {
    clockUs = 0;
    cGlobalTimerHelper::SetClock(&SchedulerClock);
  }
  // Timer events, 10 ms apart, until done() holds; false when maxTicks passed first.
  static bool Tick(const std::function<bool()>& done, int maxTicks) {
    for (int k = 0; k < maxTicks; ++k) {
      if (done()) return true;
      clockUs += 10'000;
      cGlobalTimerHelper::Instance()->Notify();
    }
    return done();
  }
  // The BRAMEL-TOV-III of the line, created as the only device once the timer's clock is set.
  cBasicVell2Tov* StartBramel(const SimLine& line) {
    if (!line.Open()) return nullptr;
    StartScheduler();
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kBramel, 28, 0x90, false, "", 0); });
    return dynamic_cast<cBasicVell2Tov*>(device);
  }
  static void Ticks(int count) { Tick([] { return false; }, count); }
  static int SlowTicks() { return static_cast<int>(clockUs / 50'000); }

  // The command texts written to the instrument at the address, from request index from on.
  static std::vector<std::string> Commands(const SimLine& line, int address, size_t from = 0) {
    char head[3];
    std::snprintf(head, sizeof head, "%02x", address);
    std::vector<std::string> texts;
    for (size_t k = from; k < line.Requests().size(); ++k) {
      const std::string& r = line.Requests()[k];
      if (r.size() > 5 && r.starts_with(head)) texts.push_back(r.substr(2, r.size() - 5));
    }
    return texts;
  }
  static bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  static void ExpectReferenceCrc(const SimLine& line) {
    std::string input;
    for (const std::string& frame : line.Requests()) {
      for (unsigned char c : frame) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        input += digits;
      }
      input += "\n";
    }
    ProcessResult result = RunPython("tests/models/bus2/frames_check.py", {}, input);
    EXPECT_EQ(result.status, 0) << "frames with another check: " << result.out;
  }
};

TEST_F(Vell2SimTest, StartUpFirstStatusAndClock) {
  SimLine line(kBramelLine, "bramel.json");
  cBasicVell2Tov* tov = StartBramel(line);
  ASSERT_NE(tov, nullptr);
  ASSERT_TRUE(tov->IsCurrent()) << "the only device";
  int oTick = -1;
  int replyTick = -1;
  int arTick = -1;
  ASSERT_TRUE(Tick(
      [&] {
        std::vector<std::string> sent = Commands(line, kBramel);
        if (oTick < 0 && Has(sent, "O")) oTick = SlowTicks();
        if (replyTick < 0 && tov->OnlineValid()) replyTick = SlowTicks();
        if (arTick < 0 && Has(sent, "AR")) arTick = SlowTicks();
        return arTick >= 0 && tov->HasDeviceClock() && Has(Commands(line, kBramel), "KC");
      },
      80));
  // Each first reply of a kind is asked twice: its length is the instrument's once it comes again.
  EXPECT_EQ(Commands(line, kBramel),
            (std::vector<std::string>{"Fff00fb00", "T", "T", "L", "L", "SE", "SE", "I0c0000", "O", "O", "AR", "AR",
                                      "S", "S", "SE", "Fdf00ff00", "KC"}))
      << "the start-up queries, the clock off (the collection runs it), then both blocks and the message flag's "
         "clear on the first O, and no switch from the announced status values";
  EXPECT_EQ(oTick, 1) << "the status poll on the first slow tick";
  EXPECT_EQ(arTick, 2) << "the clock on the second";
  EXPECT_EQ(tov->DeviceClockMs(), 0x12345678LL * 1000);
  // The dump of a fresh instrument, as read: nothing was out of range, so nothing was written back.
  EXPECT_EQ(tov->VariableValue("AI"), 5);
  EXPECT_EQ(tov->VariableValue("AF"), 100);
  EXPECT_EQ(tov->VariableValue("STOT"), 60);
  EXPECT_EQ(tov->VariableValue("LCL"), 9);

  size_t mark = line.Requests().size();
  ASSERT_TRUE(Tick([&] { return Has(Commands(line, kBramel, mark), "O"); }, 200));
  EXPECT_EQ(SlowTicks(), replyTick + 18) << "the next status poll 18 slow ticks after the reply";
  Ticks(5);
  EXPECT_EQ(Commands(line, kBramel, mark), (std::vector<std::string>{"O", "KC"}))
      << "no block is read again while the revisions stand";
  ExpectReferenceCrc(line);
}

TEST_F(Vell2SimTest, CalibrationsFollowedInTheWindow) {
  WindowLog window;
  cWinProgress progress([&](const wxString& message, bool canAbort) {
    window.lines.push_back("open " + message.utf8_string() + (canAbort ? " abort" : ""));
    return std::make_unique<LoggedDialog>(window);
  });
  SimLine line(kBramelLine, "bramel.json");
  cBasicVell2Tov* tov = StartBramel(line);
  ASSERT_NE(tov, nullptr);
  ASSERT_TRUE(Tick([&] { return tov->HasDeviceClock() && Has(Commands(line, kBramel), "KC"); }, 80))
      << "the start-up done";
  const std::vector<int> before = tov->LightList();

  size_t mark = line.Requests().size();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "LLCALIB", 1, -1));
  ASSERT_FALSE(window.lines.empty());
  EXPECT_EQ(window.lines[0], "open Calibrate PAR list abort");
  ASSERT_TRUE(Tick([&] { return tov->StatusValue("LLCALIB") == 0; }, 800)) << "the instrument ends it";
  ASSERT_TRUE(Tick([&] { return tov->LightList() != before; }, 60)) << "the changed list is read again";
  std::vector<std::string> after = Commands(line, kBramel, mark);
  EXPECT_EQ(after.front(), "B40");
  EXPECT_EQ(std::count(after.begin(), after.end(), "L"), 1);
  EXPECT_EQ(window.lines.back(), "close");
  EXPECT_GT(window.lines.size(), 3u) << "the window followed the count";
  EXPECT_FALSE(progress.IsOpen());
  std::vector<int> raised = before;
  for (int& step : raised) step += 5;
  EXPECT_EQ(tov->LightList(), raised);

  // A second one, aborted from the window.
  window.lines.clear();
  mark = line.Requests().size();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "LLCALIB", 1, -1));
  window.pressed = true;
  ASSERT_TRUE(Tick([&] { return tov->StatusValue("LLCALIB") == 0; }, 800));
  Ticks(20);
  after = Commands(line, kBramel, mark);
  ASSERT_TRUE(Has(after, "B00")) << "the abort stops the instrument";
  EXPECT_LT(std::find(after.begin(), after.end(), "B40"), std::find(after.begin(), after.end(), "B00"));
  EXPECT_FALSE(progress.IsOpen());
  EXPECT_EQ(window.lines.back(), "close");
  std::vector<std::string> states = line.States(kBramel);
  EXPECT_EQ(std::count(states.begin(), states.end(), "action=B40"), 2);
  EXPECT_EQ(states.back(), "action=B00");
  ExpectReferenceCrc(line);
}

TEST_F(Vell2SimTest, MultiplexerSwitchesHeads) {
  SimLine line(kMultiplexerLine, "mux.json");
  ASSERT_TRUE(line.Open());
  StartScheduler();
  cDevice* device = nullptr;
  recorder->Run([&] { device = collection->CreateDevice(0, kMultiplexer, 20, 0x40, false, "", 0); });
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->ModelName(), "MultichannelTOV");
  ASSERT_TRUE(Tick([&] { return device->VariableValue("CHANNEL") == 1; }, 60))
      << "the settings reply names the selected head";
  auto headValues = [&] {
    std::vector<int> values;
    for (const char* name : kHeadNames) values.push_back(device->VariableValue(name));
    return values;
  };
  for (int head : {2, 0, 3}) {
    SCOPED_TRACE(head);
    size_t mark = line.Requests().size();
    recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "CHANNEL", head, kMultiplexer));
    ASSERT_TRUE(Tick([&] { return headValues() == kHeadValues[head]; }, 60)) << "the head's gains and offsets";
    std::vector<std::string> sent = Commands(line, kMultiplexer, mark);
    char select[8];
    std::snprintf(select, sizeof select, "C72%02x", head);
    auto at = std::find(sent.begin(), sent.end(), select);
    ASSERT_NE(at, sent.end());
    ASSERT_NE(at + 1, sent.end());
    EXPECT_EQ(at[1], "YS") << "the gains read right after the switch";
    std::vector<std::string> states = line.States(kMultiplexer);
    EXPECT_EQ(states.back(), "head=" + std::to_string(head));
    EXPECT_EQ(device->VariableValue("CHANNEL"), head);
  }
  ExpectReferenceCrc(line);
}

// A firmware whose status reply ends before "LP" leaves it as it was; one that reaches it sets it, and either
// keeps its device polling.
TEST_F(Vell2SimTest, StatusRepliesOf58And59Characters) {
  for (const bool reachesLp : {false, true}) {
    SCOPED_TRACE(reachesLp ? "59 characters" : "58 characters");
    // The reply as its firmware lays it: address, "O" and its digits, "LP" at 57 holding bit 0 set.
    const std::string status = "O" + std::string(54, '0') + (reachesLp ? "01" : "0");
    SimLine line(R"([{"name": "bramel", "model": "vell2", "address": 5, "firmware": 144, "answers": {"O": ")" +
                     status + R"("}}])",
                 "short.json");
    cBasicVell2Tov* tov = StartBramel(line);
    ASSERT_NE(tov, nullptr);
    const int untouched = tov->StatusValue("LP");
    ASSERT_NE(untouched, 1);
    ASSERT_TRUE(Tick([&] { return line.Count("O") >= 5; }, 600)) << "the status poll goes on";
    EXPECT_FALSE(tov->IsVirtual());
    EXPECT_EQ(tov->StatusValue("LP"), reachesLp ? 1 : untouched);
    EXPECT_EQ(tov->VariableValue("LCL"), 9) << "the settings read as well";
    recorder->Run([&] { collection = std::make_unique<TestCollection>(); });
  }
}

// Firmwares whose status and result replies end before this model's last fields: the first status reply still
// reads the settings (every pulse then has its ETR), and a sensor word past the result's data is no value,
// never the reply's check value.
TEST_F(Vell2SimTest, ShorterStatusAndResultReplies) {
  struct Row {
    const char* name;
    int statusLength;
    int resultLength;
    int x1;
    int x2;
  };
  // clang-format off
  const Row rows[] = {
    {"as this model lays them", 60, 64, 7,        -3},
    {"58 characters each",      58, 58, 7,        NO_VALUE},
    {"56 characters each",      56, 56, NO_VALUE, NO_VALUE},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimLine line(R"([{"name": "bramel", "model": "vell2", "address": 5, "firmware": 144, "status_length": )" +
                     std::to_string(row.statusLength) + R"(, "result_length": )" + std::to_string(row.resultLength) +
                     "}]",
                 "short-firmware.json");
    DataCatcher data;
    cBasicVell2Tov* tov = StartBramel(line);
    ASSERT_NE(tov, nullptr);
    bool triggered = false;
    const cSatMeasure* pulse = nullptr;
    ASSERT_TRUE(Tick(
        [&] {
          if (!triggered && tov->OnlineValid() && tov->VariableValue("EF") != NO_VALUE) {
            triggered = true;
            recorder->Run([&] { tov->SetSwitchSetting("S", 1); });
          }
          for (const auto& record : data.records)
            if (auto* sat = dynamic_cast<const cSatMeasure*>(record.get())) pulse = sat;
          return pulse != nullptr;
        },
        3000))
        << "the settings are read and a pulse recorded";
    EXPECT_FALSE(tov->IsVirtual());
    for (const char* name : {"EF", "MI", "SI", "CW"}) EXPECT_NE(tov->VariableValue(name), NO_VALUE) << name;
    EXPECT_NE(pulse->GetValue(vt_ETR), NO_VALUE);
    EXPECT_EQ(pulse->GetValue(vt_Oxyg), 210);
    EXPECT_EQ(pulse->GetValue(vt_X1), row.x1);
    EXPECT_EQ(pulse->GetValue(vt_X2), row.x2);
    recorder->Run([&] { collection = std::make_unique<TestCollection>(); });
  }
}

// A setting written to the instrument reads back the same from its next settings reply: the curve widths and
// delay go out in the units of 5 s that the reply reports them in (they read 0:25 for 0:05 when written in
// seconds).
TEST_F(Vell2SimTest, SettingsWrittenReadBackTheSame) {
  struct Row {
    const char* name;
    int value;
  };
  // clang-format off
  const Row rows[] = {
    {"LCW", 5},   {"LCW", 600},
    {"ICW", 5},   {"ICW", 125},
    {"ICD", 5},   {"ICD", 300},
    {"AW",  20},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " = " + std::to_string(row.value));
    SimLine line(kBramelLine, "write-back.json");
    cBasicVell2Tov* tov = StartBramel(line);
    ASSERT_NE(tov, nullptr);
    ASSERT_TRUE(Tick([&] { return tov->VariableValue(row.name) != NO_VALUE && line.Count("S") >= 2; }, 600));
    const int dumps = line.Count("S");
    // "AI" changes the settings revision (the widths' register counts as an extended one), so that the
    // settings are read again.
    recorder->Run([&] {
      tov->SetVariable(row.name, row.value, true, true);
      tov->SetVariable("AI", 7, true, true);
    });
    ASSERT_TRUE(Tick([&] { return line.Count("S") > dumps; }, 2000)) << "the settings are read again";
    Ticks(200);
    EXPECT_EQ(tov->VariableValue(row.name), row.value);
    recorder->Run([&] { collection = std::make_unique<TestCollection>(); });
  }
}

// The line goes down at each step of the second pulse, from "B01" to its trace, long enough for the device to
// be lost (once, or again while it is found), and comes back: the owed pulse keeps its own number and the time
// it was taken, and each pulse is recorded once. The instrument times its results "now", which for the owed one
// is the fetch, long after it.
TEST_F(Vell2SimTest, APulseOwedOverALossKeepsItsNumberAndItsTime) {
  struct Row {
    const char* name;
    const char* fault;
  };
  // clang-format off
  // "lost": the instrument hears and measures on, its answers do not come back; "silence": it hears nothing.
  const Row rows[] = {
    {"right after B01, before a status shows the pulse",  R"({"kind": "lost", "after": "B01", "after_nth": 2, "count": 15})"},
    {"right after B01, the instrument deaf",              R"({"kind": "silence", "after": "B01", "after_nth": 2, "count": 15})"},
    {"right after B01, down still when found again",      R"({"kind": "silence", "after": "B01", "after_nth": 2, "count": 40})"},
    {"while the pulse runs",                              R"({"kind": "lost", "after": "B01", "after_nth": 2, "match": "O", "skip": 1, "count": 15})"},
    {"while the pulse runs, the instrument deaf",         R"({"kind": "silence", "after": "B01", "after_nth": 2, "match": "O", "skip": 1, "count": 15})"},
    {"after the result flag, before R",                   R"({"kind": "lost", "after": "Fff00fb00", "after_nth": 3, "match": "R", "count": 15})"},
    {"after R, before KP",                                R"({"kind": "lost", "after": "R", "after_nth": 3, "match": "KP", "count": 15})"},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimLine line(std::string(R"([{"name": "bramel", "model": "vell2", "address": 5, "firmware": 144, "faults": [)") +
                     row.fault + "]}]",
                 "owed.json");
    DataCatcher data;
    cBasicVell2Tov* tov = StartBramel(line);
    ASSERT_NE(tov, nullptr);
    bool lost = false;
    int lostAt = 0;
    size_t triggered = 0;
    int64_t owedPulseAt = 0;
    auto pulses = [&] {
      std::vector<const cSatMeasure*> found;
      for (const auto& record : data.records)
        if (auto* sat = dynamic_cast<const cSatMeasure*>(record.get())) found.push_back(sat);
      return found;
    };
    ASSERT_TRUE(Tick(
        [&] {
          if (tov->IsVirtual()) {
            if (!lost) lostAt = SlowTicks();
            lost = true;
            // What the hot-plug probe does once the address answers again.
            if (SlowTicks() > lostAt + 6)
              recorder->Run([&] { collection->CreateDevice(0, kBramel, 28, 0x90, false, "", 0); });
            return false;
          }
          // The second pulse's time as the device holds it before the loss: from the answer to "B01", or the
          // record that waits for its trace.
          if (triggered == 2 && !lost) {
            if (const cSatMeasure* pending = tov->PendingSatMeasure())
              owedPulseAt = pending->GetTime();
            else if (tov->PulseTime() != 0)
              owedPulseAt = tov->PulseTime();
          }
          // The user's next pulse, once the last one is in and the settings are known.
          if (triggered < 3 && pulses().size() == triggered && tov->SettingValue("S") == 0 && tov->OnlineValid() &&
              tov->VariableValue("AI") != NO_VALUE) {
            ++triggered;
            recorder->Run([&] { tov->SetSwitchSetting("S", 1); });
          }
          return pulses().size() >= 3 && tov->SettingValue("S") == 0;
        },
        40000))
        << pulses().size() << " pulses";
    EXPECT_TRUE(lost) << "the device was lost";
    const std::vector<const cSatMeasure*> found = pulses();
    ASSERT_EQ(found.size(), 3u);
    const int n = found[0]->GetMeasureNumber();
    EXPECT_EQ(found[1]->GetMeasureNumber(), n + 1) << "the owed pulse under its own number";
    EXPECT_EQ(found[2]->GetMeasureNumber(), n + 2);
    EXPECT_NE(owedPulseAt, 0);
    EXPECT_EQ(found[1]->GetTime(), owedPulseAt) << "the owed pulse at the time it was taken, not at its fetch";
    recorder->Run([&] { collection = std::make_unique<TestCollection>(); });
  }
}

}  // namespace vell2_sim_test
}  // namespace qvtest

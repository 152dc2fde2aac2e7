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
#include "core/varcommand.h"
#include "data/winprogress.h"
#include "models/bus2/busmodels.h"
#include "models/bus2/vell2tov.h"
#include "support/testsupport.h"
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
            (std::vector<std::string>{"Fff00fb00", "T", "T", "L", "L", "Fdf00ff00", "SE", "SE", "I0c0000", "O", "O",
                                      "AR", "AR", "S", "S", "SE", "KC"}))
      << "the start-up queries, the clock off (the collection runs it), then both blocks on the first O and no "
         "switch from the announced status values";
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

}  // namespace vell2_sim_test
}  // namespace qvtest

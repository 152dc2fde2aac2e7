// The progress window's command logic against a fake window: the open-command forms, the capped
// position and the percentages shown, the counts that are no numbers, the replacement of an open window,
// the abort reported once, and the open or close that arrives while the window updates.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commandrouter.h"
#include "core/commands.h"
#include "data/winprogress.h"
#include "devices/support/busrecorder.h"

namespace winprogress_test {

// What the windows were asked, as lines: "open <message> abort=<0|1>", "update <percent>", "close".
struct Log {
  std::vector<std::string> lines;
  bool pressed = false;                        // the user has pressed the abort button
  std::function<void()> duringUpdate;          // runs inside the next update, as the event loop would
};

// The destructor logs "close", so a test sees when the owner destroys the window and not merely
// that a close was asked.
class FakeDialog : public cProgressDialog {
 public:
  explicit FakeDialog(Log& log) : log(log) {}
  ~FakeDialog() override { log.lines.push_back("close"); }
  bool Update(int percent) override {
    log.lines.push_back("update " + std::to_string(percent));
    // The action is moved into a local first, so it stays intact while it runs even if it sets a
    // new one. The line below still reads log through this dialog, so the dialog must outlive the
    // action.
    if (auto action = std::move(log.duringUpdate)) action();
    return !log.pressed;
  }

 private:
  Log& log;
};

class WinProgressTest : public ::testing::Test {
 protected:
  WinProgressTest() {
    SetCommandRouterOverride(&router);
    recorder = std::make_unique<qvtest::BusRecorder>();
    progress = std::make_unique<cWinProgress>([this](const wxString& message, bool canAbort) {
      log.lines.push_back("open " + message.utf8_string() + " abort=" + (canAbort ? "1" : "0"));
      return std::make_unique<FakeDialog>(log);
    });
  }
  ~WinProgressTest() override {
    // Torn down in reverse order, with the override removed last. A window still open logs its
    // "close" here, which works because the members, log among them, live until this body has
    // ended.
    progress.reset();
    recorder.reset();
    SetCommandRouterOverride(nullptr);
  }
  void Send(const std::string& text) { recorder->Post(std::make_unique<cCommand>(ch_Progress, text)); }
  std::vector<std::string> Aborts() const {
    std::vector<std::string> out;
    for (const std::string& line : recorder->Lines({ch_Progress}))
      if (line == "22 ProgressWindowAborted") out.push_back(line);
    return out;
  }

  cCommandRouter router;
  std::unique_ptr<qvtest::BusRecorder> recorder;
  Log log;
  std::unique_ptr<cWinProgress> progress;
};

struct OpenCase {
  const char* text;
  std::string opened;
  int total;
};

// The text after "=" splits at semicolons into count, button and message. The word has to be
// "Abort" as written, so "abort" and "No" give no button. A count that is empty or no number
// becomes NO_VALUE, yet the window opens. With the second field empty the message is passed over
// too, and "Working..." is shown.
TEST_F(WinProgressTest, OpenCommandForms) {
  // clang-format off
  const OpenCase cases[] = {
    {"ProgressWindowOpen=3;Abort;Calibrate Internal PAR", "open Calibrate Internal PAR abort=1", 3},
    {"ProgressWindowOpen=12;Abort",                       "open Working... abort=1",             12},
    {"ProgressWindowOpen=5;abort;Downloading data",       "open Downloading data abort=0",       5},
    {"ProgressWindowOpen=5;No;Downloading data",          "open Downloading data abort=0",       5},
    {"ProgressWindowOpen=5;;Downloading data",            "open Working... abort=0",             5},
    {"ProgressWindowOpen=5",                              "open Working... abort=0",             5},
    {"ProgressWindowOpen=",                               "open Working... abort=0",             NO_VALUE},
    {"ProgressWindowOpen=x;Abort;m",                      "open m abort=1",                      NO_VALUE},
  };
  // clang-format on
  for (const OpenCase& c : cases) {
    log.lines.clear();
    Send(c.text);
    ASSERT_FALSE(log.lines.empty()) << c.text;
    EXPECT_EQ(log.lines.back(), c.opened) << c.text;
    EXPECT_EQ(progress->TotalSteps(), c.total) << c.text;
    EXPECT_TRUE(progress->IsOpen());
    Send("ProgressWindowClose");
  }
  EXPECT_FALSE(progress->IsOpen());
}

struct StepCase {
  const char* what;
  const char* open;
  std::vector<const char*> steps;
  std::vector<std::string> updates;  // after the open line
  int position;
};

// The percentage is position * 100 / total, rounded down, and the window is updated when it
// changes. With 3 steps, 1 gives 33, 2 gives 66, and the third is held at 2, so there is no third
// update. With 200 steps, 1 is still 0 percent, 2 gives 1, and 3 repeats 1.
TEST_F(WinProgressTest, PositionAndPercentages) {
  // clang-format off
  const StepCase cases[] = {
    {"capped below the total",   "ProgressWindowOpen=3;Abort;x", {"1", "1", "1"},  {"update 33", "update 66"}, 2},
    {"negative right after open","ProgressWindowOpen=3;Abort;x", {"-5"},           {}, 0},
    {"not a number drops to 0",  "ProgressWindowOpen=4;Abort;x", {"2", "x", "1"},  {"update 50", "update 0", "update 25"}, 1},
    {"a total of 0 stays at 0",  "ProgressWindowOpen=0;Abort;x", {"1", "5"},       {}, 6},
    {"no total stays at 0",      "ProgressWindowOpen=x;Abort;x", {"1", "2147483647"}, {}, 2147483647},
    {"large steps in 64 bits",   "ProgressWindowOpen=2147483647;Abort;x", {"2147483646"}, {"update 99"}, 2147483646},
    {"unchanged percent",        "ProgressWindowOpen=200;Abort;x", {"1", "1", "1"}, {"update 1"}, 3},
  };
  // clang-format on
  for (const StepCase& c : cases) {
    Send(c.open);
    log.lines.clear();
    for (const char* step : c.steps) Send(std::string("ProgressWindowProgress=") + step);
    EXPECT_EQ(log.lines, c.updates) << c.what;
    // Without a usable total there is no cap: 1 and 5 after a total of 0 give 6, while 1 +
    // 2147483647 stops at the largest int instead of wrapping.
    EXPECT_EQ(progress->Position(), c.position) << c.what;
    Send("ProgressWindowClose");
  }
}

TEST_F(WinProgressTest, ProgressWithoutWindowAndOtherTextsAreIgnored) {
  Send("ProgressWindowProgress=1");
  Send("ProgressWindowCloseNow");
  recorder->Post(std::make_unique<cCommand>(ch_Unknown, "ProgressWindowOpen=3;Abort;x"));
  EXPECT_TRUE(log.lines.empty());
  EXPECT_FALSE(progress->IsOpen());
}

// The old dialog is gone before the new one is made, as "close" stands before the second "open".
// The position and the last percentage start again at 0, so 66 from the first window does not
// carry over.
TEST_F(WinProgressTest, SecondOpenReplacesTheFirst) {
  Send("ProgressWindowOpen=3;Abort;first");
  Send("ProgressWindowProgress=2");
  Send("ProgressWindowOpen=4;Abort;second");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"open first abort=1", "update 66", "close", "open second abort=1"}));
  EXPECT_EQ(progress->Position(), 0);
  EXPECT_EQ(progress->LastPercent(), 0);
}

TEST_F(WinProgressTest, AbortIsReportedOnceAndTheWindowStays) {
  Send("ProgressWindowOpen=10;Abort;x");
  log.pressed = true;
  // A step of 0 leaves the percentage at 0, so Update is not called and the pressed button goes
  // unseen.
  Send("ProgressWindowProgress=0");
  EXPECT_TRUE(Aborts().empty()) << "only a progress that changes the percentage updates the window";
  // Both steps change the percentage, to 10 and then 20, and Update returns false both times, yet
  // one report is posted.
  Send("ProgressWindowProgress=1");
  Send("ProgressWindowProgress=1");
  EXPECT_EQ(Aborts().size(), 1u);
  EXPECT_TRUE(progress->IsOpen());
  Send("ProgressWindowOpen=10;;x");
  Send("ProgressWindowProgress=1");
  EXPECT_EQ(Aborts().size(), 1u) << "a window without the button reports nothing";
}

TEST_F(WinProgressTest, OpenOrCloseDuringAnUpdateWaitsForIt) {
  Send("ProgressWindowOpen=10;Abort;x");
  // The close arrives while Update of the same dialog is still running. Destroying the dialog at
  // that point would pull it away under its own method, so the close has to take effect after
  // Update returns.
  log.duringUpdate = [this] { Send("ProgressWindowClose"); };
  Send("ProgressWindowProgress=1");
  EXPECT_EQ(log.lines, (std::vector<std::string>{"open x abort=1", "update 10", "close"}));
  EXPECT_FALSE(progress->IsOpen());
  Send("ProgressWindowOpen=10;Abort;y");
  log.duringUpdate = [this] { Send("ProgressWindowOpen=4;Abort;z"); };
  Send("ProgressWindowProgress=5");
  EXPECT_EQ(log.lines.back(), "open z abort=1");
  EXPECT_EQ(progress->TotalSteps(), 4);
}

}  // namespace winprogress_test

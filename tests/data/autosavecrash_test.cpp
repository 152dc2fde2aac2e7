// A recording process killed at random moments leaves an autosave file whose lines are whole and that holds
// every record it delivered more than 2 s before it died. The same test program is the child: started with
// QV_CRASH_CHILD set, its child case records until it is killed.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <thread>

#include "core/tools/folders.h"
#include "core/tools/timestamps.h"
#include "data/fieldtable.h"
#include "support/datafixture.h"
#include "support/failingfiles.h"
#include "support/filecheck.h"

using namespace datatest;

namespace autosavecrash_test {

// Starts this test program a second time as a recording child, kills it with SIGKILL and compares
// the autosave file it leaves with the record lines it printed. The child first tells its home and
// file name, then prints a line for each record it has posted, and HOLD once it is stuck in a
// rewrite. RunChild reads these lines from a pipe, stamps them with their arrival and decides from
// them when to kill. Lines are flushed at once, because stdout into a pipe is buffered and a kill
// would take buffered lines with it.
void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// Delivers a pulse or an online record every fourth slow tick (five a second) and prints its line.
class Feeder : public cGlobalTimer, public cCommandProcessor {
 public:
  explicit Feeder(std::function<void(int)> afterEach) : afterEach(std::move(afterEach)) { cGlobalTimer::Start(0); }
  void OnSlowTick() override {
    if (++ticks % 4 != 0) return;
    ++count;
    // Odd counts give a pulse with that number, even ones an online record with the number before:
    // 1 is pulse 1, 2 is online 1, 3 is pulse 3. The line is built before posting, because the
    // command then owns the record.
    cRecord* record = count % 2 ? static_cast<cRecord*>(Pulse(NowMs(), 1, count)) : Online(NowMs(), 1, count - 1);
    const wxString line = record->ToFileLine(false);
    PostCommand(std::make_unique<cDataDeliveryCommand>(std::unique_ptr<cDataEntry>(record)));
    Print("REC " + std::string(line.utf8_str()));
    if (afterEach) afterEach(count);
  }

 private:
  std::function<void(int)> afterEach;
  int ticks = 0;
  int count = 0;
};

TEST(AutosaveCrashChild, RecordsUntilKilled) {
  const char* how = std::getenv("QV_CRASH_CHILD");
  if (!how) GTEST_SKIP() << "runs only as the child of AutosaveCrash";
  const bool holdInRewrite = std::string(how) == "hold";
  cVariableStore store;
  cCommandRouter router;
  cCommandNameTable table;
  SetVariableStoreOverride(&store);
  SetCommandRouterOverride(&router);
  SetCommandNameTableOverride(&table);
  TestDevices devices;
  devices.Add(1);
  FailingFiles files;
  cData data;
  data.SetDevices(&devices);
  data.SetFileSystem(&files);
  const std::string folder = std::string(GetAppDataFolder().utf8_str()) + "/Quorvantel-3";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/tovautosave.tov";
  data.EnableAutosave(path);
  // pause() returns after a handled signal, so the loop keeps the rewrite stuck until SIGKILL. The
  // new file is not yet in place then.
  files.beforeReplace = [](const wxString&) {
    Print("HOLD");
    for (;;) pause();
  };
  Print("HOME " + qvtest::TestHome());
  Print("FILE " + path);
  cCommandProcessor poster;
  Feeder feeder([&](int count) {
    // The 12th record comes about 2.2 s after the first, so at least one is older than 2 s at the
    // kill. The pulse inserted below is not printed, so the parent would report its line if it
    // reached the file.
    if (!holdInRewrite || count != 12) return;
    // A merged download whose rewrite the file hook holds until the kill.
    data.SetMode(cData::kModeMerging);
    data.InsertEntry(Pulse(NowMs() - 60'000, 2, 1), false);
    poster.PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "DownloadFinished", 1, -1));
  });
  for (;;) {
    cGlobalTimerHelper::Instance()->Notify();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

using Clock = std::chrono::steady_clock;

struct ChildRun {
  std::vector<std::pair<Clock::time_point, std::string>> records;  // printed lines with their arrival
  std::string home, file;
  Clock::time_point killedAt;
};

// Runs the child, kills it killDelay after its first record (or once it holds in the rewrite).
ChildRun RunChild(bool hold, std::chrono::milliseconds killDelay) {
  ChildRun run;
  setenv("QV_CRASH_CHILD", hold ? "hold" : "plain", 1);
  qvtest::ChildProcess child =
      qvtest::StartProcess({"/proc/self/exe", "--gtest_filter=AutosaveCrashChild.RecordsUntilKilled"}, false);
  unsetenv("QV_CRASH_CHILD");
  if (child.pid < 0) return run;
  std::string buffer;
  std::optional<Clock::time_point> killAt;
  const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(30);
  // Takes whole lines out of the buffer and leaves a begun one there: from "REC a\nREC b" it
  // records a, and REC b waits for the next chunk.
  auto takeLines = [&](Clock::time_point at) {
    for (size_t end; (end = buffer.find('\n')) != std::string::npos; buffer.erase(0, end + 1)) {
      const std::string line = buffer.substr(0, end);
      if (line.rfind("REC ", 0) == 0) {
        run.records.emplace_back(at, line.substr(4));
        if (!hold && !killAt) killAt = at + killDelay;
      } else if (line.rfind("HOME ", 0) == 0) {
        run.home = line.substr(5);
      } else if (line.rfind("FILE ", 0) == 0) {
        run.file = line.substr(5);
      } else if (line == "HOLD" && !killAt) {
        killAt = at + killDelay;
      }
    }
  };
  for (;;) {
    const Clock::time_point now = Clock::now();
    if ((killAt && now >= *killAt) || now >= giveUp) break;
    // The cast below cuts off fractions of a millisecond, so one is added: with 0.4 ms left, poll
    // waits 1 ms instead of returning at once in a busy loop.
    const auto wait = killAt ? *killAt - now : std::chrono::milliseconds(100);
    pollfd fd{child.out, POLLIN, 0};
    if (poll(&fd, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1) > 0) {
      char chunk[4096];
      const ssize_t n = read(child.out, chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, size_t(n));
      takeLines(Clock::now());
    }
  }
  kill(child.pid, SIGKILL);
  run.killedAt = Clock::now();
  waitpid(child.pid, nullptr, 0);
  // The child is dead and its end of the pipe closed, so reading stops at end of file. Lines found
  // now get the kill time and thus age zero: they count as printed but are not demanded from the
  // file.
  char chunk[4096];
  for (ssize_t n; (n = read(child.out, chunk, sizeof chunk)) > 0;) buffer.append(chunk, size_t(n));
  takeLines(run.killedAt);
  close(child.out);
  return run;
}

TEST(AutosaveCrash, EveryLineButTheLastIsWholeAndOldRecordsSurvive) {
  std::mt19937 random(9);
  struct Run {
    const char* name;
    bool hold;
  };
  for (const Run& r :
       {Run{"killed while recording", false}, Run{"killed again", false}, Run{"killed inside a rewrite", true}}) {
    SCOPED_TRACE(r.name);
    // A plain run is killed 2100 to 2599 ms after the first record, which puts that one past the 2
    // s limit. The fixed seed repeats the same delays whenever the test runs.
    const auto delay = std::chrono::milliseconds(r.hold ? random() % 200 : 2100 + random() % 500);
    const ChildRun run = RunChild(r.hold, delay);
    ASSERT_FALSE(run.file.empty());
    ASSERT_FALSE(run.records.empty());
    const std::string bytes = ReadBytes(run.file);
    wxArrayString lines;
    size_t start = 0;
    // Splits at complete line ends, so a last line cut off by the kill is left out of the checks.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.Add(wxString::FromUTF8(bytes.substr(start, end - start)));
    const cFieldTable table(lines);
    ASSERT_GE(table.LineCount(), 2);
    EXPECT_EQ(table.Field(0, 3, true), "QVAS1255");
    EXPECT_EQ(table.Field(1, 2, true), "D");
    std::set<std::string> printed, inFile;
    for (const auto& [at, line] : run.records) printed.insert(line);
    for (int row = 2; row < table.LineCount(); ++row) {
      const std::string line(lines[size_t(row)].utf8_str());
      inFile.insert(line);
      const wxString tag = table.Field(row, 2, true);
      // Any tag besides these three expects -1 fields, which makes the row fail.
      EXPECT_EQ(table.FieldCount(row), tag == "F" ? 14 : tag == "O" ? 8 : tag == "SCHS" ? 4 : -1) << line;
      // The automatic chart start is the one line that the child does not print.
      EXPECT_TRUE(tag == "SCHS" || printed.count(line)) << "not a whole record line: " << line;
    }
    int old = 0;
    for (const auto& [at, line] : run.records) {
      if (run.killedAt - at <= std::chrono::seconds(2)) continue;
      ++old;
      EXPECT_TRUE(inFile.count(line)) << "lost: " << line;
    }
    // Without an old record the loop above would pass without checking anything.
    EXPECT_GT(old, 0);
    std::error_code ignored;
    if (!run.home.empty()) std::filesystem::remove_all(run.home, ignored);
  }
}

}  // namespace autosavecrash_test

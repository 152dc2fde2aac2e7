// The program opening a data file of 100,000 records from its command line, against a bare start with
// "/OFFLINE": the Release program is started on the display (Xvfb) in interleaved rounds, each run in a fresh
// home folder, and its CPU time (all threads) is read when its main window shows the file in its title (the
// bare start: when the window is there) and once it has settled (no more than 5 ms in 0.5 s). The target is
// the open at most 0.5 s of CPU beyond the bare start; the best of the rounds counts.
//
//   QV_PROGRAM   the program (default: app/quorvantel of this build folder)
//   QV_BASELINE  another build of it, measured in the same rounds (an earlier commit, say)
//   QV_ROUNDS    rounds (default 7)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <benchmark/benchmark.h>

#include "bench/benchmain.h"
#include "bench/mixedrecordsfile.h"

namespace {

constexpr int kRecords = 100'000;
constexpr double kTargetSeconds = 0.5;
constexpr double kSettledSeconds = 0.5, kSettledCpu = 0.005;
constexpr double kGiveUpSeconds = 60;

namespace fs = std::filesystem;

// CPU time of every thread of the process so far, from the scheduler's nanosecond counts.
double CpuSeconds(pid_t pid) {
  double total = 0;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return total;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
    double ns = 0;
    if (stat >> ns) total += ns / 1e9;
  }
  closedir(dir);
  return total;
}

// Windows of the runs come and go between the query of the tree and the look at one of them.
int IgnoreVanishedWindow(Display*, XErrorEvent*) { return 0; }

// Whether a viewable top-level window of the display has a name that holds wanted.
bool WindowNamed(Display* display, const std::string& wanted) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  bool found = false;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    XTextProperty name;
    if (!XGetWMName(display, children[i], &name) || !name.value) continue;
    found = std::string(reinterpret_cast<const char*>(name.value), name.nitems).find(wanted) != std::string::npos;
    XFree(name.value);
  }
  if (children) XFree(children);
  return found;
}

struct cRun {
  double ready = 0, settled = 0;
  bool ok = false;
};

// One start of the program with its argument in a fresh home folder, until it settled; then it is ended.
cRun RunOnce(Display* display, const std::string& program, const std::string& argument, const std::string& title) {
  cRun run;
  char folder[] = "/tmp/qv-programopen-XXXXXX";
  if (!mkdtemp(folder)) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", folder, 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) unsetenv(name);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto began = std::chrono::steady_clock::now();
  const auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
  while (elapsed() < kGiveUpSeconds && !WindowNamed(display, title))
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (elapsed() < kGiveUpSeconds) {
    run.ready = CpuSeconds(pid);
    double last = run.ready;
    while (elapsed() < kGiveUpSeconds) {
      std::this_thread::sleep_for(std::chrono::duration<double>(kSettledSeconds));
      const double now = CpuSeconds(pid);
      if (now - last <= kSettledCpu) break;
      last = now;
    }
    run.settled = last;
    run.ok = true;
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  fs::remove_all(folder);
  return run;
}

struct cVariant {
  const char* name;
  std::string program, argument, title;
  cRun best{1e9, 1e9, false};
};

void CompareWithBareStart() {
  const char* shown = std::getenv("DISPLAY");
  Display* display = shown ? XOpenDisplay(shown) : nullptr;
  if (!display) {
    std::printf("no display: run it under xvfb-run -a\n");
    return;
  }
  XSetErrorHandler(IgnoreVanishedWindow);
  const fs::path self = fs::canonical("/proc/self/exe");
  const char* given = std::getenv("QV_PROGRAM");
  const std::string program = given ? given : (self.parent_path().parent_path() / "app" / "quorvantel").string();
  const char* baseline = std::getenv("QV_BASELINE");
  const int rounds = std::getenv("QV_ROUNDS") ? std::max(1, std::atoi(std::getenv("QV_ROUNDS"))) : 7;
  const fs::path file = fs::temp_directory_path() / "qv-programopen-bench.tov";
  benchsupport::WriteMixedRecordsFile(file.string(), kRecords);
  // The bare window's title is the program's name and version; with the file it ends in the file's name.
  const std::string fileTitle = " - " + file.filename().string();
  std::vector<cVariant> variants = {{"bare start", program, "/OFFLINE", "Quorvantel-3"},
                                    {"open 100k", program, file.string(), fileTitle}};
  if (baseline) {
    variants.push_back({"baseline bare", baseline, "/OFFLINE", "Quorvantel-3"});
    variants.push_back({"baseline open", baseline, file.string(), fileTitle});
  }
  for (int round = 0; round < rounds; ++round)
    for (cVariant& variant : variants) {
      const cRun run = RunOnce(display, variant.program, variant.argument, variant.title);
      if (!run.ok) {
        std::printf("%s: the window never came\n", variant.name);
        continue;
      }
      variant.best.ok = true;
      variant.best.ready = std::min(variant.best.ready, run.ready);
      variant.best.settled = std::min(variant.best.settled, run.settled);
    }
  XCloseDisplay(display);
  std::printf("best of %d interleaved rounds, CPU seconds of the whole process:\n", rounds);
  for (const cVariant& variant : variants)
    std::printf("%-14s window ready %.3f s, settled %.3f s\n", variant.name, variant.best.ready,
                variant.best.settled);
  bool missed = false;
  for (size_t pair = 0; pair + 1 < variants.size(); pair += 2) {
    const cVariant &bare = variants[pair], &open = variants[pair + 1];
    if (!bare.best.ok || !open.best.ok) {
      missed = true;
      continue;
    }
    const double ready = open.best.ready - bare.best.ready, settled = open.best.settled - bare.best.settled;
    std::printf("%s: the open costs %.3f s over the bare start when ready, %.3f s settled (target at most %.1f)\n",
                pair == 0 ? "program" : "baseline", ready, settled, kTargetSeconds);
    if (pair == 0 && std::max(ready, settled) > kTargetSeconds) missed = true;
  }
  fs::remove(file);
  if (missed) std::printf("target missed\n");
}

[[maybe_unused]] const bool kComparedAfterwards = RunAfterBenchmarks(CompareWithBareStart);

}  // namespace

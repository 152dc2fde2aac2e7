// One whole device search on the real 10 ms timer against the simulator: a silent pty, a pty with bus devices
// at 3 and 7 and a silent port on 127.0.0.1. The search is as long as its slowest port in ticks; the wall
// time shows whether the timer keeps its pace while every port is probed ("pace" is wall time over ticks x 10
// ms).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "bench/quietstdout.h"
#include "comm/comproc.h"
#include "comm/founddevice.h"
#include "comm/ports/networkporttable.h"
#include "comm/ports/serialnodes.h"
#include "comm/tovsearch.h"
#include "comm/tovsearchinforeceiver.h"
#include "core/devicecollection.h"

namespace {

const char kLines[] = R"([
  {"name": "silent", "kind": "pty", "instruments": []},
  {"name": "two", "kind": "pty", "instruments": [
    {"name": "bus3", "model": "bus_device", "address": 3},
    {"name": "bus7", "model": "bus_device", "address": 7}]},
  {"name": "net", "kind": "tcp", "instruments": []}
])";

// The simulator serving the three lines, as a child process; its banner names where each line is.
class Simulator {
 public:
  Simulator() {
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path();
    lines = (std::filesystem::temp_directory_path() / ("qv_devicesearch_bench" + std::to_string(getpid()) + ".json"))
                .string();
    std::ofstream(lines) << kLines;
    int out[2];
    if (pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      const std::string script = (root / "tests/sim/tovsim.py").string();
      execl("/usr/bin/python3", "python3", "-u", script.c_str(), "--lines", lines.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    stream = fdopen(out[0], "r");
    char buffer[512];
    while (stream && std::fgets(buffer, sizeof buffer, stream)) {
      std::istringstream words(buffer);
      std::string word, name, kind, where;
      words >> word;
      if (word == "READY") break;
      if (words >> name >> kind >> where && word == "LINE") served[name] = where;
    }
  }
  ~Simulator() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    if (stream) std::fclose(stream);
    std::filesystem::remove(lines);
  }
  std::string Where(const std::string& name) const { return served.count(name) ? served.at(name) : ""; }

 private:
  std::string lines;  // the simulator's table of lines
  pid_t pid = -1;
  std::FILE* stream = nullptr;
  std::map<std::string, std::string> served;
};

class Receiver : public cTovSearchInfoReceiver {
 public:
  explicit Receiver(wxEventLoopBase* loop) : loop(loop) {}
  bool OnSearchFinished(const wxString& text) override {
    if (text == "COMPLETED" || text == "FAILED" || text == "FORCEOFFLINE") {
      result = text.ToStdString();
      loop->Exit();
    }
    return false;
  }
  bool ConfigureFoundDevices(std::vector<cFoundDevice>*) override { return true; }
  std::string result;

 private:
  wxEventLoopBase* loop;
};

class Collection : public cDeviceCollection {
 public:
  int DeviceIndex(int) const override { return -1; }
  bool IsVirtualDevice(int) const override { return true; }
  void SelectAdjacentDevice(bool) override {}
  bool CreateDeviceFromId(int, const cFoundDevice&) override { return ++created, true; }
  int created = 0;
};

// Counts the fast ticks the timer delivers while the search runs.
class TickCounter : public cGlobalTimer {
 public:
  TickCounter() { Start(50); }
  void OnFastTick() override { ++ticks; }
  long ticks = 0;
};

void BM_WholeSearchOnTheRealTimer(benchmark::State& state) {
  Simulator sim;
  const std::string net = sim.Where("net");
  if (sim.Where("silent").empty() || sim.Where("two").empty() || net.empty()) {
    state.SkipWithError("the simulator did not start");
    return;
  }
  SetSerialDeviceNodes({sim.Where("silent"), sim.Where("two")});
  AddNetworkPort("127.0.0.1", std::stoi(net.substr(net.find(':') + 1)));
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  cGlobalTimerHelper::SetClock(nullptr);
  auto quiet = std::make_unique<cQuietStdout>();  // the search's outage lines
  long ticks = 0;
  double seconds = 0;
  std::string result;
  int created = 0;
  for (auto _ : state) {
    cComProc proc;
    TickCounter counter;
    Receiver receiver(loop.get());
    Collection devices;
    const auto start = std::chrono::steady_clock::now();
    new cTovSearch(&devices, &receiver, wxArrayInt(), false);  // deletes itself with its result word
    cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
    loop->Run();
    cGlobalTimerHelper::Instance()->Stop();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    ticks = counter.ticks;
    result = receiver.result;
    created = devices.created;
  }
  quiet.reset();
  SetSerialDeviceNodes({});
  if (result != "COMPLETED" || created != 2) state.SkipWithError(("search ended " + result).c_str());
  state.counters["ticks"] = double(ticks);
  state.counters["pace"] = seconds / (double(ticks) * cGlobalTimerHelper::periodMs / 1000.0);
}
BENCHMARK(BM_WholeSearchOnTheRealTimer)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

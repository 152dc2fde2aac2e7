// Loading a data file of 100,000 records that the project's writer made (pulses with extra values and traces,
// online lines, marks) without windows: through the open dialog (mode 1) and as a named file (mode 4). The
// target is each load at most a third of the time of python3's csv.reader over the same rows, warm and as the
// first load of a fresh process; after the benchmarks it prints the times in interleaved rounds, the ratios and
// the page faults. Then the memory: the resident bytes a record costs after loading 1,000,000 short pulses, and
// at the peak of the load (targets 200 and 320), each in a fresh process.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <wx/fileconf.h>

#include "bench/benchmain.h"
#include "bench/mixedrecordsfile.h"
#include "bench/quietloaddevices.h"
#include "core/tools/novalue.h"
#include "data/loaddevices.h"
#include "data/satmeasure.h"
#include "data/windata.h"

namespace {

using benchsupport::cNoTimer;
using benchsupport::cQuietDevices;

constexpr int kRecords = 100'000;
constexpr int kMemoryRecords = 1'000'000;
constexpr double kSpeedTarget = 3;
constexpr double kResidentTarget = 200, kPeakTarget = 320;
// A child process measures one thing: the environment names it and the file, which the parent wrote.
const char* const kChildTask = "QV_DATAREADER_TASK";
const char* const kChildFile = "QV_DATAREADER_FILE";

class cOpenPrompts : public cDataPrompts {
 public:
  explicit cOpenPrompts(wxString path) : path(std::move(path)) {}
  eAnswer AskYesNoCancel(wxWindow*, const wxString&, const wxString&) override { return a_No; }
  bool AskOkCancel(wxWindow*, const wxString&, const wxString&) override { return true; }
  void ShowMessage(wxWindow*, const wxString&, const wxString&) override {}
  bool ChooseOpenFile(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&, wxString& chosen,
                      int& filter) override {
    chosen = path;
    filter = 0;
    return true;
  }
  bool ChooseSaveFile(wxWindow*, const wxString&, const wxString&, const wxString&, wxString&, int&) override {
    return false;
  }
  bool ChooseFolder(wxWindow*, const wxString&, wxString&) override { return false; }
  int ChooseMergeDistance(wxWindow*) override { return 0; }
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow*, const wxString&) override { return nullptr; }

 private:
  wxString path;
};

const std::string& FilePath() {
  static const std::string path = [] {
    if (const char* given = std::getenv(kChildFile)) return std::string(given);
    const std::string file = (std::filesystem::temp_directory_path() / "qv-datareader-bench.tov").string();
    benchsupport::WriteMixedRecordsFile(file, kRecords);
    return file;
  }();
  return path;
}

struct cLoader {
  cLoader()
      : prompts(wxString::FromUTF8(FilePath())),
        config("qvbench", "", (std::filesystem::temp_directory_path() / "qv-datareader-bench.ini").string(), "",
               wxCONFIG_USE_LOCAL_FILE),
        data(prompts, devices, timer, &config) {}
  cQuietDevices devices;
  cOpenPrompts prompts;
  cNoTimer timer;
  wxFileConfig config;
  cWinData data;
};

void BM_LoadThroughDialog(benchmark::State& state) {
  cLoader loader;
  for (auto _ : state) {
    if (!loader.data.LoadWithDialog(nullptr)) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(loader.data.Entries().GetCount());
  }
  state.counters["records"] = loader.data.Entries().GetCount();
}
BENCHMARK(BM_LoadThroughDialog)->Unit(benchmark::kMillisecond)->Iterations(3);

// A loader of its own for each load, as the program starts one for the command line: in one loader every named
// load would queue its lines behind the last one's, which nothing takes here.
void BM_LoadNamedFile(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto loader = std::make_unique<cLoader>();
    state.ResumeTiming();
    if (!loader->data.LoadFile(wxString::FromUTF8(FilePath()))) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(loader->data.Entries().GetCount());
    state.PauseTiming();
    loader.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadNamedFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// 1,000,000 short pulses, each its own measure number, as the writer writes them.
const std::string& PulseFilePath() {
  static const std::string path = [] {
    const std::string file = (std::filesystem::temp_directory_path() / "qv-datareader-pulses.tov").string();
    std::ofstream out(file, std::ios::binary);
    out << "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file\r\n";
    const int64_t start = 1614859200000;
    for (int i = 0; i < kMemoryRecords; ++i) {
      const cSatMeasure pulse(start + int64_t(i) * 250, 1, 26, i + 1, 400 + i % 100, 1000, 250, 235, 84, NO_VALUE,
                              false, ' ', true);
      out << pulse.ToFileBytes(false) << "\r\n";
    }
    return file;
  }();
  return path;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

long PageFaults() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// The process's resident or peak resident bytes ("VmRSS", "VmHWM").
long StatusBytes(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string name;
  long kib = 0;
  while (status >> name) {
    if (name == std::string(key) + ":") {
      status >> kib;
      return kib * 1024;
    }
    std::getline(status, name);
  }
  return 0;
}

// Best of rounds loads of one mode. The dialog loads replace the data set of one loader, as a user opens one
// file after another; each named load, the command line's, starts a loader of its own, as the program does.
double BestLoadSeconds(bool named, int rounds) {
  double best = 1e9;
  auto dialogLoader = std::make_unique<cLoader>();
  for (int i = 0; i < rounds; ++i) {
    if (named) {
      dialogLoader.reset();
      cLoader loader;
      const auto start = std::chrono::steady_clock::now();
      loader.data.LoadFile(wxString::FromUTF8(FilePath()));
      best = std::min(best, Seconds(start));
    } else {
      const auto start = std::chrono::steady_clock::now();
      dialogLoader->data.LoadWithDialog(nullptr);
      best = std::min(best, Seconds(start));
    }
  }
  return best;
}

// The work of a child: "first1"/"first4" prints the time and the page faults of the first load, "memory" the
// resident bytes per record after the load and at its peak.
void RunChild(const std::string& task) {
  if (task == "memory") {
    cLoader loader;
    const long before = StatusBytes("VmRSS");
    loader.data.LoadWithDialog(nullptr);
    const long after = StatusBytes("VmRSS"), peak = StatusBytes("VmHWM");
    std::printf("%d %ld %ld\n", loader.data.Entries().GetCount(), after - before, peak - before);
    return;
  }
  const long faults = PageFaults();
  const auto start = std::chrono::steady_clock::now();
  cLoader loader;
  if (task == "first4")
    loader.data.LoadFile(wxString::FromUTF8(FilePath()));
  else
    loader.data.LoadWithDialog(nullptr);
  std::printf("%.6f %ld\n", Seconds(start), PageFaults() - faults);
}

// Runs this program as a child for task over file; its one line of output.
std::string Child(const std::string& task, const std::string& file) {
  const std::string command = std::string(kChildTask) + "=" + task + " " + kChildFile + "=" + file +
                              " /proc/" + std::to_string(getpid()) + "/exe --benchmark_filter=NONE 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out = buffer;
    pclose(pipe);
  }
  return out;
}

// python3's csv.reader over the file: best of five and its rows.
double PythonSeconds(const std::string& file, long& rows) {
  const std::string command = "/usr/bin/python3 " + std::string(QV_BENCH_DIR) + "/datareader_csv.py " + file;
  double python = 0;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (fscanf(pipe, "%lf %ld", &python, &rows) != 2) python = 0;
    pclose(pipe);
  }
  return python;
}

// Both modes against python3's csv.reader over the same rows, in interleaved rounds on one core, then the
// memory of the large load.
void CompareWithPython() {
  if (const char* task = std::getenv(kChildTask)) {
    RunChild(task);
    return;
  }
  double mode1 = 1e9, mode4 = 1e9, python = 1e9, first1 = 1e9, first4 = 1e9;
  long rows = 0, faults1 = 0, faults4 = 0;
  for (int round = 0; round < 3; ++round) {
    mode1 = std::min(mode1, BestLoadSeconds(false, 5));
    mode4 = std::min(mode4, BestLoadSeconds(true, 5));
    python = std::min(python, PythonSeconds(FilePath(), rows));
    double seconds = 0;
    long faults = 0;
    if (std::sscanf(Child("first1", FilePath()).c_str(), "%lf %ld", &seconds, &faults) == 2 && seconds < first1) {
      first1 = seconds;
      faults1 = faults;
    }
    if (std::sscanf(Child("first4", FilePath()).c_str(), "%lf %ld", &seconds, &faults) == 2 && seconds < first4) {
      first4 = seconds;
      faults4 = faults;
    }
  }
  std::printf("python3 csv.reader best: %.4f s over %ld rows\n", python, rows);
  bool missed = python <= 0 || python >= 1e9;
  const struct {
    const char* what;
    double seconds;
  } loads[] = {{"mode 1, warm", mode1}, {"mode 4, warm", mode4}, {"mode 1, first load", first1},
               {"mode 4, first load", first4}};
  for (const auto& load : loads) {
    const double ratio = python / load.seconds;
    std::printf("%-20s %.4f s: %.2fx python3 (target at least %.0fx)\n", load.what, load.seconds, ratio, kSpeedTarget);
    if (ratio < kSpeedTarget) missed = true;
  }
  std::printf("page faults of a first load: mode 1 %ld, mode 4 %ld\n", faults1, faults4);

  int records = 0;
  long resident = 0, peak = 0;
  if (std::sscanf(Child("memory", PulseFilePath()).c_str(), "%d %ld %ld", &records, &resident, &peak) == 3 &&
      records > 0) {
    const double perRecord = double(resident) / records, peakPerRecord = double(peak) / records;
    std::printf("%d records loaded: %.0f resident bytes a record (target at most %.0f), %.0f at the peak (at most "
                "%.0f)\n",
                records, perRecord, kResidentTarget, peakPerRecord, kPeakTarget);
    if (perRecord > kResidentTarget || peakPerRecord > kPeakTarget) missed = true;
  } else {
    std::printf("memory not measured\n");
    missed = true;
  }
  if (missed) std::printf("target missed\n");
}

[[maybe_unused]] const bool kComparedAfterwards = RunAfterBenchmarks(CompareWithPython);

}  // namespace

// Loading a data file of 100,000 records that the project's writer made (pulses with extra values and traces,
// online lines, marks) without windows: through the open dialog (mode 1) and as a named file (mode 4). The
// target is mode 1 at most the time of python3's csv.reader over the same rows; after the benchmarks it prints
// both, the ratio and the peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <benchmark/benchmark.h>
#include <wx/fileconf.h>

#include "bench/benchmain.h"
#include "bench/quietloaddevices.h"
#include "core/tools/novalue.h"
#include "data/loaddevices.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "data/windata.h"

namespace {

using benchsupport::cNoTimer;
using benchsupport::cQuietDevices;

constexpr int kRecords = 100'000;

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
    const std::string file = (std::filesystem::temp_directory_path() / "qv-datareader-bench.tov").string();
    std::ofstream out(file, std::ios::binary);
    out << "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file\r\n";
    const int64_t start = 1614859200000;
    for (int i = 0; i < kRecords; ++i) {
      const int64_t t = start + int64_t(i) * 250;
      std::unique_ptr<cRecord> record;
      if (i % 100 == 0) {
        record = std::make_unique<cSync>(t, i % 200 == 0 ? kSyncChartStart : kSyncUserComment, "mark", "text");
      } else if (i % 10 == 0) {
        auto pulse = std::make_unique<cSatMeasure>(t, 1, 26, i, 500 + i % 7, 1000, 250, 235, 84, NO_VALUE, 300, 1200,
                                                   false, ' ', true);
        pulse->AddExtraValues({45, 46}, {125, -33});
        std::vector<int32_t> trace(40);
        for (size_t s = 0; s < trace.size(); ++s) trace[s] = int32_t(500 + 10 * s);
        pulse->SetSatGraph(std::make_unique<cMultiOnlineMeasure>(t, 1, 26, i, 10, 1, std::move(trace)));
        record = std::move(pulse);
      } else {
        record = std::make_unique<cOnlineMeasure>(t, 1, 26, i, 100 + i % 50, 235, 400 + i % 13);
      }
      out << record->ToFileLine(false).utf8_string() << "\r\n";
    }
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

void BM_LoadNamedFile(benchmark::State& state) {
  cLoader loader;
  for (auto _ : state) {
    if (!loader.data.LoadFile(wxString::FromUTF8(FilePath()))) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(loader.data.Entries().GetCount());
  }
}
BENCHMARK(BM_LoadNamedFile)->Unit(benchmark::kMillisecond)->Iterations(3);

double BestDialogLoadSeconds() {
  cLoader loader;
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    loader.data.LoadWithDialog(nullptr);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Mode 1 against python3's csv.reader over the same rows, with the peak memory.
void CompareWithPython() {
  const double mode1 = BestDialogLoadSeconds();
  const std::string script = (std::filesystem::path(__FILE__).parent_path() / "datareader_csv.py").string();
  const std::string command = "/usr/bin/python3 " + script + " " + FilePath();
  double python = 0;
  long rows = 0;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    if (fscanf(pipe, "%lf %ld", &python, &rows) != 2) python = 0;
    pclose(pipe);
  }
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "mode 1 best of 5: %.3f s; python3 csv.reader best of 5: %.3f s over %ld rows; ratio %.2f "
      "(target at most 1); peak RSS %ld MiB\n",
      mode1, python, rows, python > 0 ? mode1 / python : 0.0, usage.ru_maxrss / 1024);
  if (python <= 0 || mode1 > python) std::printf("target missed\n");
}

[[maybe_unused]] const bool kComparedAfterwards = RunAfterBenchmarks(CompareWithPython);

}  // namespace

// The device log opens and closes its file for every line; ten busy ports write about 1,000 lines a second,
// and the log must keep up with at least 5,000.
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <wx/init.h>
#include "core/tools/devicelog.h"

namespace {

constexpr double kLinesPerSecondWanted = 5000;

// A private HOME, so that the log lands in a throw-away documents folder.
struct PrivateHome {
  PrivateHome() {
    char tmpl[] = "/tmp/qvbench-home-XXXXXX";
    if (mkdtemp(tmpl)) folder = tmpl;
    setenv("HOME", folder.c_str(), 1);
    for (const char* var : {"XDG_CONFIG_HOME", "XDG_DOCUMENTS_DIR"}) unsetenv(var);
  }
  ~PrivateHome() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  std::string folder;
};

void BM_WriteDeviceLog(benchmark::State& state) {
  static PrivateHome home;
  static wxInitializer wx;
  StartDeviceLog();
  const wxString line =
      "CS8"
      "01"
      "07"
      "30314B54313233343536373839414243444546300D";
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) WriteDeviceLog(line);
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  if (double(state.iterations()) < kLinesPerSecondWanted * took.count())
    state.SkipWithError("the device log writes fewer than 5,000 lines per second");
  state.counters["lines_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteDeviceLog)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

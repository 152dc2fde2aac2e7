// The chart page's export of a record of 10^5 and 10^6 values (the rebuild bench's data set) with all three
// time columns. Target: linear in time and memory, so 10^6 values take about 10 times the time and heap of
// 10^5. The heap figure is the most the export held beyond the data set; the ratios print at the end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "bench/chartset.h"
#include "bench/heappeak.h"
#include "charts/chartexport.h"

namespace {

using chartbench::cChartSet;

struct cExportFigure {
  double seconds = 0;  // the fastest run
  long peakBytes = 0;
  int64_t values = 0;
};
std::map<int64_t, cExportFigure> figures;

// Entries that carry about the values asked for: 49 of every 50 carry 10, the 50th 20 samples.
int EntriesFor(int64_t values) { return int(values * 50 / (49 * 10 + 20)); }

void BM_ChartExport(benchmark::State& state) {
  cChartSet set(EntriesFor(state.range(0)));
  const std::string path = "/tmp/bench_chartexport_" + std::to_string(getpid()) + ".csv";
  const cExportTimeColumns columns = cExportTimeColumns::FromDigit(7);
  const int last = set.data.Entries().GetCount();
  const std::vector<int> shownTypes(chartbench::kTypes.begin(), chartbench::kTypes.end());
  cExportFigure& figure = figures[state.range(0)];
  figure.values = set.valueCount;
  figure.seconds = 1e300;
  for (auto _ : state) {
    StartHeapPeak();
    const auto begin = std::chrono::steady_clock::now();
    const eExportFileResult result =
        WriteChartExport(set.data.Entries(), 0, last, chartbench::kChannels, shownTypes, columns, path);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    if (result != ef_Written) state.SkipWithError("the export file was not written");
    figure.seconds = std::min(figure.seconds, took.count());
    figure.peakBytes = std::max(figure.peakBytes, HeapPeakBytes());
  }
  std::remove(path.c_str());
  state.counters["peak_MB"] = double(figure.peakBytes) / 1e6;
  state.SetItemsProcessed(state.iterations() * set.valueCount);
}
BENCHMARK(BM_ChartExport)->Arg(100'000)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const auto small = figures.find(100'000), large = figures.find(1'000'000);
  if (small != figures.end() && large != figures.end()) {
    const double values = double(large->second.values) / double(small->second.values);
    std::printf("10^6 / 10^5 values (x%.2f): time x%.2f, peak heap x%.2f (%.1f MB / %.1f MB)\n", values,
                large->second.seconds / small->second.seconds,
                double(large->second.peakBytes) / double(small->second.peakBytes), large->second.peakBytes / 1e6,
                small->second.peakBytes / 1e6);
  }
  return 0;
}

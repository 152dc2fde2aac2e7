// The chart pages' series rebuild without windows: one record of 10^4, 10^5 and 10^6 entries of 4 channels
// carrying 10 shown types, every 50th entry a multi-sample one. Targets: 10^5 entries under 20 ms on one
// core (a rebuild holds the window every 30 slow ticks), and 10^6 at most 12 times as long as 10^5.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/chartset.h"
#include "charts/chartseries.h"

namespace {

using chartbench::cChartSet;

void BM_ChartSeriesRebuild(benchmark::State& state) {
  cChartSet set(int(state.range(0)));
  cChartSeriesBuilder builder;
  std::vector<std::unique_ptr<cGraphSeries>> series;
  int64_t start = 0;
  // The page rebuilds the same record again and again: time the rebuilds after the first.
  builder.Build(set.data, set.request, series, start);
  for (auto _ : state) {
    builder.Build(set.data, set.request, series, start);
    benchmark::DoNotOptimize(series.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChartSeriesRebuild)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

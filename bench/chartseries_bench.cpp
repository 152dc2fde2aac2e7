// The chart pages' series rebuild without windows: one record of 10^4, 10^5 and 10^6 entries of 4 channels
// carrying 10 shown types, every 50th entry a multi-sample one. Targets: 10^5 entries under 20 ms on one
// core (a rebuild holds the window every 30 slow ticks), and 10^6 at most 12 times as long as 10^5.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/dataobjectbus.h"
#include "charts/chartseries.h"
#include "data/data.h"
#include "data/onlinemeasure.h"
#include "data/sync.h"

namespace {

using namespace databench;

// Ten value types a record of this set carries.
const std::vector<int32_t> kTypes = {1, 2, 3, 6, 7, 8, 10, 11, 19, 20};

struct cChartSet {
  explicit cChartSet(int count) {
    data.InsertEntry(new cSync(kStart, kSyncChartStart, "Chart start", ""), true);
    for (int i = 0; i < count; ++i) {
      const int64_t t = kStart + 1 + int64_t(i) * 10;
      const int device = 1 + i % 4;
      if (i % 50 == 49) {
        data.InsertEntry(new cMultiOnlineMeasure(t, device, 26, i, 10, 1, std::vector<int32_t>(20, 300)), true);
        continue;
      }
      std::vector<int32_t> values(kTypes.size());
      for (size_t k = 0; k < values.size(); ++k) values[k] = int32_t(i % 1000 + k);
      data.InsertEntry(new cUniversalOnlineMeasure(t, device, 26, i, kTypes, values), true);
    }
    request.kind = ck_Chart;
    request.record = 0;
    request.currentChannel = 1;
    request.filter = cChartFilter::Make(true, false, {1, 2, 3, 4}, {kTypes.begin(), kTypes.end()});
  }
  Bus bus;
  cData data;
  cChartRequest request;
};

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

// Batch engines on the shared timer: 1, 5 and 20 engines, each running a two-line loop with rapid execution,
// ticked together as the global timer ticks them; the worst tick is the figure to watch (target: under 2 ms
// for all engines together on one core). And the temporary engine of every exec request (target: under 1 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/benchbus.h"
#include "core/globaltimer.h"
#include "engine/run/batchengine.h"

namespace {

wxArrayString Loop() {
  wxArrayString lines;
  lines.Add("while 1");
  lines.Add("inc $n");
  lines.Add("wend");
  return lines;
}

void BM_EnginesOnOneTimer(benchmark::State& state) {
  cBenchBus bus;
  std::vector<std::unique_ptr<cBatchEngine>> engines;
  for (int64_t i = 0; i < state.range(0); ++i) {
    engines.push_back(std::make_unique<cBatchEngine>(true));
    engines.back()->SetSourceLines(Loop());
    engines.back()->Run();
    engines.back()->SetRapidExecution(true);
  }
  cGlobalTimerHelper* timer = cGlobalTimerHelper::Instance();
  timer->Stop();  // ticked here only
  double worstMs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    timer->TickClients(true);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worstMs = std::max(worstMs, ms);
  }
  state.counters["worst_tick_ms"] = worstMs;
  state.counters["engines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EnginesOnOneTimer)->Arg(1)->Arg(5)->Arg(20);

void BM_TemporaryEngine(benchmark::State& state) {
  cBenchBus bus;
  wxArrayString line;
  line.Add("$a = 1");
  for (auto _ : state) {
    cBatchEngine engine(true, eCommandLineSource::Http);
    engine.SetSourceLines(line);
    engine.Step();
  }
}
BENCHMARK(BM_TemporaryEngine)->Unit(benchmark::kMicrosecond);

}  // namespace

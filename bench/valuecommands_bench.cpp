// Object commands of programs that handle their own data: Buffer.GetAvg over 100 000 rows of 5 columns
// (target: under 5 ms), and Str.Append checked while its program compiles and then carried out (target:
// under 20 us per statement on one core; the "per_statement" counter is the figure).
#include <benchmark/benchmark.h>

#include "bench/benchbus.h"
#include "engine/commands/objectcommands.h"
#include "engine/run/batchengine.h"

namespace {

void BM_BufferGetAvg(benchmark::State& state) {
  cBenchBus bus;
  InstallObjectCommands();
  cBatchEngine engine(true);
  wxArrayString lines;
  lines.Add("while 1");
  lines.Add("Buffer.GetAvg $a $b $c $d $e");
  lines.Add("wend");
  engine.SetSourceLines(lines);
  engine.Step();  // compiles; the loop's head
  std::vector<std::vector<cNumber>>& rows = engine.Buffers()["Default"];
  for (int32_t i = 0; i < 100000; ++i)
    rows.push_back({cNumber(i, 0), cNumber(i % 1000, 3), cNumber(-i, 1), cNumber(7, 0), cNumber(i % 17, 2)});
  for (auto _ : state) {
    engine.Step();  // Buffer.GetAvg
    engine.Step();  // wend
    engine.Step();  // while
  }
  state.counters["rows"] = double(rows.size());
  cBatchEngine::InstallObjectCommands(nullptr);
}
BENCHMARK(BM_BufferGetAvg)->Unit(benchmark::kMillisecond);

void BM_StrAppendCheckedAndRun(benchmark::State& state) {
  cBenchBus bus;
  InstallObjectCommands();
  constexpr int kStatements = 1000;
  wxArrayString lines;
  lines.Add("&s = \"\"");
  for (int i = 0; i < kStatements; ++i) lines.Add(i % 2 == 0 ? "Str.Append &s \"ab\"" : "Str.Append &s [1.5]");
  cBatchEngine engine(true);
  engine.SetSourceLines(lines);
  for (auto _ : state) {
    // The first step compiles (every statement is checked), the last one ends the program.
    for (size_t i = 0; i < lines.size(); ++i) engine.Step();
    if (engine.GetState() != eEngineState::Idle) state.SkipWithError("the program did not run through");
  }
  state.counters["per_statement"] =
      benchmark::Counter(double(kStatements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  cBatchEngine::InstallObjectCommands(nullptr);
}
BENCHMARK(BM_StrAppendCheckedAndRun)->Unit(benchmark::kMillisecond);

}  // namespace

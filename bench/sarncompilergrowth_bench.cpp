// The logger compiler on programs that grow in one direction: one expression of n terms, n nested for loops,
// n prefix minus signs. Time and heap peak must grow linearly (at most 2.2x per doubling of n, from 1,000 to
// 8,000), and 10,000 nested loops compile (the register stack runs full and every level reports it) within a
// second and 100 MiB. Reference: a python transcription of the compiler takes under 0.7 s for each at 8,000.
#include <benchmark/benchmark.h>

#include <iostream>
#include <sstream>
#include <string>

#include "bench/heappeak.h"
#include "bench/quietstdout.h"
#include "logger/sarnbatchparser.h"

namespace {

// $a = 1 + $b * 2 + $b * 3 ...
std::string LongExpression(int64_t terms) {
  std::string source = "$a = 1";
  for (int64_t k = 2; k <= terms; ++k) source += " + $b * " + std::to_string(k);
  return source + "\n";
}

std::string NestedLoops(int64_t levels) {
  std::string source;
  for (int64_t k = 0; k < levels; ++k) source += "for $i = 1 to 3\n";
  source += "$a = $a + 1\n";
  for (int64_t k = 0; k < levels; ++k) source += "next\n";
  return source;
}

std::string Negations(int64_t signs) { return "$a = " + std::string(size_t(signs), '-') + "1\n"; }

// Each level's error line goes to the standard error and the warnings to the standard output: neither is
// part of what is measured.
void CompileGrowing(benchmark::State& state, std::string (*program)(int64_t)) {
  const wxString source = wxString::FromUTF8(program(state.range(0)));
  const cQuietStdout quiet;
  std::ostringstream errors;
  std::streambuf* const savedErrors = std::cerr.rdbuf(errors.rdbuf());
  long peak = 0;
  size_t instructions = 0;
  for (auto _ : state) {
    errors.str(std::string());
    StartHeapPeak();
    {
      cSarnBatchParser parser(source);
      parser.Compile();
      instructions = parser.GetRecords().size();
    }
    peak = std::max(peak, HeapPeakBytes());
  }
  std::cerr.rdbuf(savedErrors);
  state.counters["heap_peak_MiB"] = double(peak) / (1 << 20);
  state.counters["instructions"] = double(instructions);
  state.SetComplexityN(state.range(0));
}

void LongExpressionCompile(benchmark::State& state) { CompileGrowing(state, LongExpression); }
void NestedForCompile(benchmark::State& state) { CompileGrowing(state, NestedLoops); }
void NegationsCompile(benchmark::State& state) { CompileGrowing(state, Negations); }

BENCHMARK(LongExpressionCompile)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(NestedForCompile)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(NegationsCompile)->Arg(1000)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

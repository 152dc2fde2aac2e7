// Compiling batch programs on the GUI thread: 1,000 to 20,000 lines of statements, loops, subroutines and
// object commands checked by a handler. Target: 10,000 lines under 250 ms on one core, growing linearly.
// Then the interpreter's loops compiled from source and run as the engine runs them, against the same loops
// in plain python3 measured in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "batch/batchparser.h"
#include "batch/commandnode.h"
#include "bench/batchpythonreference.h"

namespace {

class AcceptingHandler : public cBatchCommandHandler {
 public:
  int32_t CheckCommand(const wxString&, const wxString&, cCommandNode& node) override {
    return node.GetParameterKinds().size() < 8 ? accepted : rejected;
  }
  void ExecuteCommand(const wxString&, const wxString&, cCommandNode&) override {}
};

class NullListener : public cBatchEventListener {
 public:
  void OnBatchEvent(cBatchEvent&) override {}
  void OnBatchInteraction(cBatchInteraction&) override {}
};

// One chunk of 18 lines: a subroutine of its own, a call, an if, a while, a for with an object command.
std::string Chunk(int k) {
  std::string sub = "s" + std::to_string(k);
  return sub + ": $p $q\n" +
         "local $r\n"
         "$r = $p + $q * 2\n"
         "return\n"
         "$a = $a + 1\n"
         "if $a > 5 and $b <= 7\n"
         "print \"a is $a\"\n"
         "else\n"
         "$b = ($b * 2 + 1) % 11\n"
         "endif\n"
         "while $c < 3\n"
         "inc $c\n"
         "wend\n"
         "for $i = 1 to 10 step 2\n"
         "Dev.Set \"x\" [$i * 2] $a &s\n"
         "next\n"
         "&s = \"t\" + &u\n"
         "gosub " +
         sub + " 1 [$a + 2]\n";
}

std::string ProgramOfLines(int64_t lines) {
  std::string source;
  for (int k = 0; k * 18 < lines; ++k) source += Chunk(k);
  return source;
}

void Compile(benchmark::State& state) {
  const std::string source = ProgramOfLines(state.range(0));
  const wxString text = wxString::FromUTF8(source);
  AcceptingHandler handler;
  for (auto _ : state) {
    auto program = std::make_unique<cBatchParser>(text, &handler);
    program->Parse();
    if (program->errorLine != -1) state.SkipWithError("the program does not compile");
    benchmark::DoNotOptimize(program->runContext.root.Get());
  }
  state.SetComplexityN(state.range(0));
  state.counters["lines_s"] =
      benchmark::Counter(static_cast<double>(state.range(0)) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(Compile)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Compiles once, then runs the whole program per benchmark iteration as the engine's timer would.
void RunFromSource(benchmark::State& state, const std::string& source, int64_t loopIterations, const char* python) {
  AcceptingHandler handler;
  NullListener listener;
  cBatchParser program(wxString::FromUTF8(source), &handler, &listener);
  program.Parse();
  if (program.errorLine != -1) {
    state.SkipWithError("the program does not compile");
    return;
  }
  int64_t statements = 0;
  for (auto _ : state) {
    program.Reset();
    for (int32_t line = program.runContext.GetNextLineNr(); line != 0; line = program.runContext.GetNextLineNr()) {
      if (!program.runContext.Run()) break;
      ++statements;
    }
  }
  const double pythonNs = batchbench::PythonNsPerIteration(python);
  const double iterations = static_cast<double>(loopIterations) * state.iterations();
  state.counters["statement_s"] = benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate);
  state.counters["python_iteration_ns"] = pythonNs;
  // Batch time over python time per loop iteration.
  state.counters["ratio"] =
      benchmark::Counter(iterations * pythonNs * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void TightLoopFromSource(benchmark::State& state) {
  RunFromSource(state, "for $i = 1 to 100000\n$x = $x + $i * 2\nnext\n", 100000, "loop");
}
BENCHMARK(TightLoopFromSource)->Unit(benchmark::kMillisecond);

void SubroutineLoopFromSource(benchmark::State& state) {
  const std::string source =
      "for $i = 1 to 2000\ngosub work $i 2 3\nnext\n"
      "work: $a $b $c\nlocal $l1 $l2\n"
      "$l1 = $a + $b\n$l2 = $l1 * $c\n$l1 = $l2 - $a\n$l2 = $l1 / 2\n$l1 = $l2 + $b * $c\n"
      "$l2 = $l1 - 1\n$l1 = $l2 * 2\n$l2 = $l1 + $a\n$l1 = $l2 - $c\n$l2 = $l1 + $l2\n"
      "return\n";
  RunFromSource(state, source, 2000, "calls");
}
BENCHMARK(SubroutineLoopFromSource)->Unit(benchmark::kMillisecond);

}  // namespace

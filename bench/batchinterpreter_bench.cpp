// The batch interpreter as the engine drives it (Run/GetNextLineNr pairs, a null listener): statements per
// second in a tight loop and in subroutine-heavy programs, the cost of one large call and the worst single line
// searches, with the same loops in plain python3 as a reference measured in the same run.
#include "bench/batchpythonreference.h"
#include "tests/batch/treebuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace {

using batchtest::Nodes;
using batchtest::TreeBuilder;

class NullListener : public cBatchEventListener {
 public:
  void OnBatchEvent(cBatchEvent&) override {}
  void OnBatchInteraction(cBatchInteraction&) override {}
};

struct Program {
  Program() : build(scope, context) { context.eventListener = &listener; }
  // Runs from the start to the end; the number of statement lines run. Reset as the engine's program
  // object resets before a start (variables and context): the search that answers 0 ends the run before the
  // last call's frame is closed, which the next compile would drop.
  int64_t RunAll() {
    scope.Reset();
    context.Reset();
    int64_t runs = 0;
    for (int32_t line = context.GetNextLineNr(); line != 0; line = context.GetNextLineNr()) {
      if (!context.Run()) break;
      ++runs;
    }
    return runs;
  }
  cVariables scope;
  cBatchRunContext context;
  NullListener listener;
  TreeBuilder build;
};

// One loop program against the same loop in python3, in alternating rounds: every call of the benchmark
// function (one per repetition) times python3 afresh next to its own batch runs. Both sides report their
// best run: python3 the best of seven, the batch loop the best of the benchmark's iterations. The counters
// are nanoseconds per loop iteration and their ratio (batch over python).
void RunLoops(benchmark::State& state, Program& p, int32_t n, const char* python) {
  double pythonNs = batchbench::PythonNsPerIteration(python, n);
  int64_t statements = 0;
  double best = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    statements += p.RunAll();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (best == 0 || seconds < best) best = seconds;
  }
  // Python once more after the batch runs, its better round kept, so that a change of load between the two
  // does not favour either side.
  double after = batchbench::PythonNsPerIteration(python, n);
  if (after > 0 && (pythonNs <= 0 || after < pythonNs)) pythonNs = after;
  state.counters["statement_s"] =
      benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  double batchNs = best * 1e9 / n;
  state.counters["batch_iteration_ns"] = batchNs;
  state.counters["python_iteration_ns"] = pythonNs;
  state.counters["batch_over_python"] = pythonNs > 0 ? batchNs / pythonNs : 0;
}

// The loops' counts keep x within the batch numbers' range (x reaches n * (n + 1)), so that both sides do the
// same arithmetic on every pass.
constexpr int32_t loopCount = 40000;

// $x = 0 / for $i = 1 to N / $x = $x + $i * 2 / next
void TightLoop(benchmark::State& state) {
  Program p;
  auto& b = p.build;
  cNodePointer root = b.Block(
      {b.Line(1, b.Assign("x", b.Num(0))),
       b.For("i", b.Num(1), b.Num(loopCount), 2,
             b.Block({b.Line(3, b.Assign("x", b.Bin('+', b.Var("x"), b.Bin('*', b.Var("i"), b.Num(2)))))}))});
  p.context.Check(root);
  RunLoops(state, p, loopCount, "loop");
}
BENCHMARK(TightLoop)->Iterations(40)->Unit(benchmark::kMillisecond);

// The body of the for-loop with its own counter: $i = $i + 1 / $x = $x + $i * 2.
Nodes CountingBody(TreeBuilder& b, int32_t firstLine) {
  return {b.Line(firstLine, b.Assign("i", b.Bin('+', b.Var("i"), b.Num(1)))),
          b.Line(firstLine + 1, b.Assign("x", b.Bin('+', b.Var("x"), b.Bin('*', b.Var("i"), b.Num(2)))))};
}

// $i = 0 / $x = 0 / while $i < N / body / wend
void WhileLoop(benchmark::State& state) {
  Program p;
  auto& b = p.build;
  cNodePointer root =
      b.Block({b.Line(1, b.Assign("i", b.Num(0))), b.Line(2, b.Assign("x", b.Num(0))),
               b.While(b.Bin('<', b.Var("i"), b.Num(loopCount)), 3, b.Block(CountingBody(b, 4)))});
  p.context.Check(root);
  RunLoops(state, p, loopCount, "while");
}
BENCHMARK(WhileLoop)->Iterations(40)->Unit(benchmark::kMillisecond);

// $i = 0 / $x = 0 / do / body / until $i >= N
void DoUntilLoop(benchmark::State& state) {
  Program p;
  auto& b = p.build;
  cNodePointer root = b.Block(
      {b.Line(1, b.Assign("i", b.Num(0))), b.Line(2, b.Assign("x", b.Num(0))),
       b.DoUntil(b.Block(CountingBody(b, 4)), b.Bin(batchop::greaterOrEqual, b.Var("i"), b.Num(loopCount)), 6)});
  p.context.Check(root);
  RunLoops(state, p, loopCount, "do");
}
BENCHMARK(DoUntilLoop)->Iterations(40)->Unit(benchmark::kMillisecond);

// work: a b c / local l1 l2 / ten assignment lines / return, called as gosub work $i 2 3 in a for-loop.
cNodePointer WorkSubroutine(TreeBuilder& b) {
  auto v = [&](const char* name) {
    return b.Var(name);
  };
  Nodes body = {
      b.Line(12, b.Assign("l1", b.Bin('+', v("a"), v("b")))),
      b.Line(13, b.Assign("l2", b.Bin('*', v("l1"), v("c")))),
      b.Line(14, b.Assign("l1", b.Bin('-', v("l2"), v("a")))),
      b.Line(15, b.Assign("l2", b.Bin('/', v("l1"), b.Num(2)))),
      b.Line(16, b.Assign("l1", b.Bin('+', v("l2"), b.Bin('*', v("b"), v("c"))))),
      b.Line(17, b.Assign("l2", b.Bin('-', v("l1"), b.Num(1)))),
      b.Line(18, b.Assign("l1", b.Bin('*', v("l2"), b.Num(2)))),
      b.Line(19, b.Assign("l2", b.Bin('+', v("l1"), v("a")))),
      b.Line(20, b.Assign("l1", b.Bin('-', v("l2"), v("c")))),
      b.Line(21, b.Assign("l2", b.Bin('+', v("l1"), v("l2")))),
  };
  b.Sub("work", {"a", "b", "c"}, {"l1", "l2"}, 10, b.Block(body));
  return b.Block({});
}

void SubroutineLoop(benchmark::State& state) {
  const int32_t n = 2000;
  Program p;
  auto& b = p.build;
  WorkSubroutine(b);
  cNodePointer root =
      b.Block({b.For("i", b.Num(1), b.Num(n), 1, b.Block({b.Gosub("work", {b.Var("i"), b.Num(2), b.Num(3)}, 2)}))});
  p.context.Check(root);
  RunLoops(state, p, n, "calls");
}
BENCHMARK(SubroutineLoop)->Iterations(40)->Unit(benchmark::kMillisecond);

// down: n / if $n > 0 / gosub down [$n - 1] / endif / return, entered 200 deep.
void Recursion200(benchmark::State& state) {
  Program p;
  auto& b = p.build;
  b.Sub("down", {"n"}, {}, 10,
        b.Block({b.If(b.Bin('>', b.Var("n"), b.Num(0)), 11,
                      b.Block({b.Gosub("down", {b.Bin('-', b.Var("n"), b.Num(1))}, 12)}))}));
  p.context.Check(b.Block({b.Gosub("down", {b.Num(200)}, 1), b.Line(2, b.Assign("x", b.Num(1)))}));
  int64_t statements = 0;
  for (auto _ : state) statements += p.RunAll();
  state.counters["statement_s"] =
      benchmark::Counter(static_cast<double>(statements), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Recursion200)->Unit(benchmark::kMillisecond);

// One gosub into a 500-line subroutine: the line search clones it, the next run binds and starts it.
void GosubInto500Lines(benchmark::State& state) {
  Program p;
  auto& b = p.build;
  Nodes body;
  for (int32_t i = 0; i < 500; ++i)
    body.push_back(b.Line(11 + i, b.Assign("l", b.Bin('+', b.Var("l"), b.Bin('*', b.Var("a"), b.Num(i))))));
  b.Sub("big", {"a"}, {"l"}, 10, b.Block(body));
  p.context.Check(b.Block({b.Gosub("big", {b.Num(1)}, 1)}));
  for (auto _ : state) {
    p.context.Reset();
    p.context.GetNextLineNr();
    p.context.Run();  // the gosub line
    auto start = std::chrono::steady_clock::now();
    p.context.GetNextLineNr();  // clone
    p.context.Run();            // bind the frame, step the header line
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(GosubInto500Lines)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 100 nested blocks around the first line: the first search walks down all of them, the second back up.
void SearchThrough100NestedBlocks(benchmark::State& state) {
  Program p;
  auto& b = p.build;
  cNodePointer inner = b.Line(1, b.Assign("x", b.Num(1)));
  for (int i = 0; i < 100; ++i) inner = b.Block({inner});
  p.context.Check(b.Block({inner, b.Line(2, b.Assign("y", b.Num(1)))}));
  for (auto _ : state) {
    p.context.Reset();
    auto down = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p.context.GetNextLineNr());
    auto downEnd = std::chrono::steady_clock::now();
    p.context.Run();
    auto up = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p.context.GetNextLineNr());
    auto upEnd = std::chrono::steady_clock::now();
    // The worse of the two single searches.
    state.SetIterationTime(std::max(std::chrono::duration<double>(downEnd - down).count(),
                                    std::chrono::duration<double>(upEnd - up).count()));
  }
}
BENCHMARK(SearchThrough100NestedBlocks)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A search that gives up at its node bound: 50,001 leaves without a line end.
void SearchToTheNodeBound(benchmark::State& state) {
  Program p;
  auto& b = p.build;
  Nodes leaves(cBatchRunContext::maxSearchNodes / 2 + 1);
  for (auto& leaf : leaves) leaf = b.Empty();
  p.context.Check(b.Block(leaves));
  for (auto _ : state) {
    p.context.Reset();
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p.context.GetNextLineNr());
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(SearchToTheNodeBound)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

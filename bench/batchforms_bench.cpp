// The loop forms of the batch language compiled from source and stepped as the engine steps them
// (GetNextLineNr before every Run, one line per Run), side by side with the same loops in python3 in the same
// run: processor nanoseconds per iteration of both (so that other load on the machine counts less), best of
// five warm runs, the ratio and the heap allocations per
// iteration. A program's cost must be flat per iteration from 10^5 to 10^6; so must its allocations.
#include "bench/allocationcount.h"
#include "batch/batchparser.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace batchforms_bench {

struct Form {
  const char* name;
  // Batch source with N where the iteration count goes.
  const char* batch;
  // The body of a python3 function f(n) doing the same.
  const char* python;
};

const Form forms[] = {
    {"while", "$i = 0\nwhile $i < N\n$i = $i + 1\nwend\n",
     "    i = 0\n"
     "    while i < n:\n"
     "        i = i + 1\n"},
    {"do_until", "$i = 0\ndo\n$i = $i + 1\nuntil $i >= N\n",
     "    i = 0\n"
     "    while True:\n"
     "        i = i + 1\n"
     "        if i >= n: break\n"},
    {"for", "$x = 0\nfor $i = 1 to N\n$x = $x + $i\nnext\n",
     "    x = 0\n"
     "    for i in range(1, n + 1):\n"
     "        x = x + i\n"},
    {"gosub", "$i = 0\n$s = 0\nwhile $i < N\ngosub add $i\n$i = $i + 1\nwend\n\nadd: $a\n$s = $s + $a\nreturn\n",
     "    global s\n"
     "    def add(a):\n"
     "        global s\n"
     "        s = s + a\n"
     "    i = 0\n"
     "    s = 0\n"
     "    while i < n:\n"
     "        add(i)\n"
     "        i = i + 1\n"},
};

std::string WithCount(const char* text, int64_t n) {
  std::string s = text;
  std::string count = std::to_string(n);
  for (size_t at = s.find('N'); at != std::string::npos; at = s.find('N', at + count.size())) s.replace(at, 1, count);
  return s;
}

// Best of five warm runs of the python3 loop, in processor nanoseconds per iteration.
double PythonNs(const Form& form, int64_t n) {
  std::string script = std::string("import time\ns = 0\ndef f(n):\n") + form.python + "n = " + std::to_string(n) +
                       "\nf(n)\nbest = min((lambda t: (f(n), time.process_time() - t)[1])(time.process_time())"
                       " for _ in range(5))\nprint(best * 1e9 / n)\n";
  // The script holds no double quotes, so it passes through the shell as one argument.
  std::string command = "/usr/bin/python3 -c \"" + script + "\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  double ns = 0;
  if (pipe && std::fscanf(pipe.get(), "%lf", &ns) != 1) ns = 0;
  return ns;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Compiled once; each pass resets and steps to the end, the number of lines run.
struct Program {
  explicit Program(const std::string& source) : parser(wxString::FromUTF8(source), nullptr) {
    parser.Parse();
    compiled = parser.errorLine == -1;
  }
  int64_t RunAll() {
    parser.Reset();
    cBatchRunContext& context = parser.runContext;
    int64_t runs = 0;
    for (int32_t line = context.GetNextLineNr(); line != 0; line = context.GetNextLineNr()) {
      if (!context.Run()) break;
      ++runs;
    }
    return runs;
  }
  cBatchParser parser;
  bool compiled = false;
};

void LoopForm(benchmark::State& state, const Form& form) {
  const int64_t n = state.range(0);
  Program program(WithCount(form.batch, n));
  if (!program.compiled) {
    state.SkipWithError("the program does not compile");
    return;
  }
  program.RunAll();  // warm
  double bestSeconds = 1e30;
  long allocations = 0;
  int64_t lines = 0;
  for (auto _ : state) {
    for (int pass = 0; pass < 5; ++pass) {
      long before = HeapAllocations();
      double start = CpuSeconds();
      lines = program.RunAll();
      double seconds = CpuSeconds() - start;
      allocations = HeapAllocations() - before;
      bestSeconds = std::min(bestSeconds, seconds);
    }
  }
  double batchNs = bestSeconds * 1e9 / static_cast<double>(n);
  double pythonNs = PythonNs(form, n);
  state.counters["batch_ns"] = batchNs;
  state.counters["python_ns"] = pythonNs;
  state.counters["batch_over_python"] = pythonNs > 0 ? batchNs / pythonNs : 0;
  state.counters["allocs_per_iteration"] = static_cast<double>(allocations) / static_cast<double>(n);
  state.counters["lines_per_iteration"] = static_cast<double>(lines) / static_cast<double>(n);
}

// A subroutine of 500 assignment lines, called with one argument.
std::string BigSubroutine() {
  std::string source = "big: $a\nlocal $l\n";
  for (int i = 0; i < 500; ++i) source += "$l = $l + $a * " + std::to_string(i) + "\n";
  return source + "return\n";
}

// Single calls are too short for the processor clock, whose reading is a system call: they take the wall
// clock.
// The first gosub into a 500-line subroutine after a reset: the line search copies it, the next run binds and
// starts it.
void GosubInto500Lines(benchmark::State& state) {
  Program program("gosub big 1\n\n" + BigSubroutine());
  if (!program.compiled) {
    state.SkipWithError("the program does not compile");
    return;
  }
  cBatchRunContext& context = program.parser.runContext;
  for (auto _ : state) {
    program.parser.Reset();
    context.GetNextLineNr();
    context.Run();  // the gosub line
    auto start = std::chrono::steady_clock::now();
    context.GetNextLineNr();
    context.Run();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

// The same call made again and again from a loop: from the second call on, a finished copy is at hand.
void GosubInto500LinesAgain(benchmark::State& state) {
  Program program("while 1\ngosub big 1\nwend\n\n" + BigSubroutine());
  if (!program.compiled) {
    state.SkipWithError("the program does not compile");
    return;
  }
  cBatchRunContext& context = program.parser.runContext;
  program.parser.Reset();
  int32_t line = context.GetNextLineNr();
  for (auto _ : state) {
    // Up to and through the gosub line, untimed, then the call itself.
    while (line != 2) {
      context.Run();
      line = context.GetNextLineNr();
    }
    context.Run();
    auto start = std::chrono::steady_clock::now();
    context.GetNextLineNr();
    context.Run();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    line = context.GetNextLineNr();
  }
}

const int registered = [] {
  auto best = [](const std::vector<double>& times) {
    return *std::min_element(times.begin(), times.end());
  };
  for (const Form& form : forms)
    benchmark::RegisterBenchmark((std::string("Batch_") + form.name).c_str(),
                                 [&form](benchmark::State& state) { LoopForm(state, form); })
        ->Arg(100000)
        ->Arg(1000000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Batch_GosubInto500Lines", GosubInto500Lines)
      ->UseManualTime()
      ->Repetitions(5)
      ->Iterations(200)
      ->ComputeStatistics("best", best)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Batch_GosubInto500LinesAgain", GosubInto500LinesAgain)
      ->UseManualTime()
      ->Repetitions(5)
      ->Iterations(200)
      ->ComputeStatistics("best", best)
      ->ReportAggregatesOnly(true)
      ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace batchforms_bench

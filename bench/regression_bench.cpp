// One complete light-curve fit (job creation to a non-zero status) for both models on the published P-E data
// and on a 13-point curve, against scipy's least_squares timed in python3 on the same data (ratio and both
// parameter sets printed after the benchmarks), and the slowest single CalcNextSteps over these curves and
// curves that hardly saturate, with the calls the slowest fit needs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/quietstdout.h"
#include "fit/regfunction.h"

namespace {

struct Curve {
  const char* name;
  int type;
  std::vector<double> x, y;
};

const std::vector<double> kPePar = {5, 10, 20, 50, 100, 150, 250, 400, 800, 1200};
const std::vector<double> kPeP = {1.02, 1.99, 3.85, 9.2, 15.45, 21.3, 28.8, 34.5, 39.9, 38.6};
const std::vector<double> kPar13 = {0, 5, 20, 50, 100, 150, 200, 300, 450, 600, 800, 1000, 1200};
const std::vector<double> kEtr13 = {0.14,  1.91,  6.26,  13.84, 26.21, 35.21, 42.11,
                                    52.88, 61.17, 64.63, 65.40, 64.52, 62.12};
const std::vector<double> kFlatPar = {10, 50, 100, 200, 400, 800, 1600};

const Curve kCurves[] = {
    {"P-E, Platt", 1, kPePar, kPeP},
    {"P-E, Jassby-Platt", 2, kPePar, kPeP},
    {"13 points, Platt", 1, kPar13, kEtr13},
    {"13 points, Jassby-Platt", 2, kPar13, kEtr13},
};

// Only for the slowest-step search: curves whose optimum lies far out along a flat valley.
const Curve kHardlySaturating[] = {
    {"hardly saturating, Jassby-Platt", 2, kFlatPar, {1, 5, 10, 20, 40, 79.9, 159.5}},
    {"hardly saturating, Platt", 1, kFlatPar, {1, 5, 10, 20, 40, 79, 150}},
    {"straight line, Jassby-Platt", 2, kFlatPar, {1, 5, 10, 20, 40, 80, 160}},
};

Vektor FromList(const std::vector<double>& values) {
  Vektor v(int(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v.setElem(int(i + 1), values[i]);
  return v;
}

// Steps the job until it is done; answers the parameters, and the time of every call when asked.
std::vector<double> Fit(const Curve& curve, std::vector<double>* callMs = nullptr) {
  cRegFunction job(FromList(curve.x), FromList(curve.y), 1, 1, curve.type);
  while (!job.IsDone()) {
    auto start = std::chrono::steady_clock::now();
    job.CalcNextSteps();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (callMs) callMs->push_back(ms);
  }
  Vektor p = job.GetFunktion()->getParameter();
  std::vector<double> result;
  for (int i = 1; i <= p.dim(); ++i) result.push_back(p.elem(i));
  return result;
}

void FullFit(benchmark::State& state, const Curve& curve) {
  cQuietStdout quiet;
  for (auto _ : state) benchmark::DoNotOptimize(Fit(curve));
}
BENCHMARK_CAPTURE(FullFit, pe_platt, kCurves[0])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullFit, pe_jassby_platt, kCurves[1])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullFit, points13_platt, kCurves[2])->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FullFit, points13_jassby_platt, kCurves[3])->Unit(benchmark::kMicrosecond);

std::string Join(const std::vector<double>& values) {
  std::ostringstream out;
  out.precision(9);
  for (size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << values[i];
  return out.str();
}

// Starts python3 on the script without a shell, the input file as its standard input; the reader of its output,
// null when it could not start.
FILE* StartPython(const std::string& script, const std::string& inputFile, pid_t& child) {
  int out[2];
  if (pipe(out) != 0) return nullptr;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, inputFile.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::string program = "/usr/bin/python3", path = script;
  char* argv[] = {program.data(), path.data(), nullptr};
  const int started = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (started != 0) {
    close(out[0]);
    return nullptr;
  }
  return fdopen(out[0], "r");
}

// Our time per fit against scipy's on the same curves, with both parameter sets.
void CompareWithScipy() {
  std::string input;
  for (const auto& curve : kCurves) {
    std::ostringstream line;
    line.precision(17);
    line << curve.type << '|';
    for (double x : curve.x) line << x << ' ';
    line << '|';
    for (double y : curve.y) line << y << ' ';
    input += line.str() + "\n";
  }
  std::string here = __FILE__;
  const std::string script = here.substr(0, here.rfind('/') + 1) + "regression_scipy.py";
  // A folder of our own: a fixed name in /tmp could be another user's file or link.
  std::string folder = (std::filesystem::temp_directory_path() / "regression_bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) return;
  const std::string inputFile = folder + "/curves.txt";
  if (FILE* f = std::fopen(inputFile.c_str(), "w")) {
    std::fputs(input.c_str(), f);
    std::fclose(f);
  }
  pid_t child = -1;
  FILE* pipe = StartPython(script, inputFile, child);
  if (!pipe) {
    std::filesystem::remove_all(folder);
    return;
  }
  std::printf("\nGoal: scipy's time at least 10x ours.\n");
  std::printf("%-26s %12s %12s %8s  %-36s %-36s %s\n", "curve", "ours us", "scipy us", "ratio", "ours", "scipy",
              "max rel diff");
  // python times every curve before we time any: timed while it still runs on the same core, our fits
  // would share that core with it and come out about twice as slow as they are.
  std::vector<std::string> lines;
  char buffer[4096];
  while (lines.size() < std::size(kCurves) && std::fgets(buffer, sizeof buffer, pipe)) lines.emplace_back(buffer);
  std::fclose(pipe);
  waitpid(child, nullptr, 0);
  for (size_t c = 0; c < lines.size(); ++c) {
    const Curve& curve = kCurves[c];
    const std::string& line = lines[c];
    double scipyUs = std::stod(line.substr(0, line.find('|')));
    std::vector<double> scipyP;
    std::istringstream rest(line.substr(line.find('|') + 1));
    for (double v; rest >> v;) scipyP.push_back(v);
    // Timed as the script times scipy: the best of five rounds of 200 fits, so that the load of a busy
    // machine weighs on both sides alike.
    std::vector<double> ours;
    const int runs = 200;
    double oursUs = 0;
    for (int round = 0; round < 5; ++round) {
      auto start = std::chrono::steady_clock::now();
      {
        cQuietStdout quiet;
        for (int i = 0; i < runs; ++i) ours = Fit(curve);
      }
      auto elapsed = std::chrono::steady_clock::now() - start;
      double us = std::chrono::duration<double, std::micro>(elapsed).count() / runs;
      if (round == 0 || us < oursUs) oursUs = us;
    }
    double diff = 0;
    for (size_t j = 0; j < ours.size() && j < scipyP.size(); ++j)
      diff = std::max(diff, std::abs(ours[j] - scipyP[j]) / std::abs(scipyP[j]));
    std::printf("%-26s %12.1f %12.1f %7.1fx  %-36s %-36s %.2e\n", curve.name, oursUs, scipyUs, scipyUs / oursUs,
                Join(ours).c_str(), Join(scipyP).c_str(), diff);
  }
  std::filesystem::remove_all(folder);
}

// The slowest single step on the GUI thread, and how many steps the slowest fit takes. Every fit runs five
// times and each call counts with its quickest run, so that a call the loaded machine happened to preempt
// does not pass for the work of the step.
void SlowestStep() {
  std::printf("\n%-34s %8s %14s %14s\n", "curve", "calls", "slowest ms", "mean ms");
  double worst = 0;
  int worstCalls = 0;
  std::string worstName;
  auto report = [&](const Curve& curve) {
    std::vector<double> quickest;
    {
      cQuietStdout quiet;
      for (int run = 0; run < 5; ++run) {
        std::vector<double> callMs;
        Fit(curve, &callMs);
        if (run == 0) quickest = callMs;
        for (size_t i = 0; i < callMs.size() && i < quickest.size(); ++i)
          quickest[i] = std::min(quickest[i], callMs[i]);
      }
    }
    const int calls = static_cast<int>(quickest.size());
    double slowest = 0, total = 0;
    for (double ms : quickest) {
      slowest = std::max(slowest, ms);
      total += ms;
    }
    std::printf("%-34s %8d %14.3f %14.3f\n", curve.name, calls, slowest, total / calls);
    worst = std::max(worst, slowest);
    if (calls > worstCalls) {
      worstCalls = calls;
      worstName = curve.name;
    }
  };
  for (const auto& curve : kCurves) report(curve);
  for (const auto& curve : kHardlySaturating) report(curve);
  std::printf("slowest CalcNextSteps %.3f ms (goal 5 ms); the longest fit, %s, needs %d calls\n", worst,
              worstName.c_str(), worstCalls);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CompareWithScipy();
  SlowestStep();
  return 0;
}

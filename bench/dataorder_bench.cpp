// The data object taking records out of time order one by one, as devices deliver them: n records in
// order, in reverse order and in random order into an empty data set; a download of n / 10 records into
// the middle of n stored ones with a live record of another device after every 10th; and the same download
// merged (mode 2, ended by "DownloadFinished"). Beside each, python3's bisect.insort of the same times in
// the same order (bench/dataorder_insort.py, the counter insort_s). Every pattern grows at most 2.2 times
// per doubling of n and takes no longer than insort.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "bench/dataobjectbus.h"
#include "core/varcommand.h"
#include "data/data.h"

extern char** environ;

namespace {

using namespace databench;

void Deliver(cData& data, cRecord* record) {
  cDataDeliveryCommand command{std::unique_ptr<cDataEntry>(record)};
  data.OnDataDeliveryCommand(&command);
}

// The times of each pattern, the same as the python side's.
struct Times {
  explicit Times(int n) : n(n) {}
  int64_t InOrder(int i) const { return kStart + i * kStep; }
  int64_t Reverse(int i) const { return kStart + int64_t(n - 1 - i) * kStep; }
  int64_t Random() {
    x = x * 6364136223846793005u + 1442695040888963407u;
    return kStart + int64_t((x >> 33) % uint64_t(int64_t(n) * kStep));
  }
  int64_t Download(int j) const {
    const int64_t m = n / 10;
    return kStart + int64_t(n) * kStep / 4 + (int64_t(n) * kStep / 2) * j / m + 1;
  }
  int64_t Live(int j) const { return kStart + int64_t(n) * kStep + j; }
  int n;
  uint64_t x = 20261215;
};

enum ePattern { p_InOrder, p_Reverse, p_Random, p_Download, p_Merge };
const char* const kPatternNames[] = {"inorder", "reverse", "random", "download", "merge"};

// Seconds of python3's insort over the same pattern, run without a shell in a folder of its own.
double InsortSeconds(ePattern pattern, int n) {
  const std::string script = (std::filesystem::path(__FILE__).parent_path() / "dataorder_insort.py").string();
  char folder[] = "/tmp/qv-dataorder-bench-XXXXXX";
  if (!mkdtemp(folder)) return 0;
  const std::string count = std::to_string(n);
  const char* argv[] = {"/usr/bin/python3", "-B", script.c_str(), kPatternNames[pattern], count.c_str(), nullptr};
  int out[2];
  double seconds = 0;
  if (pipe(out) == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder);
    pid_t child = 0;
    const bool started = posix_spawn(&child, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (FILE* reply = fdopen(out[0], "r")) {
      if (std::fscanf(reply, "%lf", &seconds) != 1) seconds = 0;
      std::fclose(reply);
    } else {
      close(out[0]);
    }
    if (started) waitpid(child, nullptr, 0);
  }
  rmdir(folder);
  return seconds;
}

void Pattern(benchmark::State& state, ePattern pattern) {
  const int n = int(state.range(0));
  double seconds = 0;
  for (auto _ : state) {
    Bus bus;
    auto data = std::make_unique<cData>();
    Times times(n);
    if (pattern == p_Download || pattern == p_Merge) {
      for (int i = 0; i < n; ++i) data->InsertEntry(Record(i, times.InOrder(i)), false);
      if (pattern == p_Merge) {
        data->SetMergeDistance(10000);
        data->SetMode(cData::kModeMerging);
      }
    }
    // Each record is made as a device makes it, right before its delivery; python makes its times so too.
    const auto start = std::chrono::steady_clock::now();
    switch (pattern) {
      case p_InOrder:
        for (int i = 0; i < n; ++i) Deliver(*data, Record(i, times.InOrder(i)));
        break;
      case p_Reverse:
        for (int i = 0; i < n; ++i) Deliver(*data, Record(i, times.Reverse(i)));
        break;
      case p_Random:
        for (int i = 0; i < n; ++i) Deliver(*data, Record(i, times.Random()));
        break;
      case p_Download:
      case p_Merge:
        for (int j = 0; j < n / 10; ++j) {
          Deliver(*data, Record(j, times.Download(j)));
          if (pattern == p_Download && j % 10 == 9)
            Deliver(*data, new cOnlineMeasure(times.Live(j), 3, 26, 1 + j, 250, 235, 480));
        }
        if (pattern == p_Merge) {
          cVarCommand finished(ch_OtherVars, "DownloadFinished", 1, -1);
          data->OnVariableCommand(&finished);
        }
        break;
    }
    // What a reader then sees: the indexes whole.
    benchmark::DoNotOptimize(data->ReportRowCount());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
  }
  // The repetitions share one python run.
  static std::map<std::pair<int, int>, double> insorts;
  auto known = insorts.find({pattern, n});
  if (known == insorts.end()) known = insorts.emplace(std::pair{int(pattern), n}, InsortSeconds(pattern, n)).first;
  const double insort = known->second;
  state.counters["insort_s"] = insort;
  state.counters["ours_over_insort"] = insort > 0 ? seconds / insort : 0;
}

void Sizes(benchmark::internal::Benchmark* bench) {
  for (int n : {100'000, 200'000, 400'000, 800'000}) bench->Arg(n);
  // The fastest of three runs: the machine's other work only ever adds time.
  bench->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
  bench->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_InOrder(benchmark::State& state) { Pattern(state, p_InOrder); }
void BM_Reverse(benchmark::State& state) { Pattern(state, p_Reverse); }
void BM_Random(benchmark::State& state) { Pattern(state, p_Random); }
void BM_DownloadWithLive(benchmark::State& state) { Pattern(state, p_Download); }
void BM_DownloadMerged(benchmark::State& state) { Pattern(state, p_Merge); }

BENCHMARK(BM_InOrder)->Apply(Sizes);
BENCHMARK(BM_Reverse)->Apply(Sizes);
BENCHMARK(BM_Random)->Apply(Sizes);
BENCHMARK(BM_DownloadWithLive)->Apply(Sizes);
BENCHMARK(BM_DownloadMerged)->Apply(Sizes);

}  // namespace

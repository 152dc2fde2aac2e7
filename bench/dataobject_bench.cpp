// The data object at scale: N records in time order (pulses and online records of two devices), then a
// download of M records whose times fall in their middle, delivered in download order, once merged (mode 2,
// ended by "DownloadFinished") and once in mode 0; (100,000, 10,000) each under 1 s, and doubling both at
// most 2.5 times the time. Appending records in order, SaveDataFile and RewriteAutosaveFile grow at most
// 2.2 times per doubling of the record count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "bench/dataobjectbus.h"
#include "core/varcommand.h"
#include "data/data.h"

namespace {

using namespace databench;

void FillInOrder(cData& data, int n) {
  for (int i = 0; i < n; ++i) data.InsertEntry(Record(i, kStart + i * kStep), false);
}

// The download: m records, ascending, spread over the middle half of the stored times.
void Download(cData& data, int n, int m) {
  const int64_t from = kStart + int64_t(n) * kStep / 4, span = int64_t(n) * kStep / 2;
  for (int i = 0; i < m; ++i) {
    std::unique_ptr<cDataEntry> record(Record(i, from + span * i / m + 1));
    cDataDeliveryCommand command(std::move(record));
    data.OnDataDeliveryCommand(&command);
  }
}

// merged: mode 2 until "DownloadFinished"; otherwise every record is placed and indexed as it comes.
void DownloadInto(benchmark::State& state, bool merged) {
  const int n = int(state.range(0)), m = int(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    Bus bus;
    auto data = std::make_unique<cData>();
    FillInOrder(*data, n);
    if (merged) {
      data->SetMergeDistance(10000);
      data->SetMode(cData::kModeMerging);
    }
    state.ResumeTiming();
    Download(*data, n, m);
    if (merged) {
      cVarCommand finished(ch_OtherVars, "DownloadFinished", 1, -1);
      data->OnVariableCommand(&finished);
    }
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
}
void BM_DownloadMerged(benchmark::State& state) { DownloadInto(state, true); }
void BM_DownloadNormal(benchmark::State& state) { DownloadInto(state, false); }
BENCHMARK(BM_DownloadMerged)
    ->Args({100'000, 10'000})
    ->Args({200'000, 20'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_DownloadNormal)
    ->Args({100'000, 10'000})
    ->Args({200'000, 20'000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_AppendInOrder(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    Bus bus;
    cData data;
    FillInOrder(data, n);
  }
}
BENCHMARK(BM_AppendInOrder)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string TempFolder() {
  char folder[] = "/tmp/qv-dataobject-bench-XXXXXX";
  return mkdtemp(folder) ? folder : "/tmp";
}

// what: 0 SaveDataFile, 1 RewriteAutosaveFile.
void WholeFile(benchmark::State& state, int what) {
  const int n = int(state.range(0));
  const std::string folder = TempFolder(), path = folder + "/bench.tov";
  for (auto _ : state) {
    state.PauseTiming();
    Bus bus;
    auto data = std::make_unique<cData>();
    if (what == 1) data->EnableAutosave(path);
    FillInOrder(*data, n);
    data->AppendToFiles();
    state.ResumeTiming();
    if (what == 0)
      benchmark::DoNotOptimize(data->SaveDataFile(path));
    else
      data->RewriteAutosaveFile();
    state.PauseTiming();
    data.reset();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  rmdir(folder.c_str());
}
void BM_SaveDataFile(benchmark::State& state) { WholeFile(state, 0); }
void BM_RewriteAutosaveFile(benchmark::State& state) { WholeFile(state, 1); }
BENCHMARK(BM_SaveDataFile)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RewriteAutosaveFile)
    ->Arg(250'000)
    ->Arg(500'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

// "Export all" at scale: the spectra of a data set, each found by its position among the spectra as the page
// does, on one wavelength list; 1000 and 2000 spectra of 2048 points (target: twice the spectra at most 2.2
// times the time, reported as "ratio" by BM_ExportAllScaling, with "within_target" 1 when it holds).
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>
#include <benchmark/benchmark.h>

#include "bench/dataobjectbus.h"
#include "data/data.h"
#include "data/sync.h"
#include "data/spectrum.h"
#include "spectrum/model/spectrumprovider.h"

namespace {

using namespace databench;

constexpr int kPoints = 2048;

// The spectra, each between nine pulse and online records.
void FillSpectra(cData& data, int spectra) {
  std::vector<int32_t> samples(kPoints);
  for (int i = 0; i < kPoints; ++i) samples[size_t(i)] = 1000 + (i * 37) % 5000;
  int64_t t = kStart;
  for (int s = 0; s < spectra; ++s) {
    for (int r = 0; r < 9; ++r) data.InsertEntry(Record(r, t += kStep), false);
    data.InsertEntry(new cSpectrum(t += kStep, "PAR: 5", "", samples, {298.5, 0.33, -1.6e-5, -2.3e-9, 0, 0}, 100, 200, 1,
                                   0, 0),
                     false);
  }
}

// The list of the page's "Export all" written as bytes; the size of the file.
size_t ExportAll(const cData& data, int spectra) {
  std::vector<const cSpectrum*> list;
  list.reserve(size_t(spectra));
  for (int i = 0; i < spectra; ++i) {
    const int entry = data.FindSync(i, kSyncSpectrum);
    list.push_back(entry < 0 ? nullptr : dynamic_cast<const cSpectrum*>(data.Entries().Item(entry)));
  }
  std::string file;
  benchmark::DoNotOptimize(FormatSpectrumListCsv(list, file));
  return file.size();
}

void BM_ExportAll(benchmark::State& state) {
  const int spectra = int(state.range(0));
  Bus bus;
  cData data;
  FillSpectra(data, spectra);
  size_t bytes = 0;
  for (auto _ : state) bytes = ExportAll(data, spectra);
  state.counters["bytes"] = double(bytes);
  state.SetItemsProcessed(state.iterations() * spectra);
}
BENCHMARK(BM_ExportAll)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

// The best of three runs, in seconds.
double BestExportSeconds(int spectra) {
  Bus bus;
  cData data;
  FillSpectra(data, spectra);
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto start = std::chrono::steady_clock::now();
    ExportAll(data, spectra);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_ExportAllScaling(benchmark::State& state) {
  double single = 0, twice = 0;
  for (auto _ : state) {
    single = BestExportSeconds(1000);
    twice = BestExportSeconds(2000);
  }
  state.counters["ms_1000"] = single * 1e3;
  state.counters["ms_2000"] = twice * 1e3;
  state.counters["ratio"] = twice / single;
  state.counters["within_target"] = twice <= 2.2 * single ? 1 : 0;
}
BENCHMARK(BM_ExportAllScaling)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

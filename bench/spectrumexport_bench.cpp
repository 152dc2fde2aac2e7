// "Export all" at scale: the spectra of a data set, each found by its position among the spectra as the page
// does, on one wavelength list; 1000 and 2000 spectra of 2048 points (target: twice the spectra at most 2.2
// times the time, reported as "ratio" by BM_ExportAllScaling, with "within_target" 1 when it holds).
#include <malloc.h>
#include <time.h>

#include <algorithm>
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

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The best of three runs, in seconds of this thread's processor time: on a shared machine the wall clock also
// counts the time the thread waits for a core.
double BestExportSeconds(int spectra) {
  Bus bus;
  cData data;
  FillSpectra(data, spectra);
  double best = 1e9;
  for (int run = 0; run < 3; ++run) {
    const double start = ThreadSeconds();
    ExportAll(data, spectra);
    best = std::min(best, ThreadSeconds() - start);
  }
  return best;
}

void BM_ExportAllScaling(benchmark::State& state) {
  // The allocator keeps a freed block of up to 32 MB for the next run but maps a larger one afresh each time:
  // the 21 MB file of 1000 spectra would reuse its memory and the 42 MB one of 2000 fault its pages in anew.
  // Both sizes get the same treatment, so that the ratio is the code's.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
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

// Memory and look-up cost of the records of a large data set: heap bytes per record for 1,000,000 short
// saturation pulses and 1,000,000 dynamic records of one layout (at most 200 each: the value array and a few
// words, no per-record table), and GetValue by id with 1 and with 1,000 layouts registered for the kind.
#include <malloc.h>

#include <memory>
#include <vector>
#include <benchmark/benchmark.h>

#include "core/tools/novalue.h"
#include "data/dynmeasure.h"
#include "data/recordpool.h"
#include "data/satmeasure.h"

namespace {

constexpr int kRecords = 1'000'000;
constexpr double kMaxBytesPerRecord = 200;

// The heap and the slabs of the record pool, where the records live.
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd + recordpool::SlabBytes();
}

// Builds kRecords records with make, keeps them all alive and reports what they cost on the heap.
template <typename Make>
void MeasureHeapPerRecord(benchmark::State& state, Make make) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<cMeasure>> records;
    records.reserve(kRecords);
    make(0);  // the shared layouts are made once, not per record
    const size_t before = HeapInUse();
    for (int i = 0; i < kRecords; ++i) records.push_back(make(i));
    const size_t after = HeapInUse();
    if (after <= before) {
      state.SkipWithError("no heap statistics (a sanitizer build keeps its own heap)");
      return;
    }
    const double perRecord = double(after - before) / kRecords;
    state.counters["heap_bytes_per_record"] = perRecord;
    if (perRecord > kMaxBytesPerRecord) state.SkipWithError("more than 200 heap bytes per record");
    benchmark::DoNotOptimize(records.data());
  }
}

void BM_ShortSatMeasureHeap(benchmark::State& state) {
  MeasureHeapPerRecord(state, [](int i) -> std::unique_ptr<cMeasure> {
    return std::make_unique<cSatMeasure>(int64_t(i) * 1000, 1, 3, i, 400 + i % 100, 1000, 250, 235, 84, NO_VALUE, false,
                                         ' ', true);
  });
}
BENCHMARK(BM_ShortSatMeasureHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DynMeasureHeap(benchmark::State& state) {
  const std::vector<int32_t> dynamicIds{78, 197};
  MeasureHeapPerRecord(state, [&](int i) -> std::unique_ptr<cMeasure> {
    return std::make_unique<cPex500Measure>(int64_t(i) * 1000, 13, 1, i, dynamicIds,
                                            std::vector<int32_t>{215, 1200, 1100, 50, 220, 900, 650, 210, i, 7},
                                            kDynKindPex500, true);
  });
}
BENCHMARK(BM_DynMeasureHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

// The n-th distinct pair of value-type ids.
std::vector<int32_t> DistinctIds(int n) {
  int first = 0;
  while (n >= kValueTypeCount - 1 - first) n -= kValueTypeCount - 1 - first++;
  return {first, first + 1 + n};
}

// GetValue over records of the last of state.range(0) layouts registered for one kind of its own.
void BM_DynGetValueById(benchmark::State& state) {
  const int layouts = int(state.range(0));
  const int kind = 100 + layouts;
  for (int n = 0; n < layouts - 1; ++n) cPorometerMeasure(0, 3, 1, 1, DistinctIds(n), {1, 2}, kind, true);
  const std::vector<int32_t> ids = DistinctIds(layouts - 1);
  std::vector<std::unique_ptr<cDynMeasure>> records;
  for (int i = 0; i < 1024; ++i)
    records.push_back(std::make_unique<cPorometerMeasure>(0, 3, 1, i, ids, std::vector<int32_t>{i, -i}, kind, true));
  if (cDynMeasAdmin::ForKind(kind).LayoutCount() != size_t(layouts)) state.SkipWithError("layouts not registered");
  int64_t sum = 0;
  size_t next = 0;
  for (auto _ : state) {
    const cDynMeasure& record = *records[next++ & 1023];
    sum += record.GetValue(ids[1]) + record.GetValue(ids[0]) + record.GetValue(209 - ids[0]);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_DynGetValueById)->Arg(1)->Arg(1000);

}  // namespace

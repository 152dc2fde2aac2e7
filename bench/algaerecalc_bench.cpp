// Recalculating the algae measurements of a data set with the three references: 100,000 "AA" records
// under 1 s, and the time per record the same at 10,000 (linear in the record count).
#include <algorithm>
#include <vector>
#include <benchmark/benchmark.h>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/dataentrylist.h"
#include "data/dynmeasure.h"
#include "quietstdout.h"
#include "spectrum/model/algaereferences.h"

namespace {

// The remainders vary the readings from record to record yet keep them reproducible: record 1000
// gets 5003, 6012, 3091 and 4000.
void FillAlgaeRecords(cDataEntryList& entries, int count) {
  std::vector<int32_t> ids;
  // The ids run without gaps from vt_F450, so the value of an id sits at index id - vt_F450;
  // values must keep this order and length.
  for (int id = vt_F450; id <= vt_RefBrownChl; ++id) ids.push_back(id);
  for (int i = 0; i < count; ++i) {
    // Slots not set below stay NO_VALUE.
    std::vector<int32_t> values(ids.size(), NO_VALUE);
    values[0] = 5000 + i % 997, values[1] = 6000 + i % 13, values[2] = 3000 + i % 101, values[3] = 4000;
    // Gains cycle through 15 to 24.
    values[size_t(vt_PMGain - vt_F450)] = 15 + i % 10;
    entries.Add(new cAlgaeAnalysisMeasure(1000 + i, 37, 1, i, ids, values, kDynKindAlgaeAnalysis, true), true);
  }
}

void BM_RecalculateAlgaeRecords(benchmark::State& state) {
  cDataEntryList entries;
  FillAlgaeRecords(entries, int(state.range(0)));
  cAlgaeReferenceCopies references;
  const int32_t f[3][4] = {{9000, 2500, 6000, 3000}, {3000, 9000, 1500, 500}, {1200, 2000, 4000, 9500}};
  for (int g = 0; g < 3; ++g) {
    std::copy(std::begin(f[g]), std::end(f[g]), references.f[g]);
    references.gain[g] = 20, references.chlorophyll[g] = 100;
  }
  const cQuietStdout quiet;
  // The records are filled once, outside the timing, and every iteration recalculates the same
  // list.
  for (auto _ : state) benchmark::DoNotOptimize(RecalculateAlgaeRecords(entries, references, {false, false, false}));
  // Counting records, not passes, makes the reported rate comparable between the two sizes.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecalculateAlgaeRecords)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

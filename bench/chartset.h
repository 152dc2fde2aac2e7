// The chart benchmarks' data set: one chart record of 4 channels carrying 10 value types, every 50th entry a
// multi-sample one of 20 samples, inserted through the data object as a measuring device's records are.
#pragma once
#include <cstdint>
#include <vector>

#include "bench/dataobjectbus.h"
#include "charts/chartseries.h"
#include "data/data.h"
#include "data/onlinemeasure.h"
#include "data/sync.h"

namespace chartbench {

using namespace databench;

// Ten value types a record of this set carries.
inline const std::vector<int32_t> kTypes = {1, 2, 3, 6, 7, 8, 10, 11, 19, 20};
inline const std::vector<int> kChannels = {1, 2, 3, 4};
inline constexpr int kSamples = 20;

struct cChartSet {
  explicit cChartSet(int count) {
    data.InsertEntry(new cSync(kStart, kSyncChartStart, "Chart start", ""), true);
    for (int i = 0; i < count; ++i) {
      const int64_t t = kStart + 1 + int64_t(i) * 10;
      const int device = kChannels[size_t(i) % kChannels.size()];
      if (i % 50 == 49) {
        data.InsertEntry(new cMultiOnlineMeasure(t, device, 26, i, 10, 1, std::vector<int32_t>(kSamples, 300)),
                         true);
        valueCount += kSamples;
        continue;
      }
      std::vector<int32_t> values(kTypes.size());
      for (size_t k = 0; k < values.size(); ++k) values[k] = int32_t(i % 1000 + k);
      data.InsertEntry(new cUniversalOnlineMeasure(t, device, 26, i, kTypes, values), true);
      valueCount += int64_t(kTypes.size());
    }
    request.kind = ck_Chart;
    request.record = 0;
    request.currentChannel = 1;
    request.filter = cChartFilter::Make(true, false, kChannels, {kTypes.begin(), kTypes.end()});
  }
  Bus bus;
  cData data;
  cChartRequest request;
  int64_t valueCount = 0;  // values of all entries, each sample counted
};

}  // namespace chartbench

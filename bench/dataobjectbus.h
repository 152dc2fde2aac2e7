// What the data-object benchmarks share: wxBase running, a bus of their own and the records they deliver.
#pragma once
#include <cstdint>
#include <wx/init.h>

#include "bench/benchbus.h"
#include "core/tools/novalue.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"

namespace databench {

// The data object's timer membership needs wxBase running.
inline wxInitializer wxRunning;

inline constexpr int64_t kStart = 1'700'000'000'000;
inline constexpr int64_t kStep = 1000;  // ms between two records of the stored set

// A bus of its own, so that the data object's announcements go nowhere.
using Bus = cBenchBus;

// Pulses and online records of devices 1 and 2, four records to a measure number.
inline cRecord* Record(int i, int64_t t) {
  const int device = 1 + (i / 2) % 2;
  if (i % 2 == 0) return new cSatMeasure(t, device, 26, 1 + i / 4, 500, 1000, 250, 235, 84, NO_VALUE, false, ' ', true);
  return new cOnlineMeasure(t, device, 26, 1 + i / 4, 250, 235, 480);
}

}  // namespace databench

// The light-curve fits of the data object: which pulses of an ended light curve are fitted, the error results
// of curves that cannot be fitted, and the pacing of the jobs on the slow tick. The jobs and the result
// records belong to the curve-fitting library, which sits above this one: it hands in what only it can make
// once at start-up. Until it has, light curves get neither jobs nor results.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "data/record.h"
#include "data/regressionjob.h"

struct cRegressionFactories {
  // A fit job of function type (1 Platt, 2 Jassby-Platt) over the points x (PAR) and y (ETR / 10).
  std::function<std::unique_ptr<cRegressionJob>(const std::vector<double>& x, const std::vector<double>& y,
                                                int64_t time, int deviceNumber, int type)>
      makeJob;
  // A result record that carries only an error text.
  std::function<std::unique_ptr<cRecord>(int64_t time, int deviceNumber, int type, const wxString& text)> makeError;
  // The result record of a finished job; null when the job is none of the library's.
  std::function<std::unique_ptr<cRecord>(std::unique_ptr<cRegressionJob> job)> makeResult;
  // The device number that a result record (type code 6) holds.
  std::function<int(const cRecord& result)> deviceNumberOf;
};

void SetRegressionFactories(cRegressionFactories factories);
const cRegressionFactories& GetRegressionFactories();

inline constexpr int kRegressionMinPoints = 4;
inline constexpr int kRegressionMaxPoints = 13;
// Slow ticks (50 ms) from one step of the first job to the next.
inline constexpr int kRegressionTickInterval = 20;
extern const char* const kRegressionTooFewMeasures;
extern const char* const kRegressionNotIncreasing;

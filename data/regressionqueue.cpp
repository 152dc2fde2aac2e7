// The light-curve fits of the data object: jobs or error results for an ended curve, and the stepping.
#include "data/regressionqueue.h"

#include <algorithm>
#include <set>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "data/data.h"
#include "data/measure.h"
#include "data/sync.h"

// Walks back from a report row to the light curve's start, counts the usable pulses of each device
// and takes their points. A device with good points gets jobs in the queue, one with too few or
// not rising gets error records at once. The slow tick later advances only the front job and swaps
// a finished one for its result record. Both paths lean on a set of factory functions handed in
// from outside, and do nothing for a curve while the ones they need are unset.
const char* const kRegressionTooFewMeasures = "Not enough measures for calculating regression data";
const char* const kRegressionNotIncreasing = "First 3 ETR-Values are not increasing";

namespace {

// Built on first use, so the factories can be set even during the start-up of other static
// objects.
cRegressionFactories& Factories() {
  static cRegressionFactories factories;
  return factories;
}

// Shared by every data object of the process.
int regressionTicks = 0;

// A saturation pulse with both PAR and ETR: null for any other record.
const cMeasure* UsablePulse(const cRecord* record) {
  if (record->GetTypeCode() != kTypeSatMeasure) return nullptr;
  const auto* pulse = dynamic_cast<const cMeasure*>(record);
  if (!pulse || pulse->GetValue(vt_PAR) == NO_VALUE || pulse->GetValue(vt_ETR) == NO_VALUE) return nullptr;
  return pulse;
}

// The number of usable pulses a device has in the curve, recovery excluded.
struct cCurveDevice {
  int number;
  int count;
};

}  // namespace

void SetRegressionFactories(cRegressionFactories factories) { Factories() = std::move(factories); }

const cRegressionFactories& GetRegressionFactories() { return Factories(); }

// The row must be a valid index into the report rows. Returns how many error records were
// inserted; queued jobs are not counted, so 0 can also mean that fits are waiting.
int cData::CreateRegressionJobs(int row) {
  const cRegressionFactories& make = Factories();
  if (!make.makeJob || !make.makeError || !make.deviceNumberOf) return 0;
  const cDataEntryList& entries = index.Records();
  const std::vector<int>& reportLines = ReportLines();
  auto recordAt = [&](int line) {
    return entries.Item(reportLines[size_t(line)]);
  };
  const int end = ReportRows()[size_t(row)]->reportLine;

  int start = end - 1;
  std::vector<cCurveDevice> curveDevices;
  std::set<int> fitted;
  for (; start >= 0; --start) {
    const cRecord* record = recordAt(start);
    const int code = record->GetTypeCode();
    if (code == kSyncLightCurveStart) break;
    if (const cMeasure* pulse = UsablePulse(record)) {
      auto known = std::find_if(curveDevices.begin(), curveDevices.end(),
                                [&](const cCurveDevice& d) { return d.number == pulse->GetDeviceNumber(); });
      if (known == curveDevices.end())
        curveDevices.push_back({pulse->GetDeviceNumber(), 1});
      else
        ++known->count;
    } else if (code == kSyncRecoveryStart) {
      // The scan runs backwards, so what was counted up to here came after the recovery began.
      // With 9 pulses, a recovery start and 5 more, the count goes 5, 0, 9. A device with pulses
      // only in the recovery stays listed with 0 and gets the error result.
      for (cCurveDevice& d : curveDevices) d.count = 0;
    } else if (code == kSyncRegression) {
      // A device with a result already inside the curve is not fitted again.
      fitted.insert(make.deviceNumberOf(*record));
    }
  }
  if (start < 0) return 0;
  std::erase_if(curveDevices, [&](const cCurveDevice& d) { return fitted.count(d.number) > 0; });

  // Every curve's points are taken before the first error result moves the report lines on.
  struct cCurveFit {
    int device;
    std::vector<double> x, y;
    wxString error;
  };
  std::vector<cCurveFit> fits;
  for (const cCurveDevice& d : curveDevices) {
    cCurveFit fit{d.number, {}, {}, {}};
    if (d.count < kRegressionMinPoints) {
      fit.error = kRegressionTooFewMeasures;
    } else {
      // The earliest points win: of 15 pulses the first 13 are fitted.
      const size_t m = size_t(std::min(d.count, kRegressionMaxPoints));
      for (int line = start + 1; line < end && fit.x.size() < m; ++line) {
        const cMeasure* pulse = UsablePulse(recordAt(line));
        if (!pulse || pulse->GetDeviceNumber() != d.number) continue;
        fit.x.push_back(double(pulse->GetValue(vt_PAR)));
        fit.y.push_back(double(pulse->GetValue(vt_ETR)) / 10.0);
      }
      // At least 4 points were counted with the same test that collects them, so the first three
      // exist. Equal neighbours fail too: 10, 10, 12 is not increasing.
      if (!(fit.y[0] < fit.y[1] && fit.y[1] < fit.y[2])) fit.error = kRegressionNotIncreasing;
    }
    fits.push_back(std::move(fit));
  }

  const int64_t time = recordAt(start)->GetTime();
  int inserted = 0;
  for (const cCurveFit& fit : fits) {
    // One job or error record for each enabled function type, so up to two per device.
    for (int type = 1; type <= 2; ++type) {
      if (!regressionEnabled[size_t(type)]) continue;
      if (fit.error.empty()) {
        regressionJobs.push_back(make.makeJob(fit.x, fit.y, time, fit.device, type));
        continue;
      }
      cRecord* result = make.makeError(time, fit.device, type, fit.error).release();
      const int r = InsertEntry(result, false);
      ++inserted;
      PostPlain(ch_Sync, wxString::Format("NewSync %d Reg %d", r, GetSyncNumber(result)));
    }
  }
  return inserted;
}

// One step of the first job on every 20th slow tick; a finished job becomes its result while its light
// curve's start is still in the data.
void cData::StepRegressionJobs() {
  if (++regressionTicks < kRegressionTickInterval) return;
  regressionTicks = 0;
  if (regressionJobs.empty()) return;
  cRegressionJob& job = *regressionJobs.front();
  // A step that ends the fit returns here as well; its result is made at the next interval, about
  // a second later (20 ticks of 50 ms).
  if (!job.IsDone()) {
    job.CalcNextSteps();
    return;
  }
  // The job leaves the queue before the checks below, so one whose curve is gone is dropped and
  // the next can start.
  std::unique_ptr<cRegressionJob> done = std::move(regressionJobs.front());
  regressionJobs.erase(regressionJobs.begin());
  const uint64_t time = uint64_t(done->GetJobTime());
  const cDataEntryList& entries = index.Records();
  const std::vector<int>& syncIndex = SyncIndex();
  const bool curveStillThere = std::any_of(syncIndex.begin(), syncIndex.end(),
                                           [&](int p) { return uint64_t(entries.Item(p)->GetTime()) == time; });
  if (!curveStillThere || !Factories().makeResult) return;
  std::unique_ptr<cRecord> result = Factories().makeResult(std::move(done));
  if (!result) return;
  cRecord* record = result.release();
  const int r = InsertEntry(record, false);
  PostPlain(ch_Sync, wxString::Format("NewSync %d Reg %d", r, GetSyncNumber(record)));
}

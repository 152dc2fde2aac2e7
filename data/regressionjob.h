// A light-curve fit as the data object holds it: the data object owns the jobs, steps the first one on its
// slow tick and turns a finished one into its result record. The curve-fitting side implements it.
#pragma once
#include <cstdint>
#include <mutex>

class cRegressionJob {
 public:
  cRegressionJob() = default;
  cRegressionJob(const cRegressionJob&) = delete;
  cRegressionJob& operator=(const cRegressionJob&) = delete;
  virtual ~cRegressionJob() = default;

  // The time of the light curve's start sync, ms since 1970: the result record carries it.
  virtual int64_t GetJobTime() const = 0;
  // One step of the fit; a step that ends the fit (converged, not converged or failed) calls MarkDone.
  virtual void CalcNextSteps() = 0;

  // Read under the job's mutex, which MarkDone also takes.
  bool IsDone() const {
    std::lock_guard<std::mutex> lock(doneMutex);
    return done;
  }

 protected:
  void MarkDone() {
    std::lock_guard<std::mutex> lock(doneMutex);
    done = true;
  }
  // The guard of the done flag, for a job that sets more state together with it.
  std::mutex& DoneMutex() const { return doneMutex; }

 private:
  mutable std::mutex doneMutex;
  bool done = false;
};

// One light-curve fit as a job of the data object's regression queue. The queue steps it on the GUI thread:
// IsDone (the flag read under the job's mutex); while not done, one CalcNextSteps per turn; once done, out of
// the queue and into the cRegressionSync constructor, which deletes it.
#pragma once
#include <cstdint>
#include <memory>

#include "core/commandprocessor.h"
#include "data/regressionjob.h"
#include "fit/funktion.h"
#include "fit/regression.h"
#include "fit/vektor.h"

// The function types: 1 the Platt model (Funktion1), 2 the Jassby–Platt model (Funktiontanh).
inline constexpr int kRegPlatt = 1;
inline constexpr int kRegJassbyPlatt = 2;

class cRegFunction : public cCommandProcessor, public cRegressionJob {
 public:
  // x: PAR, y: ETR of the light curve; time: the curve's start record. A type other than 1 and 2 builds no
  // model, and the job never ends.
  cRegFunction(const Vektor& x, const Vektor& y, int64_t time, int curveNr, int type);
  ~cRegFunction() override;

  // One timer step: the first call posts "Calculating Regression" and creates the solver, every later call
  // runs one slice of at most 30 iterations; the call that ends the fit sets the done flag and posts
  // "Regression calculated". Never throws.
  void CalcNextSteps() override;
  int64_t GetJobTime() const override { return m_Time; }

  // What the result record takes from a finished job.
  const Funktion* GetFunktion() const { return m_Funktion.get(); }
  int GetIterations() const { return m_Iterations; }
  int64_t GetTime() const { return m_Time; }
  int GetCurveNr() const { return m_CurveNr; }
  int GetType() const { return m_Type; }

 private:
  void StartSolver();
  void PostStatusInfo(const wchar_t* what);
  void Finish();

  std::unique_ptr<Funktion> m_Funktion;
  int m_Iterations = 0;
  int64_t m_Time;
  int m_CurveNr;
  int m_Type;
  std::unique_ptr<Regression> m_Regression;
};

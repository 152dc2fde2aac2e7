// A light curve in the data object fitted through the queue with the library's own jobs and results: the
// stepped fit agrees with scipy's curve_fit on the same points.
#include <cmath>
#include <string>
#include <vector>

#include "data/support/datafixture.h"
#include "data/regressionqueue.h"
#include "data/support/lightpulse.h"
#include "fit/regressionfactories.h"
#include "fit/regressionsync.h"
#include "lightcurvefit.h"

namespace regressionqueue_test {

// The registered factories outlive a single data object, so the destructor replaces them with an
// empty set to keep them from reaching later tests.
class QueueWithFitLibrary : public datatest::DataTest {
 protected:
  QueueWithFitLibrary() { RegisterRegressionFactories(); }
  ~QueueWithFitLibrary() override { SetRegressionFactories({}); }
};

TEST_F(QueueWithFitLibrary, ThirteenPulsesSteppedToTheirResultsAgreeWithScipy) {
  const std::vector<double> par = {0, 5, 20, 50, 100, 150, 200, 300, 450, 600, 800, 1000, 1200};
  std::vector<double> x, y;
  Deliver(datatest::Sync(now, kSyncLightCurveStart, "Light curve start"));
  // The results are expected to carry the time of the start sync, not that of the end sync or of
  // the fit.
  const int64_t start = now;
  for (size_t i = 0; i < par.size(); ++i) {
    // A Platt curve with a little deterministic scatter, stored as ETR in tenths.
    const double etr = 800.0 * std::exp(-0.0002 * par[i]) * (1 - std::exp(-0.004 * par[i])) + 3.0 * std::sin(1.7 * i);
    // etr is already in tenths, and the added 5 lifts the whole curve by 0.5. At i = 1, PAR 5, etr
    // is about 18.8, so 24 is stored and y becomes 2.4, the same rounded value the script is
    // given.
    const int32_t stored = int32_t(std::lround(etr + 5.0));
    now += 10'000;
    Deliver(new datatest::LightPulse(now, 1, int(i) + 1, int32_t(par[i]), stored));
    x.push_back(par[i]);
    y.push_back(stored / 10.0);
  }
  now += 10'000;
  Deliver(datatest::Sync(now, kSyncLightCurveEnd, "Light curve end"));
  // Once the end sync is in, one job is waiting for each of the two function types.
  ASSERT_EQ(data->RegressionJobs().size(), 2u);

  int ticks = 0;
  // The ticks drive the queued fits; the cap lets a fit that does not end fail at the check below
  // instead of hanging the test.
  while (!data->RegressionJobs().empty() && ticks < 20 * 1000) {
    data->OnSlowTick();
    ++ticks;
  }
  ASSERT_TRUE(data->RegressionJobs().empty()) << "the fits did not end";

  std::string input;
  for (double v : x) input += std::to_string(v) + " ";
  input += "\n";
  for (double v : y) input += wxString::FromCDouble(v, 17).utf8_string() + " ";
  input += "\n";
  const qvtest::ProcessResult reference = qvtest::RunPython("tests/fit/regressionqueue_reference.py", {}, input);
  ASSERT_EQ(reference.status, 0) << reference.out;
  std::istringstream lines(reference.out);
  std::string platt, tanh;
  std::getline(lines, platt);
  std::getline(lines, tanh);
  const std::vector<std::vector<double>> expected = {fittest::Numbers(platt), fittest::Numbers(tanh)};

  std::vector<const cRegressionSync*> results;
  // Entries can hold other kinds of records as well, so the cast picks out the regression results.
  for (const cRecord* record : data->Entries().Items())
    if (const auto* result = dynamic_cast<const cRegressionSync*>(record)) results.push_back(result);
  ASSERT_EQ(results.size(), 2u);
  for (const cRegressionSync* result : results) {
    SCOPED_TRACE("type " + std::to_string(result->GetFunctionType()));
    EXPECT_EQ(uint64_t(result->GetTime()), uint64_t(start));
    EXPECT_EQ(result->GetCurveNr(), 1);
    // The script's first line is the Platt fit, which puts type 1 at index 0, whichever order the
    // results come in.
    const std::vector<double>& want = expected[size_t(result->GetFunctionType() - 1)];
    ASSERT_EQ(result->GetParams().size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
      EXPECT_TRUE(fittest::Near(result->GetParams()[k], want[k], 1e-3))
          << "parameter " << k << ": " << result->GetParams()[k] << " against " << want[k];
  }
  std::vector<std::string> announced;
  for (const std::string& line : Posted({ch_Sync}))
    if (line.find(" Reg ") != std::string::npos) announced.push_back(line);
  EXPECT_EQ(announced, (std::vector<std::string>{"4 NewSync 1 Reg 0", "4 NewSync 2 Reg 0"}));
  EXPECT_EQ(datatest::CheckIndexes(*data), "");
}

}  // namespace regressionqueue_test

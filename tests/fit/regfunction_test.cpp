// The regression job stepped as the data object's queue steps it: its bus texts on channel 24, its slices, the
// published P-E fits, the fits of scipy's least_squares on a table of curves, and the fits that must end
// cleanly (a model that throws at once, exact data, a curve that never saturates).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/channels.h"
#include "fit/regfunction.h"
#include "tests/core/busfakes.h"
#include "tests/fit/lightcurvefit.h"

using fittest::FromList;
using fittest::kPeP;
using fittest::kPePar;
using fittest::Near;
using fittest::StepUntilDone;

namespace regfunction_test {

// The recorder subscribes to ch_Info, and the texts it receives end up in log, each with the
// recorder's name in front.
class RegFunctionTest : public bustest::BusTest {
 protected:
  RegFunctionTest() { Make("recorder", {ch_Info}); }
};

// A normal job needs two calls of CalcNextSteps: the first announces the start and does not
// iterate, the second runs the fit and announces the end. That is why StepUntilDone reports 1
// after the explicit first call here and 2 for a new job in PublishedPeFits.
TEST_F(RegFunctionTest, AnnouncesStartOnFirstCallAndEndOnLast) {
  const struct {
    int type;
    const char* start;
    const char* end;
  } kRows[] = {
      {1, "recorder Warning 24 AddStatusInfo:#3, REG1: Calculating Regression",
       "recorder Warning 24 AddStatusInfo:#3, REG1: Regression calculated"},
      {2, "recorder Warning 24 AddStatusInfo:#3, REG2: Calculating Regression",
       "recorder Warning 24 AddStatusInfo:#3, REG2: Regression calculated"},
  };
  for (const auto& row : kRows) {
    log.clear();
    testing::internal::CaptureStdout();
    cRegFunction job(FromList(kPePar), FromList(kPeP), 1700000000000, 3, row.type);
    EXPECT_EQ(job.GetJobTime(), 1700000000000);
    job.CalcNextSteps();
    std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(trace, "REG cRegFunction konstr. called\nREG calcnextsteps\nREG: Reg begonnen \n") << row.type;
    ASSERT_EQ(log, std::vector<std::string>{row.start}) << row.type;
    EXPECT_FALSE(job.IsDone());
    // Both models start with 100 as their first parameter, so the unchanged value shows that no
    // step was taken.
    EXPECT_EQ(job.GetFunktion()->getParameter().elem(1), 100.0) << "no iteration on the first call";

    testing::internal::CaptureStdout();
    EXPECT_EQ(StepUntilDone(job, 10), 1) << row.type;
    trace = testing::internal::GetCapturedStdout();
    // rfind with position 0 tests the beginning only; the text after "steps: " is left open.
    EXPECT_EQ(trace.rfind("REG calcnextsteps\nREG Reg wird ber\nCR: steps: ", 0), 0u) << trace;
    EXPECT_EQ(log, (std::vector<std::string>{row.start, row.end})) << row.type;
    EXPECT_TRUE(job.IsDone());
    EXPECT_EQ(job.GetFunktion()->getStatus(), 1) << row.type;
    EXPECT_GT(job.GetIterations(), 0) << row.type;
  }
}

TEST_F(RegFunctionTest, PublishedPeFits) {
  const struct {
    int type;
    std::vector<double> p;
    double sumOfSquares;
  } kRows[] = {
      {1, {43.5448, 0.00450755, 9.20295e-5}, 0.956535},
      {2, {38.7106, 0.00405925}, 7.49987},
  };
  // One capture spans the loop, because each job writes its trace to stdout and gtest allows only
  // one stdout capture at a time.
  testing::internal::CaptureStdout();
  for (const auto& row : kRows) {
    cRegFunction job(FromList(kPePar), FromList(kPeP), 1, 1, row.type);
    EXPECT_EQ(StepUntilDone(job, 100), 2) << "type " << row.type << " ends on its second call";
    const Funktion& model = *job.GetFunktion();
    EXPECT_EQ(model.getStatus(), 1) << row.type;
    Vektor p = model.getParameter();
    for (int j = 1; j <= p.dim(); ++j)
      EXPECT_TRUE(Near(p.elem(j), row.p[j - 1], 1e-3)) << "type " << row.type << " p" << j << " " << p.elem(j);
    EXPECT_TRUE(Near(model.quadratSumme(), row.sumOfSquares, 1e-3)) << row.type << " " << model.quadratSumme();
  }
  testing::internal::GetCapturedStdout();
}

TEST_F(RegFunctionTest, AgreesWithScipyLeastSquares) {
  const auto curves = fittest::ReadReferenceCurves();
  // Guards against a reference table that came back short, with which the loop below would pass
  // while comparing little or nothing.
  ASSERT_GE(curves.size(), 8u);
  testing::internal::CaptureStdout();
  for (const auto& curve : curves) {
    cRegFunction job(FromList(curve.x), FromList(curve.y), 1, 1, curve.type);
    StepUntilDone(job, 1000);
    const Funktion& model = *job.GetFunktion();
    EXPECT_EQ(model.getStatus(), 1) << curve.name;
    // With a reference sum near 0 the absolute part of the bound decides and leaves about 1e-12,
    // while a sum of 0.956535 allows about 9.6e-7.
    const double scale = std::max(curve.sumOfSquares, 1e-20);
    EXPECT_LE(std::abs(model.quadratSumme() - curve.sumOfSquares), 1e-6 * scale + 1e-12)
        << curve.name << ": " << model.quadratSumme() << " against " << curve.sumOfSquares;
    Vektor p = model.getParameter();
    // The parameters get a wider bound than the sum, since the sum of squares is flat at its
    // minimum and barely notices small shifts of them.
    for (int j = 1; j <= p.dim(); ++j)
      EXPECT_TRUE(Near(p.elem(j), curve.p[j - 1], 1e-3))
          << curve.name << " p" << j << ": " << p.elem(j) << " against " << curve.p[j - 1];
  }
  testing::internal::GetCapturedStdout();
}

// Each fit must stop in a listed status with finite parameters and two bus texts, the last
// announcing the end, whether it converges, throws or creeps along a flat valley. The exact rows
// are computed from the model: 100 * tanh(0.002 * 10) is the tanh(0.02) entry at the start values,
// and 40 * tanh(0.005 * 10) the tanh(0.05) entry away from them.
TEST_F(RegFunctionTest, FitsThatMustEndCleanly) {
  const struct {
    const char* name;
    int type;
    std::vector<double> x, y;
    std::vector<int> statuses;  // any of these
  } kRows[] = {
      {"first evaluation throws: y shorter than x", 1, {10, 50, 200, 800}, {1, 5}, {3}},
      {"exact data at the start values",
       2,
       {10, 50, 200, 800},
       {100 * std::tanh(0.02), 100 * std::tanh(0.1), 100 * std::tanh(0.4), 100 * std::tanh(1.6)},
       {1}},
      {"exact data away from the start",
       2,
       {10, 50, 200, 800},
       {40 * std::tanh(0.05), 40 * std::tanh(0.25), 40 * std::tanh(1.0), 40 * std::tanh(4.0)},
       {1}},
      // Nearly straight: the optimum lies far out along the valley of a·b = slope (a near 1700, 4000).
      {"hardly saturates, tanh", 2, {10, 50, 100, 200, 400, 800, 1600}, {1, 5, 10, 20, 40, 79.9, 159.5}, {1, 2}},
      {"hardly saturates, Platt", 1, {10, 50, 100, 200, 400, 800, 1600}, {1, 5, 10, 20, 40, 79, 150}, {1, 2}},
  };
  for (const auto& row : kRows) {
    log.clear();
    testing::internal::CaptureStdout();
    cRegFunction job(FromList(row.x), FromList(row.y), 1, 4, row.type);
    // The limit turns a fit that does not end into a failure of IsDone below instead of a hanging
    // test.
    int calls = StepUntilDone(job, 400);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(job.IsDone()) << row.name << " after " << calls << " calls";
    const Funktion& model = *job.GetFunktion();
    EXPECT_NE(std::find(row.statuses.begin(), row.statuses.end(), model.getStatus()), row.statuses.end())
        << row.name << ": status " << model.getStatus();
    ASSERT_EQ(log.size(), 2u) << row.name;
    EXPECT_NE(log[1].find("Regression calculated"), std::string::npos) << row.name;
    Vektor p = model.getParameter();
    for (int j = 1; j <= p.dim(); ++j) EXPECT_TRUE(std::isfinite(p.elem(j))) << row.name << " p" << j;
  }
}

// The points come from a = 40 and b = 0.005, for example 0.005 * 200 = 1.0 in the third value.
// Without noise the sum of squares reaches 0 at these parameters, so the bounds can be far tighter
// than the 1e-3 used for the other fits.
TEST_F(RegFunctionTest, ExactDataKeepTheExactParameters) {
  const Vektor x = FromList({10, 50, 200, 800});
  testing::internal::CaptureStdout();
  cRegFunction job(x, FromList({40 * std::tanh(0.05), 40 * std::tanh(0.25), 40 * std::tanh(1.0), 40 * std::tanh(4.0)}),
                   1, 1, 2);
  StepUntilDone(job, 100);
  testing::internal::GetCapturedStdout();
  Vektor p = job.GetFunktion()->getParameter();
  EXPECT_NEAR(p.elem(1), 40.0, 1e-9);
  EXPECT_NEAR(p.elem(2), 0.005, 1e-12);
}

// There are four x but only two y values, so evaluating the model reads past the end of y, and the
// exception from Vektor::elem is caught inside the job. The end text therefore follows the start
// text within a single call, and status 3 records the failure.
TEST_F(RegFunctionTest, ModelThatThrowsAtOnceEndsOnTheFirstCall) {
  testing::internal::CaptureStdout();
  cRegFunction job(FromList({10, 50, 200, 800}), FromList({1, 5}), 1, 3, 1);
  job.CalcNextSteps();
  std::string trace = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(job.IsDone());
  EXPECT_EQ(job.GetFunktion()->getStatus(), 3);
  EXPECT_NE(trace.find("REG: Exception caught: Error: , Funktion: Vektor::elem(int)"), std::string::npos) << trace;
  EXPECT_EQ(log, (std::vector<std::string>{"recorder Warning 24 AddStatusInfo:#3, REG1: Calculating Regression",
                                           "recorder Warning 24 AddStatusInfo:#3, REG1: Regression calculated"}));
}

}  // namespace regfunction_test

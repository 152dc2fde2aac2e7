// The regression solver driven by a scripted model into the edge cases of its steps, its λ search, its
// stopping tests and its failures, with the trace line of every catching layer and the history it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "fit/calc.h"
#include "fit/regression.h"
#include "tests/fit/raised.h"
#include "tests/fit/scriptedfunktion.h"

using fittest::Capture;
using fittest::Elements;
using fittest::Rows;
using fittest::ScriptedFunktion;

namespace solver_test {

// Drives a damped least-squares solver through a table of small scripted models and compares what
// it leaves behind. Each row builds a fresh model, calls CalcSteps one or more times on one
// solver, then compares the captured output, the status left in the model and the iteration count,
// before an optional check looks at λ, Δ, ρ and the step. The solver moves the model through
// setParameter, so the count of accepted steps shows which trial steps were taken. Separate tests
// cover a preset status, a zero Jacobian column and failures in the constructor.
constexpr double kTol = 0.00001;

// r = (1, 1), J = (1, 0)ᵀ: the Gauss–Newton step is −1 with ‖D·s‖ = 1, and ‖J·s‖²/‖r‖² = 0.5 never converges.
std::unique_ptr<ScriptedFunktion> Flat(double ratio) {
  // The current sum is ‖r‖² = 2 and the step −1 gives ‖J·s‖² = 1, so the trial sum is 2 − ratio:
  // 1.5 for 0.5, but 3 for −1.
  auto f = std::make_unique<ScriptedFunktion>(Rows({{1}, {0}}), Elements({1, 1}), Elements({0}));
  f->ratio = ratio;
  return f;
}

// A straight line through (0, 1), (1, 2), (2, 2) times scale, from p = (0, 0): least squares at (7/6, 1/2)·scale.
std::unique_ptr<ScriptedFunktion> Line(double scale) {
  // Residuals are model minus data at p = (0, 0), hence the negated values. JᵀJ = (3, 3; 3, 5) and
  // Jᵀy = (5, 6)·scale give the solution above. The scaled step ‖D·s‖ is about 2.31·scale: short
  // against a Δ of 1000 for scale 1, long for 1e4.
  auto f = std::make_unique<ScriptedFunktion>(Rows({{1, 0}, {1, 1}, {1, 2}}),
                                              Elements({-scale, -2 * scale, -2 * scale}), Elements({0, 0}));
  f->linear = true;
  return f;
}

// In the rows, status 0 means still running, 1 converged, 2 iteration limit reached and 3 failed.
// The iteration count runs on over all calls and leaves out an iteration that raised.
struct SolverCase {
  const char* name;
  std::function<std::unique_ptr<ScriptedFunktion>()> make;
  int maxSteps;
  int calls;
  std::string stdoutText;  // what the calls write, all together
  int status;
  int iterations;
  // Rows whose output, status and count say enough pass nullptr here.
  std::function<void(const Regression&, const ScriptedFunktion&, const char*)> check;
  // Stands last with a default, so that only the rows that vary σ have to name it.
  double tol = kTol;
};

// Both texts must be defined before kCases, whose initialiser joins them into expected output:
// objects in one file are initialised in order of declaration. This one ends with an empty
// history, which each catching layer then extends by its own name.
const std::string kRank0 =
    "Error: Spalten- oder Zeilenzahl nicht größer 0, Funktion: Matrix::Matrix(int n,int m), Hist: ";
// The history already holds one name, because the failure has passed through the triangular
// inversion before the first line is printed.
const std::string kSingularT =
    "Error: , Funktion: Calc::oDrMGauss(const Matrix&, const Vektor&), Hist: Matrix::invert_Dreiecksmatrix()...";

const SolverCase kCases[] = {
    {"short Gauss-Newton step: lambda 0, no SVD, linear model exact", [] { return Line(1); }, 1, 1,
     "CR: steps: 1, Iter: 1\n", 0, 1,
     [](const Regression& r, const ScriptedFunktion& f, const char* name) {
       // The full step has scaled length 2.31 and fits within Δ, so neither the λ search nor the
       // SVD is needed.
       EXPECT_EQ(r.getLambda(), 0.0) << name;
       EXPECT_FALSE(r.hasSVD()) << name;
       EXPECT_EQ(r.getLambdaPasses(), 0) << name;
       // With linear residuals the real drop in the sum, from 9 to 1/6, is exactly the predicted
       // one.
       EXPECT_NEAR(r.getRho(), 1.0, 1e-12) << name;
       EXPECT_NEAR(f.getParameter().elem(1), 7.0 / 6, 1e-12) << name;
       EXPECT_NEAR(f.getParameter().elem(2), 0.5, 1e-12) << name;
       EXPECT_NEAR(r.getDelta(), 2 * (r.getScaling() * r.getStep()).norm(), 1e-12) << name;
     }},
    {"increasing sum: rho 0, rejected, Delta times 0.3", [] { return Flat(-1); }, 1, 1, "CR: steps: 1, Iter: 1\n", 0, 1,
     [](const Regression& r, const ScriptedFunktion& f, const char* name) {
       // The trial sum 3 against 2 would give a ratio of −1; a growing sum is reported as exactly
       // 0 instead.
       EXPECT_EQ(r.getRho(), 0.0) << name;
       EXPECT_EQ(f.accepted, 0) << name;
       EXPECT_EQ(f.getParameter().elem(1), 0.0) << name;
       // Δ starts at 1000, so one shrink leaves 300.
       EXPECT_DOUBLE_EQ(r.getDelta(), 300.0) << name;
     }},
    {"rho 0.00005: rejected, Delta times 0.3", [] { return Flat(0.00005); }, 1, 1, "CR: steps: 1, Iter: 1\n", 0, 1,
     [](const Regression& r, const ScriptedFunktion& f, const char* name) {
       // The sum does fall here, yet the step is refused: a positive ρ is not enough, and the
       // threshold lies between this value and the 0.2 of the next row.
       EXPECT_NEAR(r.getRho(), 0.00005, 1e-12) << name;
       EXPECT_EQ(f.accepted, 0) << name;
       EXPECT_DOUBLE_EQ(r.getDelta(), 300.0) << name;
     }},
    {"rho 0.2: accepted, Delta still times 0.3", [] { return Flat(0.2); }, 1, 1, "CR: steps: 1, Iter: 1\n", 0, 1,
     [](const Regression& r, const ScriptedFunktion& f, const char* name) {
       EXPECT_NEAR(r.getRho(), 0.2, 1e-12) << name;
       EXPECT_EQ(f.accepted, 1) << name;
       EXPECT_EQ(f.getParameter().elem(1), -1.0) << name;
       // Accepting and shrinking are separate decisions: the parameter moves to −1 while Δ still
       // drops.
       EXPECT_DOUBLE_EQ(r.getDelta(), 300.0) << name;
     }},
    {"rho 0.5 with lambda 0: accepted, Delta = 2 |D s|", [] { return Flat(0.5); }, 1, 1, "CR: steps: 1, Iter: 1\n", 0,
     1,
     [](const Regression& r, const ScriptedFunktion& f, const char* name) {
       EXPECT_EQ(f.accepted, 1) << name;
       EXPECT_DOUBLE_EQ(r.getDelta(), 2.0) << name;
     }},
    {"fifth iteration of the second call converges",
     [] {
       auto f = Flat(0.5);
       // 30 steps in the first call and 5 in the second. The 35th accepted step raises the
       // residuals and the same iteration notices it, so the count ends at 35 and not 36.
       f->convergeAfter = 35;
       return f;
     },
     30, 2, "CR: steps: 30, Iter: 30\nCR: steps: 5, Iter: 35\n", 1, 35, nullptr},
    {"iteration 9999 is within the limit: it ends with 1 when it converges",
     [] {
       auto f = Flat(0.5);
       f->convergeAfter = 9999;
       return f;
     },
     10000, 1, "CR: steps: 9999, Iter: 9999\n", 1, 9999, nullptr},
    {"iteration 10000 ends with 2 although it converges",
     [] {
       auto f = Flat(0.5);
       // The first call uses up its 9999 steps with the fit still running. The second makes
       // iteration 10000, where convergence and the limit meet and the limit decides the status.
       f->convergeAfter = 10000;
       return f;
     },
     9999, 2, "CR: steps: 9999, Iter: 9999\nCR: steps: 1, Iter: 10000\n", 2, 10000, nullptr},
    {"long step, full rank: l > 0 moves lambda off 0", [] { return Line(1e4); }, 1, 1, "CR: steps: 1, Iter: 1\n", 0, 1,
     [](const Regression& r, const ScriptedFunktion&, const char* name) {
       EXPECT_TRUE(r.hasSVD()) << name;
       EXPECT_GT(r.getLambda(), 0.0) << name;
       EXPECT_GE(r.getLambdaPasses(), 1) << name;
       EXPECT_LT(r.getLambdaPasses(), 100) << name;
       EXPECT_GT(r.getRho(), 0.75) << name;
       // Undamped, the step would have length of about 23094; the search brings it back to Δ =
       // 1000 within one percent.
       EXPECT_NEAR((r.getScaling() * r.getStep()).norm(), 1000.0, 10.0) << name;
     }},
    // A coarse σ stops the search while the last Newton correction still counts.
    {"sigma 0.1: lambda is one correction past the lambda of the step", [] { return Line(1e4); }, 1, 1,
     "CR: steps: 1, Iter: 1\n", 1, 1,
     [](const Regression& r, const ScriptedFunktion&, const char* name) {
       // Solves (JᵀJ + λ·DᵀD)·s = −Jᵀr again with the reported λ; the numbers must match
       // Line(1e4). DᵀD holds the squared column norms 1 + 1 + 1 = 3 and 0 + 1 + 4 = 5. If λ were
       // the one the step was computed with, the two steps would agree and the expectation would
       // fail.
       const Matrix J = Rows({{1, 0}, {1, 1}, {1, 2}});
       const Vektor minusJtr = -(J.transponiere() * Elements({-1e4, -2e4, -2e4}));
       const Matrix DtD = Rows({{3, 0}, {0, 5}});
       Vektor atLambda = Calc::gauss(J.transponiere() * J + r.getLambda() * DtD, minusJtr);
       EXPECT_GT((atLambda - r.getStep()).norm(), 1e-6 * r.getStep().norm()) << name;
     },
     0.1},
    // With σ = 0 only a φ of exactly 0 stops the search early; whether the Newton corrections land on it is a
    // matter of rounding, and at this scale they never do.
    {"sigma 0: the lambda search stops after 100 passes", [] { return Line(1e5); }, 1, 1, "CR: steps: 1, Iter: 1\n", 0,
     1,
     [](const Regression& r, const ScriptedFunktion&, const char* name) {
       EXPECT_EQ(r.getLambdaPasses(), 100) << name;
     },
     0.0},
    // The zero singular value leaves φ finite, so the search starts; l stays 0 and λ = 0 keeps the triangular
    // block of R, whose zero diagonal element ends the fit.
    {"long step, rank below k: lambda stays 0, zero singular value adds nothing",
     [] {
       // The second column is zero, hence rank 1. The first parameter alone asks for 4e4/3, which
       // scaled by √3 is about 23094 and far beyond Δ.
       auto f = std::make_unique<ScriptedFunktion>(Rows({{1, 0}, {1, 0}, {1, 0}}), Elements({-1e4, -1e4, -2e4}),
                                                   Elements({0, 0}));
       f->linear = true;
       return f;
     },
     30, 1,
     ("REG: Exception caught: " + kSingularT + "\nREG: Exception caught: " + kSingularT +
      "calc_lambda_p()...\nCR Matrix::invert_Dreiecksmatrix()...calc_lambda_p()...CalcOneStep()...\n"),
     3, 0,
     [](const Regression& r, const ScriptedFunktion&, const char* name) {
       EXPECT_TRUE(r.hasSVD()) << name;
       EXPECT_EQ(r.getRank(), 1) << name;
       EXPECT_EQ(r.getLambda(), 0.0) << name;
     }},
    {"rank 0: the 0 x 0 block raises in calc_Jminus",
     [] {
       return std::make_unique<ScriptedFunktion>(Matrix(3, 2), Elements({1, 2, 3}), Elements({1, 1}));
     },
     30, 1,
     ("REG: Exception caught: " + kRank0 + "\nREG: Exception caught: " + kRank0 +
      "calc_Jminus()...\nCR calc_Jminus()...CalcOneStep()...\n"),
     3, 0, nullptr},
    {"model raises in the ratio: only CalcOneStep catches",
     [] {
       auto f = Flat(0.5);
       // quadratSumme() forwards to quadratSumme(p), so this name catches both forms. The hook is
       // set before the solver is built, so it has to name an operation the constructor does not
       // use.
       f->hook = [](const std::string& op) {
         if (op == "quadratSumme(p)") throw DimensionException("Scripted::quadratSumme", "scripted");
       };
       return f;
     },
     30, 1, "REG: Exception caught: Error: scripted, Funktion: Scripted::quadratSumme, Hist: \nCR CalcOneStep()...\n",
     3, 0, nullptr},
    {"another kind of exception",
     [] {
       auto f = Flat(0.5);
       // The hook runs before the assignment, so neither the parameter nor the accepted count
       // changes. A std::runtime_error ends in the general handler, which prints no message and no
       // history.
       f->hook = [](const std::string& op) {
         if (op == "setParameter") throw std::runtime_error("scripted");
       };
       return f;
     },
     30, 1, "REG: Caught unknown Exception in Calc one step\nCR Unknown Exception\n", 3, 0, nullptr},
};

TEST(Solver, EdgeCases) {
  for (const auto& row : kCases) {
    auto model = row.make();
    Regression solver(model.get(), row.tol, row.maxSteps);
    ASSERT_EQ(model->getStatus(), 0) << row.name;
    // Capturing starts after the ASSERT, which returns from the test when it fails and would
    // otherwise leave the capture open.
    testing::internal::CaptureStdout();
    for (int call = 0; call < row.calls; ++call) solver.CalcSteps();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.stdoutText) << row.name;
    EXPECT_EQ(model->getStatus(), row.status) << row.name;
    EXPECT_EQ(solver.getIter(), row.iterations) << row.name;
    if (row.check) row.check(solver, *model, row.name);
  }
}

TEST(Solver, CallAfterTheEndStillIterates) {
  auto model = Flat(0.5);
  Regression solver(model.get(), kTol, 30);
  // The model does not converge by itself and 30 steps are allowed, so stopping after one shows
  // that the status is looked at only after an iteration.
  model->setStatus(1, "");
  testing::internal::CaptureStdout();
  solver.CalcSteps();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CR: steps: 1, Iter: 1\n");
  EXPECT_EQ(solver.getIter(), 1);
  EXPECT_EQ(model->accepted, 1);
}

TEST(Solver, ZeroJacobianColumnScalesByOne) {
  auto model = std::make_unique<ScriptedFunktion>(Rows({{0, 1}, {0, 2}}), Elements({1, 1}), Elements({1, 1}));
  Regression solver(model.get(), kTol, 30);
  // The column norm 0 is replaced by 1, which keeps D invertible; the other column gives √(1 + 4).
  EXPECT_EQ(solver.getScaling().elem(1, 1), 1.0);
  EXPECT_DOUBLE_EQ(solver.getScaling().elem(2, 2), std::sqrt(5.0));
}

TEST(Solver, ConstructorFailures) {
  // The scaling of a model without parameters fails inside the constructor: status 3 at once.
  auto empty = std::make_unique<ScriptedFunktion>(Matrix(), Elements({1, 2}), Vektor());
  // Here the constructor itself prints, so the capture has to start before it.
  testing::internal::CaptureStdout();
  Regression solver(empty.get(), kTol, 30);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CR Matrix::EinheitsMatrix(int)...\n");
  EXPECT_EQ(empty->getStatus(), 3);

  // The first evaluation of the model is not caught there.
  auto raising = Flat(0.5);
  raising->hook = [](const std::string& op) {
    if (op == "residuen") throw DimensionException("Vektor::elem(int)", "");
  };
  EXPECT_EQ(Capture([&] { Regression(raising.get(), kTol, 30); }).kind, "DimensionException");
}

}  // namespace solver_test

// Decompositions and solvers: every raise with its texts and kind (four operations pass any failure on as a
// plain MException), and the edge cases of the QR steps, the Givens rotation and the Householder reflection.
#include <gtest/gtest.h>

#include <cmath>
#include "fit/calc.h"
#include "fit/givensqrdec.h"
#include "fit/lrdec.h"
#include "fit/qrdec.h"
#include "tests/fit/raised.h"

namespace decompositions_test {

// An expected row starts with the type that arrives and the kind of the original failure. They
// differ where an operation has passed the failure on as a plain MException.
const char* const kDim = "DimensionException";
const char* const kSingular = "MatrixSingularException";
const char* const kPlain = "MException";
const char* const kODr = "Calc::oDrMGauss(const Matrix&, const Vektor&)";
const char* const kUDr = "Calc::uDrMGauss(const Matrix&, const Vektor&)";
const char* const kGauss = "Calc::gauss(Matrix, Vektor)";
const char* const kLinRegM = "Calc::linReg(const Matrix&, const Vektor&)";
const char* const kLinRegQR = "Calc::linReg(const QRDec& , const Vektor&)";
// Ends in dots already because it appears just in the trail of operations that passed a failure
// on; the linReg names get theirs appended there.
const char* const kQRCtor = "QRDec::QRDec(const Matrix&, bool)...";
const char* const kLR = "LRDec::LRDec(const Matrix&)";
const char* const kFewerRows = "Zeilenanzahl < Spaltenanzahl";

// With a first column of 0, elimination finds no first pivot, whichever row it looks in.
const Matrix kZeroFirst = Rows({{0, 1, 2}, {0, 3, 4}, {0, 5, 7}});
// Subtracting the first row turns the others into (0, −1, −1) and (0, −2, −2), and the next step
// leaves a row of zeros. LRDec accepts this, and the 0 comes up in the solver after it.
const Matrix kZeroLastPivot = Rows({{1, 1, 1}, {2, 1, 1}, {4, 2, 2}});
// The determinant is 18 and no diagonal entry is 0, so the raises listed with this matrix come
// from the length of the vector.
const Matrix kRegular = Rows({{4, 1, 0}, {1, 3, 1}, {0, 1, 2}});
const Matrix kTall = Rows({{1, 0}, {1, 1}, {1, 2}, {1, 4}});
// Without pivoting the decomposition goes through, and the solve with R then finds it singular.
const Matrix kZeroSecondColumn = Rows({{1, 0}, {2, 0}, {3, 0}});

struct RaiseCase {
  const char* name;
  // Arguments are built inside the call, so a failing constructor raises under Capture and not
  // while the table is set up.
  std::function<void()> call;
  Raised expected;
  const char* stdoutText = "";  // what the call writes to the trace stream
};

// After the type and the kind come the place, the message and the trail, innermost operation
// first: for linReg of a 1 x 3 matrix the QRDec constructor stands before linReg. The trail is
// empty where a failure arrives with its own type.
const RaiseCase kRaises[] = {
    {"QRDec of 1 x 3",
     [] { QRDec(Matrix(1, 3), true); },
     {kPlain, kDim, "QRDec::zerlege()", kFewerRows, kQRCtor},
     "Zeilenanzahl < Spaltenanzahl\n"},
    {"QRDec of empty",
     [] { QRDec(Matrix(), false); },
     {kPlain, kDim, "Matrix::Matrix(int n,int m)", "Spalten- oder Zeilenzahl nicht größer 0",
      std::string("Matrix::EinheitsMatrix(int)...") + kQRCtor},
     "Spalten- oder Zeilenzahl nicht größer 0\n"},
    {"LRDec of 2 x 3", [] { LRDec(Matrix(2, 3)); }, {kDim, kDim, kLR, "Matrix nicht quadratisch", ""}, ""},
    {"LRDec of empty", [] { LRDec{Matrix()}; }, {kDim, kDim, kLR, "Matrix ist leer", ""}, ""},
    {"LRDec zero pivot", [] { LRDec{kZeroFirst}; }, {kSingular, kSingular, kLR, "", ""}, ""},
    {"linReg rows against y",
     [] { Calc::linReg(kTall, Vektor(3)); },
     {kDim, kDim, kLinRegM, "Zeilenzahl der Matrix ungleich Dim des Vektors", ""},
     ""},
    {"linReg of 1 x 3",
     [] { Calc::linReg(Matrix(1, 3), Vektor(1)); },
     {kPlain, kDim, "QRDec::zerlege()", kFewerRows, std::string(kQRCtor) + kLinRegM + "..."},
     "Zeilenanzahl < Spaltenanzahl\n"},
    {"linReg of QRDec, wrong y",
     [] { Calc::linReg(QRDec(kTall, true), Vektor(3)); },
     {kPlain, kDim, "Matrix::mult(const Vektor& N)", "",
      std::string("operator*(const Matrix&, const Vektor&)...") + kLinRegQR + "..."},
     ""},
    {"linReg of QRDec, zero column",
     [] { Calc::linReg(QRDec(kZeroSecondColumn, false), Vektor(3)); },
     {kPlain, kSingular, kODr, "", std::string(kLinRegQR) + "..."},
     ""},
    {"gauss not square", [] { Calc::gauss(Matrix(2, 3), Vektor(2)); }, {kDim, kDim, kGauss, "", ""}, ""},
    {"gauss b too long", [] { Calc::gauss(kRegular, Vektor(4)); }, {kDim, kDim, kGauss, "", ""}, ""},
    {"gauss zero pivot", [] { Calc::gauss(kZeroFirst, Vektor(3)); }, {kSingular, kSingular, kGauss, "", ""}},
    {"gauss zero final pivot", [] { Calc::gauss(kZeroLastPivot, Vektor(3)); }, {kSingular, kSingular, kGauss, "", ""}},
    {"lrGauss wrong b",
     [] { Calc::lrGauss(LRDec(kRegular), Vektor(2)); },
     {kPlain, kDim, "Matrix::mult(const Vektor& N)", "",
      "operator*(const Matrix&, const Vektor&)...Calc::lrGauss(const LRDec&, const Vektor&)..."},
     ""},
    {"lrGauss zero last pivot",
     [] { Calc::lrGauss(LRDec(kZeroLastPivot), Vektor(3)); },
     {kPlain, kSingular, kODr, "", "Calc::lrGauss(const LRDec&, const Vektor&)..."},
     ""},
    {"oDrMGauss fewer rows", [] { Calc::oDrMGauss(Matrix(2, 3), Vektor(3)); }, {kDim, kDim, kODr, "", ""}},
    {"oDrMGauss b too short", [] { Calc::oDrMGauss(kRegular, Vektor(2)); }, {kDim, kDim, kODr, "", ""}, ""},
    {"oDrMGauss zero diagonal",
     [] {
       // The vector's length fits, so the 0 in the second diagonal place is the one cause left.
       Calc::oDrMGauss(Rows({{1, 2}, {0, 0}}), Vektor(2));
     },
     {kSingular, kSingular, kODr, "", ""},
     ""},
    {"uDrMGauss fewer rows", [] { Calc::uDrMGauss(Matrix(2, 3), Vektor(3)); }, {kDim, kDim, kUDr, "", ""}},
    {"uDrMGauss b too short", [] { Calc::uDrMGauss(kRegular, Vektor(1)); }, {kDim, kDim, kUDr, "", ""}, ""},
    {"uDrMGauss zero diagonal",
     [] {
       // The mirror case: a lower triangle whose first diagonal entry is 0, again with a fitting
       // vector.
       Calc::uDrMGauss(Rows({{0, 0}, {1, 1}}), Vektor(2));
     },
     {kSingular, kSingular, kUDr, "", ""},
     ""},
    {"diag, A not square",
     [] { Calc::diag(Matrix(2, 3), Matrix(2, 2)); },
     {kDim, kDim, "Calc::diag(const Matrix&, const Matrix&)", "", ""},
     ""},
    {"diag, B not square",
     [] { Calc::diag(Matrix(2, 2), Matrix(3, 2)); },
     {kDim, kDim, "Calc::diag(const Matrix&, const Matrix&)", "", ""},
     ""},
    {"auffuellen, too few rows",
     [] { Calc::auffuellen(Matrix(3, 2), 2, 4); },
     {kDim, kDim, "Calc::auffuellen(const Matrix&, int, int)", "", ""},
     ""},
    {"auffuellen, too few columns",
     [] { Calc::auffuellen(Matrix(3, 2), 3, 1); },
     {kDim, kDim, "Calc::auffuellen(const Matrix&, int, int)", "", ""},
     ""},
};

TEST(DecompositionRaises, EveryRaiseCarriesItsTextsAndKind) {
  for (const RaiseCase& row : kRaises) {
    SCOPED_TRACE(row.name);
    // Google Test allows one stdout capturer at a time, so the capture has to be ended in the same
    // round, after Capture has dealt with the exception.
    testing::internal::CaptureStdout();
    Raised raised = Capture(row.call);
    // An exact match, so a row with an empty text checks that the call prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), row.stdoutText);
    EXPECT_EQ(raised, row.expected);
  }
}

TEST(QRDecEdgeCases, OneByOneIsItsOwnR) {
  // With n − 1 = 0 steps nothing is reflected: Q is 1, and R keeps its negative sign.
  QRDec qr(Rows({{-2.5}}), true);
  EXPECT_TRUE(Same(qr.getQ(), Rows({{1}})));
  EXPECT_TRUE(Same(qr.getR(), Rows({{-2.5}})));
  EXPECT_EQ(qr.getRang(), 1);
  EXPECT_FALSE(qr.pivotiert());
}

// A square matrix takes n − 1 steps: its last column is never tested, so a zero there lowers nothing.
TEST(QRDecEdgeCases, SquareMatrixNeverTestsItsLastColumn) {
  // The first two columns are independent, so neither of the two steps meets a vanished column.
  Matrix A = Rows({{1, 2, 0}, {3, 1, 0}, {2, 5, 0}});
  QRDec qr(A, true);
  EXPECT_EQ(qr.getRang(), 3);
  EXPECT_FALSE(qr.pivotiert());
  EXPECT_LT(Distance(qr.getQ() * qr.getR() * qr.getP(), A), 1e-14);
}

TEST(QRDecEdgeCases, VanishedColumnWithoutSwapLowersTheRankAndKeepsItsTinyEntries) {
  const struct {
    const char* name;
    double scale;  // of the first column
  } rows[] = {{"zero column", 0.0}, {"column of at most 1e-12", 1e-13}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Scaled by 1e-13, the first column is (1e-13, 2e-13, −1e-13): not 0, but under the bound of
    // 1e-12. The second column is sound, so the rank is 2 − 1 = 1.
    Matrix A = Rows({{1 * row.scale, 1}, {2 * row.scale, 3}, {-1 * row.scale, 2}});
    QRDec qr(A, false);
    EXPECT_EQ(qr.getRang(), 1);
    EXPECT_FALSE(qr.pivotiert());
    EXPECT_TRUE(Same(qr.getP(), Matrix::EinheitsMatrix(2)));
    EXPECT_EQ(qr.getR().elem(2, 1) != 0.0, row.scale != 0.0);  // reflected on, not set to 0
    // The tolerance lies below the tiny entries, so dropping them from R would show here.
    EXPECT_LT(Distance(qr.getQ() * qr.getR(), A), 1e-14);
  }
}

TEST(QRDecEdgeCases, SwapOnMagnitudeAlsoWhenEveryCandidateIsNegative) {
  // The first column is 0, which calls for a swap. In the first row −5 beats −2 by magnitude,
  // though it is the smaller number.
  Matrix A = Rows({{0, -2, -5}, {0, 1, 3}, {0, 4, 1}, {0, 2, 2}});
  QRDec qr(A, true);
  EXPECT_TRUE(qr.pivotiert());
  EXPECT_EQ(qr.getP().elem(1, 3), 1.0);  // the third column went first
  EXPECT_EQ(qr.getRang(), 2);
  // R belongs to the columns in their swapped order; the factor P puts them back into the order of
  // A.
  EXPECT_LT(Distance(qr.getQ() * qr.getR() * qr.getP(), A), 1e-14);
}

// The swap for a vanished column: the first of equal magnitudes in its row wins, and a largest magnitude of
// exactly 1e-12 counts as vanished too.
TEST(QRDecEdgeCases, PivotSearchTakesTheFirstLargestAboveTheBound) {
  const struct {
    const char* name;
    Matrix A;
    bool pivoted;
    // Stays 1 when nothing is swapped, as P then has its first 1 in the first place.
    int firstColumn;  // the column of A that went first
    int rank;
  } rows[] = {
      {"equal magnitudes of either sign: the first", Rows({{0, 2, -2}, {0, 1, 3}, {0, 4, 1}, {0, 2, 2}}), true, 2, 2},
      {"a later larger one wins", Rows({{0, 2, -3}, {0, 1, 3}, {0, 4, 1}, {0, 2, 2}}), true, 3, 2},
      {"1e-12 in the row is not enough", Rows({{0, 1e-12, 0}, {0, 1, 3}, {0, 4, 1}, {0, 2, 2}}), false, 1, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    QRDec qr(row.A, true);
    EXPECT_EQ(qr.pivotiert(), row.pivoted);
    EXPECT_EQ(qr.getP().elem(1, row.firstColumn), 1.0);
    // The rank is 2 with or without a swap: moving the zero column back does not make it count.
    EXPECT_EQ(qr.getRang(), row.rank);
    EXPECT_LT(Distance(qr.getQ() * qr.getR() * qr.getP(), row.A), 1e-14);
  }
}

// One object decomposing matrices in turn, pivoting, with a column skipped and of other sizes, gives what a
// fresh object gives for each, its reflections included.
TEST(QRDecEdgeCases, DecomposingAgainMatchesAFreshDecomposition) {
  const Matrix kWide3 = Rows({{2, 1, 0}, {1, 3, 1}, {0, 1, 2}, {1, 0, 1}, {3, 1, 1}});
  // Sizes change between 3 x 2 and 5 x 3 in both directions, and kRegular returns at the end, so
  // values left over from an earlier matrix would show.
  const Matrix sequence[] = {kRegular, kZeroFirst, kZeroLastPivot, kTall, kZeroSecondColumn, kWide3, kRegular};
  for (bool pivot : {true, false}) {
    QRDec reused(kWide3, pivot);
    for (const Matrix& A : sequence) {
      const QRDec fresh(A, pivot);
      reused.zerlegeNeu(A);
      Vektor y(A.zeilen());
      // Five rows give 0.7, 0.2, 0.033, −0.05 and −0.1: no entry is 0, so none hides a difference
      // in the reflections.
      for (int i = 1; i <= y.dim(); ++i) y.setElem(i, 1.0 / i - 0.3);
      // No tolerance is given, since the same steps on the same numbers have to give the same
      // results.
      EXPECT_TRUE(Same(reused.getR(), fresh.getR()));
      EXPECT_TRUE(Same(reused.getP(), fresh.getP()));
      EXPECT_EQ(reused.getRang(), fresh.getRang());
      EXPECT_EQ(reused.pivotiert(), fresh.pivotiert());
      EXPECT_TRUE(Same(reused.transposedTimes(y), fresh.transposedTimes(y)));
      EXPECT_TRUE(Same(reused.getQ(), fresh.getQ()));
    }
  }
}

TEST(LinRegEdgeCases, SquareSystemHasResidualZero) {
  LinRegErgebnis result = Calc::linReg(kRegular, Elements({1, 2, 3}));
  // Exactly 0, although the solution fits just to within 1e-14: with as many equations as unknowns
  // no row is left over for a residual.
  EXPECT_EQ(result.getResiduum(), 0.0);
  EXPECT_LT(Distance(kRegular * result.getLoesung(), Elements({1, 2, 3})), 1e-14);
}

TEST(GivensEdgeCases, RotationTable) {
  // r is c·a + s·b: for (4, 3) that is 0.8·4 + 0.6·3 = 5. Where one entry is 0, r takes the sign
  // of the other: (−3, 0) gives c = 1 and r = −3.
  const struct {
    const char* name;
    double a, b, c, s, r;
  } rows[] = {
      {"(a, 0)", 2.5, 0.0, 1.0, 0.0, 2.5},    {"(0, 0)", 0.0, 0.0, 1.0, 0.0, 0.0},
      {"(-3, 0)", -3.0, 0.0, 1.0, 0.0, -3.0}, {"(0, b)", 0.0, 2.0, 0.0, 1.0, 2.0},
      {"(0, -b)", 0.0, -2.0, 0.0, 1.0, -2.0}, {"|a| > |b|", 4.0, 3.0, 0.8, 0.6, 5.0},
      {"|a| < |b|", 3.0, 4.0, 0.6, 0.8, 5.0}, {"|a| = |b|", -1.0, 1.0, -std::sqrt(0.5), std::sqrt(0.5), std::sqrt(2.0)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // 9 is no expected result, so an output that givens leaves unset fails.
    double c = 9, s = 9, r = 9;
    Calc::givens(row.a, row.b, c, s, r);
    EXPECT_NEAR(c, row.c, 1e-15);
    EXPECT_NEAR(s, row.s, 1e-15);
    EXPECT_NEAR(r, row.r, 1e-15);
    // The second component after the rotation has to vanish: for (4, 3) it is 0.8·3 − 0.6·4 = 0.
    EXPECT_NEAR(c * row.b - s * row.a, 0.0, 1e-15);
  }
}

TEST(HouseholderEdgeCases, ZeroVectorGivesTheIdentityAndStaysAsItWas) {
  // Scaling by the largest magnitude would divide by 0 here, so this input needs a path of its
  // own.
  Vektor v = Elements({0.0, -0.0, 0.0});
  EXPECT_TRUE(Same(Calc::householder(v), Matrix::EinheitsMatrix(3)));
  EXPECT_TRUE(Same(v, Elements({0.0, 0.0, 0.0})));
}

// H maps the scaled input to −σ·e₁ for a first element ≥ 0 and to +σ·e₁ otherwise; v ends scaled and shifted.
TEST(HouseholderEdgeCases, MapsTheScaledVectorOntoTheFirstAxis) {
  // (3, 4) is divided by 4 to (0.75, 1), whose length σ is 1.25, and v ends as (0.75 + 1.25, 1) =
  // (2, 1). For (−4, 3) σ is subtracted instead: −1 − 1.25 = −2.25. The shift goes away from 0, so
  // no digits cancel.
  const struct {
    const char* name;
    Vektor input;
    Vektor image;    // H times input / maxNorm
    Vektor shifted;  // what v holds afterwards
  } rows[] = {
      {"first positive", Elements({3, 4}), Elements({-1.25, 0}), Elements({2.0, 1})},
      {"first zero", Elements({0, -2}), Elements({-1, 0}), Elements({1, -1})},
      {"first negative", Elements({-4, 3}), Elements({1.25, 0}), Elements({-2.25, 0.75})},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // householder overwrites its argument; the copy keeps the input for the product below.
    Vektor v = row.input;
    Matrix H = Calc::householder(v);
    EXPECT_LT(Distance(H * row.input.mult(1.0 / row.input.maxNorm()), row.image), 1e-15);
    EXPECT_LT(Distance(v, row.shifted), 1e-15);
    // A reflection is its own inverse.
    EXPECT_LT(Distance(H * H, Matrix::EinheitsMatrix(2)), 1e-15);
  }
}

// An upper triangle on a diagonal, as the solver stacks them: the sweep that leaves out the rows of exact
// zeros gives the numbers of the full sweep, also where a fill-in or a diagonal entry is 0.
TEST(GivensQRDecEdgeCases, StackedSweepMatchesTheFullOne) {
  // In the second stack the zeros beside the 2 mean that rotating 0.7 away brings no fill-in, and
  // its lower diagonal has a 0 of its own. The third has two columns.
  const Matrix stacks[] = {
      Rows({{2, 1, -1}, {0, 3, 0.5}, {0, 0, 1.5}, {0.7, 0, 0}, {0, 0.2, 0}, {0, 0, 0.9}}),
      Rows({{2, 0, 0}, {0, 3, 1}, {0, 0, 1.5}, {0.7, 0, 0}, {0, 0, 0}, {0, 0, 0.9}}),
      Rows({{1, 4}, {0, -2}, {0.5, 0}, {0, 3}}),
  };
  for (const Matrix& stack : stacks) {
    Matrix full = stack, stacked = stack;
    // Both sweeps also transform a right-hand side, here from equal starting values. Six entries
    // serve the largest stack; for the one with four rows the first four are compared.
    double c[6] = {1, -2, 3, 0.5, 0.25, -1}, d[6] = {1, -2, 3, 0.5, 0.25, -1};
    GivensQRDec::decomposeTimes(full, c);
    GivensQRDec::decomposeTimes(stacked, d, true);
    EXPECT_TRUE(Same(stacked, full));
    // Exact equality can be asked because a rotation against an exact 0 has c = 1 and s = 0 and
    // changes nothing.
    for (int i = 0; i < stack.zeilen(); ++i) EXPECT_EQ(d[i], c[i]) << i;
  }
}

TEST(GivensQRDecEdgeCases, FewerThanTwoRowsIsLeftAsItIs) {
  // A single row has nothing below its diagonal to rotate away, so Q is the 1 x 1 identity.
  GivensQRDec g(Rows({{3, -1}}));
  EXPECT_TRUE(Same(g.getQ(), Rows({{1}})));
  EXPECT_TRUE(Same(g.getR(), Rows({{3, -1}})));
}

TEST(EigenvalueEdgeCases, ComplexPairLeavesTheOutputsUntouched) {
  // Neither number is an eigenvalue of the matrices below, so a write to the outputs shows.
  double l1 = 7, l2 = 8;
  // Trace 0 and determinant 1 give the discriminant 0 − 4 = −4, so the eigenvalues are ±i.
  EXPECT_FALSE(Calc::eigenwerte2x2(Rows({{0, -1}, {1, 0}}), l1, l2));
  EXPECT_EQ(l1, 7);
  EXPECT_EQ(l2, 8);
  // Trace 7 and determinant 10 give (7 ± √(49 − 40)) / 2, that is 5 and 2, the larger in the first
  // output.
  EXPECT_TRUE(Calc::eigenwerte2x2(Rows({{4, 1}, {2, 3}}), l1, l2));
  EXPECT_EQ(l1, 5);
  EXPECT_EQ(l2, 2);
}

}  // namespace decompositions_test

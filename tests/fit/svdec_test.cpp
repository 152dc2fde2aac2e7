// SVDec: the edge cases of the iteration (no passes, the pass limit, a 2-column block, a zero diagonal
// element) and the matrices on which a split point at e_N and the transposed right factor matter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include "fit/svdec.h"
#include "tests/fit/raised.h"

namespace svdec_test {

std::vector<double> SortedSigma(const SVDec& svd) {
  Matrix S = svd.getSigma();
  std::vector<double> sigma;
  for (int i = 1; i <= S.zeilen(); ++i) sigma.push_back(S.elem(i, i));
  std::sort(sigma.rbegin(), sigma.rend());
  return sigma;
}

// Σ diagonal with non-negative entries, UᵀU = I and U·Σ·Vᵀ = A.
void ExpectDecomposition(const SVDec& svd, const Matrix& A, double tolerance) {
  Matrix S = svd.getSigma();
  for (int i = 1; i <= S.zeilen(); ++i)
    for (int j = 1; j <= S.spalten(); ++j) {
      if (i == j)
        EXPECT_GE(S.elem(i, j), 0.0);
      else
        EXPECT_EQ(S.elem(i, j), 0.0);
    }
  Matrix U = svd.getU();
  EXPECT_LT(Distance(U.transponiere() * U, Matrix::EinheitsMatrix(A.spalten())), 1e-12);
  EXPECT_LT(Distance(U * S * svd.getV().transponiere(), A), tolerance);
}

TEST(SVDecEdgeCases, ZeroSuperdiagonalMakesNoPassesButStillFlipsNegativeValues) {
  // The bidiagonalisation turns the diagonal into (2, −3, 0.5) and leaves the superdiagonal 0.
  Matrix A = Rows({{-2, 0, 0}, {0, 3, 0}, {0, 0, -0.5}, {0, 0, 0}});
  SVDec svd(A, 1e-12);
  EXPECT_TRUE(Same(svd.getSigma(), Rows({{2, 0, 0}, {0, 3, 0}, {0, 0, 0.5}})));
  EXPECT_TRUE(Same(svd.getV(), Rows({{1, 0, 0}, {0, -1, 0}, {0, 0, 1}})));
  EXPECT_TRUE(Same(svd.getU(), Rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 0}})));
}

TEST(SVDecEdgeCases, ToleranceNeverMetEndsQuietlyWithADiagonalSigma) {
  Matrix A = Rows({{1, 2, 0}, {0, 1, 3}, {2, 0, 1}, {1, 1, 1}});
  Raised raised = Capture([&] {
    SVDec svd(A, -1.0);  // no superdiagonal is ever small enough, so every pass is a step
    ExpectDecomposition(svd, A, 1e-10);
  });
  EXPECT_EQ(raised, Raised{});
}

// With a tolerance of 0.5 the block (1, 0.8; 0, 1) would split at once and keep (1, 1); it steps instead.
TEST(SVDecEdgeCases, TwoColumnMatrixNeverSplits) {
  Matrix A = Rows({{1, 0.8}, {0, 1}});
  SVDec svd(A, 0.5);
  std::vector<double> sigma = SortedSigma(svd);
  EXPECT_GT(sigma[0], 1.3);
  EXPECT_LT(sigma[1], 0.8);
  ExpectDecomposition(svd, A, 1e-12);
}

TEST(SVDecEdgeCases, OneColumnIsItsNorm) {
  Matrix A = Rows({{3}, {-4}});
  SVDec svd(A, 1e-12);
  EXPECT_NEAR(svd.getSigma().elem(1, 1), 5.0, 1e-15);
  ExpectDecomposition(svd, A, 1e-15);
}

TEST(SVDecEdgeCases, FewerRowsThanColumnsFails) {
  EXPECT_EQ(Capture([] { SVDec(Matrix(2, 3), 1e-12); }).kind, "DimensionException");
}

// B as the n x n upper bidiagonal of d and e.
Matrix Bidiagonal(const Vektor& d, const Vektor& e) {
  Matrix B(d.dim(), d.dim());
  SVDec::bidiagMatrix(d, e, B);
  return B;
}

TEST(SVDecEdgeCases, ZeroDiagonalRotatesItsSuperdiagonalAway) {
  const struct {
    const char* name;
    int k;
    Vektor d, e;
  } rows[] = {
      {"middle", 2, Elements({2, 0, 1}), Elements({0, 1, 3})},
      {"first", 1, Elements({0, 2, 1, 3}), Elements({0, 4, 1, 2})},
      // the chase ends where nothing is left in row k, also when the next diagonal element is 0 as well
      {"nothing left to chase", 1, Elements({0, 1, 0}), Elements({0, 1, 0})},
  };
  SVDec svd(Matrix::EinheitsMatrix(2), 1e-12);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Vektor d = row.d;
    Vektor e = row.e;
    int N = d.dim();
    Matrix U = Matrix::EinheitsMatrix(N);
    Matrix before = Bidiagonal(d, e);
    svd.nullDiagonale(row.k, d, e, U);
    EXPECT_EQ(e.elem(row.k + 1), 0.0);
    EXPECT_EQ(d.elem(row.k), 0.0);
    EXPECT_LT(Distance(U * Bidiagonal(d, e), before), 1e-14);  // the rotations act on B from the left
    EXPECT_LT(Distance(U.transponiere() * U, Matrix::EinheitsMatrix(N)), 1e-15);
  }
}

TEST(SVDecEdgeCases, NullDiagonaleLeavesANonZeroDiagonalAlone) {
  SVDec svd(Matrix::EinheitsMatrix(2), 1e-12);
  Vektor d = Elements({1, 2});
  Vektor e = Elements({0, 3});
  Matrix U = Matrix::EinheitsMatrix(2);
  svd.nullDiagonale(1, d, e, U);
  EXPECT_TRUE(Same(d, Elements({1, 2})) && Same(e, Elements({0, 3})) && Same(U, Matrix::EinheitsMatrix(2)));
}

TEST(SVDecEdgeCases, BidiagMatrixNeedsFourEqualSizes) {
  Matrix M = Rows({{9, 9}, {9, 9}});
  SVDec::bidiagMatrix(Elements({1, 2, 3}), Elements({0, 4, 5}), M);
  EXPECT_TRUE(Same(M, Rows({{9, 9}, {9, 9}})));
  SVDec::bidiagMatrix(Elements({1, 2}), Elements({0, 4}), M);
  EXPECT_TRUE(Same(M, Rows({{1, 4}, {0, 2}})));
}

// Matrices on which the leading block stalls once e_N has converged, unless N − 1 is a split point, and a
// 7 x 4 whose right factor must be the transpose of the bidiagonalisation's.
TEST(SVDecSplitAndRightFactor, KnownSingularValuesAndReconstruction) {
  Matrix stalled10x3(10, 3);
  stalled10x3.setElem(1, 1, 1);
  stalled10x3.setElem(1, 2, 2);
  stalled10x3.setElem(2, 3, 3);
  const struct {
    const char* name;
    Matrix A;
    std::vector<double> sigma;
  } rows[] = {
      {"10 x 3", stalled10x3, {3.0, std::sqrt(5.0), 0.0}},
      {"4 x 3",
       Rows({{0, -1, 2}, {-1, 3, 0}, {0, 0, -1}, {1, -2, -2}}),
       {4.0834929271718945, 2.881565272087326, 0.14719747429016503}},
      {"7 x 4",
       Rows({{1, 0, 2, 0}, {0, 1, 0, 3}, {2, 1, 0, 0}, {0, 0, 1, 1}, {1, 1, 1, 1}, {0, 2, 0, 1}, {3, 0, 0, 1}}),
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SVDec svd(row.A, 1e-12);
    std::vector<double> sigma = SortedSigma(svd);
    for (size_t i = 0; i < row.sigma.size(); ++i) EXPECT_NEAR(sigma[i], row.sigma[i], 1e-12);
    ExpectDecomposition(svd, row.A, 1e-12);
  }
}

}  // namespace svdec_test

namespace svdec_test {

// The full left factor is formed only on request, from the same reflections as the SVD's n x m part.
TEST(BidiagDecFactors, FullLeftFactorIsOrthogonalAndAgreesWithTheSvdPart) {
  Matrix A = Rows({{4, 1, -2}, {2, 3, 0}, {-1, 2, 5}, {3, -2, 1}, {0, 1, 1}});
  BidiagDec bidiag(A);
  const Matrix& U = bidiag.getU();
  ASSERT_EQ(U.zeilen(), 5);
  ASSERT_EQ(U.spalten(), 5);
  EXPECT_LT(Distance(U * U.transponiere(), Matrix::EinheitsMatrix(5)), 1e-12);
  EXPECT_LT(Distance(U * A * bidiag.getV().transponiere(), bidiag.getB()), 1e-12);
  Matrix left = bidiag.leftColumns();
  ASSERT_EQ(left.zeilen(), 5);
  ASSERT_EQ(left.spalten(), 3);
  for (int r = 1; r <= 5; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(left.elem(r, c), U.elem(c, r), 1e-14) << r << "," << c;
}

}  // namespace svdec_test

// Matrices with the y of a kept row, of changing sizes in turn.
struct LeftRowCase {
  const char* name;
  Matrix A;
  Vektor y;
};
const std::vector<LeftRowCase>& LeftRowCases() {
  static const std::vector<LeftRowCase> cases = {
    {"zero superdiagonal", Rows({{-2, 0, 0}, {0, 3, 0}, {0, 0, -0.5}, {0, 0, 0}}), Elements({1, -2, 3, 4})},
    {"full 4 x 3", Rows({{1, 2, 0}, {0, 1, 3}, {2, 0, 1}, {1, 1, 1}}), Elements({0.5, -1, 2, 7})},
    // clang-format off
    {"13 x 3", Rows({{1, 0, 0},   {0.9, 5, -1}, {0.7, 20, -8},  {0.5, 50, -30}, {0.3, 100, -60},
                     {0.2, 150, -80}, {0.1, 200, -90}, {0.05, 300, -95}, {0.02, 450, -97}, {0.01, 600, -98},
                     {0, 800, -99}, {0, 1000, -99.5}, {0, 1200, -99.9}}),
     // clang-format on
     Elements({0.14, 1.91, 6.26, 13.84, 26.21, 35.21, 42.11, 52.88, 61.17, 64.63, 65.40, 64.52, 62.12})},
    {"one column", Rows({{3}, {-4}}), Elements({2, 1})},
  };
  return cases;
}

// Kept as the row yᵀ·U, the left factor is that of the full decomposition to rounding, with Σ and V bit for
// bit the same (the rotations do not depend on U); a y that does not match the rows raises.
TEST(SVDecLeftRow, IsTheFullLeftFactorAppliedToY) {
  for (const LeftRowCase& row : LeftRowCases()) {
    const SVDec full(row.A, 1e-12);
    const SVDec kept(row.A, 1e-12, row.y);
    EXPECT_TRUE(Same(kept.getSigma(), full.getSigma())) << row.name;
    EXPECT_TRUE(Same(kept.getV(), full.getV())) << row.name;
    const Matrix expected = Matrix(row.y).transponiere() * full.getU();
    ASSERT_EQ(kept.getU().zeilen(), 1) << row.name;
    EXPECT_LT(Distance(kept.getU(), expected), 1e-12 * (1 + row.y.norm())) << row.name;
  }
  EXPECT_EQ(Capture([] { SVDec(Rows({{1, 2}, {3, 4}, {5, 6}}), 1e-12, Elements({1, 2})); }).kind, "DimensionException");
}

// The solver's form needs no V: Σ and the row come out bit for bit as with V, and one object decomposing
// matrices of changing sizes in turn gives what a fresh object gives for each.
TEST(SVDecLeftRow, WithoutVAndInKeptStorageTheSameNumbers) {
  const std::vector<LeftRowCase>& cases = LeftRowCases();
  SVDec reused(cases[0].A, 1e-12, cases[0].y, SVDec::withoutV);
  for (const LeftRowCase& row : cases) {
    const SVDec kept(row.A, 1e-12, row.y);
    const SVDec fresh(row.A, 1e-12, row.y, SVDec::withoutV);
    reused.zerlegeNeu(row.A, 1e-12, row.y, SVDec::withoutV);
    for (const SVDec* svd : {&fresh, static_cast<const SVDec*>(&reused)}) {
      EXPECT_TRUE(Same(svd->getSigma(), kept.getSigma())) << row.name;
      EXPECT_TRUE(Same(svd->getU(), kept.getU())) << row.name;
      EXPECT_EQ(svd->getV().zeilen(), 0) << row.name;
    }
  }
}

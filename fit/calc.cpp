/*
 * Solves linear systems and least-squares problems and supplies the Householder and 2x2 eigenvalue
 * steps used by matrix decompositions. Least squares, Gaussian elimination and the LR solver each
 * reduce their problem to a triangular one and finish in oDrMGauss. Element accessors count from
 * 1, while the loops over raw data pointers count from 0. Wrong dimensions and exactly zero pivots
 * raise exceptions; nearly singular systems are solved as they are.
 */
#include "fit/calc.h"

#include <cmath>

#include "fit/absvalue.h"
#include "fit/lrdec.h"
#include "fit/mexception.h"
#include "fit/qrdec.h"

namespace {
const char* const kGauss = "Calc::gauss(Matrix, Vektor)";
const char* const kLinRegMatrix = "Calc::linReg(const Matrix&, const Vektor&)";

// The first row i ≥ column with the largest magnitude in that column.
int pivotRow(const Matrix& A, int column) {
  int pivot = column;
  double largest = absValue(A.elem(column, column));
  for (int i = column + 1; i <= A.zeilen(); ++i) {
    double a = absValue(A.elem(i, column));
    if (a > largest) {
      largest = a;
      pivot = i;
    }
  }
  return pivot;
}

// The checks both triangular solvers share: enough rows and entries, and no exact zero on the diagonal.
void checkTriangular(const Matrix& T, const Vektor& b, const char* function) {
  int m = T.spalten();
  if (T.zeilen() < m || b.dim() < m) throw DimensionException(function, "");
  for (int i = 1; i <= m; ++i)
    if (T.elem(i, i) == 0.0) throw MatrixSingularException(function, "");
}
}  // namespace

LinRegErgebnis Calc::linReg(const QRDec& qr, const Vektor& y) {
  return passOn<MException>("Calc::linReg(const QRDec& , const Vektor&)", [&] {
    // Only the first m entries of z, one per column of R, enter the triangular solve; the others
    // cannot be met by any solution and form the residual.
    Vektor z = qr.getQ().transponiere() * y;
    Vektor w = oDrMGauss(qr.getR(), z);
    // With pivoting the solution comes out in the order of the exchanged columns; the transposed
    // permutation restores that of the original matrix.
    if (qr.pivotiert()) w = qr.getP().transponiere() * w;
    double sum = 0.0;
    // For 5 measurements and 2 parameters this adds the squares of entries 3 to 5; the root is the
    // residual's norm.
    for (int k = qr.getR().spalten() + 1; k <= z.dim(); ++k) sum += z.elem(k) * z.elem(k);
    return LinRegErgebnis(w, std::sqrt(sum));
  });
}

LinRegErgebnis Calc::linReg(const Matrix& A, const Vektor& y) {
  if (A.zeilen() != y.dim()) throw DimensionException(kLinRegMatrix, "Zeilenzahl der Matrix ungleich Dim des Vektors");
  return passOn<MException>(kLinRegMatrix, [&] {
    QRDec qr(A, true);
    return linReg(qr, y);
  });
}

// Both arguments are copies, as the elimination overwrites them. For rows (2 1 | 3) and (4 1 | 5)
// the second becomes the pivot row, f is 0.5, the other row turns into (0 0.5 | 0.5), and the
// solution is (1, 1).
Vektor Calc::gauss(Matrix A, Vektor b) {
  int n = A.zeilen();
  if (n != A.spalten() || n != b.dim()) throw DimensionException(kGauss, "");
  for (int i = 1; i <= n - 1; ++i) {
    int j = pivotRow(A, i);
    // The pivot is the largest magnitude left in the column, so a zero here means that no row can
    // eliminate it.
    if (absValue(A.elem(j, i)) == 0.0) throw MatrixSingularException(kGauss, "");
    A.vertauscheZeilen(i, j);
    b.vertauscheElte(i, j);
    for (int k = i + 1; k <= n; ++k) {
      double f = A.elem(k, i) / A.elem(i, i);
      A.setElem(k, i, 0.0);
      b.addElem(k, -f * b.elem(i));
      for (int l = i + 1; l <= n; ++l) A.addElem(k, l, -f * A.elem(i, l));
    }
  }
  // The loop ends at n - 1, so the last pivot is checked here.
  if (A.elem(n, n) == 0.0) throw MatrixSingularException(kGauss, "");
  return oDrMGauss(A, b);
}

// With P·A = L·U, the right side is permuted first, then solved forward through L and backward
// through U.
Vektor Calc::lrGauss(const LRDec& lr, const Vektor& b) {
  return passOn<MException>("Calc::lrGauss(const LRDec&, const Vektor&)", [&] {
    Vektor z = lr.getP() * b;
    z = uDrMGauss(lr.getL(), z);
    return oDrMGauss(lr.getU(), z);
  });
}

// Works from the last row up, as each unknown needs those after it. Entries below the diagonal and
// rows beyond the column count are not read.
Vektor Calc::oDrMGauss(const Matrix& R, const Vektor& b) {
  checkTriangular(R, b, "Calc::oDrMGauss(const Matrix&, const Vektor&)");
  int m = R.spalten();
  Vektor x(m);
  for (int i = m; i >= 1; --i) {
    double sum = 0.0;
    for (int k = i + 1; k <= m; ++k) sum += R.elem(i, k) * x.elem(k);
    x.setElem(i, (b.elem(i) - sum) / R.elem(i, i));
  }
  return x;
}

Vektor Calc::uDrMGauss(const Matrix& L, const Vektor& b) {
  checkTriangular(L, b, "Calc::uDrMGauss(const Matrix&, const Vektor&)");
  int m = L.spalten();
  Vektor x(m);
  for (int i = 1; i <= m; ++i) {
    double sum = 0.0;
    for (int k = 1; k < i; ++k) sum += L.elem(i, k) * x.elem(k);
    x.setElem(i, (b.elem(i) - sum) / L.elem(i, i));
  }
  return x;
}

Matrix Calc::diag(const Matrix& A, const Matrix& B) {
  if (A.zeilen() != A.spalten() || B.zeilen() != B.spalten())
    throw DimensionException("Calc::diag(const Matrix&, const Matrix&)", "");
  int p = A.zeilen();
  int q = B.zeilen();
  // The off-diagonal blocks are never written and rely on a new Matrix holding zeros.
  Matrix D(p + q, p + q);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j) D.setElem(i, j, A.elem(i, j));
  for (int i = 1; i <= q; ++i)
    for (int j = 1; j <= q; ++j) D.setElem(p + i, p + j, B.elem(i, j));
  return D;
}

Matrix Calc::auffuellen(const Matrix& A, int rows, int columns) {
  if (rows < A.zeilen() || columns < A.spalten())
    throw DimensionException("Calc::auffuellen(const Matrix&, int, int)", "");
  Matrix F(rows, columns);
  for (int i = 1; i <= A.zeilen(); ++i)
    for (int j = 1; j <= A.spalten(); ++j) F.setElem(i, j, A.elem(i, j));
  return F;
}

double Calc::householderVektor(Vektor& v) { return householderVektor(v, v.maxNorm()); }

double Calc::householderVektor(Vektor& v, double mu) {
  if (mu == 0.0) return 0.0;
  const int n = v.dim();
  double* x = v.data();
  // Scaling the largest magnitude to 1 keeps the squares in the norm from overflowing or
  // vanishing.
  const double scale = 1.0 / mu;
  for (int i = 0; i < n; ++i) x[i] *= scale;
  double sigma = v.norm();
  // Beta needs the old x[0], so it comes before the update. Adding sigma with the sign of x[0]
  // avoids cancellation. For (3, 4): scaled (0.75, 1), sigma 1.25, beta 0.4, v = (2, 1), which
  // reflects (3, 4) to (-5, 0).
  double beta = 1.0 / (sigma * (absValue(x[0]) + sigma));
  x[0] += x[0] >= 0.0 ? sigma : -sigma;
  return beta;
}

// Replaces v by the reflection vector; reflectionMatrix takes v by reference and so sees the new
// content.
Matrix Calc::householder(Vektor& v) { return reflectionMatrix(v, householderVektor(v)); }

Matrix Calc::reflectionMatrix(const Vektor& v, double beta) {
  const int n = v.dim();
  Matrix H = Matrix::EinheitsMatrix(n);
  if (beta == 0.0) return H;
  const double* x = v.data();
  double* h = H.data();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) h[static_cast<size_t>(i) * n + j] += -beta * x[i] * x[j];
  return H;
}

bool Calc::eigenwerte2x2(const Matrix& M, double& l1, double& l2) {
  return eigenwerte2x2(M.elem(1, 1), M.elem(1, 2), M.elem(2, 1), M.elem(2, 2), l1, l2);
}

// Solves the characteristic polynomial from trace and determinant; l1 is the larger root. For (2
// 1; 1 2), t = 4 and D = 4 give 3 and 1. A complex pair returns false and leaves l1 and l2
// untouched.
bool Calc::eigenwerte2x2(double a11, double a12, double a21, double a22, double& l1, double& l2) {
  double t = a11 + a22;
  double D = t * t - 4.0 * (a11 * a22 - a21 * a12);
  if (D < 0.0) return false;
  l1 = (t + std::sqrt(D)) / 2.0;
  l2 = (t - std::sqrt(D)) / 2.0;
  return true;
}

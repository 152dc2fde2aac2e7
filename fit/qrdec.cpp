#include "fit/qrdec.h"

#include <algorithm>
#include <iostream>
#include <vector>

#include "fit/absvalue.h"
#include "fit/calc.h"
#include "fit/mexception.h"

namespace {
constexpr double kVanished = 1e-12;  // a column whose entries stay at or below this is not reflected
}

QRDec::QRDec(const Matrix& A, bool pivotErlaubt) : m_Rang(A.spalten()), m_PivotErlaubt(pivotErlaubt), m_R(A) {
  try {
    m_Q = Matrix::EinheitsMatrix(A.zeilen());
    m_P = Matrix::EinheitsMatrix(A.spalten());
    zerlege();
  } catch (MException& e) {
    std::cout << e.getError() << '\n';
    e.addHistory("QRDec::QRDec(const Matrix&, bool)");
    throw MException(e);
  }
}

void QRDec::zerlege() {
  int n = m_R.zeilen();
  int m = m_R.spalten();
  if (n < m) throw DimensionException("QRDec::zerlege()", "Zeilenanzahl < Spaltenanzahl");
  for (int k = 1; k <= std::min(n - 1, m); ++k) {
    Matrix H;
    if (reflection(n, k, H)) reflect(k, H);
  }
}

// H·R and Q·H for the reflection H = diag(I(k−1), Hk): rows and columns before k stay as they are, so only
// the block of Hk is multiplied, in the order the full product would add it.
void QRDec::reflect(int k, const Matrix& Hk) {
  const int n = m_R.zeilen(), m = m_R.spalten(), length = n - k + 1;
  const double* h = Hk.data();
  std::vector<double> column(length);
  double* r = m_R.data();
  for (int j = 0; j < m; ++j) {
    for (int l = 0; l < length; ++l) column[l] = r[static_cast<size_t>(k - 1 + l) * m + j];
    for (int i = 0; i < length; ++i) {
      double sum = 0.0;
      for (int l = 0; l < length; ++l) sum += h[static_cast<size_t>(i) * length + l] * column[l];
      r[static_cast<size_t>(k - 1 + i) * m + j] = sum;
    }
  }
  double* q = m_Q.data();
  for (int i = 0; i < n; ++i) {
    double* row = q + static_cast<size_t>(i) * n + (k - 1);
    for (int l = 0; l < length; ++l) column[l] = row[l];
    for (int j = 0; j < length; ++j) {
      double sum = 0.0;
      for (int l = 0; l < length; ++l) sum += column[l] * h[static_cast<size_t>(l) * length + j];
      row[j] = sum;
    }
  }
}

// The block Hk of step k's reflection into H; false when the column is unusable (the rank then drops by one).
bool QRDec::reflection(int n, int k, Matrix& H) {
  int length = n - k + 1;
  Vektor v(length);
  for (int j = 1; j <= length; ++j) v.setElem(j, m_R.elem(k + j - 1, k));
  if (!(absValue(v.maxNorm()) > kVanished)) {
    if (!m_PivotErlaubt || !pivotiere(k, v)) {
      --m_Rang;
      return false;
    }
    m_Pivotiert = true;
  }
  H = Calc::householder(v);
  return true;
}

Matrix QRDec::householderMatrix(int n, int k) {
  Matrix H;
  if (!reflection(n, k, H)) return Matrix::EinheitsMatrix(n);
  return k == 1 ? H : Calc::diag(Matrix::EinheitsMatrix(k - 1), H);
}

bool QRDec::pivotiere(int k, Vektor& v) {
  int best = k;
  double largest = 0.0;
  for (int i = k; i <= m_R.spalten(); ++i) {
    double a = absValue(m_R.elem(k, i));
    if (a > largest) {
      largest = a;
      best = i;
    }
  }
  if (largest <= kVanished) return false;
  m_R.vertauscheSpalten(k, best);
  m_P.vertauscheZeilen(k, best);
  for (int j = 1; j <= v.dim(); ++j) v.setElem(j, m_R.elem(k + j - 1, k));
  return true;
}

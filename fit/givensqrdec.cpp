#include "fit/givensqrdec.h"

#include <algorithm>

#include "fit/calc.h"
#include "fit/mexception.h"
#include "fit/shortloop.h"

GivensQRDec::GivensQRDec(const Matrix& A) : m_Qt(Matrix::EinheitsMatrix(A.zeilen())), m_R(A) { decompose(m_R, m_Qt); }

namespace {
// The sweep over the columns of R (n x m), each rotation of rows i and j (from 0) handed on to rotate. For a
// fit's few columns the count is a constant, so that the row loops unroll. Stacked: R is the 2m x m stack of
// an upper triangle on a diagonal, whose column i can be non-zero below the diagonal only in the rows m + 1 …
// m + i (no rotation reaches below the triangle, and a row of the diagonal gains entries only right of its
// own): the sweep skips the rows that hold exact zeros, which it would leave as they are.
template <int Columns, bool Stacked, class Rotate>
void givensSweep(double* r, int n, int columns, Rotate&& rotate) {
  const int m = Columns > 0 ? Columns : columns;
  auto at = [](double* M, int width, int i, int k) -> double& {
    return M[static_cast<size_t>(i - 1) * width + (k - 1)];
  };
  for (int i = 1; i <= std::min(m, n - 1); ++i) {
    const int last = Stacked ? m + i : n;
    for (int j = Stacked ? m + 1 : i + 1; j <= last; ++j) {
      if (at(r, m, j, i) == 0.0) continue;
      double c, s, rr;
      Calc::givens(at(r, m, i, i), at(r, m, j, i), c, s, rr);
      at(r, m, i, i) = rr;
      at(r, m, j, i) = 0.0;
      rotate(i - 1, j - 1, c, s);
      double* ri = &at(r, m, i, 1);
      double* rj = &at(r, m, j, 1);
      QV_SHORT_LOOP
      for (int k = i; k < m; ++k) {
        const double a = ri[k];
        const double b = rj[k];
        ri[k] = c * a + s * b;
        rj[k] = c * b - s * a;
      }
    }
  }
}

template <bool Stacked = false, class Rotate>
void sweepAnyWidth(Matrix& R, Rotate&& rotate) {
  const int n = R.zeilen(), m = R.spalten();
  switch (m) {
    case 1: return givensSweep<1, Stacked>(R.data(), n, m, rotate);
    case 2: return givensSweep<2, Stacked>(R.data(), n, m, rotate);
    case 3: return givensSweep<3, Stacked>(R.data(), n, m, rotate);
    default: return givensSweep<0, Stacked>(R.data(), n, m, rotate);
  }
}
}  // namespace

// The rotations run on the storage directly: every index stays inside the n x n and n x m blocks by the loop
// bounds, so the checked accessors would only repeat the bounds. An element that is 0 already needs no
// rotation: c = 1 and s = 0 would leave both rows as they are.
void GivensQRDec::decompose(Matrix& R, Matrix& G) {
  const int n = R.zeilen();
  const int m = R.spalten();
  if (G.zeilen() != n || G.spalten() != n) throw DimensionException("GivensQRDec::decompose(Matrix&, Matrix&)", "");
  if (n < 2) return;
  // A wider than high: the rotations would reach past G's columns; the first of them fails its range check.
  if (m > n) static_cast<void>(G.elem(1, m));
  double* g = G.data();
  sweepAnyWidth(R, [g, n, m](int i, int j, double c, double s) {
    double* gi = g + static_cast<size_t>(i) * n;
    double* gj = g + static_cast<size_t>(j) * n;
    for (int k = 0; k < m; ++k) {
      const double a = gi[k];
      const double b = gj[k];
      gi[k] = c * a + s * b;
      gj[k] = c * b - s * a;
    }
  });
}

void GivensQRDec::decomposeTimes(Matrix& R, double* c) { decomposeTimes(R, c, false); }

void GivensQRDec::decomposeTimes(Matrix& R, double* c, bool stacked) {
  if (R.zeilen() < 2) return;
  auto rotate = [c](int i, int j, double cosine, double sine) {
    const double a = c[i];
    const double b = c[j];
    c[i] = cosine * a + sine * b;
    c[j] = cosine * b - sine * a;
  };
  if (stacked && R.zeilen() == 2 * R.spalten())
    sweepAnyWidth<true>(R, rotate);
  else
    sweepAnyWidth(R, rotate);
}

const Matrix& GivensQRDec::getQ() const {
  if (m_Q.zeilen() == 0 && m_Qt.zeilen() > 0) m_Q = m_Qt.transponiere();
  return m_Q;
}

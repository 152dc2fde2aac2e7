#include "fit/givensqrdec.h"

#include <algorithm>

#include "fit/calc.h"

GivensQRDec::GivensQRDec(const Matrix& A) : m_R(A) {
  int n = A.zeilen();
  int m = A.spalten();
  Matrix G = Matrix::EinheitsMatrix(n);  // collects Qᵀ
  if (n < 2) {
    m_Q = G;
    return;
  }
  for (int i = 1; i <= std::min(m, n - 1); ++i) {
    for (int j = i + 1; j <= n; ++j) {
      double c, s, r;
      Calc::givens(m_R.elem(i, i), m_R.elem(j, i), c, s, r);
      m_R.setElem(i, i, r);
      m_R.setElem(j, i, 0.0);
      for (int k = 1; k <= m; ++k) {
        double gi = G.elem(i, k);
        double gj = G.elem(j, k);
        G.setElem(i, k, c * gi + s * gj);
        G.setElem(j, k, c * gj - s * gi);
        if (k > i) {
          double ri = m_R.elem(i, k);
          double rj = m_R.elem(j, k);
          m_R.setElem(i, k, c * ri + s * rj);
          m_R.setElem(j, k, c * rj - s * ri);
        }
      }
    }
  }
  m_Q = G.transponiere();
}

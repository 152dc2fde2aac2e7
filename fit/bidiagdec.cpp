#include "fit/bidiagdec.h"

#include "fit/calc.h"

BidiagDec::BidiagDec(const Matrix& A)
    : m_U(Matrix::EinheitsMatrix(A.zeilen())), m_V(Matrix::EinheitsMatrix(A.spalten())), m_Bidiagonale(A) {
  int n = A.zeilen();
  int m = A.spalten();
  Matrix& B = m_Bidiagonale;
  for (int i = 1; i <= m; ++i) {
    Vektor v(n - i + 1);
    for (int k = i; k <= n; ++k) v.setElem(k - i + 1, B.elem(k, i));
    if (v.maxNorm() > 0.0) {
      const double beta = Calc::householderVektor(v);
      B.reflectRows(i, v, beta);
      m_U.reflectRows(i, v, beta);
    }
    if (i <= m - 2) {
      Vektor w(m - i);
      for (int k = i + 1; k <= m; ++k) w.setElem(k - i, B.elem(i, k));
      if (w.maxNorm() > 0.0) {
        const double beta = Calc::householderVektor(w);
        B.reflectColumns(i + 1, w, beta);
        m_V.reflectRows(i + 1, w, beta);
      }
    }
  }
}

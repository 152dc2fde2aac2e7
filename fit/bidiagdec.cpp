#include "fit/bidiagdec.h"

#include "fit/calc.h"

BidiagDec::BidiagDec(const Matrix& A) : m_V(Matrix::EinheitsMatrix(A.spalten())), m_Bidiagonale(A) {
  int n = A.zeilen();
  int m = A.spalten();
  Matrix& B = m_Bidiagonale;
  m_Left.reserve(static_cast<size_t>(m));
  for (int i = 1; i <= m; ++i) {
    Vektor v(n - i + 1);
    for (int k = i; k <= n; ++k) v.setElem(k - i + 1, B.elem(k, i));
    if (v.maxNorm() > 0.0) {
      const double beta = Calc::householderVektor(v);
      B.reflectRows(i, v, beta);
      m_Left.push_back({i, std::move(v), beta});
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

const Matrix& BidiagDec::getU() const {
  if (m_U.zeilen() == 0 && m_Bidiagonale.zeilen() > 0) {
    m_U = Matrix::EinheitsMatrix(m_Bidiagonale.zeilen());
    for (const Reflection& h : m_Left) m_U.reflectRows(h.first, h.v, h.beta);
  }
  return m_U;
}

// Uᵀ = H₁·H₂·…·H_m as each reflection is symmetric, so its first m columns are that product applied to the
// first m unit vectors, the last reflection first.
Matrix BidiagDec::leftColumns() const {
  const int n = m_Bidiagonale.zeilen();
  const int m = m_Bidiagonale.spalten();
  Matrix L(n, m);
  for (int k = 1; k <= m; ++k) L.setElem(k, k, 1.0);
  for (auto h = m_Left.rbegin(); h != m_Left.rend(); ++h) L.reflectRows(h->first, h->v, h->beta);
  return L;
}

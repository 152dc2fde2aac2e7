#include "fit/bidiagdec.h"

#include <algorithm>

#include "fit/calc.h"
#include "fit/mexception.h"

namespace {
// count elements of M from (row, column) on, stride apart, into v; the first goes through the checked
// accessors, so that a vector the heap could not fill raises as the element-wise copy would.
void gather(const Matrix& M, int row, int column, int count, size_t stride, Vektor& v) {
  v.setElem(1, M.elem(row, column));
  const double* source = M.data() + static_cast<size_t>(row - 1) * M.spalten() + (column - 1);
  double* target = v.data();
  for (int k = 1; k < count; ++k) target[k] = source[k * stride];
}
}  // namespace

// A zero vector gives β = 0 and is left as it is: that column or row needs no reflection.
BidiagDec::BidiagDec(const Matrix& A) : m_V(Matrix::EinheitsMatrix(A.spalten())), m_Bidiagonale(A) {
  int n = A.zeilen();
  int m = A.spalten();
  Matrix& B = m_Bidiagonale;
  m_Left.reserve(static_cast<size_t>(m));
  for (int i = 1; i <= m; ++i) {
    Vektor v(n - i + 1);
    gather(B, i, i, n - i + 1, static_cast<size_t>(m), v);
    const double beta = Calc::householderVektor(v);
    // The columns before i hold only rounding noise below the diagonal, which nothing reads.
    if (beta != 0.0) {
      B.reflectRows(i, v, beta, i);
      m_Left.push_back({i, std::move(v), beta});
    }
    if (i <= m - 2) {
      Vektor w(m - i);
      gather(B, i, i + 1, m - i, 1, w);
      const double beta = Calc::householderVektor(w);
      if (beta != 0.0) {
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
// first m unit vectors, the last reflection first. Until a reflection has run, the unit vectors before its
// first row are 0 in the rows it changes.
Matrix BidiagDec::leftColumns() const {
  const int n = m_Bidiagonale.zeilen();
  const int m = m_Bidiagonale.spalten();
  Matrix L(n, m);
  for (int k = 1; k <= m; ++k) L.setElem(k, k, 1.0);
  for (auto h = m_Left.rbegin(); h != m_Left.rend(); ++h) L.reflectRows(h->first, h->v, h->beta, h->first);
  return L;
}

Vektor BidiagDec::leftTransposedTimes(const Vektor& y) const {
  const int n = m_Bidiagonale.zeilen();
  const int m = m_Bidiagonale.spalten();
  if (y.dim() != n) throw DimensionException("BidiagDec::leftTransposedTimes(const Vektor&)", "");
  Vektor reflected(y);
  for (const Reflection& h : m_Left) reflected.reflect(h.first, h.v, h.beta);
  Vektor result(m);
  std::copy_n(reflected.data(), std::min(result.dim(), reflected.dim()), result.data());
  return result;
}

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
BidiagDec::BidiagDec(const Matrix& A, bool collectV)
    : m_V(collectV ? Matrix::EinheitsMatrix(A.spalten()) : Matrix()), m_Bidiagonale(A) {
  zerlege(A, collectV);
}

void BidiagDec::zerlegeNeu(const Matrix& A, bool collectV) {
  m_U = Matrix();
  m_V = collectV ? Matrix::EinheitsMatrix(A.spalten()) : Matrix();
  m_Bidiagonale = A;
  zerlege(A, collectV);
}

void BidiagDec::zerlege(const Matrix& A, bool collectV) {
  const int n = A.zeilen();
  const int m = A.spalten();
  Matrix& B = m_Bidiagonale;
  m_Left.reserve(static_cast<size_t>(m));
  // The reflections of an earlier decomposition lend their storage; those left over go at the end.
  size_t used = 0;
  for (int i = 1; i <= m; ++i) {
    if (used == m_Left.size()) m_Left.push_back({i, Vektor(), 0.0});
    Reflection& h = m_Left[used];
    Vektor& v = h.v;
    // Every element is written by gather.
    if (n - i + 1 < 1 || v.dim() != n - i + 1) v = Vektor(n - i + 1);
    gather(B, i, i, n - i + 1, static_cast<size_t>(m), v);
    const double beta = Calc::householderVektor(v);
    // The columns before i hold only rounding noise below the diagonal, which nothing reads.
    if (beta != 0.0) {
      B.reflectRows(i, v, beta, i);
      h.first = i;
      h.beta = beta;
      ++used;
    }
    if (i <= m - 2) {
      Vektor w(m - i);
      gather(B, i, i + 1, m - i, 1, w);
      const double beta = Calc::householderVektor(w);
      if (beta != 0.0) {
        B.reflectColumns(i + 1, w, beta);
        if (collectV) m_V.reflectRows(i + 1, w, beta);
      }
    }
  }
  m_Left.erase(m_Left.begin() + static_cast<std::ptrdiff_t>(used), m_Left.end());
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

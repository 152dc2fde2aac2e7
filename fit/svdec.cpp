#include "fit/svdec.h"

#include <algorithm>
#include <cmath>

#include "fit/absvalue.h"
#include "fit/calc.h"

namespace {
constexpr int kMaxSweeps = 100;

// Columns p and q become c·p + s·q and c·q − s·p.
void rotateColumns(Matrix& M, int p, int q, double c, double s) {
  const int columns = M.spalten();
  if (M.zeilen() > 0 && (p < 1 || q < 1 || p > columns || q > columns)) {
    (void)M.elem(1, p);  // the range check raises
    (void)M.elem(1, q);
  }
  double* row = M.data();
  for (int k = 0; k < M.zeilen(); ++k, row += columns) {
    double mp = row[p - 1];
    double mq = row[q - 1];
    row[p - 1] = c * mp + s * mq;
    row[q - 1] = c * mq - s * mp;
  }
}

template <bool Checked>
double at(const Vektor& v, int i) {
  if constexpr (Checked)
    return v.elem(i);
  else
    return v.data()[i - 1];
}

template <bool Checked>
void put(Vektor& v, int i, double x) {
  if constexpr (Checked)
    v.setElem(i, x);
  else
    v.data()[i - 1] = x;
}

// One shifted step on the block lo .. hi, its elements read through the checked accessors or, where the
// caller has checked the range, directly.
template <bool Checked>
void gkStep(Vektor& d, Vektor& e, int lo, int hi, Matrix& U, Matrix& V) {
  auto D = [&d](int i) {
    return at<Checked>(d, i);
  };
  auto E = [&e](int i) {
    return at<Checked>(e, i);
  };
  auto setD = [&d](int i, double x) {
    put<Checked>(d, i, x);
  };
  auto setE = [&e](int i, double x) {
    put<Checked>(e, i, x);
  };
  // The trailing 2 x 2 block of BᵀB gives the shift.
  const double t11 = D(hi - 1) * D(hi - 1) + E(hi - 1) * E(hi - 1);
  const double t12 = D(hi - 1) * E(hi);
  const double t22 = D(hi) * D(hi) + E(hi) * E(hi);
  double l1, l2;
  if (!Calc::eigenwerte2x2(t11, t12, t12, t22, l1, l2)) return;
  // std::fabs compares as absValue would (−0.0 equals 0.0, NaN nothing), without its compare and blend.
  double mu = std::fabs(l2 - t22) < std::fabs(l1 - t22) ? l2 : l1;

  double c, s, r;
  Calc::givens(D(lo) * D(lo) - mu, D(lo) * E(lo + 1), c, s, r);
  double bulge = s * D(lo + 1);
  double d1 = D(lo);
  double e2 = E(lo + 1);
  setD(lo, c * d1 + s * e2);
  setE(lo + 1, c * e2 - s * d1);
  setD(lo + 1, c * D(lo + 1));
  rotateColumns(V, lo, lo + 1, c, s);

  for (int j = lo; j <= hi - 1; ++j) {
    Calc::givens(D(j), bulge, c, s, r);
    setD(j, r);
    double ej = E(j + 1);
    double dj = D(j + 1);
    setE(j + 1, c * ej + s * dj);
    setD(j + 1, c * dj - s * ej);
    if (j < hi - 1) {
      bulge = s * E(j + 2);
      setE(j + 2, c * E(j + 2));
    }
    rotateColumns(U, j, j + 1, c, s);
    if (j < hi - 1) {
      Calc::givens(E(j + 1), bulge, c, s, r);
      setE(j + 1, r);
      double dn = D(j + 1);
      double en = E(j + 2);
      setD(j + 1, c * dn + s * en);
      setE(j + 2, c * en - s * dn);
      bulge = s * D(j + 2);
      setD(j + 2, c * D(j + 2));
      rotateColumns(V, j + 1, j + 2, c, s);
    }
  }
}

}  // namespace

SVDec::SVDec(const Matrix& A, double toleranz) : m_Toleranz(toleranz), m_Bidiag(A) {
  m_U = m_Bidiag.leftColumns();
  decompose();
}

SVDec::SVDec(const Matrix& A, double toleranz, const Vektor& y) : m_Toleranz(toleranz), m_Bidiag(A) {
  startRow(y, A.spalten());
  decompose();
}

SVDec::SVDec(const Matrix& A, double toleranz, const Vektor& y, WithoutV)
    : m_Toleranz(toleranz), m_Bidiag(A, false) {
  startRow(y, A.spalten());
  decompose();
}

void SVDec::zerlegeNeu(const Matrix& A, double toleranz, const Vektor& y, WithoutV) {
  m_Toleranz = toleranz;
  m_Bidiag.zerlegeNeu(A, false);
  m_V = Matrix();
  startRow(y, A.spalten());
  decompose();
}

void SVDec::startRow(const Vektor& y, int m) {
  // yᵀ·(the left columns) = (the first m elements of H_m·…·H₁·y)ᵀ.
  const Vektor left = m_Bidiag.leftTransposedTimes(y);
  // Every element is written below: storage of the right size is used again.
  if (m_U.zeilen() != 1 || m_U.spalten() != m) m_U = Matrix(1, m);
  std::copy_n(left.data(), m, m_U.data());
}

void SVDec::decompose() {
  const Matrix& B = m_Bidiag.getB();
  const int m = B.spalten();
  // Every element is written below: storage of the right size is used again.
  if (m_Singulaerwerte.zeilen() != m || m_Singulaerwerte.spalten() != m) m_Singulaerwerte = Matrix(m, m);
  // B has at least m rows of m elements, so its top m x m block is the start of its storage.
  std::copy_n(B.data(), static_cast<size_t>(m) * m, m_Singulaerwerte.data());
  // B = Ub·A·Vbᵀ, so A = (first m columns of Ubᵀ)·Σ·Vb: the right factor is Vbᵀ.
  // An empty V takes every rotation and sign change as a no-op.
  if (m_Bidiag.getV().zeilen() > 0) m_V = m_Bidiag.getV().transponiere();
  Vektor& d = m_Diagonale;
  Vektor& e = m_Superdiagonale;
  if (m < 1 || d.dim() != m) {
    d = Vektor(m);
    e = Vektor(m);
  }
  const double* b = B.data();
  for (int k = 0; k < m; ++k) d.data()[k] = b[k * m + k];
  e.data()[0] = 0.0;
  for (int k = 1; k < m; ++k) e.data()[k] = b[(k - 1) * m + k];
  iteriere(d, e, m_U, m_V);
}

void SVDec::iteriere(Vektor& d, Vektor& e, Matrix& U, Matrix& V) {
  const int N = d.dim();
  iteriereBlock(d, e, 1, N, U, V);
  if (N != m_Singulaerwerte.zeilen()) return;
  for (int j = 1; j <= N; ++j) {
    e.setElem(j, 0.0);
    if (d.elem(j) < 0.0) {
      d.setElem(j, -d.elem(j));
      for (int k = 1; k <= V.zeilen(); ++k) V.setElem(k, j, -V.elem(k, j));
    }
  }
  bidiagMatrix(d, e, m_Singulaerwerte);
}

// The block lo .. hi of d and e (e_lo unused, 0) as a bidiagonal of its own; its rotations act on the columns
// lo .. hi of U and V, which is what collecting them in identity blocks and multiplying those in would give.
void SVDec::iteriereBlock(Vektor& d, Vektor& e, int lo, int hi, Matrix& U, Matrix& V) {
  const int N = hi - lo + 1;
  // The shifted step converges e_N first, so the trailing 1 x 1 block must be able to split off; a 2 x 2
  // block never splits.
  const int lastSplit = N >= 3 ? N - 1 : N - 2;
  // Inside both vectors no index of lo .. hi could fail its check.
  const bool direct = lo >= 1 && hi <= d.dim() && hi <= e.dim();
  auto get = [direct](const Vektor& v, int i) {
    return direct ? v.data()[i - 1] : v.elem(i);
  };
  auto maxNorm = [lo, hi, &get](const Vektor& v) {
    double largest = 0.0;
    // As with absValue: neither −0.0 nor NaN is ever taken over 0.0.
    for (int i = lo; i <= hi; ++i) largest = std::max(largest, std::fabs(get(v, i)));
    return largest;
  };
  for (int pass = 0; maxNorm(e) > maxNorm(d) * m_Toleranz && pass < kMaxSweeps; ++pass) {
    for (int l = lo; l <= hi - 1; ++l)
      if (get(d, l) == 0.0 && get(e, l + 1) != 0.0) nullDiagonaleBlock(l, d, e, hi, U);
    int q = 0;
    for (int c = 1; c <= lastSplit && q == 0; ++c) {
      const int i = lo + c - 1;
      if ((absValue(get(d, i)) + absValue(get(d, i + 1))) * m_Toleranz >= absValue(get(e, i + 1))) q = c;
    }
    if (q == 0) {
      gkSchrittBlock(d, e, lo, hi, U, V);
      continue;
    }
    e.setElem(lo + q, 0.0);
    if (q > 1) iteriereBlock(d, e, lo, lo + q - 1, U, V);
    if (q < N - 1) iteriereBlock(d, e, lo + q, hi, U, V);
    for (int i = lo; i <= hi; ++i) e.setElem(i, 0.0);
  }
}
void SVDec::gkSchritt(Vektor& d, Vektor& e, Matrix& U, Matrix& V) { gkSchrittBlock(d, e, 1, d.dim(), U, V); }

void SVDec::gkSchrittBlock(Vektor& d, Vektor& e, int lo, int hi, Matrix& U, Matrix& V) {
  // Every index of the step lies in lo .. hi: inside both vectors the checks could not fail.
  if (lo >= 1 && hi - 1 >= lo && hi <= d.dim() && hi <= e.dim())
    gkStep<false>(d, e, lo, hi, U, V);
  else
    gkStep<true>(d, e, lo, hi, U, V);
}

void SVDec::nullDiagonale(int k, Vektor& d, Vektor& e, Matrix& U) { nullDiagonaleBlock(k, d, e, d.dim(), U); }

void SVDec::nullDiagonaleBlock(int k, Vektor& d, Vektor& e, int hi, Matrix& U) {
  if (d.elem(k) != 0.0 || e.elem(k + 1) == 0.0) return;
  double alpha = 1.0;
  double beta = 0.0;
  for (int i = k + 1; i <= hi; ++i) {
    double t0 = alpha * e.elem(i);
    e.setElem(i, beta * e.elem(i));
    // Nothing is left to chase along row k; rotating on would divide 0 by 0 when d_i is 0 as well.
    if (t0 == 0.0) break;
    if (absValue(t0) >= absValue(d.elem(i))) {
      double t = d.elem(i) / t0;
      double rho = std::sqrt(t * t + 1.0);
      alpha = -1.0 / rho;
      beta = -alpha * t;
      d.setElem(i, t0 * rho);
    } else {
      double t = t0 / d.elem(i);
      double rho = std::sqrt(t * t + 1.0);
      beta = 1.0 / rho;
      alpha = -beta * t;
      d.setElem(i, d.elem(i) * rho);
    }
    rotateColumns(U, k, i, beta, alpha);
  }
}

void SVDec::bidiagMatrix(const Vektor& d, const Vektor& e, Matrix& M) {
  int N = d.dim();
  if (e.dim() != N || M.zeilen() != N || M.spalten() != N) return;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j <= N; ++j) M.setElem(i, j, j == i ? d.elem(i) : j == i + 1 ? e.elem(i + 1) : 0.0);
}

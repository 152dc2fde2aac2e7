#include "fit/svdec.h"

#include <cmath>

#include "fit/absvalue.h"
#include "fit/calc.h"

namespace {
constexpr int kMaxPasses = 100;

// Columns p and q become c·p + s·q and c·q − s·p.
void rotateColumns(Matrix& M, int p, int q, double c, double s) {
  for (int k = 1; k <= M.zeilen(); ++k) {
    double mp = M.elem(k, p);
    double mq = M.elem(k, q);
    M.setElem(k, p, c * mp + s * mq);
    M.setElem(k, q, c * mq - s * mp);
  }
}

// Elements first .. first + count − 1 of v.
Vektor slice(const Vektor& v, int first, int count) {
  Vektor part(count);
  for (int i = 1; i <= count; ++i) part.setElem(i, v.elem(first + i - 1));
  return part;
}
}  // namespace

SVDec::SVDec(const Matrix& A, double toleranz) : m_Toleranz(toleranz), m_Bidiag(A) {
  int n = A.zeilen();
  int m = A.spalten();
  const Matrix& B = m_Bidiag.getB();
  const Matrix& Ub = m_Bidiag.getU();
  m_Singulaerwerte = Matrix(m, m);
  for (int r = 1; r <= m; ++r)
    for (int c = 1; c <= m; ++c) m_Singulaerwerte.setElem(r, c, B.elem(r, c));
  // B = Ub·A·Vbᵀ, so A = (first m columns of Ubᵀ)·Σ·Vb: the right factor is Vbᵀ.
  m_V = m_Bidiag.getV().transponiere();
  m_U = Matrix(n, m);
  for (int r = 1; r <= n; ++r)
    for (int c = 1; c <= m; ++c) m_U.setElem(r, c, Ub.elem(c, r));
  Vektor d(m);
  Vektor e(m);
  for (int k = 1; k <= m; ++k) d.setElem(k, m_Singulaerwerte.elem(k, k));
  for (int k = 2; k <= m; ++k) e.setElem(k, m_Singulaerwerte.elem(k - 1, k));
  iteriere(d, e, m_U, m_V);
}

void SVDec::iteriere(Vektor& d, Vektor& e, Matrix& U, Matrix& V) {
  int N = d.dim();
  // The shifted step converges e_N first, so the trailing 1 x 1 block must be able to split off; a 2 x 2
  // block never splits.
  int lastSplit = N >= 3 ? N - 1 : N - 2;
  for (int pass = 0; e.maxNorm() > d.maxNorm() * m_Toleranz && pass < kMaxPasses; ++pass) {
    for (int l = 1; l <= N - 1; ++l)
      if (d.elem(l) == 0.0 && e.elem(l + 1) != 0.0) nullDiagonale(l, d, e, U);
    int q = 0;
    for (int c = 1; c <= lastSplit && q == 0; ++c)
      if ((absValue(d.elem(c)) + absValue(d.elem(c + 1))) * m_Toleranz >= absValue(e.elem(c + 1))) q = c;
    if (q == 0) {
      gkSchritt(d, e, U, V);
      continue;
    }
    e.setElem(q + 1, 0.0);
    Vektor d1 = slice(d, 1, q);
    Vektor e1 = slice(e, 1, q);
    Matrix U1 = Matrix::EinheitsMatrix(q);
    Matrix V1 = Matrix::EinheitsMatrix(q);
    Vektor d2 = slice(d, q + 1, N - q);
    Vektor e2 = slice(e, q + 1, N - q);
    e2.setElem(1, 0.0);
    Matrix U2 = Matrix::EinheitsMatrix(N - q);
    Matrix V2 = Matrix::EinheitsMatrix(N - q);
    if (q > 1) iteriere(d1, e1, U1, V1);
    if (q < N - 1) iteriere(d2, e2, U2, V2);
    U = U * Calc::diag(U1, U2);
    V = V * Calc::diag(V1, V2);
    for (int i = 1; i <= N; ++i) {
      d.setElem(i, i <= q ? d1.elem(i) : d2.elem(i - q));
      e.setElem(i, 0.0);
    }
  }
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

void SVDec::gkSchritt(Vektor& d, Vektor& e, Matrix& U, Matrix& V) {
  int N = d.dim();
  // The trailing 2 x 2 block of BᵀB gives the shift.
  Matrix T(2, 2);
  T.setElem(1, 1, d.elem(N - 1) * d.elem(N - 1) + e.elem(N - 1) * e.elem(N - 1));
  T.setElem(1, 2, d.elem(N - 1) * e.elem(N));
  T.setElem(2, 1, d.elem(N - 1) * e.elem(N));
  T.setElem(2, 2, d.elem(N) * d.elem(N) + e.elem(N) * e.elem(N));
  double l1, l2;
  if (!Calc::eigenwerte2x2(T, l1, l2)) return;
  double t22 = T.elem(2, 2);
  double mu = absValue(l2 - t22) < absValue(l1 - t22) ? l2 : l1;

  double c, s, r;
  Calc::givens(d.elem(1) * d.elem(1) - mu, d.elem(1) * e.elem(2), c, s, r);
  double bulge = s * d.elem(2);
  double d1 = d.elem(1);
  double e2 = e.elem(2);
  d.setElem(1, c * d1 + s * e2);
  e.setElem(2, c * e2 - s * d1);
  d.setElem(2, c * d.elem(2));
  rotateColumns(V, 1, 2, c, s);

  for (int j = 1; j <= N - 1; ++j) {
    Calc::givens(d.elem(j), bulge, c, s, r);
    d.setElem(j, r);
    double ej = e.elem(j + 1);
    double dj = d.elem(j + 1);
    e.setElem(j + 1, c * ej + s * dj);
    d.setElem(j + 1, c * dj - s * ej);
    if (j < N - 1) {
      bulge = s * e.elem(j + 2);
      e.setElem(j + 2, c * e.elem(j + 2));
    }
    rotateColumns(U, j, j + 1, c, s);
    if (j < N - 1) {
      Calc::givens(e.elem(j + 1), bulge, c, s, r);
      e.setElem(j + 1, r);
      double dn = d.elem(j + 1);
      double en = e.elem(j + 2);
      d.setElem(j + 1, c * dn + s * en);
      e.setElem(j + 2, c * en - s * dn);
      bulge = s * d.elem(j + 2);
      d.setElem(j + 2, c * d.elem(j + 2));
      rotateColumns(V, j + 1, j + 2, c, s);
    }
  }
}

void SVDec::nullDiagonale(int k, Vektor& d, Vektor& e, Matrix& U) {
  if (d.elem(k) != 0.0 || e.elem(k + 1) == 0.0) return;
  int N = d.dim();
  double alpha = 1.0;
  double beta = 0.0;
  for (int i = k + 1; i <= N; ++i) {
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

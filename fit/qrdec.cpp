#include "fit/qrdec.h"

#include <algorithm>

#include "core/tools/traceline.h"
#include "fit/absvalue.h"
#include "fit/calc.h"
#include "fit/mexception.h"

namespace {
constexpr double kVanished = 1e-12;  // a column whose entries stay at or below this is not reflected
}

QRDec::QRDec(const Matrix& A, bool pivotErlaubt) : m_Rang(A.spalten()), m_PivotErlaubt(pivotErlaubt), m_R(A) {
  start(A);
}

void QRDec::zerlegeNeu(const Matrix& A) {
  m_Rang = A.spalten();
  m_Pivotiert = false;
  m_Q = Matrix();
  m_R = A;
  start(A);
}

void QRDec::start(const Matrix& A) {
  try {
    m_P = Matrix::EinheitsMatrix(A.spalten());
    zerlege();
  } catch (MException& e) {
    WriteTraceLineUnflushed(e.getError());
    e.addHistory("QRDec::QRDec(const Matrix&, bool)");
    throw MException(e);
  }
}

void QRDec::zerlege() {
  int n = m_R.zeilen();
  int m = m_R.spalten();
  if (n < m) throw DimensionException("QRDec::zerlege()", "Zeilenanzahl < Spaltenanzahl");
  m_Reflections.reserve(static_cast<size_t>(m));
  // Below the diagonal a reflected column holds only rounding noise, which no later step reads: reflections
  // spare those columns. A skipped column keeps its tiny entries and is reflected on with the rest.
  int firstSkipped = 0;
  // The reflections of an earlier decomposition lend their storage; those left over go at the end.
  size_t used = 0;
  for (int k = 1; k <= std::min(n - 1, m); ++k) {
    if (used == m_Reflections.size()) m_Reflections.push_back({k, Vektor(), 0.0});
    Reflection& h = m_Reflections[used];
    h.k = k;
    if (!reflection(n, k, h.v, h.beta)) {
      if (firstSkipped == 0) firstSkipped = k;
      continue;
    }
    ++used;
    m_R.reflectRows(k, h.v, h.beta, firstSkipped > 0 ? firstSkipped : k);
  }
  m_Reflections.erase(m_Reflections.begin() + static_cast<std::ptrdiff_t>(used), m_Reflections.end());
}

const Matrix& QRDec::getQ() const {
  if (m_Q.zeilen() == 0 && m_R.zeilen() > 0) {
    m_Q = Matrix::EinheitsMatrix(m_R.zeilen());
    for (const Reflection& h : m_Reflections) m_Q.reflectColumns(h.k, h.v, h.beta);
  }
  return m_Q;
}

// Each reflection is symmetric, so Q·[I; 0] is the reflections applied to the unit columns, the last first.
// Until the reflection of step k has run, the unit columns before k are 0 in the rows it changes.
Matrix QRDec::leadingColumns(int c) const {
  Matrix L(m_R.zeilen(), c);
  for (int i = 1; i <= c && i <= m_R.zeilen(); ++i) L.setElem(i, i, 1.0);
  for (auto h = m_Reflections.rbegin(); h != m_Reflections.rend(); ++h) L.reflectRows(h->k, h->v, h->beta, h->k);
  return L;
}

Vektor QRDec::transposedTimes(const Vektor& y) const {
  Vektor result(y);
  for (const Reflection& h : m_Reflections) result.reflect(h.k, h.v, h.beta);
  return result;
}

void QRDec::transposedTimes(const Vektor& y, Vektor& out) const {
  out = y;
  for (const Reflection& h : m_Reflections) out.reflect(h.k, h.v, h.beta);
}

// Step k's reflection, I − β·v·vᵀ on rows k … n, into v and beta; false when the column is unusable (the
// rank then drops by one).
bool QRDec::reflection(int n, int k, Vektor& v, double& beta) {
  int length = n - k + 1;
  // Every element is written below: storage of the right size is used again.
  if (length < 1 || v.dim() != length) v = Vektor(length);
  // Outside R this raises as the element-wise copy would.
  if (k < 1 || k > m_R.spalten() || n > m_R.zeilen()) static_cast<void>(m_R.elem(n, k));
  const int columns = m_R.spalten();
  const double* column = m_R.data() + static_cast<size_t>(k - 1) * columns + (k - 1);
  for (int j = 0; j < length; ++j) v.data()[j] = column[static_cast<size_t>(j) * columns];
  double largest = v.maxNorm();
  if (!(absValue(largest) > kVanished)) {
    if (!m_PivotErlaubt || !pivotiere(k, v)) {
      --m_Rang;
      return false;
    }
    m_Pivotiert = true;
    largest = v.maxNorm();
  }
  beta = Calc::householderVektor(v, largest);
  return true;
}

Matrix QRDec::householderMatrix(int n, int k) {
  Vektor v;
  double beta = 0.0;
  if (!reflection(n, k, v, beta)) return Matrix::EinheitsMatrix(n);
  Matrix H = Calc::reflectionMatrix(v, beta);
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

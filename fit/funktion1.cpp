/*
 * Evaluates the residuals and the analytic Jacobian of the three-parameter model at a given
 * parameter vector. residuen answers from the remembered evaluations when it can; otherwise it
 * computes both exponentials at each x and keeps them. jacobiMatrix reads them back if b and c are
 * the same and computes its own if not, so the two may be called in either order.
 */
#include "fit/funktion1.h"

#include <cmath>

Funktion1::Funktion1(const Vektor& x, const Vektor& y) : ParameterFunktion(x, y, {100.0, 0.002, 0.0005}) {}

// Both loops run on the storage: every index lies inside x, the results and the kept exponentials, and a y
// shorter than x raises before the loop as its element-wise read would.
Matrix Funktion1::jacobiMatrix(const Vektor& p) const {
  const double a = p.elem(1), b = p.elem(2), c = p.elem(3);
  const int n = m_X.dim();
  Matrix J(n, 3);
  const bool known = m_ExpKnown && b == m_ExpAtB && c == m_ExpAtC;
  const double* X = m_X.data();
  const double* expB = m_ExpB.data();
  const double* expC = m_ExpC.data();
  double* row = J.data();
  for (int i = 0; i < n; ++i, row += 3) {
    const double x = X[i];
    const double Eb = known ? expB[i] : std::exp(-b * x);
    const double Ec = known ? expC[i] : std::exp(-c * x);
    row[0] = Ec * (1.0 - Eb);
    row[1] = a * x * std::exp(-(b + c) * x);
    row[2] = -a * x * Ec * (1.0 - Eb);
  }
  return J;
}

Vektor Funktion1::residuen(const Vektor& p) const {
  const double a = p.elem(1), b = p.elem(2), c = p.elem(3);
  const double key[] = {a, b, c};
  if (const Vektor* known = rememberedResiduals(key, 3)) return *known;
  const int n = m_X.dim();
  Vektor r(n);
  // Down while the arrays are overwritten: an exception on the way, such as the one for a short y,
  // must not leave old keys vouching for new contents.
  m_ExpKnown = false;
  if (m_ExpB.dim() != n) {
    m_ExpB = Vektor(n);
    m_ExpC = Vektor(n);
  }
  if (m_Y.dim() < n) static_cast<void>(m_Y.elem(n));
  const double* X = m_X.data();
  const double* Y = m_Y.data();
  double* expB = m_ExpB.data();
  double* expC = m_ExpC.data();
  double* R = r.data();
  for (int i = 0; i < n; ++i) {
    const double x = X[i];
    const double Eb = std::exp(-b * x);
    const double Ec = std::exp(-c * x);
    expB[i] = Eb;
    expC[i] = Ec;
    R[i] = (1.0 - Eb) * (a * Ec) - Y[i];
  }
  m_ExpAtB = b;
  m_ExpAtC = c;
  m_ExpKnown = true;
  rememberResiduals(key, 3, r);
  return r;
}

/*
 * Evaluates the residuals and the Jacobian of the two-parameter tanh model point by point.
 * residuen first looks for a remembered evaluation at the same a and b; jacobiMatrix computes
 * afresh on each call.
 */
#include "fit/funktiontanh.h"

#include <cmath>

Funktiontanh::Funktiontanh(const Vektor& x, const Vektor& y) : ParameterFunktion(x, y, {100.0, 0.002}) {}

Matrix Funktiontanh::jacobiMatrix(const Vektor& p) const {
  const double a = p.elem(1), b = p.elem(2);
  Matrix J(m_X.dim(), 2);
  for (int i = 1; i <= m_X.dim(); ++i) {
    const double x = m_X.elem(i);
    const double T = std::tanh(b * x);
    J.setElem(i, 1, T);
    // The derivative of tanh(u) is 1 − tanh²(u), so T serves both columns.
    J.setElem(i, 2, a * x * (1.0 - std::pow(T, 2)));
  }
  return J;
}

Vektor Funktiontanh::residuen(const Vektor& p) const {
  const double a = p.elem(1), b = p.elem(2);
  const double key[] = {a, b};
  if (const Vektor* known = rememberedResiduals(key, 2)) return *known;
  Vektor r(m_X.dim());
  for (int i = 1; i <= m_X.dim(); ++i) r.setElem(i, a * std::tanh(b * m_X.elem(i)) - m_Y.elem(i));
  rememberResiduals(key, 2, r);
  return r;
}

#include "fit/funktion1.h"

#include <cmath>

Funktion1::Funktion1(const Vektor& x, const Vektor& y) : ParameterFunktion(x, y, {100.0, 0.002, 0.0005}) {}

Matrix Funktion1::jacobiMatrix(const Vektor& p) const {
  const double a = p.elem(1), b = p.elem(2), c = p.elem(3);
  Matrix J(m_X.dim(), 3);
  const bool known = m_ExpKnown && b == m_ExpAtB && c == m_ExpAtC;
  for (int i = 1; i <= m_X.dim(); ++i) {
    const double x = m_X.elem(i);
    const double Eb = known ? m_ExpB.data()[i - 1] : std::exp(-b * x);
    const double Ec = known ? m_ExpC.data()[i - 1] : std::exp(-c * x);
    J.setElem(i, 1, Ec * (1.0 - Eb));
    J.setElem(i, 2, a * x * std::exp(-(b + c) * x));
    J.setElem(i, 3, -a * x * Ec * (1.0 - Eb));
  }
  return J;
}

Vektor Funktion1::residuen(const Vektor& p) const {
  const double a = p.elem(1), b = p.elem(2), c = p.elem(3);
  const double key[] = {a, b, c};
  if (const Vektor* known = rememberedResiduals(key, 3)) return *known;
  Vektor r(m_X.dim());
  m_ExpKnown = false;
  if (m_ExpB.dim() != m_X.dim()) {
    m_ExpB = Vektor(m_X.dim());
    m_ExpC = Vektor(m_X.dim());
  }
  for (int i = 1; i <= m_X.dim(); ++i) {
    const double x = m_X.elem(i);
    const double Eb = std::exp(-b * x);
    const double Ec = std::exp(-c * x);
    m_ExpB.setElem(i, Eb);
    m_ExpC.setElem(i, Ec);
    r.setElem(i, (1.0 - Eb) * (a * Ec) - m_Y.elem(i));
  }
  m_ExpAtB = b;
  m_ExpAtC = c;
  m_ExpKnown = true;
  rememberResiduals(key, 3, r);
  return r;
}

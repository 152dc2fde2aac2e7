#include "fit/funktion.h"

#include <cmath>
#include <cstring>
#include <iostream>

void Funktion::setStatus(int status, const std::string& text) {
  m_Status = status;
  if (!text.empty()) std::cout << "CR " << text << '\n';
}

double Funktion::sumOfSquares(const Vektor& r) {
  double sum = 0.0;
  for (int i = 1; i <= r.dim(); ++i) sum += std::pow(r.elem(i), 2);
  return sum;
}

// Compared bit for bit, so that a remembered result is the one a new evaluation would give.
const Vektor* Funktion::rememberedResiduals(const double* p, int k) const {
  if (k != m_RememberedCount || std::memcmp(p, m_RememberedP, sizeof(double) * static_cast<size_t>(k)) != 0)
    return nullptr;
  return &m_RememberedR;
}

void Funktion::rememberResiduals(const double* p, int k, const Vektor& r) const {
  m_RememberedCount = 0;
  if (k < 1 || k > kMaxRemembered) return;
  std::memcpy(m_RememberedP, p, sizeof(double) * static_cast<size_t>(k));
  m_RememberedR = r;
  m_RememberedCount = k;
}

#include "fit/funktion.h"

#include <cmath>
#include <cstring>

#include "core/tools/traceline.h"

void Funktion::setStatus(int status, const std::string& text) {
  m_Status = status;
  if (!text.empty()) WriteTraceLineUnflushed("CR " + text);
}

double Funktion::sumOfSquares(const Vektor& r) {
  double sum = 0.0;
  for (int i = 1; i <= r.dim(); ++i) sum += std::pow(r.elem(i), 2);
  return sum;
}

// Compared bit for bit, so that a remembered result is the one a new evaluation would give.
const Vektor* Funktion::rememberedResiduals(const double* p, int k) const {
  for (const Remembered& slot : m_Remembered)
    if (k == slot.count && std::memcmp(p, slot.p, sizeof(double) * static_cast<size_t>(k)) == 0) return &slot.r;
  return nullptr;
}

// The new evaluation takes the place of the older one.
void Funktion::rememberResiduals(const double* p, int k, const Vektor& r) const {
  if (k < 1 || k > kMaxRemembered) return;
  m_RememberedLatest = 1 - m_RememberedLatest;
  Remembered& slot = m_Remembered[m_RememberedLatest];
  std::memcpy(slot.p, p, sizeof(double) * static_cast<size_t>(k));
  slot.r = r;
  slot.count = k;
}

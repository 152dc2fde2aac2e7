#include "fit/funktion.h"

#include <cmath>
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

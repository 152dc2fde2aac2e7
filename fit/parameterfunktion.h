// A model of K parameters held in order: the forms without an argument evaluate at the parameters held, the
// sum of squares adds up the residuals, so that a model writes only its residuals and its Jacobian.
#pragma once
#include <array>

#include "fit/funktion.h"

template <int K>
class ParameterFunktion : public Funktion {
 public:
  ParameterFunktion(const Vektor& x, const Vektor& y, const std::array<double, K>& start)
      : Funktion(x, y), m_P(start) {}

  using Funktion::jacobiMatrix;
  using Funktion::residuen;

  double quadratSumme() const override { return quadratSumme(getParameter()); }
  // The residuals of a point the model has just evaluated are summed where they are kept: residuen(p) would
  // answer a copy of them.
  double quadratSumme(const Vektor& p) const override {
    if (p.dim() >= K)
      if (const Vektor* known = rememberedResiduals(p.data(), K)) return sumOfSquares(*known);
    return sumOfSquares(residuen(p));
  }
  Matrix jacobiMatrix() const override { return jacobiMatrix(getParameter()); }
  Vektor residuen() const override { return residuen(getParameter()); }

  // All K are read before any is taken, so that a p too short leaves the parameters as they were.
  void setParameter(const Vektor& p) override {
    std::array<double, K> read;
    for (int i = 0; i < K; ++i) read[size_t(i)] = p.elem(i + 1);
    m_P = read;
  }
  Vektor getParameter() const override {
    Vektor p(K);
    for (int i = 0; i < K; ++i) p.setElem(i + 1, m_P[size_t(i)]);
    return p;
  }

 private:
  std::array<double, K> m_P;
};

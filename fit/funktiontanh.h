// The Jassby–Platt model, f(x) = a·tanh(b·x), started at (100, 0.002).
#pragma once
#include "fit/parameterfunktion.h"

class Funktiontanh : public ParameterFunktion<2> {
 public:
  Funktiontanh(const Vektor& x, const Vektor& y);

  using ParameterFunktion::jacobiMatrix;
  using ParameterFunktion::residuen;
  Matrix jacobiMatrix(const Vektor& p) const override;
  // Model minus measurement, so that the Jacobian of the model is also that of the residuals,
  // without a change of sign.
  Vektor residuen(const Vektor& p) const override;
};

// The Platt model of photoinhibition, f(x) = a·e^(−c·x)·(1 − e^(−b·x)), started at (100, 0.002, 0.0005).
#pragma once
#include "fit/parameterfunktion.h"

class Funktion1 : public ParameterFunktion<3> {
 public:
  Funktion1(const Vektor& x, const Vektor& y);

  using ParameterFunktion::jacobiMatrix;
  using ParameterFunktion::residuen;
  Matrix jacobiMatrix(const Vektor& p) const override;
  Vektor residuen(const Vektor& p) const override;

 private:
  // e^(−b·x) and e^(−c·x) at every x of the latest residuals computed: the solver asks for the Jacobian at
  // the trial point whose residuals it has just had, and these are the same exponentials.
  mutable Vektor m_ExpB, m_ExpC;
  mutable double m_ExpAtB = 0.0, m_ExpAtC = 0.0;
  mutable bool m_ExpKnown = false;
};

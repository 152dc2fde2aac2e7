// The Platt model of photoinhibition, f(x) = a·e^(−c·x)·(1 − e^(−b·x)), started at (100, 0.002, 0.0005).
#pragma once
#include "fit/funktion.h"

class Funktion1 : public Funktion {
 public:
  Funktion1(const Vektor& x, const Vektor& y);

  double quadratSumme() const override;
  double quadratSumme(const Vektor& p) const override;
  Matrix jacobiMatrix() const override;
  Matrix jacobiMatrix(const Vektor& p) const override;
  Vektor residuen() const override;
  Vektor residuen(const Vektor& p) const override;
  void setParameter(const Vektor& p) override;
  Vektor getParameter() const override;

 private:
  // e^(−b·x) and e^(−c·x) at every x of the latest residuals computed: the solver asks for the Jacobian at
  // the trial point whose residuals it has just had, and these are the same exponentials.
  mutable Vektor m_ExpB, m_ExpC;
  mutable double m_ExpAtB = 0.0, m_ExpAtC = 0.0;
  mutable bool m_ExpKnown = false;
  double m_A = 100.0;
  double m_B = 0.002;
  double m_C = 0.0005;
};

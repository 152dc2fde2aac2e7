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
  double m_A = 100.0;
  double m_B = 0.002;
  double m_C = 0.0005;
};

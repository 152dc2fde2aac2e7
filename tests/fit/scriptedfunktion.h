// A model whose residuals and Jacobian the test sets, for driving the regression solver into its edge cases.
#pragma once
#include <cmath>
#include <functional>
#include <string>

#include "fit/funktion.h"
#include "fit/mexception.h"

namespace fittest {

class ScriptedFunktion : public Funktion {
 public:
  // J: the Jacobian everywhere; r: the residuals at p; p: the start parameters.
  ScriptedFunktion(const Matrix& J, const Vektor& r, const Vektor& p)
      : Funktion(Vektor(), Vektor()), m_J0(J), m_r0(r), m_p(p), m_p0(p) {}

  // true: residuals r + J·(q − p_start), a linear model whose sums are its own. false: the residuals stay r and
  // every trial sum is what gives ρ = ratio for a step taken with λ = 0; the current sum stays ‖r‖².
  bool linear = false;
  double ratio = 0.5;
  // After this many accepted steps the residuals grow a millionfold, so that the predicted reduction vanishes.
  int convergeAfter = -1;
  // Called with the operation's name ("quadratSumme(p)", "residuen", ...) before it computes; may throw.
  std::function<void(const std::string&)> hook;
  int accepted = 0;

  double quadratSumme() const override { return quadratSumme(m_p); }
  double quadratSumme(const Vektor& q) const override {
    Call("quadratSumme(p)");
    if (linear) return residuen(q).normSquared();
    double now = m_r0.normSquared();
    if (Equal(q, m_p)) return now;
    return now - ratio * (m_J0 * (q - m_p)).normSquared();
  }
  Matrix jacobiMatrix() const override { return jacobiMatrix(m_p); }
  Matrix jacobiMatrix(const Vektor&) const override {
    Call("jacobiMatrix");
    return m_J0;
  }
  Vektor residuen() const override { return residuen(m_p); }
  Vektor residuen(const Vektor& q) const override {
    Call("residuen");
    Vektor r = linear ? m_r0 + m_J0 * (q - m_p0) : m_r0;
    return convergeAfter >= 0 && accepted >= convergeAfter ? r * 1e6 : r;
  }
  void setParameter(const Vektor& q) override {
    Call("setParameter");
    m_p = q;
    ++accepted;
  }
  Vektor getParameter() const override {
    Call("getParameter");
    return m_p;
  }

 private:
  void Call(const std::string& name) const {
    if (hook) hook(name);
  }
  static bool Equal(const Vektor& a, const Vektor& b) {
    if (a.dim() != b.dim()) return false;
    for (int i = 1; i <= a.dim(); ++i)
      if (a.elem(i) != b.elem(i)) return false;
    return true;
  }

  Matrix m_J0;
  Vektor m_r0;
  Vektor m_p;
  Vektor m_p0;
};

}  // namespace fittest

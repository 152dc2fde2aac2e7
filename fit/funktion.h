// The light-curve model that the regression fits: the measured points, the status word and the interface the
// solver moves the parameters through. Indices are 1-based; size mismatches raise DimensionException.
#pragma once
#include <string>

#include "fit/matrix.h"
#include "fit/vektor.h"

// The status word: set by the solver as the fit ends, read by the regression job.
enum eFunktionStatus : int {
  fs_Running = 0,
  fs_Converged = 1,       // the solver's stopping tests are met
  fs_IterationLimit = 2,  // finished without convergence
  fs_Failed = 3,
};

class Funktion {
 public:
  Funktion(const Vektor& x, const Vektor& y) : m_X(x), m_Y(y) {}
  virtual ~Funktion() = default;

  // The forms with an argument read p_1 … p_k by position; a longer p is read only up to k.
  virtual double quadratSumme() const = 0;
  virtual double quadratSumme(const Vektor& p) const = 0;
  virtual Matrix jacobiMatrix() const = 0;
  virtual Matrix jacobiMatrix(const Vektor& p) const = 0;
  virtual Vektor residuen() const = 0;
  virtual Vektor residuen(const Vektor& p) const = 0;
  virtual void setParameter(const Vektor& p) = 0;
  virtual Vektor getParameter() const = 0;

  // A non-empty text goes to stdout as "CR " and the text on a line of its own.
  void setStatus(int status, const std::string& text);
  int getStatus() const { return m_Status; }

  const Vektor& getX() const { return m_X; }

 protected:
  // Σ r_i², the residuals added in index order.
  static double sumOfSquares(const Vektor& r);
  // The residuals of one of the two latest evaluations when it was at exactly these k parameters, else null.
  // The solver asks for the sum at a trial point and, once it takes the step, for the residuals and the sum
  // there again; after a rejected step it asks for the sum at the parameters it kept.
  const Vektor* rememberedResiduals(const double* p, int k) const;
  void rememberResiduals(const double* p, int k, const Vektor& r) const;

  Vektor m_X;
  Vektor m_Y;
  int m_Status = fs_Running;

 private:
  static constexpr int kMaxRemembered = 3;
  struct Remembered {
    int count = 0;  // 0: nothing remembered
    double p[kMaxRemembered] = {};
    Vektor r;
  };
  mutable Remembered m_Remembered[2];
  mutable int m_RememberedLatest = 0;
};

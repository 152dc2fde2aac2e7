// QR decomposition by Householder reflections, A = Q·R·P, with a numerical rank and an optional column swap
// for a column that has vanished.
#pragma once
#include <vector>

#include "fit/matrix.h"

class QRDec {
 public:
  // Decomposes at once. Any failure leaves as a plain MException, its error text also written to stdout.
  QRDec(const Matrix& A, bool pivotErlaubt);
  // Decomposes A instead, as a new object would, in the storage of this one.
  void zerlegeNeu(const Matrix& A);

  // The full n x n Q is formed on the first call only; the solver takes what it needs from the two below.
  const Matrix& getQ() const;
  // The first c columns of Q (n x c), from the stored reflections.
  Matrix leadingColumns(int c) const;
  // Qᵀ·y without forming Q.
  Vektor transposedTimes(const Vektor& y) const;
  // The same into out, whose storage is used again when it fits.
  void transposedTimes(const Vektor& y, Vektor& out) const;
  const Matrix& getR() const { return m_R; }
  const Matrix& getP() const { return m_P; }
  int getRang() const { return m_Rang; }
  bool pivotErlaubt() const { return m_PivotErlaubt; }
  bool pivotiert() const { return m_Pivotiert; }

  // Swaps in the column whose row-k entry is largest in magnitude and refills v with it; false when none
  // exceeds 1e-12.
  virtual bool pivotiere(int k, Vektor& v);
  // The reflection of step k, or I(n) when the column is unusable (the rank then drops by one).
  Matrix householderMatrix(int n, int k);

 private:
  // Starts from A and decomposes it; failures leave as the constructor's.
  void start(const Matrix& A);
  void zerlege();
  bool reflection(int n, int k, Vektor& v, double& beta);

  int m_Rang;
  bool m_PivotErlaubt;
  bool m_Pivotiert = false;
  struct Reflection {
    int k;  // rows k .. n
    Vektor v;
    double beta;
  };

  mutable Matrix m_Q;                     // n x n, orthogonal; empty until getQ()
  Matrix m_R;                             // n x m, upper trapezoidal except for the tiny entries of a skipped column
  Matrix m_P;                             // m x m permutation; a column swap of R is the same row swap here
  std::vector<Reflection> m_Reflections;  // Q = H₁·H₂·…, in this order
};

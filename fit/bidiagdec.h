// Householder bidiagonalisation, B = U·A·Vᵀ with B upper bidiagonal; the first stage of SVDec.
#pragma once
#include <vector>

#include "fit/matrix.h"

class BidiagDec {
 public:
  // A needs at least as many rows as columns; otherwise a range check of the library raises. Without
  // collectV the right reflections act on B alone and getV() is empty.
  explicit BidiagDec(const Matrix& A, bool collectV = true);
  // Decomposes A instead, as a new object would, in the storage of this one.
  void zerlegeNeu(const Matrix& A, bool collectV);

  // The full n x n U is formed on the first call only: the SVD needs just leftColumns().
  const Matrix& getU() const;
  const Matrix& getV() const { return m_V; }
  const Matrix& getB() const { return m_Bidiagonale; }
  // The first m columns of Uᵀ (n x m), formed from the stored reflections without the n x n U.
  Matrix leftColumns() const;
  // The first m elements of Ub·y, that is (first m columns of Uᵀ)ᵀ·y, without forming them; y needs n elements.
  Vektor leftTransposedTimes(const Vektor& y) const;

 private:
  // The reflections of B, which holds A.
  void zerlege(const Matrix& A, bool collectV);

  struct Reflection {
    int first;  // the rows first .. n change
    Vektor v;
    double beta;
  };

  mutable Matrix m_U;              // n x n, the accumulated left reflections; empty until getU()
  Matrix m_V;                      // m x m, the accumulated right reflections; empty unless collected
  Matrix m_Bidiagonale;            // n x m
  std::vector<Reflection> m_Left;  // in the order applied
};

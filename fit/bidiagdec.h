// Householder bidiagonalisation, B = U·A·Vᵀ with B upper bidiagonal; the first stage of SVDec.
#pragma once
#include "fit/matrix.h"

class BidiagDec {
 public:
  // A needs at least as many rows as columns; otherwise a range check of the library raises.
  explicit BidiagDec(const Matrix& A);

  const Matrix& getU() const { return m_U; }
  const Matrix& getV() const { return m_V; }
  const Matrix& getB() const { return m_Bidiagonale; }

 private:
  Matrix m_U;            // n x n, the accumulated left reflections
  Matrix m_V;            // m x m, the accumulated right reflections
  Matrix m_Bidiagonale;  // n x m
};

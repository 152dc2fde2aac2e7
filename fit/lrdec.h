// LU decomposition with row pivoting (Doolittle), P·A = L·U.
#pragma once
#include "fit/matrix.h"

class LRDec {
 public:
  // Rejects an empty or non-square matrix and a zero pivot; the last pivot is left for the solver to meet.
  explicit LRDec(const Matrix& A);

  const Matrix& getL() const { return m_L; }
  const Matrix& getU() const { return m_U; }
  const Matrix& getP() const { return m_P; }

 private:
  Matrix m_L;  // unit lower triangular
  Matrix m_U;  // upper triangular
  Matrix m_P;  // permutation
};

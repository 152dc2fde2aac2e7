// QR decomposition by Givens rotations, for the trust-region sub-step of the regression solver.
#pragma once
#include "fit/matrix.h"

class GivensQRDec {
 public:
  // The rotations reach only the first m columns of Qᵀ; the columns beyond keep their identity values. Qᵀ·c
  // is the full product only for vectors c that vanish where that matters, as the solver's augmented system
  // does.
  explicit GivensQRDec(const Matrix& A);

  // Q is formed from Qᵀ on the first call; the solver reads Qᵀ.
  const Matrix& getQ() const;
  const Matrix& getQt() const { return m_Qt; }
  const Matrix& getR() const { return m_R; }

  // The decomposition in place, for a caller that keeps its own storage: R becomes the R factor and Qt, which
  // must hold I(n) for the n rows of R, collects Qᵀ.
  static void decompose(Matrix& R, Matrix& Qt);
  // The same rotations of R applied to c (one element per row of R) instead of collected: c becomes Qᵀ·c.
  static void decomposeTimes(Matrix& R, double* c);

 private:
  Matrix m_Qt;         // n x n, the rotations collected
  mutable Matrix m_Q;  // n x n, empty until getQ()
  Matrix m_R;          // n x m, upper trapezoidal
};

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
  // The same for R the 2m x m stack of an upper triangle (zeros below its diagonal) on a diagonal matrix,
  // with the work of the rows that cannot need a rotation left out: the same numbers.
  static void decomposeTimes(Matrix& R, double* c, bool stacked);

 private:
  Matrix m_Qt;         // n x n, the rotations collected
  mutable Matrix m_Q;  // n x n, empty until getQ()
  Matrix m_R;          // n x m, upper trapezoidal
};

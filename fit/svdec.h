// Singular value decomposition A = U·Σ·Vᵀ: a bidiagonalisation, then implicit-shift Golub–Kahan steps that
// split the bidiagonal where a superdiagonal element has become negligible. Σ is not sorted.
#pragma once
#include "fit/bidiagdec.h"
#include "fit/matrix.h"

class SVDec {
 public:
  // Decomposes at once. Running out of passes is quiet: the object keeps what the iteration reached.
  SVDec(const Matrix& A, double toleranz);
  // The same for a caller that needs U only to form Uᵀ·y: U's rotations then act on the one row yᵀ·U, and
  // getU() answers that 1 x m row.
  SVDec(const Matrix& A, double toleranz, const Vektor& y);
  // The same for a caller that needs Σ and that row alone: no rotation reaches V, which stays empty. Σ and
  // the row are those of the form above, to the last bit: V never feeds back into them.
  enum WithoutV { withoutV };
  SVDec(const Matrix& A, double toleranz, const Vektor& y, WithoutV);
  // Decomposes A instead, as that form would, in the storage of this object.
  void zerlegeNeu(const Matrix& A, double toleranz, const Vektor& y, WithoutV);

  const Matrix& getSigma() const { return m_Singulaerwerte; }
  const Matrix& getU() const { return m_U; }
  const Matrix& getV() const { return m_V; }

  // Diagonal d and superdiagonal e (e₁ unused, 0) of one block; U and V collect the rotations.
  void iteriere(Vektor& d, Vektor& e, Matrix& U, Matrix& V);
  void gkSchritt(Vektor& d, Vektor& e, Matrix& U, Matrix& V);
  // Rotates a zero d_k's row so that e_{k+1} vanishes and the block can split there.
  void nullDiagonale(int k, Vektor& d, Vektor& e, Matrix& U);
  // Writes d and e into M; does nothing unless all four sizes agree.
  static void bidiagMatrix(const Vektor& d, const Vektor& e, Matrix& M);

 private:
  void iteriereBlock(Vektor& d, Vektor& e, int lo, int hi, Matrix& U, Matrix& V);
  void gkSchrittBlock(Vektor& d, Vektor& e, int lo, int hi, Matrix& U, Matrix& V);
  void nullDiagonaleBlock(int k, Vektor& d, Vektor& e, int hi, Matrix& U);
  // Σ, V and d, e from the bidiagonal; U must hold its start already.
  void decompose();
  // U as the row yᵀ·U.
  void startRow(const Vektor& y, int m);

  double m_Toleranz;
  BidiagDec m_Bidiag;
  Matrix m_Singulaerwerte;  // m x m
  Matrix m_U;               // n x m, or the row yᵀ·U
  Matrix m_V;               // m x m
  Vektor m_Diagonale;       // d and e of the latest decomposition, kept for their storage
  Vektor m_Superdiagonale;
};

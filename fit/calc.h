// The linear solvers, matrix builders and small kernels of the fitting library; Calc keeps no state.
#pragma once
#include <cmath>

#include "fit/absvalue.h"
#include "fit/matrix.h"

class QRDec;
class LRDec;

// The result of Calc::linReg: the least-squares solution and the norm of what it cannot reach.
class LinRegErgebnis {
 public:
  LinRegErgebnis(const Vektor& x, double residuum) : m_Loesung(x), m_Residuum(residuum) {}
  Vektor& getLoesung() { return m_Loesung; }
  double getResiduum() const { return m_Residuum; }

 private:
  Vektor m_Loesung;
  double m_Residuum;
};

class Calc {
 public:
  static LinRegErgebnis linReg(const QRDec& qr, const Vektor& y);
  static LinRegErgebnis linReg(const Matrix& A, const Vektor& y);
  // Gaussian elimination with row pivoting on copies of A and b.
  static Vektor gauss(Matrix A, Vektor b);
  static Vektor lrGauss(const LRDec& lr, const Vektor& b);
  // Back substitution; rows of R below its column count and the matching entries of b are ignored.
  static Vektor oDrMGauss(const Matrix& R, const Vektor& b);
  // Forward substitution, with the same size rules as oDrMGauss.
  static Vektor uDrMGauss(const Matrix& L, const Vektor& b);
  // Block diagonal of two square matrices.
  static Matrix diag(const Matrix& A, const Matrix& B);
  // A in the top-left corner of a zero matrix of rows x columns.
  static Matrix auffuellen(const Matrix& A, int rows, int columns);
  // A rotation with c·a + s·b = r and c·b − s·a = 0.
  // Inline: the decompositions call it once per rotation.
  static void givens(double a, double b, double& c, double& s, double& r) {
    if (b == 0.0) {
      c = 1.0;
      s = 0.0;
      r = a;
    } else if (std::fabs(a) > std::fabs(b)) {  // as absValue would compare: −0.0 equals 0.0, NaN nothing
      double t = b / a;
      double root = std::sqrt(1.0 + t * t);
      c = 1.0 / root;
      s = t * c;
      r = a * root;
    } else {
      double t = a / b;
      double root = std::sqrt(1.0 + t * t);
      s = 1.0 / root;
      c = t * s;
      r = b * root;
    }
  }
  // The reflection that maps v to a multiple of the first unit vector; v ends scaled and with v₁ shifted.
  static Matrix householder(Vektor& v);
  // householder's scaling and shift of v, and the β of H = I − β·v·vᵀ; 0.0 for a zero vector, left as it is.
  static double householderVektor(Vektor& v);
  // The same for a caller that has v's maxNorm already.
  static double householderVektor(Vektor& v, double maxNorm);
  // I − β·v·vᵀ, as householder builds it.
  static Matrix reflectionMatrix(const Vektor& v, double beta);
  // The real eigenvalues of a 2 x 2 matrix, l1 ≥ l2; false, with the outputs untouched, for a complex pair.
  static bool eigenwerte2x2(const Matrix& M, double& l1, double& l2);
  // The same for [[a11, a12], [a21, a22]] given by its elements.
  static bool eigenwerte2x2(double a11, double a12, double a21, double a22, double& l1, double& l2);
};

// A dense matrix of doubles, 1-based and range-checked on every public access; the arithmetic kernels run on
// the storage directly.
// Arithmetic returns new objects and never changes its operands.
#pragma once
#include <functional>
#include <memory>

#include "fit/elementstorage.h"
#include "fit/vektor.h"

class Matrix {
 public:
  Matrix();              // empty: 0 x 0, no storage
  Matrix(int n, int m);  // n rows, m columns, all 0.0
  Matrix(const Matrix& other);
  Matrix(Matrix&& other) noexcept;
  virtual ~Matrix();
  virtual Matrix& operator=(const Matrix& other);
  Matrix& operator=(Matrix&& other) noexcept;

  virtual Matrix operator-() const;
  virtual Matrix operator+(const Matrix& N) const;
  virtual Matrix operator-(const Matrix& N) const;
  virtual Matrix transponiere() const;
  virtual Matrix add(const Matrix& N) const;
  virtual Matrix mult(const Matrix& N) const;
  virtual Matrix mult(double x) const;
  virtual Matrix invert() const;
  // Inverse of an upper triangular matrix by back substitution, column by column.
  virtual Matrix invert_Dreiecksmatrix() const;

  Matrix operator*(const Matrix& N) const;
  Vektor mult(const Vektor& N) const;

  static Matrix EinheitsMatrix(int n);

  // The element accessors are inline, so that the checks cost a compare each.
  double elem(int i, int j) const {
    if (i < 1 || i > n || j < 1 || j > m)
      raiseOutside("Matrix::elem(int n,int m)", "Elementindex nicht im Bereich der Matrix");
    return elements[static_cast<size_t>(i - 1) * m + (j - 1)];
  }
  void setElem(int i, int j, double x) { at(i, j, "Matrix::setElem(int n,int m,double x)") = x; }
  void addElem(int i, int j, double x) { at(i, j, "Matrix::addElem(int n,int m,double x)") += x; }
  void vertauscheZeilen(int i, int j);
  // In place, *this = diag(I(k−1), H)·*this and *this = *this·diag(I(k−1), H) for the reflection
  // H = I − β·v·vᵀ, without forming H: only the rows (columns) from k on change. v must fit.
  void reflectRows(int k, const Vektor& v, double beta);
  // The same on the columns firstColumn … m only, for a caller that knows the others to be 0 in rows k … n:
  // the reflection would leave them as they are.
  void reflectRows(int k, const Vektor& v, double beta, int firstColumn);
  void reflectColumns(int k, const Vektor& v, double beta);
  void vertauscheSpalten(int i, int j);

  void print() const;
  int zeilen() const { return n; }
  int spalten() const { return m; }
  // Row after row, without checks, for the library's own kernels; nullptr when empty.
  const double* data() const { return elements.get(); }
  double* data() { return elements.get(); }

 private:
  double& at(int i, int j, const char* function) {
    if (i < 1 || i > n) raiseOutside(function, "Zeilenindex");
    if (j < 1 || j > m) raiseOutside(function, "Spaltenindex");
    return elements[static_cast<size_t>(i - 1) * m + (j - 1)];
  }
  [[noreturn]] static void raiseOutside(const char* function, const char* error);
  Matrix inverseBy(const std::function<Vektor(const Vektor&)>& solve) const;
  // Storage for rows x columns, all 0.0 when zeroed; false (and empty) when the heap has none left.
  bool allocate(int rows, int columns, const char* failureText, bool zeroed = true);
  void copyFrom(const Matrix& other, const char* failureText);

  // Row after row. 13 points by 3 parameters, and the 6 x 6 of the solver's augmented system, fit inside.
  ElementStorage<48> elements;
  int m = 0;  // columns
  int n = 0;  // rows
};

Vektor operator*(const Matrix& M, const Vektor& v);
Matrix operator*(double x, const Matrix& M);
Matrix operator*(const Matrix& M, double x);

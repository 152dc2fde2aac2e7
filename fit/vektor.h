// A dense vector of doubles, 1-based and range-checked on every access.
#pragma once
#include "fit/elementstorage.h"

class Matrix;

class Vektor {
 public:
  Vektor();                // empty: dimension 0, no storage
  explicit Vektor(int n);  // n elements, all 0.0
  Vektor(const Vektor& other);
  Vektor(Vektor&& other) noexcept;
  virtual ~Vektor();
  virtual Vektor& operator=(const Vektor& other);
  Vektor& operator=(Vektor&& other) noexcept;

  virtual Vektor operator-() const;
  virtual Vektor operator+(const Vektor& N) const;
  virtual Vektor operator-(const Vektor& N) const;
  virtual Vektor add(const Vektor& N) const;
  virtual Vektor mult(double x) const;

  double mult(const Vektor& N) const;  // dot product
  double operator*(const Vektor& N) const;
  operator Matrix() const;  // n x 1

  double elem(int i) const {
    checkIndex(i, "Vektor::elem(int)");
    return elements[i - 1];
  }
  void setElem(int i, double x) {
    checkIndex(i, "Vektor::setElem(int,double)");
    elements[i - 1] = x;
  }
  void addElem(int i, double x) {
    checkIndex(i, "Vektor::addElem(int,double)");
    elements[i - 1] += x;
  }
  void vertauscheElte(int i, int j);
  // In place, *this = diag(I(k−1), H)·*this for H = I − β·v·vᵀ, with the sums of Matrix::reflectRows on a
  // column. v must fit.
  void reflect(int k, const Vektor& v, double beta);

  double norm() const;
  double normSquared() const;
  // Largest absolute value; NaN elements never count and an empty vector gives 0.0.
  double maxNorm() const;
  void print() const;
  int dim() const { return n; }
  // The elements without checks, for the library's own kernels; nullptr when empty.
  const double* data() const { return elements.get(); }
  double* data() { return elements.get(); }

 private:
  void checkIndex(int i, const char* function) const {
    if (i < 1 || i > n) raiseOutside(function);
  }
  [[noreturn]] static void raiseOutside(const char* function);
  // Storage for count elements, all 0.0 when zeroed; false (and empty) when the heap has none left.
  bool allocate(int count, const char* failureText, bool zeroed = true);
  void copyFrom(const Vektor& other, const char* failureText);

  int n = 0;
  ElementStorage<16> elements;
};

Vektor operator*(double x, const Vektor& v);
Vektor operator*(const Vektor& v, double x);

/*
 * Holds a dense array of doubles together with its dimension and does elementwise arithmetic, dot
 * products, norms and an in-place Householder reflection on it. Construction and copying get their
 * storage through allocate(), which sets elements and n together; moving hands the storage over
 * instead. The arithmetic operators wrap add() and mult(), where the dimension check sits, and
 * return new vectors. Indices are 1-based at the interface, while the loops here run 0-based over
 * the raw storage.
 */
#include "fit/vektor.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/tools/traceline.h"
#include "fit/absvalue.h"
#include "fit/matrix.h"
#include "fit/mexception.h"

// Lack of memory is reported on the trace stream and leaves the vector empty.
bool Vektor::allocate(int count, const char* failureText, bool zeroed) {
  // The old elements go first, so each early return below leaves a consistent empty vector.
  elements.release();
  n = 0;
  if (count < 1) return true;
  if (!elements.allocate(static_cast<size_t>(count), zeroed)) {
    TraceStream() << failureText;
    return false;
  }
  n = count;
  return true;
}

// Needs no zeroing, since each element is overwritten at once; an empty source just empties this
// vector.
void Vektor::copyFrom(const Vektor& other, const char* failureText) {
  if (allocate(other.n, failureText, false) && other.elements) std::copy_n(other.elements.get(), n, elements.get());
}

Vektor::Vektor() = default;

Vektor::Vektor(int n) {
  if (n < 1) throw DimensionException("Vektor::Vektor(int)", "");
  allocate(n, "Vektor-Kontr : bad_alloc\n");
}

Vektor::Vektor(const Vektor& other) { copyFrom(other, "Fehler Copy-Konstr, Vektor\n"); }

Vektor::Vektor(Vektor&& other) noexcept { *this = std::move(other); }

Vektor::~Vektor() = default;

Vektor& Vektor::operator=(const Vektor& other) {
  // Without this test allocate() would release the very elements that are to be copied.
  if (this == &other) return *this;
  copyFrom(other, "Fehler: Vektor::operator= \n");
  return *this;
}

Vektor& Vektor::operator=(Vektor&& other) noexcept {
  if (this == &other) return *this;
  // Must run before other.n is cleared, because it needs the source's element count.
  elements.takeFrom(other.elements, static_cast<size_t>(other.n));
  n = other.n;
  other.n = 0;
  return *this;
}

void Vektor::raiseOutside(const char* function) { throw DimensionException(function, ""); }

void Vektor::vertauscheElte(int i, int j) {
  if (i < 1 || i > n || j < 1 || j > n) throw DimensionException("Vektor::vertauscheElte(int,int)", "");
  double t = elem(i);
  setElem(i, elem(j));
  setElem(j, t);
}

Vektor Vektor::add(const Vektor& N) const {
  if (N.n != n) throw DimensionException("Vektor::add(const Vektor&)", "");
  Vektor S(n);
  for (int i = 0; i < n; ++i) S.elements[i] = elements[i] + N.elements[i];
  return S;
}

Vektor Vektor::operator+(const Vektor& N) const {
  return passOn<DimensionException>("Vektor::operator+(const Vektor&)", [&] { return add(N); });
}

Vektor Vektor::operator-() const { return mult(-1.0); }

// The length is checked only in add(), after the negated copy of N has been made.
Vektor Vektor::operator-(const Vektor& N) const {
  return passOn<DimensionException>("Vektor::operator-(const Vektor&)", [&] { return add(N.mult(-1.0)); });
}

Vektor Vektor::mult(double x) const {
  // Vektor(int) throws for dimension 0, so an empty vector has to return here.
  if (n == 0) return Vektor();
  Vektor S(n);
  for (int i = 0; i < n; ++i) S.elements[i] = elements[i] * x;
  return S;
}

double Vektor::mult(const Vektor& N) const {
  if (N.n != n) throw DimensionException("Vektor::mult(const Vektor&)", "");
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += elements[i] * N.elements[i];
  return sum;
}

double Vektor::operator*(const Vektor& N) const {
  return passOn<DimensionException>("Vektor::operator*(const Vektor&)", [&] { return mult(N); });
}

Vektor::operator Matrix() const {
  return passOn<DimensionException>("Vektor::operator Matrix()", [this] {
    Matrix M(n, 1);
    for (int i = 1; i <= n; ++i) M.setElem(i, 1, elem(i));
    return M;
  });
}

// Elements before k stay untouched. With k = 2, v = (1, 2), β = 0.4 and *this = (5, 3, 4), t is
// 0.4·(1·3 + 2·4) = 4.4 and the result is (5, −1.4, −4.8); the tail keeps its norm 5 because β =
// 2/(vᵀ·v).
void Vektor::reflect(int k, const Vektor& v, double beta) {
  const int length = n - k + 1;
  if (k < 1 || v.dim() != length) throw DimensionException("Vektor::reflect(int, const Vektor&, double)", "");
  double* top = elements.get() + (k - 1);
  const double* x = v.data();
  double t = 0.0;
  // The whole sum is needed before the first element changes, hence two loops.
  for (int l = 0; l < length; ++l) t += x[l] * top[l];
  t *= beta;
  for (int l = 0; l < length; ++l) top[l] -= t * x[l];
}

// Squares without scaling: an element beyond about 1e154 in magnitude gives infinity, and a NaN
// carries through, unlike in maxNorm().
double Vektor::normSquared() const {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += elements[i] * elements[i];
  return sum;
}

double Vektor::norm() const { return std::sqrt(normSquared()); }

// std::fabs differs from absValue only for −0.0 and NaN, neither of which is ever larger than the running
// maximum: the same result, without the compare and blend of absValue.
double Vektor::maxNorm() const {
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    double a = std::fabs(elements[i]);
    if (a > largest) largest = a;
  }
  return largest;
}

void Vektor::print() const {
  std::ostringstream out;
  // Keeps the decimal point a dot whatever the global locale; (1, 2.5) prints as "< 1 2.5 >".
  out.imbue(std::locale::classic());
  out << "< ";
  for (int i = 1; i <= n; ++i) out << elem(i) << ' ';
  out << ">\n";
  TraceStream() << out.str();
}

Vektor operator*(double x, const Vektor& v) { return v.mult(x); }

Vektor operator*(const Vektor& v, double x) { return v.mult(x); }

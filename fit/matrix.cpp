/*
 * Implements a dense matrix stored row by row: storage and copies, swaps, in-place reflections,
 * arithmetic, inversion and a printout. The element accessors count from 1, while the arithmetic
 * loops walk the raw storage from 0 once the sizes have been tested. Sizes are set by allocate or
 * taken over in the move assignment, and both leave a matrix without storage at 0 x 0. Inversion
 * solves one linear system for each unit vector through the solvers of Calc.
 */
#include "fit/matrix.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "core/tools/traceline.h"
#include "fit/absvalue.h"
#include "fit/calc.h"
#include "fit/lrdec.h"
#include "fit/mexception.h"
#include "fit/shortloop.h"

namespace {
const char* const kMatrixCtor = "Matrix::Matrix(int n,int m)";
}

// Lack of memory is reported on the trace stream and leaves the matrix empty, so that the next checked access
// raises inside the library instead of touching missing storage.
bool Matrix::allocate(int rows, int columns, const char* failureText, bool zeroed) {
  elements.release();
  n = 0;
  m = 0;
  // Copying an empty matrix arrives here with 0 x 0; that counts as success and leaves the target
  // empty.
  if (rows < 1 || columns < 1) return true;
  if (!elements.allocate(static_cast<size_t>(rows) * static_cast<size_t>(columns), zeroed)) {
    TraceStream() << failureText;
    return false;
  }
  n = rows;
  m = columns;
  return true;
}

// The old elements are released before the new ones are requested, so a failed copy leaves the
// target empty and not as it was. The callers must rule out self-copy, which would release the
// source.
void Matrix::copyFrom(const Matrix& other, const char* failureText) {
  if (allocate(other.n, other.m, failureText, false) && other.elements)
    std::copy_n(other.elements.get(), static_cast<size_t>(n) * m, elements.get());
}

Matrix::Matrix() = default;

Matrix::Matrix(int n, int m) {
  if (n < 1 || m < 1) throw DimensionException(kMatrixCtor, "Spalten- oder Zeilenzahl nicht größer 0");
  // The parameters hide the members n and m, which allocate sets; when memory is lacking they stay
  // 0 and no exception is raised.
  allocate(n, m, "Konstruktor von Matrix: bad_alloc!\n");
}

Matrix::Matrix(const Matrix& other) { copyFrom(other, "Fehler:Kopierkonstruktor"); }

Matrix::Matrix(Matrix&& other) noexcept { *this = std::move(other); }

Matrix::~Matrix() = default;

Matrix& Matrix::operator=(const Matrix& other) {
  if (this == &other) return *this;
  copyFrom(other, "Fehler in operator=");
  return *this;
}

Matrix& Matrix::operator=(Matrix&& other) noexcept {
  if (this == &other) return *this;
  // The count has to be taken before other's sizes are cleared: inline elements are copied one by
  // one, and only heap storage changes hands.
  elements.takeFrom(other.elements, static_cast<size_t>(other.n) * other.m);
  m = other.m;
  n = other.n;
  other.m = 0;
  other.n = 0;
  return *this;
}

void Matrix::raiseOutside(const char* function, const char* error) { throw DimensionException(function, error); }

void Matrix::vertauscheZeilen(int i, int j) {
  if (i < 1 || i > n || j < 1 || j > n) throw DimensionException("Matrix::vertauscheZeilen(int i,int j)", "");
  for (int c = 1; c <= m; ++c) {
    double t = elem(i, c);
    setElem(i, c, elem(j, c));
    setElem(j, c, t);
  }
}

void Matrix::vertauscheSpalten(int i, int j) {
  if (i < 1 || i > m || j < 1 || j > m) throw DimensionException("Matrix::vertauscheSpalten(int i,int j)", "");
  for (int r = 1; r <= n; ++r) {
    double t = elem(r, i);
    setElem(r, i, elem(r, j));
    setElem(r, j, t);
  }
}

namespace {
// The sums vᵀ·rows, then each row less its share; every sum in order from 0.0. The rows are stride apart and
// count elements long; for a fit's few columns the count is a constant, so that the loops unroll.
template <int Count>
void reflectRowsOf(double* top, int length, int stride, int count, const double* x, double beta) {
  // With Count 0 the width is known only at run time: up to 16 columns keep their sums on the
  // stack, wider blocks go to the heap.
  constexpr int kOnStack = Count > 0 ? Count : 16;
  const int m = Count > 0 ? Count : count;
  double onStack[kOnStack] = {};
  std::vector<double> onHeap;
  double* t = onStack;
  if (m > kOnStack) {
    onHeap.assign(static_cast<size_t>(m), 0.0);
    t = onHeap.data();
  }
  for (int l = 0; l < length; ++l) {
    const double* row = top + static_cast<size_t>(l) * stride;
    for (int j = 0; j < m; ++j) t[j] += x[l] * row[j];
  }
  for (int j = 0; j < m; ++j) t[j] *= beta;
  // The rows may change only now that the sums are complete. For rows (1, 2) and (3, 4), x = (1,
  // 1) and beta = 1, t is (4, 6) and the rows become (−3, −4) and (−1, −2).
  for (int l = 0; l < length; ++l) {
    double* row = top + static_cast<size_t>(l) * stride;
    for (int j = 0; j < m; ++j) row[j] -= t[j] * x[l];
  }
}
}  // namespace

void Matrix::reflectRows(int k, const Vektor& v, double beta) { reflectRows(k, v, beta, 1); }

// Applies I − β·v·vᵀ from the left to the rows from k down, in place; v needs one element for each
// of these rows. Columns before firstColumn are left untouched, and a firstColumn beyond the last
// column leaves nothing to do.
void Matrix::reflectRows(int k, const Vektor& v, double beta, int firstColumn) {
  const int length = n - k + 1;
  if (k < 1 || v.dim() != length || firstColumn < 1)
    throw DimensionException("Matrix::reflectRows(int, const Vektor&, double)", "");
  if (firstColumn > m) return;
  // With 3 columns, k = 2 and firstColumn = 2 give the offset 1·3 + 1 = 4, which is element (2,
  // 2).
  double* top = elements.get() + static_cast<size_t>(k - 1) * m + (firstColumn - 1);
  const double* x = v.data();
  const int count = m - firstColumn + 1;
  switch (count) {
    case 1: return reflectRowsOf<1>(top, length, m, count, x, beta);
    case 2: return reflectRowsOf<2>(top, length, m, count, x, beta);
    case 3: return reflectRowsOf<3>(top, length, m, count, x, beta);
    case 4: return reflectRowsOf<4>(top, length, m, count, x, beta);
    default: return reflectRowsOf<0>(top, length, m, count, x, beta);
  }
}

// The same reflection from the right, on the columns from k on. Each row depends only on itself,
// so one scalar t is enough, provided it is summed before the row changes.
void Matrix::reflectColumns(int k, const Vektor& v, double beta) {
  const int length = m - k + 1;
  if (k < 1 || v.dim() != length) throw DimensionException("Matrix::reflectColumns(int, const Vektor&, double)", "");
  const double* x = v.data();
  for (int i = 0; i < n; ++i) {
    double* part = elements.get() + static_cast<size_t>(i) * m + (k - 1);
    double t = 0.0;
    for (int l = 0; l < length; ++l) t += part[l] * x[l];
    t *= beta;
    QV_SHORT_LOOP
    for (int l = 0; l < length; ++l) part[l] -= t * x[l];
  }
}

Matrix Matrix::EinheitsMatrix(int n) {
  return passOn<DimensionException>("Matrix::EinheitsMatrix(int)", [n] {
    Matrix I(n, n);
    for (int i = 1; i <= n; ++i) I.setElem(i, i, 1.0);
    return I;
  });
}

Matrix Matrix::add(const Matrix& N) const {
  if (N.m != m || N.n != n) throw DimensionException("Matrix::add(const Matrix &N)", "");
  Matrix S(n, m);
  const size_t count = static_cast<size_t>(n) * m;
  for (size_t i = 0; i < count; ++i) S.elements[i] = elements[i] + N.elements[i];
  return S;
}

Matrix Matrix::operator+(const Matrix& N) const {
  return passOn<DimensionException>("Matrix::operator+(const Matrix&)", [&] { return add(N); });
}

Matrix Matrix::operator-() const { return mult(-1.0); }

Matrix Matrix::operator-(const Matrix& N) const {
  return passOn<DimensionException>("Matrix::operator-(const Matrix&)", [&] { return add(-N); });
}

Matrix Matrix::mult(double x) const {
  // The sized constructor refuses 0 x 0, so an empty matrix is answered with an empty one first.
  if (n == 0) return Matrix();
  Matrix S(n, m);
  const size_t count = static_cast<size_t>(n) * m;
  for (size_t i = 0; i < count; ++i) S.elements[i] = elements[i] * x;
  return S;
}

Matrix Matrix::transponiere() const {
  Matrix T(m, n);
  // Element (i, j), counted from 0, moves from offset i·m + j to j·n + i: in a 2 x 3 matrix, (0,
  // 2) goes from offset 2 to offset 4.
  for (size_t i = 0; i < static_cast<size_t>(n); ++i)
    for (size_t j = 0; j < static_cast<size_t>(m); ++j) T.elements[j * n + i] = elements[i * m + j];
  return T;
}

Matrix Matrix::mult(const Matrix& N) const {
  if (N.n != m) throw DimensionException("Matrix::mult(const Matrix& N)", "");
  Matrix P(n, N.m);
  const int columns = N.m;
  // Each element's sum runs over k in order from 0.0 (P starts at 0.0); the inner loop runs along P's row.
  for (int i = 0; i < n; ++i) {
    const double* row = elements.get() + static_cast<size_t>(i) * m;
    double* target = P.elements.get() + static_cast<size_t>(i) * columns;
    for (int k = 0; k < m; ++k) {
      const double factor = row[k];
      const double* source = N.elements.get() + static_cast<size_t>(k) * columns;
      for (int j = 0; j < columns; ++j) target[j] += factor * source[j];
    }
  }
  return P;
}

Matrix Matrix::operator*(const Matrix& N) const {
  return passOn<DimensionException>("Matrix::operator*(const Matrix&)", [&] { return mult(N); });
}

Vektor Matrix::mult(const Vektor& N) const {
  if (N.dim() != m) throw DimensionException("Matrix::mult(const Vektor& N)", "");
  Vektor P(n);
  const double* x = N.data();
  double* target = P.data();
  for (int i = 0; i < n; ++i) {
    const double* row = elements.get() + static_cast<size_t>(i) * m;
    double sum = 0.0;
    for (int k = 0; k < m; ++k) sum += row[k] * x[k];
    target[i] = sum;
  }
  return P;
}

// Column i of the inverse is the solution for the unit vector i.
Matrix Matrix::inverseBy(const std::function<Vektor(const Vektor&)>& solve) const {
  Matrix inverse(n, n);
  for (int i = 1; i <= n; ++i) {
    Vektor unit(n);
    unit.setElem(i, 1.0);
    Vektor x = solve(unit);
    for (int r = 1; r <= n; ++r) inverse.setElem(r, i, x.elem(r));
  }
  return inverse;
}

// Both inversions pass on whichever kind the solvers raised: a bare rethrow keeps it.
Matrix Matrix::invert() const {
  try {
    // Factored once and used for all n unit vectors. A matrix that is empty or not square is
    // rejected here, before inverseBy runs.
    LRDec lr(*this);
    return inverseBy([&lr](const Vektor& unit) { return Calc::lrGauss(lr, unit); });
  } catch (MException& e) {
    e.addHistory("Matrix::invert()");
    throw;
  }
}

Matrix Matrix::invert_Dreiecksmatrix() const {
  try {
    // No factorization: the matrix goes straight into back substitution, so it has to be upper
    // triangular.
    return inverseBy([this](const Vektor& unit) { return Calc::oDrMGauss(*this, unit); });
  } catch (MException& e) {
    e.addHistory("Matrix::invert_Dreiecksmatrix()");
    throw;
  }
}

void Matrix::print() const {
  std::ostringstream out;
  // Keeps the decimal point and leaves out digit grouping, whatever the global locale is.
  out.imbue(std::locale::classic());
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= m; ++j) {
      double x = elem(i, j);
      // Rounding residue such as 3e-17 is shown as 0; the stored element keeps its value.
      if (absValue(x) < 1e-15)
        out << "0 ";
      else
        out << x << ' ';
    }
    out << '\n';
  }
  out << '\n';
  TraceStream() << out.str();
}

Vektor operator*(const Matrix& M, const Vektor& v) {
  return passOn<DimensionException>("operator*(const Matrix&, const Vektor&)", [&] { return M.mult(v); });
}

Matrix operator*(double x, const Matrix& M) { return M.mult(x); }

Matrix operator*(const Matrix& M, double x) { return M.mult(x); }

// What a call of the matrix library raised: the C++ kind that reached the caller and the four texts.
#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "fit/matrix.h"
#include "fit/mexception.h"

namespace fittest {

struct Raised {
  std::string kind;  // "" when nothing was raised
  std::string type;
  std::string function;
  std::string error;
  std::string history;
  bool operator==(const Raised&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Raised& r) {
  return out << "{" << r.kind << ", " << r.type << ", \"" << r.function << "\", \"" << r.error << "\", \"" << r.history
             << "\"}";
}

inline Raised Texts(const char* kind, const MException& e) {
  return {kind, e.getType(), e.getFunction(), e.getError(), e.getHistory()};
}

inline Raised Capture(const std::function<void()>& call) {
  try {
    call();
  } catch (DimensionException& e) {
    return Texts("DimensionException", e);
  } catch (MatrixSingularException& e) {
    return Texts("MatrixSingularException", e);
  } catch (MException& e) {
    return Texts("MException", e);
  }
  return {};
}

inline Matrix Rows(std::initializer_list<std::initializer_list<double>> rows) {
  Matrix M(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()));
  int i = 0;
  for (const auto& row : rows) {
    ++i;
    int j = 0;
    for (double x : row) M.setElem(i, ++j, x);
  }
  return M;
}

inline Vektor Elements(std::initializer_list<double> values) {
  Vektor v(static_cast<int>(values.size()));
  int i = 0;
  for (double x : values) v.setElem(++i, x);
  return v;
}

// Element by element, so that two empty objects are equal and 0.0 equals −0.0.
inline bool Same(const Matrix& A, const Matrix& B) {
  if (A.zeilen() != B.zeilen() || A.spalten() != B.spalten()) return false;
  for (int i = 1; i <= A.zeilen(); ++i)
    for (int j = 1; j <= A.spalten(); ++j)
      if (A.elem(i, j) != B.elem(i, j)) return false;
  return true;
}

inline bool Same(const Vektor& a, const Vektor& b) {
  if (a.dim() != b.dim()) return false;
  for (int i = 1; i <= a.dim(); ++i)
    if (a.elem(i) != b.elem(i)) return false;
  return true;
}

// Largest absolute difference of two matrices of one size; NaN when any difference is NaN.
inline double Distance(const Matrix& A, const Matrix& B) {
  if (A.zeilen() != B.zeilen() || A.spalten() != B.spalten()) return HUGE_VAL;
  double largest = 0.0;
  for (int i = 1; i <= A.zeilen(); ++i)
    for (int j = 1; j <= A.spalten(); ++j) {
      double d = std::abs(A.elem(i, j) - B.elem(i, j));
      if (std::isnan(d)) return d;
      largest = std::max(largest, d);
    }
  return largest;
}

inline double Distance(const Vektor& a, const Vektor& b) { return Distance(Matrix(a), Matrix(b)); }

}  // namespace fittest

// The helpers by their short names in every test of the matrix library.
using fittest::Capture;
using fittest::Distance;
using fittest::Elements;
using fittest::Raised;
using fittest::Rows;
using fittest::Same;

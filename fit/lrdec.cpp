/*
 * Factors a square matrix by elimination in a copy of it: each column first brings its largest
 * remaining element to the diagonal, and the multipliers are kept where the zeros would arise. At
 * the end they move to L, and the recorded row order becomes P.
 */
#include "fit/lrdec.h"

#include <numeric>
#include <utility>
#include <vector>

#include "fit/absvalue.h"
#include "fit/mexception.h"

namespace {
const char* const kFunction = "LRDec::LRDec(const Matrix&)";
}

LRDec::LRDec(const Matrix& A) {
  int n = A.zeilen();
  if (n != A.spalten() || n == 0)
    throw DimensionException(kFunction, n == A.spalten() ? "Matrix ist leer" : "Matrix nicht quadratisch");
  m_U = A;
  m_L = Matrix::EinheitsMatrix(n);
  m_P = Matrix(n, n);
  std::vector<int> p(n + 1);
  std::iota(p.begin(), p.end(), 0);
  for (int j = 1; j <= n - 1; ++j) {
    int pivot = j;
    double largest = absValue(m_U.elem(j, j));
    for (int i = j + 1; i <= n; ++i) {
      double a = absValue(m_U.elem(i, j));
      if (a > largest) {
        largest = a;
        pivot = i;
      }
    }
    if (largest == 0.0) throw MatrixSingularException(kFunction, "");
    if (pivot != j) {
      // Swaps whole rows, the multipliers left of column j included, so that L comes out in the
      // final row order.
      m_U.vertauscheZeilen(pivot, j);
      std::swap(p[pivot], p[j]);
    }
    for (int r = j + 1; r <= n; ++r) {
      double f = m_U.elem(r, j) / m_U.elem(j, j);
      m_U.setElem(r, j, f);
      for (int c = j + 1; c <= n; ++c) m_U.addElem(r, c, -f * m_U.elem(j, c));
    }
  }
  for (int k = 1; k <= n; ++k)
    for (int c = 1; c < k; ++c) {
      m_L.setElem(k, c, m_U.elem(k, c));
      m_U.setElem(k, c, 0.0);
    }
  for (int l = 1; l <= n; ++l) m_P.setElem(l, p[l], 1.0);
}

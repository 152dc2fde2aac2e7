#include "fit/regression.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "core/tools/traceline.h"
#include "fit/calc.h"
#include "fit/givensqrdec.h"
#include "fit/mexception.h"

namespace {

constexpr double kInitialDelta = 1000.0;
constexpr int kIterationLimit = 9999;  // the fit ends with status 2 once the count exceeds it
constexpr double kSvdDivisor = 10.0;
constexpr int kMaxPasses = 100;
constexpr double kLambdaReset = 0.0001;
constexpr double kAcceptRho = 0.0001;
constexpr double kShrinkRho = 0.25;
constexpr double kShrinkFactor = 0.3;
constexpr double kGrowRho = 0.75;
constexpr double kGrowFactor = 2.0;
constexpr int kMaxInline = 8;  // parameters whose small vectors stay on the stack

// Runs body; an MException on its way out is written to stdout after prefix, gets name appended to its
// history and leaves as a plain MException.
template <class Body>
auto traced(const char* prefix, const char* name, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (MException& e) {
    WriteTraceLineUnflushed(prefix + e.getError() + ", Funktion: " + e.getFunction() + ", Hist: " + e.getHistory());
    MException copy(e);
    copy.addHistory(name);
    throw copy;
  }
}

const char* const kCaught = "REG: Exception caught: Error: ";

// f with the count as a constant for a fit's few parameters (0: only known at run time), so that its loops
// unroll.
template <class F>
decltype(auto) withCount(int count, F&& f) {
  switch (count) {
    case 2: return f(std::integral_constant<int, 2>{});
    case 3: return f(std::integral_constant<int, 3>{});
    default: return f(std::integral_constant<int, 0>{});
  }
}

double columnNorm(const Matrix& J, int j) {
  double sum = 0.0;
  if (j < 1 || j > J.spalten()) {
    for (int i = 1; i <= J.zeilen(); ++i) sum += J.elem(i, j) * J.elem(i, j);  // raises for a row
  } else {
    const int columns = J.spalten();
    const double* e = J.data() + (j - 1);
    for (int i = 0; i < J.zeilen(); ++i) {
      const double x = e[static_cast<size_t>(i) * columns];
      sum += x * x;
    }
  }
  return std::sqrt(sum);
}

// The small products of one iteration, with the sums of Matrix and Vektor (each element summed in order from
// 0.0) but without the temporaries. The sizes are the solver's own and agree by construction.

// ‖M·v‖²
double productNormSquared(const Matrix& M, const Vektor& v) {
  return withCount(M.spalten(), [&M, &v](auto count) {
    const int rows = M.zeilen(), columns = count() > 0 ? count() : M.spalten();
    const double* a = M.data();
    const double* x = v.data();
    double total = 0.0;
    for (int i = 0; i < rows; ++i) {
      double sum = 0.0;
      for (int j = 0; j < columns; ++j) sum += a[static_cast<size_t>(i) * columns + j] * x[j];
      total += sum * sum;
    }
    return total;
  });
}

// Mᵀ·v without forming Mᵀ.
Vektor transposedTimes(const Matrix& M, const Vektor& v) {
  const int rows = M.zeilen(), columns = M.spalten();
  Vektor result(columns);
  const double* a = M.data();
  const double* x = v.data();
  double* target = result.data();
  for (int i = 0; i < rows; ++i) {
    const double factor = x[i];
    const double* row = a + static_cast<size_t>(i) * columns;
    for (int j = 0; j < columns; ++j) target[j] += row[j] * factor;
  }
  return result;
}

// ‖Mᵀ·v‖ with Mᵀ·v summed as transposedTimes sums it, on the stack for a fit's few columns.
double transposedTimesNorm(const Matrix& M, const Vektor& v) {
  const int columns = M.spalten();
  if (columns > kMaxInline) return transposedTimes(M, v).norm();
  double target[kMaxInline] = {};
  const double* a = M.data();
  const double* x = v.data();
  for (int i = 0; i < M.zeilen(); ++i) {
    const double factor = x[i];
    const double* row = a + static_cast<size_t>(i) * columns;
    for (int j = 0; j < columns; ++j) target[j] += row[j] * factor;
  }
  double sum = 0.0;
  for (int j = 0; j < columns; ++j) sum += target[j] * target[j];
  return std::sqrt(sum);
}

// A·B into out (rows of A x columns of B), out already sized.
void multiplyInto(const double* a, const double* b, int rows, int inner, int columns, double* out) {
  for (int i = 0; i < rows; ++i) {
    double* target = out + static_cast<size_t>(i) * columns;
    std::fill_n(target, columns, 0.0);
    for (int l = 0; l < inner; ++l) {
      const double factor = a[static_cast<size_t>(i) * inner + l];
      const double* source = b + static_cast<size_t>(l) * columns;
      for (int j = 0; j < columns; ++j) target[j] += factor * source[j];
    }
  }
}

// A matrix read through steps, so that a transpose is read in place: element (i, j) at i·row + j·column.
struct View {
  const double* p;
  int row, column;
  double at(int i, int j) const { return p[static_cast<size_t>(i) * row + static_cast<size_t>(j) * column]; }
};
View Plain(const Matrix& M) { return {M.data(), M.spalten(), 1}; }
View Transposed(const Matrix& M) { return {M.data(), 1, M.spalten()}; }

// out (rows x columns) = A·B over the first `inner` columns of A and rows of B, each sum in order from 0.0.
void sumProducts(View a, View b, int rows, int inner, int columns, double* out) {
  for (int i = 0; i < rows; ++i) {
    const double* ai = a.p + static_cast<size_t>(i) * a.row;
    for (int j = 0; j < columns; ++j) {
      const double* bj = b.p + static_cast<size_t>(j) * b.column;
      double sum = 0.0;
      for (int l = 0; l < inner; ++l) sum += ai[static_cast<size_t>(l) * a.column] * bj[static_cast<size_t>(l) * b.row];
      out[static_cast<size_t>(i) * columns + j] = sum;
    }
  }
}

// perm[i] = l for the 1 in column i of P when P is a k x k permutation (0 elsewhere); false otherwise.
bool permutationOf(const Matrix& P, std::vector<int>& perm) {
  const int k = P.spalten();
  perm.assign(static_cast<size_t>(k), -1);
  if (P.zeilen() != k) return false;
  const double* p = P.data();
  for (int l = 0; l < k; ++l)
    for (int i = 0; i < k; ++i) {
      const double e = p[static_cast<size_t>(l) * k + i];
      if (e == 1.0 && perm[i] < 0)
        perm[i] = l;
      else if (e != 0.0)
        return false;
    }
  return std::find(perm.begin(), perm.end(), -1) == perm.end();
}

// Pᵀ·X (X k x columns) into out, each sum in order from 0.0 as sumProducts forms it. For a permutation P and a
// finite X each sum holds one product 1·x among zeros, which is x + 0.0, so the rows are copied.
void transposedPermutationTimes(const Matrix& P, const std::vector<int>& perm, bool permutation, const Matrix& X,
                                int columns, double* out) {
  const int k = P.spalten();
  const double* x = X.data();
  const bool copied = permutation && withCount(columns, [=, &perm](auto count) {
                        const int C = count() > 0 ? count() : columns;
                        bool finite = true;
                        for (int i = 0; i < k; ++i) {
                          const double* row = x + static_cast<size_t>(perm[i]) * C;
                          double* target = out + static_cast<size_t>(i) * C;
                          for (int j = 0; j < C; ++j) {
                            finite &= std::abs(row[j]) <= std::numeric_limits<double>::max();  // false for NaN and ±∞
                            target[j] = row[j] + 0.0;
                          }
                        }
                        return finite;
                      });
  if (copied) return;
  sumProducts(Transposed(P), Plain(X), k, k, columns, out);
}

// The columns of the inverse of the upper triangular t (k x k, no zero on the diagonal) into out. For a fit's
// few parameters the count is a constant, so that the loops unroll.
template <int K>
void backSubstitute(const double* t, double* out, int size) {
  const int k = K > 0 ? K : size;
  for (int column = 0; column < k; ++column) {
    for (int i = k - 1; i >= 0; --i) {
      double sum = 0.0;
      for (int l = i + 1; l < k; ++l)
        sum += t[static_cast<size_t>(i) * k + l] * out[static_cast<size_t>(l) * k + column];
      const double unit = i == column ? 1.0 : 0.0;
      out[static_cast<size_t>(i) * k + column] = (unit - sum) / t[static_cast<size_t>(i) * k + i];
    }
  }
}

// The inverse of the upper triangular T into inverse (sized to fit), as Matrix::invert_Dreiecksmatrix gives
// it, column by column by back substitution; a zero on the diagonal goes through that function, which raises
// what the solver reports.
void invertUpper(const Matrix& T, Matrix& inverse) {
  const int k = T.spalten();
  const double* t = T.data();
  for (int i = 0; i < k; ++i)
    if (T.zeilen() != k || t[static_cast<size_t>(i) * k + i] == 0.0) {
      inverse = T.invert_Dreiecksmatrix();
      return;
    }
  if (inverse.zeilen() != k || inverse.spalten() != k) inverse = Matrix(k, k);
  switch (k) {
    case 2: return backSubstitute<2>(t, inverse.data(), k);
    case 3: return backSubstitute<3>(t, inverse.data(), k);
    default: return backSubstitute<0>(t, inverse.data(), k);
  }
}

Matrix invertUpper(const Matrix& T) {
  Matrix inverse;
  invertUpper(T, inverse);
  return inverse;
}

// The top-left block; an empty one raises as the Matrix constructor does.
void topLeft(const Matrix& M, int rows, int columns, Matrix& T) {
  if (rows <= 0 || columns <= 0 || T.zeilen() != rows || T.spalten() != columns) T = Matrix(rows, columns);
  if (rows > M.zeilen() || columns > M.spalten()) static_cast<void>(M.elem(rows, columns));
  for (int i = 0; i < rows; ++i)
    std::copy_n(M.data() + static_cast<size_t>(i) * M.spalten(), columns, T.data() + static_cast<size_t>(i) * columns);
}

Matrix topLeft(const Matrix& M, int rows, int columns) {
  Matrix T;
  topLeft(M, rows, columns, T);
  return T;
}

}  // namespace

Regression::Regression(Funktion* model, double tol, int maxSteps)
    : m_MaxSteps(maxSteps), m_Funktion(model), m_Tol(tol), m_Sigma(tol) {
  m_p = m_Funktion->getParameter();
  m_r = m_Funktion->residuen();
  m_J = m_Funktion->jacobiMatrix();
  m_Funktion->setStatus(fs_Running, "");
  m_NumParams = m_J.spalten();
  m_NumPoints = m_J.zeilen();
  m_Delta = kInitialDelta;
  try {
    InitScaling();
  } catch (MException& e) {
    m_Funktion->setStatus(fs_Failed, e.getHistory());
  }
}

Regression::~Regression() = default;

// A column that is zero at the start scales by 1, so that no step divides by it.
void Regression::InitScaling() {
  m_D = Matrix::EinheitsMatrix(m_NumParams);
  for (int j = 1; j <= m_NumParams; ++j) {
    double norm = columnNorm(m_J, j);
    if (norm != 0.0) m_D.setElem(j, j, norm);
  }
}

void Regression::CalcSteps() {
  int steps = 0;
  try {
    do {
      CalcOneStep();
      ++steps;
      int status = fs_Running;
      if (m_Iter > kIterationLimit)
        status = fs_IterationLimit;
      else if (m_Delta <= m_Tol * std::sqrt(productNormSquared(m_D, m_p)))
        status = fs_Converged;
      else if (predictedReduction(m_r.normSquared()) <= m_Tol)
        status = fs_Converged;
      if (status != fs_Running) m_Funktion->setStatus(status, "");
    } while (steps < m_MaxSteps && m_Funktion->getStatus() == fs_Running);
    WriteTraceLineUnflushed("CR: steps: " + std::to_string(steps) + ", Iter: " + std::to_string(m_Iter));
  } catch (MException& e) {
    m_Funktion->setStatus(fs_Failed, e.getHistory());
  } catch (...) {
    WriteTraceLineUnflushed("REG: Caught unknown Exception in Calc one step");
    m_Funktion->setStatus(fs_Failed, "Unknown Exception");
  }
}

double Regression::predictedReduction(double sumSq) const {
  return productNormSquared(m_J, m_s) / sumSq + 2.0 * m_Lambda * productNormSquared(m_D, m_s) / sumSq;
}

void Regression::CalcOneStep() {
  traced(kCaught, "CalcOneStep()", [this] {
    calc_Jminus();
    calc_lambda_p();
    CalcRatio();
    AcceptStep();
    UpdateDelta();
    UpdateScaling();
  });
  ++m_Iter;
}

void Regression::calc_Jminus() {
  if (m_FactorsKnown) return;
  traced(kCaught, "calc_Jminus()", [this] {
    m_SpectrumKnown = false;
    // The storage of the latest decomposition is used again; a failure leaves none, as a new one would.
    try {
      if (m_QR)
        m_QR->zerlegeNeu(m_J);
      else
        m_QR.emplace(m_J, true);
    } catch (...) {
      m_QR.reset();
      throw;
    }
    m_Rank = m_QR->getRang();
    topLeft(m_QR->getR(), m_Rank, m_Rank, m_R1);
    invertUpper(m_R1, m_R1inv);
    const Matrix& R1inv = m_R1inv;
    // J⁻ = Pᵀ·[R₁⁻¹ 0]·Qᵀ is only ever applied to r: its factors Pᵀ·R₁⁻¹ (the zero padding only adds zeros,
    // so the sums run over the r columns of R₁⁻¹) and Qᵀ·r are kept instead of the k x n product.
    const int k = m_NumParams, r = m_Rank;
    if (m_PtF.zeilen() != k || m_PtF.spalten() != r) m_PtF = Matrix(k, r);
    m_PIsPermutation = permutationOf(m_QR->getP(), m_Permutation);
    if (r == k)
      transposedPermutationTimes(m_QR->getP(), m_Permutation, m_PIsPermutation, R1inv, r, m_PtF.data());
    else
      sumProducts(Transposed(m_QR->getP()), Plain(R1inv), k, r, r, m_PtF.data());
    m_QR->transposedTimes(m_r, m_QtR);
  });
  m_FactorsKnown = true;
}

// ‖D·s‖ with D·s summed as the product sums it.
double Regression::scaledStepNorm() const { return std::sqrt(productNormSquared(m_D, m_s)); }

// J·D⁻¹ and its SVD, and the products of P and D that the passes read.
void Regression::formSpectrum() {
  const int k = m_NumParams, n = m_NumPoints;
  if (m_Scaled.zeilen() != n || m_Scaled.spalten() != k) m_Scaled = Matrix(n, k);
  Matrix& scaled = m_Scaled;
  // A model whose Jacobian has shrunk raises as the element-wise read would.
  const int stride = m_J.spalten();
  if (m_J.zeilen() < n || stride < k) static_cast<void>(m_J.elem(n, k));
  const double* J = m_J.data();
  const double* D = m_D.data();
  double* out = scaled.data();
  withCount(k, [=](auto count) {
    const int K = count() > 0 ? count() : k;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < K; ++j) out[i * K + j] = J[i * stride + j] / D[j * K + j];
  });
  try {
    if (m_SVD)
      m_SVD->zerlegeNeu(scaled, m_Tol / kSvdDivisor, m_r, SVDec::withoutV);
    else
      m_SVD.emplace(scaled, m_Tol / kSvdDivisor, m_r, SVDec::withoutV);
  } catch (...) {
    m_SVD.reset();
    throw;
  }
  if (m_UtR.dim() != k) m_UtR = Vektor(k);
  std::copy_n(m_SVD->getU().data(), k, m_UtR.data());  // the row rᵀ·U
  const Matrix& sigma = m_SVD->getSigma();
  if (m_SigmaDiag.dim() != k) m_SigmaDiag = Vektor(k);
  for (int i = 1; i <= k; ++i) m_SigmaDiag.setElem(i, sigma.elem(i, i));
  const Matrix& P = m_QR->getP();
  if (m_PD.zeilen() != k || m_PD.spalten() != k) m_PD = Matrix(k, k);
  multiplyInto(P.data(), m_D.data(), k, k, k, m_PD.data());
  // P·D·Pᵀ, with Pᵀ(l, j) = P(j, l).
  if (m_PDPt.zeilen() != k || m_PDPt.spalten() != k) m_PDPt = Matrix(k, k);
  sumProducts(Plain(m_PD), Transposed(P), k, k, k, m_PDPt.data());

  m_SpectrumKnown = true;
}

void Regression::calc_lambda_p() {
  traced(kCaught, "calc_lambda_p()", [this] {
    m_Lambda = 0.0;
    m_Passes = 0;
    // s = (−J⁻)·r = −(Pᵀ·R₁⁻¹)·(the first r elements of Qᵀ·r).
    const int k = m_NumParams, rank = m_Rank;
    if (m_s.dim() != k) m_s = Vektor(k);
    const double* ptf = m_PtF.data();
    const double* qtr = m_QtR.data();
    for (int i = 0; i < k; ++i) {
      double sum = 0.0;
      for (int c = 0; c < rank; ++c) sum += -ptf[static_cast<size_t>(i) * rank + c] * qtr[c];
      m_s.data()[i] = sum;
    }
    if (!(scaledStepNorm() > (1.0 + m_Sigma) * m_Delta)) return;

    Matrix& scaled = m_Scaled;
    if (!m_SpectrumKnown) formSpectrum();
    double upper = transposedTimesNorm(scaled, m_r) / m_Delta;
    double lower = 0.0;
    double phi = CalcPhi(0.0);
    if (m_Rank == m_NumParams) lower = -phi / CalcPhiDerivative();
    for (; std::abs(phi) > m_Sigma * m_Delta && m_Passes < kMaxPasses; ++m_Passes) {
      if (m_Lambda < lower || m_Lambda > upper) m_Lambda = std::max(kLambdaReset * upper, std::sqrt(lower * upper));
      phi = CalcPhi(m_Lambda);
      double derivative = CalcPhiDerivative();
      if (phi < 0.0) upper = m_Lambda;
      lower = std::max(lower, m_Lambda - phi / derivative);
      // One Newton correction past the λ of m_s: the ratio and the tests use this λ with that step.
      m_Lambda = m_Lambda - ((phi + m_Delta) / m_Delta) * (phi / derivative);
    }
  });
}

double Regression::CalcPhi(double lambda) const {
  double sum = 0.0;
  for (int i = 1; i <= m_NumParams; ++i) {
    double s = m_SigmaDiag.elem(i);
    if (s == 0.0) continue;
    double t = m_UtR.elem(i);
    sum += std::pow(s * t, 2) / std::pow(s * s + lambda, 2);
  }
  return std::sqrt(sum) - m_Delta;
}

// T⁻¹ is that of the triangular block of R for λ = 0, else the one Step2 has just inverted for its step.
double Regression::CalcPhiDerivative() {
  const int k = m_NumParams;
  const Matrix* Tinv = &m_Sinv;
  Matrix R0inv;
  if (m_Lambda == 0.0 && m_Rank == k) {
    Tinv = &m_R1inv;  // the inverse of that same block, from this iteration's decomposition
  } else if (m_Lambda == 0.0) {
    R0inv = invertUpper(topLeft(m_QR->getR(), k, k));
    Tinv = &R0inv;
  } else {
    Step2();
  }
  // Ds = D·s, q = ‖Ds‖, w = ((P·D)·Ds)·(1/q), w = (T⁻¹)ᵀ·w: the sums of those products.
  double Ds[kMaxInline], PDDs[kMaxInline];
  std::vector<double> heap;
  double* ds = Ds;
  double* w = PDDs;
  if (k > kMaxInline) {
    heap.resize(2 * static_cast<size_t>(k));
    ds = heap.data();
    w = heap.data() + k;
  }
  const double* d = m_D.data();
  const double* s = m_s.data();
  const double* pd = m_PD.data();
  const double* t = Tinv->data();
  return withCount(k, [=](auto count) {
    const int K = count() > 0 ? count() : k;
    double qq = 0.0;
    for (int i = 0; i < K; ++i) {
      double sum = 0.0;
      for (int j = 0; j < K; ++j) sum += d[i * K + j] * s[j];
      ds[i] = sum;
      qq += sum * sum;
    }
    const double q = std::sqrt(qq);
    const double scale = 1.0 / q;
    for (int i = 0; i < K; ++i) {
      double sum = 0.0;
      for (int j = 0; j < K; ++j) sum += pd[i * K + j] * ds[j];
      w[i] = sum * scale;
    }
    double ww = 0.0;
    for (int i = 0; i < K; ++i) {
      double sum = 0.0;
      for (int l = 0; l < K; ++l) sum += t[l * K + i] * w[l];
      ww += sum * sum;
    }
    return -q * ww;
  });
}

// The augmented system has n + k rows, but the rows k + 1 … n of its top part are zero: their rotations are
// the identity, so the decomposition runs on the 2k rows that carry values, with the same numbers. Its
// storage is the solver's own, sized once per fit.
const Matrix& Regression::Step2() {
  return traced("REG: Exception caught: Iter: Error: ", "Step2", [this]() -> const Matrix& {
    const int k = m_NumParams;
    const double* R = m_QR->getR().data();
    const double* pdpt = m_PDPt.data();
    const double root = std::sqrt(m_Lambda);
    if (m_Aug.zeilen() != 2 * k || m_Aug.spalten() != k) {
      m_Aug = Matrix(2 * k, k);
      m_S = Matrix(k, k);
    }
    double* a = m_Aug.data();
    std::fill_n(a, 2 * k * k, 0.0);
    withCount(k, [=](auto count) {
      const int K = count() > 0 ? count() : k;
      for (int i = 0; i < K; ++i)
        for (int j = i; j < K; ++j) a[i * K + j] = R[i * K + j];
      for (int j = 0; j < K; ++j) a[(K + j) * K + j] = pdpt[j * K + j] * root;
    });
    // c = (QtR₁ … QtR_k, 0 …) goes through the rotations themselves: c₁ = its first k elements afterwards.
    double c[2 * kMaxInline] = {}, M[kMaxInline * kMaxInline];
    std::vector<double> heap;
    double* c1v = c;
    double* Mv = M;
    if (k > kMaxInline) {
      heap.assign(2 * static_cast<size_t>(k) + static_cast<size_t>(k) * k, 0.0);
      c1v = heap.data();
      Mv = c1v + 2 * k;
    }
    std::copy_n(m_QtR.data(), k, c1v);
    GivensQRDec::decomposeTimes(m_Aug, c1v, true);
    std::copy_n(a, k * k, m_S.data());
    invertUpper(m_S, m_Sinv);
    // s = ((−Pᵀ)·S⁻¹)·c₁; negating the sum of Pᵀ·S⁻¹ gives the same numbers as summing the negated terms.
    transposedPermutationTimes(m_QR->getP(), m_Permutation, m_PIsPermutation, m_Sinv, k, Mv);
    if (m_s.dim() != k) m_s = Vektor(k);
    double* step = m_s.data();
    withCount(k, [=](auto count) {
      const int K = count() > 0 ? count() : k;
      for (int i = 0; i < K; ++i) {
        double sum = 0.0;
        for (int j = 0; j < K; ++j) sum += -Mv[i * K + j] * c1v[j];
        step[i] = sum;
      }
    });
    return m_S;
  });
}

void Regression::CalcRatio() {
  m_SumSq = m_Funktion->quadratSumme();
  // p + s in storage kept across iterations; AcceptStep takes it over as the new p.
  if (m_Trial.dim() != m_p.dim() || m_s.dim() != m_p.dim()) {
    m_Trial = m_p + m_s;
  } else {
    for (int i = 0; i < m_p.dim(); ++i) m_Trial.data()[i] = m_p.data()[i] + m_s.data()[i];
  }
  double trial = m_Funktion->quadratSumme(m_Trial);
  if (std::abs(trial) > std::abs(m_SumSq)) {
    m_Rho = 0.0;
    return;
  }
  m_Rho = (1.0 - trial / m_SumSq) / predictedReduction(m_SumSq);
}

void Regression::AcceptStep() {
  if (!(m_Rho > kAcceptRho)) return;
  m_FactorsKnown = false;
  m_SpectrumKnown = false;
  std::swap(m_p, m_Trial);
  m_Funktion->setParameter(m_p);
  m_J = m_Funktion->jacobiMatrix();
  m_r = m_Funktion->residuen();
}

void Regression::UpdateDelta() {
  if (m_Rho <= kShrinkRho)
    m_Delta = kShrinkFactor * m_Delta;
  else if (m_Lambda == 0.0 || m_Rho >= kGrowRho)
    m_Delta = kGrowFactor * scaledStepNorm();
}

void Regression::UpdateScaling() {
  for (int j = 1; j <= m_NumParams; ++j) {
    const double before = m_D.elem(j, j);
    const double after = std::max(before, columnNorm(m_J, j));
    m_D.setElem(j, j, after);
    if (std::bit_cast<uint64_t>(after) != std::bit_cast<uint64_t>(before)) m_SpectrumKnown = false;
  }
}

#include "fit/regression.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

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

// Runs body; an MException on its way out is written to stdout after prefix, gets name appended to its
// history and leaves as a plain MException.
template <class Body>
auto traced(const char* prefix, const char* name, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (MException& e) {
    std::cout << prefix << e.getError() << ", Funktion: " << e.getFunction() << ", Hist: " << e.getHistory()
              << '\n';
    MException copy(e);
    copy.addHistory(name);
    throw copy;
  }
}

const char* const kCaught = "REG: Exception caught: Error: ";

double columnNorm(const Matrix& J, int j) {
  double sum = 0.0;
  for (int i = 1; i <= J.zeilen(); ++i) sum += J.elem(i, j) * J.elem(i, j);
  return std::sqrt(sum);
}

Matrix topLeft(const Matrix& M, int rows, int columns) {
  Matrix T(rows, columns);
  for (int i = 1; i <= rows; ++i)
    for (int j = 1; j <= columns; ++j) T.setElem(i, j, M.elem(i, j));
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
      else if (m_Delta <= m_Tol * (m_D * m_p).norm())
        status = fs_Converged;
      else if (predictedReduction(m_r.normSquared()) <= m_Tol)
        status = fs_Converged;
      if (status != fs_Running) m_Funktion->setStatus(status, "");
    } while (steps < m_MaxSteps && m_Funktion->getStatus() == fs_Running);
    std::cout << "CR: steps: " + std::to_string(steps) + ", Iter: " + std::to_string(m_Iter) << '\n';
  } catch (MException& e) {
    m_Funktion->setStatus(fs_Failed, e.getHistory());
  } catch (...) {
    std::cout << "REG: Caught unknown Exception in Calc one step\n";
    m_Funktion->setStatus(fs_Failed, "Unknown Exception");
  }
}

double Regression::predictedReduction(double sumSq) const {
  return (m_J * m_s).normSquared() / sumSq + 2.0 * m_Lambda * (m_D * m_s).normSquared() / sumSq;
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
  traced(kCaught, "calc_Jminus()", [this] {
    m_QR.reset();
    m_QR = std::make_unique<QRDec>(m_J, true);
    m_Rank = m_QR->getRang();
    Matrix R1 = topLeft(m_QR->getR(), m_Rank, m_Rank);
    m_Jminus = m_QR->getP().transponiere() *
               Calc::auffuellen(R1.invert_Dreiecksmatrix(), m_NumParams, m_NumPoints) *
               m_QR->getQ().transponiere();
  });
}

void Regression::calc_lambda_p() {
  traced(kCaught, "calc_lambda_p()", [this] {
    m_Lambda = 0.0;
    m_Passes = 0;
    m_s = (-m_Jminus) * m_r;
    if (!((m_D * m_s).norm() > (1.0 + m_Sigma) * m_Delta)) return;

    Matrix scaled(m_NumPoints, m_NumParams);
    for (int i = 1; i <= m_NumPoints; ++i)
      for (int j = 1; j <= m_NumParams; ++j) scaled.setElem(i, j, m_J.elem(i, j) / m_D.elem(j, j));
    m_SVD.reset();
    m_SVD = std::make_unique<SVDec>(scaled, m_Tol / kSvdDivisor);
    m_UtR = m_SVD->getU().transponiere() * m_r;
    const Matrix sigma = m_SVD->getSigma();
    m_SigmaDiag = Vektor(m_NumParams);
    for (int i = 1; i <= m_NumParams; ++i) m_SigmaDiag.setElem(i, sigma.elem(i, i));
    m_PDPt = m_QR->getP() * m_D * m_QR->getP().transponiere();
    m_QtR = m_QR->getQ().transponiere() * m_r;

    double upper = (scaled.transponiere() * m_r).norm() / m_Delta;
    double lower = 0.0;
    double phi = CalcPhi(0.0);
    if (m_Rank == m_NumParams) lower = -phi / CalcPhiDerivative();
    for (; std::abs(phi) > m_Sigma * m_Delta && m_Passes < kMaxPasses; ++m_Passes) {
      if (m_Lambda < lower || m_Lambda > upper)
        m_Lambda = std::max(kLambdaReset * upper, std::sqrt(lower * upper));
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

double Regression::CalcPhiDerivative() {
  Matrix T = m_Lambda == 0.0 ? topLeft(m_QR->getR(), m_NumParams, m_NumParams) : Step2();
  Vektor Ds = m_D * m_s;
  double q = Ds.norm();
  Vektor w = (m_QR->getP() * m_D) * Ds * (1.0 / q);
  w = T.invert_Dreiecksmatrix().transponiere() * w;
  return -q * w.normSquared();
}

Matrix Regression::Step2() {
  return traced("REG: Exception caught: Iter: Error: ", "Step2", [this] {
    const int n = m_NumPoints, k = m_NumParams;
    const Matrix& P = m_QR->getP();
    const Matrix& R = m_QR->getR();
    Matrix Dlambda = std::sqrt(m_Lambda) * m_PDPt;
    Matrix A(n + k, k);
    for (int i = 1; i <= k; ++i)
      for (int j = i; j <= k; ++j) A.setElem(i, j, R.elem(i, j));
    for (int j = 1; j <= k; ++j) A.setElem(n + j, j, Dlambda.elem(j, j));
    GivensQRDec G(A);
    Matrix S = topLeft(G.getR(), k, k);
    Vektor c(n + k);
    for (int i = 1; i <= n; ++i) c.setElem(i, m_QtR.elem(i));
    c = G.getQ().transponiere() * c;
    Vektor c1(k);
    for (int i = 1; i <= k; ++i) c1.setElem(i, c.elem(i));
    m_s = (-P.transponiere()) * S.invert_Dreiecksmatrix() * c1;
    return S;
  });
}

void Regression::CalcRatio() {
  m_SumSq = m_Funktion->quadratSumme();
  double trial = m_Funktion->quadratSumme(m_p + m_s);
  if (std::abs(trial) > std::abs(m_SumSq)) {
    m_Rho = 0.0;
    return;
  }
  m_Rho = (1.0 - trial / m_SumSq) / predictedReduction(m_SumSq);
}

void Regression::AcceptStep() {
  if (!(m_Rho > kAcceptRho)) return;
  m_p = m_p + m_s;
  m_Funktion->setParameter(m_p);
  m_J = m_Funktion->jacobiMatrix();
  m_r = m_Funktion->residuen();
}

void Regression::UpdateDelta() {
  if (m_Rho <= kShrinkRho)
    m_Delta = kShrinkFactor * m_Delta;
  else if (m_Lambda == 0.0 || m_Rho >= kGrowRho)
    m_Delta = kGrowFactor * (m_D * m_s).norm();
}

void Regression::UpdateScaling() {
  for (int j = 1; j <= m_NumParams; ++j) m_D.setElem(j, j, std::max(m_D.elem(j, j), columnNorm(m_J, j)));
}

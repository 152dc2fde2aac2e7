// The light-curve solver: Levenberg–Marquardt with a trust region and a diagonal scaling of the parameters.
// It never runs to the end by itself: every CalcSteps call makes at most maxSteps iterations, and the result
// lies in the model (parameters of the last accepted step, status word). Trace lines go to stdout.
#pragma once
#include <optional>
#include <vector>

#include "fit/funktion.h"
#include "fit/matrix.h"
#include "fit/qrdec.h"
#include "fit/svdec.h"
#include "fit/vektor.h"

class Regression {
 public:
  // Evaluates the model at its start parameters and sets its status to 0; a failure of the scaling ends the
  // fit at once with status 3. Exceptions of that first evaluation leave the constructor.
  Regression(Funktion* model, double tol, int maxSteps);
  Regression(const Regression&) = delete;
  Regression& operator=(const Regression&) = delete;
  ~Regression();

  // Up to maxSteps iterations, at least one; sets the model's status when the fit ends. No exception leaves.
  void CalcSteps();

  int getIter() const { return m_Iter; }

  // The state after the latest iteration, for those who watch the solver at work.
  double getLambda() const { return m_Lambda; }
  double getDelta() const { return m_Delta; }
  double getRho() const { return m_Rho; }
  double getSumSq() const { return m_SumSq; }
  int getRank() const { return m_Rank; }
  const Vektor& getStep() const { return m_s; }
  const Matrix& getScaling() const { return m_D; }
  // Whether a λ search has needed a singular value decomposition so far.
  bool hasSVD() const { return m_SVD.has_value(); }
  // The passes of the latest λ search; 0 when the Gauss–Newton step was short enough.
  int getLambdaPasses() const { return m_Passes; }

 private:
  void InitScaling();
  void CalcOneStep();
  void calc_Jminus();
  void calc_lambda_p();
  // What the λ passes read of J·D⁻¹: its SVD, and P·D and P·D·Pᵀ.
  void formSpectrum();
  double CalcPhi(double lambda) const;
  double CalcPhiDerivative();
  // S lives in the solver until the next Step2.
  const Matrix& Step2();
  void CalcRatio();
  void AcceptStep();
  void UpdateDelta();
  void UpdateScaling();
  // ‖J·s‖²/S + 2·λ·‖D·s‖²/S: the reduction of the sum of squares S that the linear model predicts, relative.
  double predictedReduction(double sumSq) const;
  double scaledStepNorm() const;

  int m_MaxSteps;
  int m_Iter = 0;
  Funktion* m_Funktion;  // not owned
  int m_NumParams = 0;
  int m_Rank = 0;
  int m_NumPoints = 0;
  double m_Tol;
  double m_Sigma;
  double m_Lambda = 0.0;
  double m_Rho = 0.0;
  double m_Delta = 1000.0;
  double m_SumSq = 0.0;
  Vektor m_p;
  Vektor m_s;
  Vektor m_r;
  Matrix m_J;
  Matrix m_D;
  // In the solver itself, so that an iteration's decompositions do not reach the heap.
  std::optional<QRDec> m_QR;
  std::optional<SVDec> m_SVD;
  Vektor m_UtR;
  int m_Passes = 0;
  // Kept through one iteration, so that the passes of the λ search do not build them again.
  Vektor m_QtR;  // Qᵀ·r of the latest QR decomposition
  Matrix m_PtF;  // Pᵀ·R₁⁻¹ of that decomposition, k x rank: J⁻·r = m_PtF·(m_QtR₁ … m_QtR_rank)
  std::vector<int> m_Permutation;  // row of that decomposition's P holding the 1 of each column
  bool m_PIsPermutation = false;
  Matrix m_PDPt;       // P·D·Pᵀ: D in the column order of that decomposition
  Vektor m_SigmaDiag;  // the singular values of the latest λ search
  Matrix m_PD;         // P·D
  Matrix m_Sinv;       // S⁻¹ of the latest Step2, which φ′ needs as well
  Matrix m_R1;         // R₁, the rank x rank block of the latest QR decomposition
  Matrix m_R1inv;      // R₁⁻¹ of the latest QR decomposition
  Matrix m_Aug;        // the augmented system of Step2, 2k x k, turned into its R in place
  Matrix m_S;          // the triangular S of the latest Step2
  Matrix m_Scaled;     // J·D⁻¹ of the latest λ search
  Vektor m_Trial;      // p + s of the latest ratio
  // A rejected step leaves J, r and D as they were, and with them everything formed from them alone: the
  // next iteration takes those over instead of forming the same numbers again.
  bool m_FactorsKnown = false;   // the QR decomposition and what calc_Jminus forms from it, for this J and r
  bool m_SpectrumKnown = false;  // J·D⁻¹, its SVD, Σ, rᵀ·U, P·D and P·D·Pᵀ, for this J, r and D
};

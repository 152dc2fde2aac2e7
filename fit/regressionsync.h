// The stored result of a light-curve fit: a sync record of kind 6 with the fitted parameters, the fit's
// status and the photosynthetic values derived from them, its "REG1"/"REG2" data-file line and the
// description the views show.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/valuetypeids.h"
#include "data/sync.h"

class cRegFunction;
class cRegressionJob;

// The value type whose decimals the maximum PAR of a result is written and read with.
constexpr int kParValueType = vt_PAR;

// m_Status of a record.
enum eRegressionStatus : int {
  rs_OutOfRange = 0,  // parameters outside their valid range
  rs_Valid = 1,
  rs_Error = 3,
};

class cRegressionSync : public cSync {
 public:
  // Takes the finished job's time, curve, type, parameters, status and iteration count, then deletes it.
  explicit cRegressionSync(std::unique_ptr<cRegFunction> job);
  // A result that carries an error text instead of parameters; the derived values stay unset.
  cRegressionSync(int64_t time, int curveNr, int type, const wxString& errorText, int32_t maxPar = 0,
                  const wxString& comment = wxString());
  // A result read back from a data-file line; the status is computed from the parameters.
  cRegressionSync(int64_t time, int curveNr, int type, int32_t maxPar, std::vector<double> params,
                  const wxString& comment);

  // Sets the status and those derived values that apply; the others stay NO_VALUE.
  void CalcDerivedValues();

  wxString GetTypeTag() const override;
  wxString ToFileLine(bool utc) const override;
  wxString GetDescription() const override;

  int GetCurveNr() const { return m_CurveNr; }
  int GetFunctionType() const { return m_Type; }
  int GetStatus() const { return m_Status; }
  const std::vector<double>& GetParams() const { return m_Params; }
  int32_t GetMaxPar() const { return m_MaxPar; }
  int GetSolverStatus() const { return m_SolverStatus; }
  int GetIterations() const { return m_Iterations; }
  const wxString& GetErrorText() const { return m_ErrorText; }
  const wxString& GetComment() const { return GetText(); }
  // The derived values times 1000; NO_VALUE where a value does not apply, is undefined or does not fit the
  // 32-bit field, so that charts and exports skip it.
  int32_t GetAlpha() const { return m_Alpha; }
  int32_t GetETRm() const { return m_ETRm; }
  int32_t GetIk() const { return m_Ik; }
  int32_t GetBeta() const { return m_Beta; }
  int32_t GetETRmPot() const { return m_ETRmPot; }

 private:
  void CalcPlatt();
  void CalcJassbyPlatt();

  int m_CurveNr;
  std::vector<double> m_Params;  // a, b[, c] in the model's order; none for an error record
  int m_Status = rs_Error;
  int m_Type;
  int32_t m_MaxPar;        // the largest PAR of the fit, a value of value type 8
  int m_SolverStatus = 0;  // the model's status when the fit ended; 0 when read from a file
  int m_Iterations = 0;    // 0 when read from a file
  int32_t m_Alpha;
  int32_t m_ETRm;
  int32_t m_Ik;
  wxString m_ErrorText;
  int32_t m_Beta;
  int32_t m_ETRmPot;
};

// The result record of a finished job of the data object's queue; none when the job is not a light-curve fit.
std::unique_ptr<cRegressionSync> MakeRegressionResult(std::unique_ptr<cRegressionJob> job);

// The nearest integer, halves away from zero; NO_VALUE for a value that is not finite or does not fit 32 bits.
int32_t RoundToField(double value);

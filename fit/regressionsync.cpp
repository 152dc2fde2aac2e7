/*
 * Turns a finished or re-read fit into a record: a doubly negative a and b are brought to positive
 * form, the photosynthetic values are derived and the status is set. The constructors for a job
 * and for a file line both store the parameters first and then call CalcDerivedValues, which picks
 * the formula by type; the error constructor skips it. The description and the file line are
 * formatted from the stored members, and the line carries the parameters, not the values derived
 * from them.
 */
#include "fit/regressionsync.h"

#include <cmath>

#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "core/valuetypes.h"
#include "fit/regfunction.h"

namespace {
const char* const kSolverError = "Beim Berechnen der Regression ist ein Fehler aufgetreten";
const char* const kNoConvergence = "Keine Konvergenz beim Berechnen der Regression";
const char* const kUnknownType = "Unknown Type of Function";

wxString Thousandths(int32_t value) { return FormatFixedPoint(value, 3, true); }
}  // namespace

int32_t RoundToField(double value) {
  if (!std::isfinite(value)) return NO_VALUE;
  const double rounded = std::round(value);
  // The range is tested before the cast, because converting a double outside the int32_t range is
  // undefined. The test uses the rounded value: 2147483647.4 still fits, 2147483647.5 does not.
  if (rounded <= double(NO_VALUE) || rounded > double(INT32_MAX)) return NO_VALUE;
  return int32_t(rounded);
}

cRegressionSync::cRegressionSync(std::unique_ptr<cRegFunction> job)
    : cSync(job->GetTime(), kSyncRegression, wxString(), wxString()),
      m_CurveNr(job->GetCurveNr()),
      m_Type(job->GetType()),
      m_MaxPar(0),
      m_Alpha(NO_VALUE),
      m_ETRm(NO_VALUE),
      m_Ik(NO_VALUE),
      m_Beta(NO_VALUE),
      m_ETRmPot(NO_VALUE) {
  if (const Funktion* model = job->GetFunktion()) {
    Vektor p = model->getParameter();
    for (int i = 1; i <= p.dim(); ++i) m_Params.push_back(p.elem(i));
    m_SolverStatus = model->getStatus();
    m_MaxPar = RoundToField(model->getX().maxNorm());
  } else {
    // A job without a model is treated like a solver failure and ends as an error record.
    m_SolverStatus = 3;
  }
  m_Iterations = job->GetIterations();
  // The job ends here, so whatever is needed from it or its model must be copied above.
  job.reset();
  CalcDerivedValues();
}

cRegressionSync::cRegressionSync(int64_t time, int curveNr, int type, const wxString& errorText, int32_t maxPar,
                                 const wxString& comment)
    : cSync(time, kSyncRegression, wxString(), comment),
      m_CurveNr(curveNr),
      m_Status(rs_Error),
      m_Type(type),
      m_MaxPar(maxPar),
      m_Alpha(NO_VALUE),
      m_ETRm(NO_VALUE),
      m_Ik(NO_VALUE),
      m_ErrorText(errorText),
      m_Beta(NO_VALUE),
      m_ETRmPot(NO_VALUE) {}

cRegressionSync::cRegressionSync(int64_t time, int curveNr, int type, int32_t maxPar, std::vector<double> params,
                                 const wxString& comment)
    : cSync(time, kSyncRegression, wxString(), comment),
      m_CurveNr(curveNr),
      m_Params(std::move(params)),
      m_Type(type),
      m_MaxPar(maxPar),
      m_Alpha(NO_VALUE),
      m_ETRm(NO_VALUE),
      m_Ik(NO_VALUE),
      m_Beta(NO_VALUE),
      m_ETRmPot(NO_VALUE) {
  // The solver status is still 0 here, so the comment from the line is not replaced by the
  // convergence text.
  CalcDerivedValues();
}

void cRegressionSync::CalcDerivedValues() {
  if (m_SolverStatus == 3) {
    m_Status = rs_Error;
    m_ErrorText = kSolverError;
    return;
  }
  // Status 2 does not stop the derivation: the text becomes the record's comment, and the record
  // can still end as rs_Valid.
  if (m_SolverStatus == 2) SetText(kNoConvergence);
  if (m_Type == kRegPlatt && m_Params.size() == 3)
    CalcPlatt();
  else if (m_Type == kRegJassbyPlatt && m_Params.size() == 2)
    CalcJassbyPlatt();
  else {
    // Also reached by a known type with the wrong number of parameters, such as two for kRegPlatt.
    m_Status = rs_Error;
    m_ErrorText = kUnknownType;
  }
}

// ETRm is the maximum of a·(1 − e^(−b·x))·e^(−c·x); it and Ik = ETRm/alpha are undefined for b = 0.
void cRegressionSync::CalcPlatt() {
  // The model is the same curve at (−a, −b, c + b): a fit may end on that mirror, which has a < 0 and b < 0
  // and would leave the record without alpha, ETRm and Ik.
  if (m_Params[0] < 0 && m_Params[1] < 0) {
    // This must come first, while b is still negative: (−2, −0.5, 1) becomes (2, 0.5, 0.5).
    m_Params[2] += m_Params[1];
    m_Params[0] = -m_Params[0];
    m_Params[1] = -m_Params[1];
  }
  const double a = m_Params[0], b = m_Params[1], c = m_Params[2];
  // Set before the range check, because the description shows beta and ETRmPot for an out-of-range
  // record too.
  m_Beta = RoundToField(1000 * a * c);
  m_ETRmPot = RoundToField(1000 * a);
  // The negated form also sends NaN parameters to rs_OutOfRange, since a comparison with NaN is
  // false.
  if (!(a > 0 && b >= 0 && c > 0)) {
    m_Status = rs_OutOfRange;
    return;
  }
  m_Status = rs_Valid;
  m_Alpha = RoundToField(1000 * a * b);
  // For b = 0 the record stays valid with alpha 0, while ETRm and Ik keep NO_VALUE.
  if (b > 0) {
    const double P = a * b, Q = a * c;
    // At the maximum e^(−b·x) = c/(b + c) = Q/(P + Q). So 1 − e^(−b·x) is P/(P + Q), and e^(−c·x)
    // is Q/(P + Q) raised to c/b = Q/P. With a = 2 and b = c = 0.5, P = Q = 1 and etrm = 2·0.5·0.5
    // = 0.5, stored as 500.
    const double etrm = a * (P / (P + Q)) * std::pow(Q / (P + Q), Q / P);
    m_ETRm = RoundToField(1000 * etrm);
    m_Ik = RoundToField(1000 * etrm / P);
  }
}

void cRegressionSync::CalcJassbyPlatt() {
  if (m_Params[0] < 0 && m_Params[1] < 0) {
    // Changing both signs leaves the product a·b, and with it alpha, as it was.
    m_Params[0] = -m_Params[0];
    m_Params[1] = -m_Params[1];
  }
  const double a = m_Params[0], b = m_Params[1];
  if (!(a > 0 && b > 0)) {
    m_Status = rs_OutOfRange;
    return;
  }
  m_Status = rs_Valid;
  m_Alpha = RoundToField(1000 * a * b);
  m_ETRm = RoundToField(1000 * a);
  // Ik = ETRm/alpha = a/(a·b) = 1/b: a = 80 and b = 0.005 store alpha 400, ETRm 80000 and Ik
  // 200000.
  m_Ik = RoundToField(1000 / b);
}

wxString cRegressionSync::GetTypeTag() const { return "REG" + FormatFixedPoint(m_Type, 0, false); }

wxString cRegressionSync::GetDescription() const {
  wxString suffix;
  if (m_Type == kRegPlatt) {
    if (m_Status != rs_Error)
      suffix << "   ( beta: " << Thousandths(m_Beta) << ", ETRmPot: " << Thousandths(m_ETRmPot) << " )";
    suffix << "   (Platt et al. 1980)";
  } else if (m_Type == kRegJassbyPlatt) {
    suffix = "   (Jassby and Platt 1976)";
  }
  const wxString curve = "#" + FormatFixedPoint(m_CurveNr, 0, false);
  if (m_Status == rs_Error) return curve + ": Error: " + m_ErrorText;
  if (m_Status == rs_Valid)
    return curve + ": alpha: " + Thousandths(m_Alpha) + ", ETRm: " + Thousandths(m_ETRm) +
           ", Ik: " + Thousandths(m_Ik) + suffix;
  // Only rs_OutOfRange gets here; for the Platt type the suffix still gives beta and ETRmPot.
  return curve + ": alpha: - , ETRm: - , Ik: -" + suffix;
}

// The comment goes in double quotes with inner quotes doubled, so that the data file's splitter gives it back.
wxString cRegressionSync::ToFileLine(bool utc) const {
  wxString date, time;
  FormatDateTime(date, time, true, utc);
  // The order of the fields must match ReadRegressionLine, which finds them by position.
  wxString line = date + "; " + time + "; " + GetTypeTag() + "; " + FormatFixedPoint(m_CurveNr, 0, false) + "; " +
                  GetValueTypes().FormatTypedValue(m_MaxPar, kParValueType, true, false) + "; " +
                  FormatFixedPoint(m_Status, 0, false);
  if (m_Status == rs_Error) {
    line << "; " << m_ErrorText;
  } else {
    line << "; " << FormatFixedPoint(int32_t(m_Params.size()), 0, false);
    for (double p : m_Params) line << "; " << FormatScientific(p);
  }
  line << "; \"" << DoubleQuotes(GetText()) << "\"";
  WriteTraceLineUnflushed("Regression sync serialized: " + line.utf8_string());
  return line;
}

std::unique_ptr<cRegressionSync> MakeRegressionResult(std::unique_ptr<cRegressionJob> job) {
  auto* fit = dynamic_cast<cRegFunction*>(job.get());
  // job still owns the object here, so one of another kind is deleted on return.
  if (!fit) return nullptr;
  // Ownership moves to the typed pointer below; without the release both pointers would delete the
  // same object.
  job.release();
  return std::make_unique<cRegressionSync>(std::unique_ptr<cRegFunction>(fit));
}

/*
 * Runs one curve fit in slices, so that no single call has to carry it to the end. The constructor
 * picks the model, the first step builds a solver around it, and later steps advance that solver.
 * The two share the model's status: once it leaves fs_Running, the fit is over and Finish drops
 * the solver while the model stays readable.
 */
#include "fit/regfunction.h"

#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "fit/funktion1.h"
#include "fit/funktiontanh.h"
#include "fit/mexception.h"

namespace {
// Serves the solver both as convergence limit and as the relative amount by which a step may
// exceed its radius.
constexpr double kTolerance = 0.00001;
constexpr int kStepsPerCall = 30;

// Wide literals, so that building the status text converts no bytes.
const wchar_t* TypeInfix(int type) {
  switch (type) {
    case kRegPlatt: return wxS(", REG1: ");
    case kRegJassbyPlatt: return wxS(", REG2: ");
    default: return wxS(": ");
  }
}
}  // namespace

cRegFunction::cRegFunction(const Vektor& x, const Vektor& y, int64_t time, int curveNr, int type)
    : m_Time(time), m_CurveNr(curveNr), m_Type(type) {
  WriteTraceLineUnflushed("REG cRegFunction konstr. called");
  if (type == kRegPlatt)
    m_Funktion = std::make_unique<Funktion1>(x, y);
  else if (type == kRegJassbyPlatt)
    m_Funktion = std::make_unique<Funktiontanh>(x, y);
}

// Members are destroyed in reverse order of declaration, so the solver goes before the model it
// points to.
cRegFunction::~cRegFunction() = default;

void cRegFunction::CalcNextSteps() {
  if (!m_Funktion) return;
  WriteTraceLineUnflushed("REG calcnextsteps");
  if (!m_Regression) {
    // After Finish the solver is gone but the status is final, so a late call stops here instead
    // of fitting again.
    if (m_Funktion->getStatus() != fs_Running) {
      WriteTraceLineUnflushed("REG Reg nicht def");
      return;
    }
    PostStatusInfo(wxS("Calculating Regression"));
    WriteTraceLineUnflushed("REG: Reg begonnen ");
    StartSolver();
    return;
  }
  WriteTraceLineUnflushed("REG Reg wird ber");
  m_Regression->CalcSteps();
  if (m_Funktion->getStatus() == fs_Running) return;
  // Read before Finish, which destroys the solver and its count.
  m_Iterations = m_Regression->getIter();
  Finish();
}

// The solver's first evaluation of the model may throw (y shorter than x, say); that ends the fit as failed
// here instead of leaving the data object's timer tick.
void cRegFunction::StartSolver() {
  try {
    m_Regression = std::make_unique<Regression>(m_Funktion.get(), kTolerance, kStepsPerCall);
    return;
  } catch (MException& e) {
    WriteTraceLineUnflushed("REG: Exception caught: Error: " + e.getError() + ", Funktion: " + e.getFunction() +
                            ", Hist: " + e.getHistory());
    // The constructor's signature is appended by hand, since its first model evaluations run
    // outside its own try block.
    m_Funktion->setStatus(fs_Failed, e.getHistory() + "Regression(Funktion*, double, int)...");
  } catch (...) {
    WriteTraceLineUnflushed("REG: Caught unknown Exception in Regression(Funktion*, double, int)");
    m_Funktion->setStatus(fs_Failed, "Unknown Exception");
  }
  Finish();
}

void cRegFunction::Finish() {
  MarkDone();
  PostStatusInfo(wxS("Regression calculated"));
  m_Regression.reset();
}

void cRegFunction::PostStatusInfo(const wchar_t* what) {
  // Curve 3 of type 1 gives "#3, REG1: Regression calculated" at the end.
  wxString text(wxS("#"));
  text += FormatFixedPoint(m_CurveNr, 0, false);
  text += TypeInfix(m_Type);
  text += what;
  PostCommand(std::make_unique<cWarningCommand>(wxS("AddStatusInfo"), text, 0, false), false, false);
}

/*
 * Provides the buttons that start the light-list and offset calibrations, and the progress window
 * of the PAR-list reading. Progress arrives as a variable command and moves the bar. Abort only
 * asks for the end of the reading and starts a tick count; if the window is still open when the
 * patience runs out, it closes itself with a warning.
 */
#include "settings/lightlistcalibration.h"

#include <wx/sizer.h>

#include "core/guitexts.h"
#include "core/varcommand.h"
#include "ui/statusbar.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/statictext.h"

namespace {

constexpr int kParListSteps = 12;
constexpr int kParValueType = 2;  // "cPar"

const char kReadQuestion[] =
    "To generate a new PAR list,\nconnect suitable PAR sensor to\ninput socket of device and\nposition entrance "
    "optics of the sensor\nin the center of the actinic light\nbeam.";

}  // namespace

// The parameter hides the member of the same name and is moved from here, so the constructor's
// body must not use abort.
cLightListCalibrationDialog::cLightListCalibrationDialog(wxWindow* parent, std::function<void()> abort)
    : cModalFrame(parent, 0, "Calibration"), abort(std::move(abort)) {
  auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  progressBar = new cProgressBar(panel, "PBAR", wxDefaultPosition, wxSize(150, 20), wxSUNKEN_BORDER);
  progressBar->SetProgress(0, kParListSteps);
  sizer->Add(progressBar, 0, wxALL, 5);
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  grid->Add(new cStaticText(panel, wxID_ANY, "Act. Int."), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(new cValueViewField("LCALIBProgress", ch_OtherVars, panel), 0, wxALL, 5);
  grid->Add(new cStaticText(panel, wxID_ANY, "PAR*"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  grid->Add(new cValueViewField(kParValueType, panel), 0, wxALL, 5);
  sizer->Add(grid);
  auto* abortButton = new cButton(panel, wxID_ANY, "Abort");
  sizer->Add(abortButton, 0, wxEXPAND | wxALL, 5);
  abortButton->Bind(wxEVT_BUTTON, &cLightListCalibrationDialog::OnAbort, this);
  panel->SetSizer(sizer);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(panel);
  SetSizer(frameSizer);
  Subscribe({ch_OtherVars}, cc_None, true);
}

void cLightListCalibrationDialog::OnVariableCommand(cVarCommand* command) {
  // Only progress sent with device -1 counts; other commands return without being marked handled.
  if (command->name != "LCALIBProgress" || command->device != -1) return;
  command->handled = true;
  progressBar->SetProgress(command->value, kParListSteps);
}

void cLightListCalibrationDialog::PostAbort() {
  // A callback given by the creator replaces the window's own post, so the command goes out from
  // one sender only.
  if (abort)
    abort();
  else
    PostCommand(std::make_unique<cVarCommand>(ch_Status, "LCALIB", 0, -1), false, false);
}

void cLightListCalibrationDialog::OnAbort(wxCommandEvent&) {
  PostAbort();
  // A negative count means that no abort is pending. Pressing Abort again repeats the request but
  // keeps the running count, so repeated clicks cannot postpone the forced closing.
  if (ticksSinceAbort < 0) ticksSinceAbort = 0;
  Start(0);
}

void cLightListCalibrationDialog::OnSlowTick() {
  // The order matters: the count is raised only while an abort is pending, and the tick that
  // reaches kAbortPatienceTicks is the one that goes on to close the window.
  if (IsBeingDeleted() || ticksSinceAbort < 0 || ++ticksSinceAbort < kAbortPatienceTicks) return;
  Stop();
  ticksSinceAbort = -1;
  SendWarning("The device did not end the PAR-list reading after Abort; the progress window was closed.");
  CloseNow();
}

void cLightListCalibrationDialog::OnCloseRequest() {
  // Closing the window also requests the abort, but does not wait for the device as the Abort
  // button does.
  PostAbort();
  Stop();
  CloseNow();
}

cLightListCalibrationButton::cLightListCalibrationButton(wxWindow* parent, int count, const char* const* names)
    : cModalFrameButton("LCALIB", parent, "Read", count, names) {
  stateFollowsClick = false;
  SetConfirmation(kReadQuestion, "Read PAR list");
}

cModalFrame* cLightListCalibrationButton::CreateFrame() {
  // Posted by the button, which then does not hear it: only the device's report closes the window.
  wxWeakRef<cLightListCalibrationButton> self(this);
  // The weak reference becomes null when the button is destroyed, so a window that outlives it
  // does not call into a deleted object.
  return new cLightListCalibrationDialog(ModalFrameParent(), [self] {
    if (self) self->PostCommand(std::make_unique<cVarCommand>(ch_Status, "LCALIB", 0, -1), false, false);
  });
}

// Unlike the "LCALIB" button this one opens no progress window; it is a plain status button with a
// confirmation.
cNewLightListCalibrationButton::cNewLightListCalibrationButton(wxWindow* parent, int count, const char* const* names)
    : cStatusButton("LLCALIB", parent, "Calibrate", wxDefaultPosition, wxDefaultSize, true, count, names) {
  stateFollowsClick = false;
  SetConfirmation("Do you really want to calibrate the PAR list?", "Calibrate PAR list");
}

cFOffsetCalibrationButton::cFOffsetCalibrationButton(wxWindow* parent, int count, const char* const* names)
    : cStatusButton("FOCALIB", parent, *GetGuiText(26), wxDefaultPosition, wxDefaultSize, true, count, names) {
  stateFollowsClick = false;
  SetConfirmation("Do you really want to adjust the F-Offset of this TOV?", "Adjust F-Offset");
}

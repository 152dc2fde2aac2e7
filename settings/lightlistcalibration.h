// The three device actions around the PAR list of a fluorometer, each a status button with a question:
// "Read" measures a new list with an external sensor and shows its progress in a modal window with "Abort";
// "Calibrate" calibrates the list; "Adjust" adjusts the F-offset. The device does the work and reports each
// action on while it runs.
#pragma once
#include <functional>

#include "core/commandprocessor.h"
#include "core/globaltimer.h"
#include "settings/modality.h"
#include "ui/buttons.h"

class cProgressBar;

// The progress of the PAR-list reading. It stays until the device reports the reading off; should that
// not come within 10 s of Abort, it says so and closes.
class cLightListCalibrationDialog : public cModalFrame, public cCommandProcessor, public cGlobalTimer {
 public:
  static constexpr int kAbortPatienceTicks = 200;  // slow ticks, 10 s

  // abort posts "LCALIB" = 0 in the name of the one that opened the window; without it the window posts.
  explicit cLightListCalibrationDialog(wxWindow* parent, std::function<void()> abort = nullptr);

  void OnVariableCommand(cVarCommand* command) override;
  void OnSlowTick() override;
  wxString GetProcessorName() const override { return "cLightListCalibrationDialog"; }
  wxString GetTimerName() const override { return "cLightListCalibrationDialog"; }
  void OnAbort(wxCommandEvent& event);

  cProgressBar& ProgressBar() const { return *progressBar; }
  bool AbortPending() const { return ticksSinceAbort >= 0; }

 protected:
  // A close of the window system aborts and closes at once.
  void OnCloseRequest() override;

 private:
  void PostAbort();

  cProgressBar* progressBar;
  std::function<void()> abort;
  int ticksSinceAbort = -1;  // -1 while no Abort waits for its answer
};

// "Read" ("LCALIB"): its window opens and closes with the device's report, not with the click.
class cLightListCalibrationButton : public cModalFrameButton {
 public:
  cLightListCalibrationButton(wxWindow* parent, int count, const char* const* names);

 protected:
  cModalFrame* CreateFrame() override;
  void PlaceFrame(cModalFrame& frame) override { frame.CentreOnScreen(wxBOTH); }
};

// "Calibrate" ("LLCALIB").
class cNewLightListCalibrationButton : public cStatusButton {
 public:
  cNewLightListCalibrationButton(wxWindow* parent, int count, const char* const* names);
};

// "Adjust" ("FOCALIB").
class cFOffsetCalibrationButton : public cStatusButton {
 public:
  cFOffsetCalibrationButton(wxWindow* parent, int count, const char* const* names);
};

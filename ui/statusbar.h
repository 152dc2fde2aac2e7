// Displays of state that is not a device variable: the main window's status bar with the last warning and
// status message, a plain percentage bar, and the row of segments that follows a running curve program.
#pragma once
#include <wx/panel.h>
#include <wx/statusbr.h>

#include "core/commandprocessor.h"
#include "core/globaltimer.h"
#include "ui/progressgeometry.h"
#include "ui/widgets/graphicpanel.h"

// Left field: the last "AddWarning" text after four blanks; right field: the last "AddStatusInfo" text.
class cStatusBar : public wxStatusBar, public cCommandProcessor {
 public:
  explicit cStatusBar(wxWindow* parent);
  void OnWarningCommand(cWarningCommand* command) override;
};

// A horizontal percentage bar whose owner sets value and total; it repaints only when the percentage changes.
class cProgressBar : public wxPanel {
 public:
  cProgressBar(wxWindow* parent, const wxString& label, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  void SetProgress(int value, int total);
  int Percent() const;
  int Value() const { return value; }
  int Total() const { return total; }
  const wxString& Label() const { return label; }

 private:
  void OnPaint(wxPaintEvent& event);

  wxString label;  // kept, never drawn
  int value = 0;
  int total = -1;  // -1: no progress yet
  wxDECLARE_EVENT_TABLE();
};

// One segment per item of the running curve program, done ones dark blue, the current one blinking between
// two light blues about once a second, the rest grey. Blank while no program announces its items.
class cProgressPanel : public cGraphicPanel, public cCommandProcessor, public cGlobalTimer {
 public:
  explicit cProgressPanel(wxWindow* parent);

  void ClearBuffer() override;
  wxString GetTimerName() const override { return "cProgressPanel"; }
  void OnPlainCommand(cCommand* command) override;
  void OnSlowTick() override;

  int ItemCount() const { return itemCount; }
  int CurrentItem() const { return currentItem; }
  bool Blink() const { return blink; }
  // What the buffer shows: the segments last drawn, none while blank.
  const std::vector<cProgressSegment>& Segments() const { return segments; }

 private:
  int itemCount = 0;
  int currentItem = 0;
  bool blink = false;
  int tickCounter = 0;  // slow ticks since the last blink change
  std::vector<cProgressSegment> segments;
};

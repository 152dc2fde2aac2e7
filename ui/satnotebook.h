// The side column's notebook of the last saturation pulse: on "SAT-Pulse" the pulse's Y (II) and ETR, its
// trace and the buttons that fire the next pulse or an Fo, Fm measurement; on "Chart" a longer trace with
// a small pulse button inside the graph.
#pragma once
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>

class cCommandButton;
class cSatGraphPanel;
class cStatusButton;

class cSatNotebook : public wxNotebook {
 public:
  // The chart time span is the trace time that the "Chart" page keeps, in ms.
  cSatNotebook(wxWindow* parent, int chartTimeSpanMs);

  // Puts the "SAT-Pulse" page back in front, or takes it out while keeping its window and controls.
  void ShowSatPulsePage(bool show);
  // For instruments whose pulses run long: the auto-gain button and a pulse graph without a time limit.
  void ShowSecondGraph();

  wxPanel& SatPulsePage() const { return *satPulsePage; }
  cSatGraphPanel& SatPulseGraph() const { return *satPulseGraph; }
  cSatGraphPanel& ChartGraph() const { return *chartGraph; }
  cCommandButton& AutoGainButton() const { return *autoGain; }
  cStatusButton& PulseButton() const { return *pulseButton; }

 private:
  wxPanel* satPulsePage;
  wxBoxSizer* buttonRow;
  cCommandButton* autoGain;
  cSatGraphPanel* satPulseGraph;
  cSatGraphPanel* chartGraph;
  cStatusButton* pulseButton;
};

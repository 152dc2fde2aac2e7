// The graph of one saturation pulse: its fluorescence trace with dashed lines at F and Fm'. A listening panel
// takes the trace text that a device posts right after the pulse; a passive one is handed a stored pulse.
// A right click offers "Export", which writes the trace to a ';'-separated file.
#pragma once
#include <wx/menu.h>

#include "core/commandprocessor.h"
#include "core/wheelreceiver.h"
#include "ui/satgraphtrace.h"
#include "ui/widgets/graphicpanel.h"

class cSatMeasure;

// The one context menu of all pulse graphs, made on the first right click and deleted when the window
// library shuts down.
class cSatGraphPanelContextMenu : public wxMenu {
 public:
  static constexpr int idExport = 1;
  cSatGraphPanelContextMenu();
};

class cSatGraphPanel : public cGraphicPanel, public cCommandProcessor, public cMouseWheelEventReceiver {
 public:
  // deviceNumber -1 takes the global trace text, n the text of device n; only a listening panel hears the bus.
  // wheelTarget (not owned, may be null) receives the wheel events that reach the panel.
  cSatGraphPanel(wxWindow* parent, bool listening, int deviceNumber, int timeSpanMs,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 cMouseWheelEventReceiver* wheelTarget = nullptr, bool borderless = false);

  // Shows the trace of a stored pulse; a pulse without a graph leaves the panel as it is.
  void SetMeasure(const cSatMeasure& measure);
  void OnPlainCommand(cCommand* command) override;
  void OnMouseWheel(wxMouseEvent& event) override;
  // Redraws the kept trace into the new buffer, so that a resize keeps the picture.
  void ClearBuffer() override;

  const cSatTrace& Trace() const { return trace; }
  // What the buffer shows now, as drawn.
  const cSatGraphPicture& Picture() const { return picture; }
  // Asks for the file and writes the trace; a file that cannot be written is reported as an error.
  void Export();

  int timeSpan;  // ms: the longest trace time kept; owners set it directly

 protected:
  // Pops up the shared menu; window tests take it over, since a popped-up menu waits for the user.
  virtual void ShowContextMenu(wxMenu& menu, const wxPoint& position);

 private:
  void Draw(cSatTrace newTrace);
  void OnEnter(wxMouseEvent& event);
  void OnLeave(wxMouseEvent& event);
  void OnRightDown(wxMouseEvent& event);
  void OnExportMenu(wxCommandEvent& event);

  int deviceNumber;
  bool listening;
  bool drawn = false;  // a trace or measure has arrived
  cSatTrace trace;
  cSatGraphPicture picture;
  cMouseWheelEventReceiver* wheelTarget;
  wxDECLARE_EVENT_TABLE();
};

// The side column's small notebook for the current fluorometer: the "Basic" page always, and the "Program"
// page, with the measuring programs, their progress and the countdown to the next step, while a real
// fluorometer group exists.
#pragma once
#include <wx/notebook.h>
#include <wx/panel.h>

class cBasicPanel;

// The check boxes that start the built-in programs, each disabled while another runs, the batch switch,
// the progress bar and the "Next:" countdown. Its controls bind themselves to the bus.
class cProgramPanel : public wxPanel {
 public:
  explicit cProgramPanel(wxWindow* parent);
};

class cProgramNotebook : public wxNotebook {
 public:
  explicit cProgramNotebook(wxWindow* parent);

  // The category of the current device; the basic page hides what only fluorometers have.
  void SetDeviceKind(int kind);
  // Adds the "Program" page, made once, or takes it out while keeping its window and its controls' states.
  void ShowProgramPage(bool show);

  int DeviceKind() const { return deviceKind; }
  cBasicPanel& BasicPage() const { return *basicPage; }
  // Null until the page was first shown.
  cProgramPanel* ProgramPanel() const { return programPanel; }

 private:
  int deviceKind = 7;
  cProgramPanel* programPanel = nullptr;
  cBasicPanel* basicPage;
};

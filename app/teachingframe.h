// The teaching window: a single-screen front end for the teaching instrument in front of the main window,
// with its light switches, basic settings, SAT-pulse group, current values, the live signal and a chart.
// "Advanced" shows the main window, which runs behind it all the time.
#pragma once
#include <optional>
#include <vector>
#include <wx/frame.h>

#include "app/windowgeometry.h"
#include "core/commandprocessor.h"

class cAppData;
class cCloseQuestions;
class cChartGraph;
class wxPanel;

// The chart's range when an induction curve starts: delay + width x length + 15 seconds. A text that is no
// number counts as 0, and the sum is taken in 64 bits.
int64_t TeachingCurveRange(const wxString& icd, const wxString& icw, const wxString& icl);

// Where the teaching window opens: its own stored values, not raised to the minimum; none when the stored
// position fails the display tests (the window keeps (10, 10) and the size that fits its contents).
std::optional<cWindowPlacement> PlaceTeachingWindow(const cStoredGeometry& stored,
                                                    const std::function<bool(const wxPoint&)>& onDisplay);

class cTeachingMainFrame : public wxFrame, public cCommandProcessor {
 public:
  enum { idLoadData = 1042, idSaveData = 1043, idQuit = 1061, idAdvanced = 1064 };

  // The main window is not owned. questions null: the message boxes.
  cTeachingMainFrame(wxFrame& mainWindow, cAppData& appData, cCloseQuestions* questions = nullptr);
  ~cTeachingMainFrame() override;

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cTeachingMainFrame"; }

  cChartGraph* Chart() const { return chart; }

 private:
  void BuildWindows(wxPanel* content);
  void OnMenu(wxCommandEvent& event);
  void OnClose(wxCloseEvent& event);

  wxFrame& mainWindow;  // the main window, shown by "Advanced"
  cChartGraph* chart = nullptr;
  cAppData& appData;
  cCloseQuestions* questions;
  std::unique_ptr<cCloseQuestions> ownQuestions;
  wxDECLARE_EVENT_TABLE();
};

// The pulse graph, status bar, progress displays, values panel and warnings page in one frame, saved as a
// picture below the build folder (artifacts/display-panels.png) for people to look at; nothing is asserted
// about its pixels.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <memory>

#include "core/valuetypeids.h"
#include "tests/ui/support/bindingcontract.h"
#include "tests/ui/support/controltest.h"
#include "tests/ui/support/screenshot.h"
#include "ui/pulsegraph.h"
#include "ui/statusbar.h"
#include "ui/valuespanel.h"
#include "ui/warningspage.h"

namespace displaypanels_guitest {

// Builds the displays in one column, feeds them as the program would, through commands posted on
// the bus, and then takes the picture. The displays have to exist before the first command is
// posted, since they take their content from it. The values panel is the exception, filled by
// direct calls, as is the first progress bar.
class DisplayPanelsPicture : public qvtest::cControlWindowTest {
 protected:
  void Post(const wxString& text) { bus.recorder->Post(std::make_unique<cCommand>(ch_Unknown, text)); }
  qvtest::cBindingBus bus;
};

TEST_F(DisplayPanelsPicture, FrameWithEachDisplayIsSavedAsPicture) {
  frame->SetSize(520, 700);
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* graph = new cSatGraphPanel(frame, true, -1, 5000, wxDefaultPosition, wxSize(480, 180));
  column->Add(graph, 0, wxALL, 5);
  auto* values = new cValuesPanel(frame, wxID_ANY, wxDefaultPosition, 200, 0, 0);
  column->Add(values, 0, wxALL, 5);
  auto* bar = new cProgressBar(frame, "Progress", wxDefaultPosition, wxSize(300, 14));
  column->Add(bar, 0, wxALL, 5);
  auto* row = new cProgressPanel(frame);
  row->SetMinSize(wxSize(300, 16));
  column->Add(row, 0, wxALL, 5);
  auto* page = new cCommandInfoPanel(frame, "AddWarning");
  column->Add(page, 1, wxALL | wxEXPAND, 5);
  auto* status = new cStatusBar(frame);
  frame->SetStatusBar(status);
  frame->SetSizer(column);
  frame->Layout();

  wxString trace = "SATGraph=50:[420:1530]";
  // Draws a plausible pulse within the announced range of 420 to 1530: ten points flat at 420, a
  // rise from 730 at i = 10 to 1490 at i = 29, the peak of 1530 at i = 30, then a fall by 12 a
  // point to 942.
  for (int i = 0; i < 80; ++i) trace << "," << (i < 10 ? 420 : i < 30 ? 1530 - (30 - i) * 40 : 1530 - (i - 30) * 12);
  Post(trace);
  values->InsertValueLine(0, vt_F, 420);
  values->InsertValueLine(1, vt_FmPrime, 1530);
  values->InsertValueLine(2, vt_YII, NO_VALUE);
  values->SetHighlight(true);
  column->SetItemMinSize(values, values->GetSize());  // its owner fits it to its lines
  frame->Layout();
  bar->SetProgress(2, 3);
  Post("ProgressNumber=5");
  Post("ProgressItem=2");
  bus.recorder->Post(std::make_unique<cWarningCommand>("AddWarning", "Device lost: #3", 0, false));
  bus.recorder->Post(std::make_unique<cWarningCommand>("AddStatusInfo", "Measuring", 0, false));
  qvtest::SaveScreenshot(*frame, "display-panels");
  // Detached first, so that the frame keeps no pointer to a destroyed status bar.
  frame->SetStatusBar(nullptr);
  status->Destroy();
}

}  // namespace displaypanels_guitest

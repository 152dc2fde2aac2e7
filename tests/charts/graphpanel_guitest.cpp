// The graph page on the display: its controls, the mouse selection and context menu, the wheel, the
// choice buttons and the drawing into the back buffer.
#include "charts/graphpanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <cstdio>
#include <filesystem>

#include "core/commandrouter.h"
#include "core/guitexts.h"
#include "core/variablestore.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/controltest.h"
#include "ui/selectors.h"
#include "ui/warningspage.h"
#include "ui/widgets/frames.h"

namespace graphpanel_guitest {

// Replaces the panel's hooks with recorders, so a test sees which hook ran and with what.
// Overriding ShowContextMenu also keeps a real menu from opening and waiting for input.
class cTestGraph : public cGraphPanel {
 public:
  explicit cTestGraph(wxWindow* parent, bool compact = false)
      : cGraphPanel(parent, 23, compact, wxString(), wxString(), wxString(), {}) {}
  void OnSelectionChanged(int64_t from, int64_t to) override { selections.push_back({from, to}); }
  void ReservedHookB(int) override {}
  void OnTitleChanged(const wxString& text) override { titles.push_back(text.utf8_string()); }
  void OnClearAllData() override { calls.push_back("clear"); }
  void OnLoad() override { calls.push_back("load"); }
  void OnSave() override { calls.push_back("save"); }
  void ShowContextMenu(const wxPoint& p) override { menus.push_back(p); }
  // The hook has no argument; recording choiceIndex here proves that the panel sets it before
  // calling.
  void OnChoiceChanged() override { choices.push_back(choiceIndex); }
  void Update() override {}

  std::vector<std::pair<int64_t, int64_t>> selections;
  std::vector<std::string> titles, calls;
  std::vector<wxPoint> menus;
  std::vector<int> choices;
};

class GraphPanelTest : public qvtest::cControlWindowTest {
 protected:
  // The store and the router are put in place before the panel is created, so that whatever it
  // looks up while being built comes from this fixture. The frame belongs to the base fixture and
  // owns the panel.
  GraphPanelTest() {
    InitGuiTexts();
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    frame->SetSize(wxSize(800, 600));
    graph = new cTestGraph(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(graph, 1, wxEXPAND);
    frame->Layout();
    // The pointer carries no length, so the {0, 0} entry has to end the table. The temporary
    // vector lives until the call returns.
    graph->SetXRangeTable("time", std::vector<cRangeStep>{{600, 60}, {1200, 120}, {0, 0}}.data(), kTimeAxis);
    graph->SetScaleRange(0, std::vector<cRangeStep>{{1000, 100}, {0, 0}}.data(), 0, 1, false);
    auto s = std::make_unique<cGraphSeries>();
    s->valueType = 1;
    s->x = {0, 100, 200, 300};
    s->y = {100, 500, 900, 300};
    graph->view.series.push_back(std::move(s));
    // Scales and draws once, so each test starts with a filled back buffer and with screen points
    // in the series.
    graph->RescaleAndRedraw();
  }
  ~GraphPanelTest() override {
    // The windows go first, while the overrides still stand. The store and the router are members
    // and are destroyed after this body, so the overrides must be reset here or they would point
    // at dead objects.
    frame->DestroyChildren();
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }
  // Hands the event straight to the handler. An event built by hand has no button state, so a drag
  // must pass leftHeld for its motion events.
  void Mouse(wxEventType type, int x, int y, bool leftHeld = false) {
    wxMouseEvent event(type);
    event.m_x = x;
    event.m_y = y;
    event.m_leftDown = leftHeld;
    graph->OnGraphMouse(event, true);
  }
  wxColour Pixel(int x, int y) const {
    // SelectObjectAsSource reads from the bitmap without claiming it for drawing, which suits a
    // const back buffer.
    wxMemoryDC dc;
    dc.SelectObjectAsSource(graph->BackBuffer());
    wxColour c;
    dc.GetPixel(x, y, &c);
    return c;
  }

  cVariableStore store;
  cCommandRouter router;
  cTestGraph* graph = nullptr;
};

TEST_F(GraphPanelTest, ControlsOfTheFullAndTheCompactPage) {
  struct Case {
    int id;
    const char* tip;
    bool inCompact;
  };
  const Case cases[] = {
      {cGraphPanel::idClearAll, "Clear All Data", true},  {cGraphPanel::idLoad, "Load", true},
      {cGraphPanel::idSave, "Save", true},                {cGraphPanel::idPrint, "Print Chart", true},
      {cGraphPanel::idToggleGrid, "Switch Grid on/off", true}, {cGraphPanel::idToggleSymbols, "View Symbols", false},
      {cGraphPanel::idToggleLines, "Connect Points", true}, {cGraphPanel::idAutoscaleY, "Autoscale Y-Axis", false},
      {cGraphPanel::idAutoscaleX, "Autoscale X-Axis", false}, {cGraphPanel::idAutoscaleBoth, "X- and Y-Axes", true},
  };
  auto* compact = new cTestGraph(frame, true);
  for (const Case& c : cases) {
    wxWindow* full = graph->FindWindow(c.id);
    ASSERT_NE(full, nullptr) << c.tip;
    EXPECT_EQ(full->GetToolTipText(), c.tip);
    wxWindow* small = compact->FindWindow(c.id);
    // A control that was created but hidden counts the same as one that was not created.
    EXPECT_EQ(small != nullptr && small->IsShown(), c.inCompact) << c.tip;
  }
  EXPECT_EQ(graph->SidebarBox()->GetLabel(), "View Sidebar");
  EXPECT_TRUE(graph->SidebarBox()->GetValue());
  EXPECT_FALSE(compact->SidebarBox()->IsShown());
  EXPECT_EQ(graph->FindWindow(cGraphPanel::idAutoscaleBoth)->GetLabel(), "Autoscale");
}

TEST_F(GraphPanelTest, DraggingSelectsAndARightPressAsksForTheMenu) {
  graph->SetXRange(600);
  const int w = graph->Canvas()->GetClientSize().GetWidth();
  Mouse(wxEVT_LEFT_DOWN, 50, 20);
  // x 50 is the plot's left edge, and half of the remaining w - 50 pixels is half of the range. An
  // odd width loses half a pixel in the division, which the tolerance of 1000 ms below allows for.
  Mouse(wxEVT_MOTION, 50 + (w - 50) / 2, 20, true);
  // The press reports an empty selection at once and the motion reports the second one.
  ASSERT_EQ(graph->selections.size(), 2u);
  EXPECT_EQ(graph->selections[0], (std::pair<int64_t, int64_t>{0, 0}));
  EXPECT_EQ(graph->selections[1].first, 0);
  EXPECT_NEAR(double(graph->selections[1].second), 300'000, 1000) << "half of the 10 minutes";
  EXPECT_TRUE(graph->view.selectionActive);
  Mouse(wxEVT_MOTION, w + 100, 20, true);
  EXPECT_EQ(graph->selections.back().second, 600'000) << "clamped to the view's end";
  Mouse(wxEVT_LEFT_DOWN, 60, 20);
  EXPECT_FALSE(graph->view.selectionActive) << "a new press starts an empty selection";
  Mouse(wxEVT_RIGHT_DOWN, 70, 30);
  ASSERT_EQ(graph->menus.size(), 1u);
  EXPECT_EQ(graph->menus[0], wxPoint(70, 30));
}

TEST_F(GraphPanelTest, WheelScrollBarsAndButtons) {
  graph->view.followLatest = false;
  graph->SetXRange(600);
  wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
  // The view is already at its left end, so turning the wheel back must leave position 0 instead
  // of going negative.
  wheel.m_wheelRotation = -120;
  graph->OnMouseWheel(wheel);
  EXPECT_EQ(graph->view.xPosition, 0);
  // The data end at 300 s and the step is 60 s: 300 / 60 + 1 = 6 steps.
  EXPECT_EQ(graph->HorizontalBar()->GetRange(), 6);

  qvtest::ClickButton(*static_cast<wxButton*>(graph->FindWindow(cGraphPanel::idZoomXOut)));
  EXPECT_EQ(graph->view.XEntry().range, 1200);
  qvtest::ClickButton(*static_cast<wxButton*>(graph->FindWindow(cGraphPanel::idLoad)));
  EXPECT_EQ(graph->calls, (std::vector<std::string>{"load"}));
  // SetValue sends the text event just as typing does, so the title hook runs without simulated
  // keys.
  graph->titleField->SetValue("A\nB");
  EXPECT_EQ(graph->titles.back(), "A\nB");
}

TEST_F(GraphPanelTest, ChoiceButtons) {
  wxArrayString one;
  one.Add("only");
  graph->AddChoiceButtons("Time:", one, 0);
  EXPECT_EQ(graph->choices, (std::vector<int>{0})) << "one item: the label, and the choice is still told";
  EXPECT_EQ(graph->FindWindow(cGraphPanel::idFirstChoice), nullptr);

  wxArrayString three;
  three.Add("rel");
  three.Add("abs");
  three.Add("both");
  graph->AddChoiceButtons("Time:", three, 1);
  auto* second = dynamic_cast<wxRadioButton*>(graph->FindWindow(cGraphPanel::idFirstChoice + 1));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->GetValue());
  // The radio buttons have consecutive ids from idFirstChoice. The event carries just its id, so
  // the index 2 has to come from the distance between the two.
  wxCommandEvent pick(wxEVT_RADIOBUTTON, cGraphPanel::idFirstChoice + 2);
  graph->FindWindow(cGraphPanel::idFirstChoice + 2)->ProcessWindowEvent(pick);
  EXPECT_EQ(graph->choiceIndex, 2);
  EXPECT_EQ(graph->choices.back(), 2);
}

TEST_F(GraphPanelTest, TheBackBufferShowsFrameAndCurve) {
  const wxSize size = graph->Canvas()->GetClientSize();
  ASSERT_EQ(graph->BackBuffer().GetWidth(), size.GetWidth());
  EXPECT_EQ(Pixel(50, 5), *wxBLACK) << "the plot's frame";
  // Halfway down the plot, which begins at y 5 and leaves 60 pixels of the height to the margins.
  EXPECT_EQ(Pixel(size.GetWidth() / 2, 5 + (size.GetHeight() - 60) / 2).GetRGB(), wxWHITE->GetRGB());
  ASSERT_EQ(graph->view.series[0]->screenX.size(), 4u) << "the screen points of the drawn series";
  // The first point has x 0 and therefore sits on the plot's left edge.
  EXPECT_EQ(graph->view.series[0]->screenX[0], 50);
}

// Supplies a title of two lines, so that the print test can check their order on the page.
class cTitledGraph : public cTestGraph {
 public:
  using cTestGraph::cTestGraph;
  wxString GetTitleText() const override { return "Leaf 7 of the morning\nsecond greenhouse"; }
};

// The page as pdftotext lays it out, from the PostScript that the printer context wrote.
std::string PageText(const std::string& ps) {
  const std::string pdf = ps + ".pdf";
  // Needs ps2pdf and pdftotext on the path. The quotes keep a path with spaces together as one
  // shell word, and a failed conversion comes back as text so that the assertion message shows it.
  if (std::system(("ps2pdf '" + ps + "' '" + pdf + "'").c_str()) != 0) return "ps2pdf failed";
  const std::string command = "pdftotext -layout '" + pdf + "' -";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  if (!pipe) return text;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  pclose(pipe);
  return text;
}

TEST_F(GraphPanelTest, PrintsTitleAxesAndTheFirstOtherScaleGroupOnOnePage) {
  auto* titled = new cTitledGraph(frame);
  titled->SetXRangeTable("time", std::vector<cRangeStep>{{600, 60}, {0, 0}}.data(), kTimeAxis);
  for (int group : {0, 2, 3})
    titled->SetScaleRange(group, std::vector<cRangeStep>{{1000, 100}, {0, 0}}.data(), 0, 1, false);
  // Type 10 stands before 11, so its group 2 gets the right axis and group 3 must not appear on
  // the page.
  titled->view.shownTypes = {6, 10, 11};  // groups 0 (current), 2 "Yield", 3 "ETR"
  const std::string ps = qvtest::TestHome() + "/chart.ps";
  wxPrintData print;
  // Printing to a file lets the test run without a printer.
  print.SetPrintMode(wxPRINT_MODE_FILE);
  print.SetFilename(ps);
  print.SetOrientation(wxPORTRAIT);
  {
    // The steps PrintChart takes on the print dialog's context. Without font metric files the context
    // measures text approximately and says so on every measurement.
    wxLogNull quiet;
    // Declared after the log blocker, so it is destroyed before logging resumes. The block ends
    // before the file is read, when the context has finished with it.
    wxPostScriptDC dc(print);
    ASSERT_TRUE(dc.IsOk());
    dc.StartDoc("Printing...");
    dc.StartPage();
    titled->PrintPage(dc);
    dc.EndPage();
    dc.EndDoc();
  }
  ASSERT_TRUE(std::filesystem::exists(ps));
  const std::string text = PageText(ps);
  const size_t first = text.find("Leaf 7 of the morning");
  const size_t second = text.find("second greenhouse");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  // The layout mode of pdftotext keeps lines from top to bottom, so the smaller text position is
  // the higher line.
  EXPECT_LT(first, second) << "the first title line above the second";
  for (const char* label : {"00:00", "02:00", "10:00", "1000"}) EXPECT_NE(text.find(label), std::string::npos) << label;
  EXPECT_NE(text.find("Yield"), std::string::npos) << "the right axis: the first other scale group";
  EXPECT_EQ(text.find("ETR"), std::string::npos) << "only one right axis";
}

}  // namespace graphpanel_guitest

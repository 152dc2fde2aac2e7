// The static event tables of the graph views, the chart page and the SAT-Chart page's windows, entry by entry,
// and the small handlers they reach, driven through real events: the two drawing toggles, the canvas's mouse
// capture, its resize and its erase step.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <wx/uiaction.h>

#include "charts/chartgraph.h"
#include "charts/graphpanel.h"
#include "charts/pulsespanel.h"
#include "core/commandrouter.h"
#include "core/guitexts.h"
#include "core/variablestore.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/controltest.h"

namespace eventtables_guitest {

// (event type, first id, last id) of every entry, in table order.
struct cEntry {
  wxEventType type;
  int id;
  // -1 in an entry for a single id; a range entry holds its last id here, which belongs to the
  // range.
  int lastId;
  // Lets EXPECT_EQ compare whole tables. The handler function is not part of an entry, so the
  // comparison covers events, ids and order only.
  friend bool operator==(const cEntry&, const cEntry&) = default;
};

std::vector<cEntry> Entries(const wxEventTable& table) {
  std::vector<cEntry> entries;
  // The windowing library ends a static table with an entry whose function pointer is null.
  for (const wxEventTableEntry* e = table.entries; e->m_fn; ++e) entries.push_back({e->m_eventType, e->m_id, e->m_lastId});
  return entries;
}

// The tables are protected members: a class derived from each reads its own.
template <class Window>
struct cTableReader : Window {
  // Only the static member is used and no object is made, so Window needs no default constructor.
  static const wxEventTable& Of() { return Window::sm_eventTable; }
};
template <class Window>
const wxEventTable& TableOf() {
  return cTableReader<Window>::Of();
}

// Builds the expected list. Each method appends at the end and returns the builder, so the order
// of a chain is the order of the table.
class cTableBuilder {
 public:
  cTableBuilder& One(wxEventType type, int id = -1) {
    entries.push_back({type, id, -1});
    return *this;
  }
  cTableBuilder& Range(wxEventType type, int first, int last) {
    entries.push_back({type, first, last});
    return *this;
  }
  // The 19 mouse events of one handler, in the windowing library's order; its group macro adds the magnify
  // gesture as a twentieth.
  cTableBuilder& AllMouse() {
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_MIDDLE_DOWN, wxEVT_MIDDLE_UP,
                             wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
                             wxEVT_AUX1_UP, wxEVT_AUX1_DCLICK, wxEVT_AUX2_DOWN, wxEVT_AUX2_UP, wxEVT_AUX2_DCLICK,
                             wxEVT_MOTION, wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW, wxEVT_MOUSEWHEEL, wxEVT_MAGNIFY})
      One(type);
    return *this;
  }
  // The 9 scroll events of one scroll bar.
  cTableBuilder& AllScroll(int id) {
    for (wxEventType type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      One(type, id);
    return *this;
  }
  std::vector<cEntry> entries;
};

TEST(EventTables, GraphPanelEntriesInOrder) {
  cTableBuilder expected;
  expected.One(wxEVT_BUTTON, 117).One(wxEVT_BUTTON, 118).One(wxEVT_BUTTON, 119).One(wxEVT_BUTTON, 120);
  expected.One(wxEVT_COMBOBOX, 104).AllScroll(101).AllScroll(100).AllMouse();
  // The ids stand in the order of the table, not sorted, since the lists are compared position by
  // position.
  for (int id : {106, 110, 107, 108, 109, 113, 112, 114}) expected.One(wxEVT_BUTTON, id);
  expected.One(wxEVT_TEXT, 111).One(wxEVT_BUTTON, 115).One(wxEVT_BUTTON, 116).One(wxEVT_CHECKBOX, 121);
  // One entry covers the five ids 123 to 127, unlike the loop above, which makes an entry per id.
  expected.Range(wxEVT_RADIOBUTTON, 123, 127);
  EXPECT_EQ(Entries(TableOf<cGraphPanel>()), expected.entries);
}

TEST(EventTables, GraphCanvasEntriesInOrder) {
  cTableBuilder expected;
  expected.One(wxEVT_PAINT).AllMouse().One(wxEVT_SIZE).One(wxEVT_ERASE_BACKGROUND).One(wxEVT_MOUSE_CAPTURE_LOST);
  EXPECT_EQ(Entries(TableOf<cGraphCanvas>()), expected.entries);
}

TEST(EventTables, ChartPageEntriesInOrder) {
  cTableBuilder expected;
  expected.One(wxEVT_CHECKBOX, 1000).One(wxEVT_LISTBOX, 1001).One(wxEVT_BUTTON, 1002).One(wxEVT_LISTBOX, 1003);
  expected.One(wxEVT_BUTTON, 1004).One(wxEVT_BUTTON, 1006).One(wxEVT_MENU, 1007).One(wxEVT_MENU, 1008);
  expected.One(wxEVT_MENU, 1009).One(wxEVT_BUTTON, 1010).One(wxEVT_BUTTON, 1011).One(wxEVT_MENU, 1012);
  expected.One(wxEVT_MENU, 1013).One(wxEVT_MENU, 1014);
  EXPECT_EQ(Entries(TableOf<cChartGraph>()), expected.entries);
  // An event that finds no entry here goes on to the parent's table, so the panel's own buttons
  // work on the chart page too. TableOf returns references to the static tables, which makes their
  // addresses comparable.
  EXPECT_EQ(TableOf<cChartGraph>().baseTable, &TableOf<cGraphPanel>());
}

TEST(EventTables, PulsePageWindowsEntriesInOrder) {
  cTableBuilder page;
  page.One(wxEVT_SIZE).AllScroll(211);
  for (int id : {200, 201, 202, 207}) page.One(wxEVT_BUTTON, id);
  page.One(wxEVT_MENU, 209).One(wxEVT_MENU, 215).One(wxEVT_CHECKBOX, 212).One(wxEVT_BUTTON, 208);
  EXPECT_EQ(Entries(TableOf<cPulsesPanel>()), page.entries);

  cTableBuilder wheelArea;
  // One expected list serves the columns window and a single column, as both react to the pointer
  // entering and leaving.
  wheelArea.One(wxEVT_ENTER_WINDOW).One(wxEVT_LEAVE_WINDOW);
  EXPECT_EQ(Entries(TableOf<cMyScrolledWindow>()), wheelArea.entries) << "the columns window";
  EXPECT_EQ(Entries(TableOf<cPulseColPanel>()), wheelArea.entries) << "a column";
  cTableBuilder sideRow;
  sideRow.One(wxEVT_LEFT_DCLICK).One(wxEVT_LEFT_DOWN);
  EXPECT_EQ(Entries(TableOf<cSideValuesPanel>()), sideRow.entries);
}

// A graph panel that writes down load, save and clear in the order they arrive; the other
// overrides do nothing.
class cTestGraph : public cGraphPanel {
 public:
  explicit cTestGraph(wxWindow* parent) : cGraphPanel(parent, 23, false, wxString(), wxString(), wxString(), {}) {}
  void OnSelectionChanged(int64_t, int64_t) override {}
  void ReservedHookB(int) override {}
  void OnTitleChanged(const wxString&) override {}
  void OnClearAllData() override { calls.push_back("clear"); }
  void OnLoad() override { calls.push_back("load"); }
  void OnSave() override { calls.push_back("save"); }
  void ShowContextMenu(const wxPoint&) override {}
  void Update() override {}
  std::vector<std::string> calls;
};

class EventHandlers : public qvtest::cControlWindowTest {
 public:
  EventHandlers() {
    InitGuiTexts();
    // The overrides go in before the graph is made, so they are in place for its constructor as
    // well.
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    frame->SetSize(wxSize(800, 600));
    graph = new cTestGraph(frame);
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(graph, 1, wxEXPAND);
    // Lays out at once, so that the graph and its canvas have their sizes before a test uses them.
    frame->Layout();
  }
  ~EventHandlers() override {
    // The graph goes first, while the store and the router are still installed. The pointers are
    // then reset before those two members are destroyed.
    frame->DestroyChildren();
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }
  // A click as the button itself sends it: from the button, travelling up.
  void Click(int id) {
    wxWindow* button = graph->FindWindow(id);
    ASSERT_NE(button, nullptr) << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    // A command event travels up through the parents until one handles it, which is how a click on
    // a button that sits on the canvas reaches the panel's table.
    button->GetEventHandler()->ProcessEvent(event);
  }

  cVariableStore store;
  cCommandRouter router;
  cTestGraph* graph = nullptr;
};

TEST_F(EventHandlers, DrawingTogglesNeverLeaveNothingDrawn) {
  // Each row gives the state before, the button and the state after. With only the symbols shown,
  // switching them off turns the lines on; with both shown, it just removes the symbols; switching
  // one on leaves the other as it is.
  const struct {
    bool symbols, lines;
    int button;
    bool symbolsAfter, linesAfter;
  } rows[] = {
      {true, false, cGraphPanel::idToggleSymbols, false, true},
      {false, true, cGraphPanel::idToggleLines, true, false},
      {true, true, cGraphPanel::idToggleSymbols, false, true},
      {true, true, cGraphPanel::idToggleLines, true, false},
      {false, true, cGraphPanel::idToggleSymbols, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.button);
    graph->view.showSymbols = row.symbols;
    graph->view.connectPoints = row.lines;
    Click(row.button);
    EXPECT_EQ(graph->view.showSymbols, row.symbolsAfter);
    EXPECT_EQ(graph->view.connectPoints, row.linesAfter);
  }
}

TEST_F(EventHandlers, ButtonsOnTheCanvasReachThePanelsTable) {
  graph->SetXRangeTable("time", std::vector<cRangeStep>{{60, 10}, {600, 60}, {1200, 120}, {0, 0}}.data(), kTimeAxis);
  // Index 1 is the range of 600, with 60 below and 1200 above, so one zoom step is possible either
  // way.
  graph->view.xRangeIndex = 1;
  Click(cGraphPanel::idZoomXIn);
  EXPECT_EQ(graph->view.xRangeIndex, 0);
  Click(cGraphPanel::idZoomXIn);
  EXPECT_EQ(graph->view.xRangeIndex, 0) << "no shorter range";
  Click(cGraphPanel::idZoomXOut);
  EXPECT_EQ(graph->view.xRangeIndex, 1);
  for (int id : {cGraphPanel::idLoad, cGraphPanel::idSave, cGraphPanel::idClearAll}) Click(id);
  EXPECT_EQ(graph->calls, (std::vector<std::string>{"load", "save", "clear"}));
}

TEST_F(EventHandlers, CanvasHoldsTheMouseFromPressToRelease) {
  wxWindow* canvas = graph->Canvas();
  frame->Raise();
  wxYield();
  const wxPoint inside = canvas->ClientToScreen(wxPoint(canvas->GetClientSize().x / 2, canvas->GetClientSize().y / 2));
  wxUIActionSimulator pointer;
  pointer.MouseMove(inside);
  // Simulated input is queued by the system, so each step needs a yield before its effect can be
  // checked.
  wxYield();
  pointer.MouseDown();
  wxYield();
  EXPECT_TRUE(canvas->HasCapture());
  // Outside the frame only the window holding the capture gets the release, which is what the last
  // check of this part relies on.
  pointer.MouseMove(frame->ClientToScreen(wxPoint(-40, -40)));
  wxYield();
  pointer.MouseUp();
  wxYield();
  EXPECT_FALSE(canvas->HasCapture()) << "the release outside still reached the canvas";

  // A capture taken away is handled, not left to the windowing library's assertion.
  canvas->CaptureMouse();
  wxMouseCaptureLostEvent lost(canvas->GetId());
  lost.SetEventObject(canvas);
  EXPECT_TRUE(canvas->GetEventHandler()->ProcessEvent(lost));
  // The handler may or may not have let go of the real capture; it must not last beyond this test.
  if (canvas->HasCapture()) canvas->ReleaseMouse();
}

TEST_F(EventHandlers, AResizeDrawsTheNewBackBufferAtOnceAndErasingPaintsNothing) {
  wxWindow* canvas = graph->Canvas();
  const wxSize before = canvas->GetClientSize();
  frame->SetSize(wxSize(1000, 700));
  // The new size may arrive some events later, so the loop yields until it changes or the deadline
  // passes. The ASSERT below then stops a run without a resize.
  for (const qvtest::Deadline deadline(100); !deadline.Passed() && canvas->GetClientSize() == before;) {
    wxYield();
    wxMilliSleep(5);
  }
  const wxSize after = canvas->GetClientSize();
  ASSERT_NE(after, before);
  // No paint event needed: the size handler made and drew the buffer of the new size.
  ASSERT_EQ(graph->BackBuffer().GetSize(), after);
  wxMemoryDC buffer;
  // The bitmap is only read here, and it is taken out of the DC again below because a bitmap can
  // be in one DC at a time.
  buffer.SelectObjectAsSource(graph->BackBuffer());
  wxColour frameLine;
  buffer.GetPixel(50, 5, &frameLine);
  EXPECT_EQ(frameLine, *wxBLACK) << "the plot's frame is in the new buffer";
  buffer.SelectObject(wxNullBitmap);

  // The erase step leaves whatever the window shows, so it never flickers to the background colour.
  wxBitmap shown(40, 40);
  wxMemoryDC screen(shown);
  // Red stands for what the window shows; a handler that filled the area with another colour would
  // change the pixel read at 20, 20.
  screen.SetBackground(*wxRED_BRUSH);
  screen.Clear();
  wxEraseEvent erase(canvas->GetId(), &screen);
  erase.SetEventObject(canvas);
  EXPECT_TRUE(canvas->GetEventHandler()->ProcessEvent(erase)) << "taken, not left to the default erase";
  wxColour left;
  screen.GetPixel(20, 20, &left);
  EXPECT_EQ(left, *wxRED);
}

}  // namespace eventtables_guitest

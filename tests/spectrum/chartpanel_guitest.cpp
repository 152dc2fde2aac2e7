// The chart widget on the display: its geometry and hit tests, the mouse, wheel, menu and scroll-bar cases
// through synthetic events (each checked on the visible ranges, the selection, the hover point and whether
// the chart was rebuilt or only re-rendered), and probes of the back buffer.
#include "spectrum/chartpanel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include "tests/ui/support/modaltest.h"
#include "tests/ui/support/screenshot.h"

namespace chartpanel_guitest {

// An x axis 0..1000 (minimum span 10) and a y axis 0..5000 showing 0..2500; one line series.
struct cCountingProvider final : cChartDataProvider {
  // The constructor arguments after label and unit are the axis's limits and its smallest span.
  // Showing only half of the y axis leaves room to drag and zoom it.
  cCountingProvider() {
    axes.emplace_back(L"x", L"nm", 0, 1000, 10, new cNumericAxisValueConverter(1.0, 0));
    axes.emplace_back(L"y", L"F", 0, 5000, 10, new cNumericAxisValueConverter(1.0, 0));
    axes[1].visibleTo = 2500;
  }
  void Rebuild(int plotWidth, int plotHeight) override {
    // Counted apart from the panel's RenderCount(), so that a test can tell recomputed series from
    // a mere redraw.
    ++rebuilds;
    lastWidth = plotWidth, lastHeight = plotHeight;
    // Without data the series stay as they are, which is empty in a new provider.
    if (!withData) return;
    series = fixed;
    if (series.empty()) series.push_back(cChartSeries{{{10, 10}, {100, 100}}, true, cChartColour(0, 0, 255)});
  }
  int rebuilds = 0, lastWidth = 0, lastHeight = 0;
  bool withData = true;
  std::vector<cChartSeries> fixed;  // the series each rebuild gives; one line when empty
};

class ChartPanelTest : public ::testing::Test {
 protected:
  ChartPanelTest() : frame(new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(900, 900))) {
    frame->Show();
  }
  // The panels hold a pointer to the provider, a member of this fixture. They are destroyed here
  // at once, while it still exists; the frame's own deletion is deferred.
  ~ChartPanelTest() override {
    frame->DestroyChildren();
    frame->Destroy();
  }
  // A panel with the metrics of a 16 px font and every option off, at the given client size.
  cChartPanel& MakePanel(int width, int height, const cChartPanelOptions& options = {}, int style = 0) {
    // The panels of one test share the provider, so changed axis ranges carry over to the next
    // panel unless they are set again.
    panel = new cChartPanel(frame, &provider, options, style);
    // Overwrites what the constructor derived from the font, so the pixel numbers in the tests
    // don't depend on the machine's fonts.
    panel->margin = 2, panel->axisWidth = 48, panel->xAxisHeight = 24, panel->tickLength = 5;
    panel->SetSize(0, 0, width, height);
    // Sends the size event by hand, so that layout, rebuild and rendering with the metrics above
    // are done before the panel is returned, whenever the system's own event comes.
    wxSizeEvent size(panel->GetSize(), panel->GetId());
    size.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(size);
    return *panel;
  }
  void Send(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.m_x = x, event.m_y = y;
    event.SetEventObject(panel);
    // Handled before Send() returns, so the panel can be checked in the next statement.
    panel->GetEventHandler()->ProcessEvent(event);
  }
  void Wheel(int rotation, int delta = 120, bool horizontal = false) {
    // The event is given no position. Cases that use the wheel therefore move the mouse first, to
    // set the place it acts on.
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation, event.m_wheelDelta = delta;
    event.m_wheelAxis = horizontal ? wxMOUSE_WHEEL_HORIZONTAL : wxMOUSE_WHEEL_VERTICAL;
    panel->OnMouseWheel(event);
  }
  void Menu(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(event);
  }
  // The back buffer as last rendered.
  wxColour Pixel(int x, int y) {
    // Converting the bitmap is slow and some tests probe thousands of pixels, so the image is
    // reused until the panel or its render count changes.
    if (imagePanel != panel || imageRender != panel->RenderCount()) {
      image = panel->BackBuffer().ConvertToImage();
      imagePanel = panel, imageRender = panel->RenderCount();
    }
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  wxImage image;
  const cChartPanel* imagePanel = nullptr;
  int imageRender = -1;

  qvtest::cModalGuard guard;
  wxFrame* frame;
  cCountingProvider provider;
  cChartPanel* panel = nullptr;
};

TEST_F(ChartPanelTest, GeometryOfTheChartAndThePlot) {
  struct Row {
    int width, height;
    // For 800 x 300 the chart is min(800, 2 * 300) = 600 wide. The plot starts at margin 2 + axis
    // column 48 = 50 and ends at 600 - 2 = 598, so it is 548 wide. Its height is 300 less two
    // margins of 2 and the 24 of the x axis, 272. In the second row the width of 300 is the
    // smaller limit.
    int chartWidth, plotLeft, plotWidth, plotRight, plotHeight, plotBottom;
  } rows[] = {
      {800, 300, 600, 50, 548, 598, 272, 274},  // the 200 px beyond twice the height stay blank
      {300, 800, 300, 50, 248, 298, 772, 774},
  };
  for (const Row& r : rows) {
    cChartPanel& p = MakePanel(r.width, r.height);
    ASSERT_EQ(p.GetClientSize(), wxSize(r.width, r.height));
    EXPECT_EQ(p.GetChartWidth(), r.chartWidth);
    EXPECT_EQ(p.GetChartHeight(), r.height);
    EXPECT_EQ(p.PlotLeft(), r.plotLeft);
    EXPECT_EQ(p.PlotTop(), 2);
    EXPECT_EQ(p.PlotWidth(), r.plotWidth);
    EXPECT_EQ(p.PlotRight(), r.plotRight);
    EXPECT_EQ(p.PlotHeight(), r.plotHeight);
    EXPECT_EQ(p.PlotBottom(), r.plotBottom);
    EXPECT_EQ(provider.lastWidth, r.plotWidth) << "the rebuild gets the plot size";
    EXPECT_EQ(provider.lastHeight, r.plotHeight);
    p.Destroy();
  }
}

TEST_F(ChartPanelTest, HitTests) {
  cChartPanel& p = MakePanel(800, 300);
  struct Row {
    // The edges belong to both neighbours: (50, 2) hits the plot and the vertical axis, (598, 274)
    // the plot and the x axis. One pixel further right, at 599, nothing is hit. The axis column
    // answers only beside the plot, so y 1 and y 280 miss it.
    int x, y;
    bool plot, xAxis;
    int yAxis;  // index of the axis hit, -1 for none
  } rows[] = {
      {50, 2, true, false, 1},     {598, 274, true, true, -1},  {599, 100, false, false, -1},
      {300, 274, true, true, -1},  {300, 299, false, true, -1}, {49, 299, false, false, -1},
      {10, 100, false, false, 1},  {10, 1, false, false, -1},   {10, 280, false, false, -1},
      {700, 100, false, false, -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(p.IsInPlotArea(r.x, r.y), r.plot) << r.x << "," << r.y;
    EXPECT_EQ(p.IsInXAxisArea(r.x, r.y), r.xAxis) << r.x << "," << r.y;
    cAxis* hit = p.HitYAxis(r.x, r.y);
    // The hit is a pointer into the provider's axes; subtracting their start gives the index.
    EXPECT_EQ(hit ? int(hit - provider.axes.data()) : -1, r.yAxis) << r.x << "," << r.y;
  }
  // Two left columns still answer the first axis; a right axis is hit above its column too.
  provider.axes.emplace_back(L"r", L"", 0, 10, 1, new cEmptyLabelAxisValueConverter);
  // With two columns of 48 the plot starts further right, so x 60 now lies in the second column,
  // where it was inside the plot before.
  p.leftAxes.push_back(0);
  EXPECT_EQ(p.HitYAxis(10, 100), &provider.axes[1]);
  EXPECT_EQ(p.HitYAxis(60, 100), &provider.axes[1]);
  p.leftAxes.pop_back();
  const int before = provider.rebuilds;
  p.AddRightAxis(2);
  EXPECT_EQ(provider.rebuilds, before + 1);
  // The x position is asked for again, since the new column has moved the plot's right edge. Y 0
  // is above the plot's top at 2.
  EXPECT_EQ(p.HitYAxis(p.PlotRight() + 5, 0), &provider.axes[2]);
  p.AddRightAxis(0);  // a second right axis is neither drawn nor hit
  EXPECT_EQ(p.HitYAxis(p.PlotRight() + 5, 0), nullptr);
}

TEST_F(ChartPanelTest, ConstructionFollowsTheOptions) {
  cChartPanelOptions all;
  all.withScrollBar = all.withCrosshair = all.withContextMenu = all.tallXAxisArea = all.wideAxes = all.wideMargin =
      all.selectionEnabled = true;
  auto* plain = new cChartPanel(frame, &provider, {}, 1);
  auto* full = new cChartPanel(frame, &provider, all, 0);
  // The metrics are multiples of the text height, cut to whole pixels. At 16 px the plain panel
  // gets 3 * 16 = 48, 24 and 16 / 3 = 5, the numbers MakePanel() sets.
  const int h = plain->textHeight;
  ASSERT_GT(h, 0);
  EXPECT_EQ(plain->margin, 2);
  EXPECT_EQ(plain->axisWidth, 3 * h);
  EXPECT_EQ(plain->xAxisHeight, int(1.5 * h));
  EXPECT_EQ(plain->tickLength, h / 3);
  EXPECT_EQ(plain->scrollBar, nullptr);
  // Index 0 is the x axis, so the first vertical axis is number 1.
  EXPECT_EQ(plain->leftAxes, std::vector<int>{1});
  EXPECT_EQ(plain->seriesStyle, 1);
  // -1 stands for no hover point, as it does after the mouse has left.
  EXPECT_EQ(plain->hoverX, -1);
  EXPECT_TRUE(plain->selectMode && plain->snapToNearestPoint);
  EXPECT_EQ(full->margin, int(1.7 * h));
  EXPECT_EQ(full->axisWidth, 5 * h);
  EXPECT_EQ(full->xAxisHeight, int(3.5 * h));
  ASSERT_NE(full->scrollBar, nullptr);
  EXPECT_EQ(full->scrollBar->GetName(), "scrollBar");
  EXPECT_EQ(plain->GetName(), "panel");
  EXPECT_FALSE(plain->BackBuffer().IsOk()) << "nothing is drawn before the first update";
}

// x axis 0..1000 over a plot 500 x 250 at (50, 2): client 552 x 278.
TEST_F(ChartPanelTest, MouseWheelMenuAndScrollCases) {
  enum eKind { k_Down, k_Up, k_DoubleClick, k_Move, k_Wheel, k_HorizontalWheel, k_Leave, k_Menu, k_Scroll };
  struct Step {
    eKind kind;
    int a = 0, b = 0;  // position, wheel rotation and delta, menu id or scroll position
  };
  struct Row {
    const char* shows;
    // With 500 px of plot, a range of 200 to 400 moves 0.4 per pixel: dragging 50 px to the right
    // takes 20 off both ends, giving 180 to 380. At a limit the shift is cut and the span kept, so
    // 10 to 210 ends at 0 to 200.
    int from, to;  // the x axis's visible range first
    bool selectMode, selectionEnabled, zoomEnabled;
    // A wheel step scales the span by 0.8 around the mouse, here the middle: 1000 becomes 800, or
    // 100 to 900, and the way back divides by 0.8. The menu uses 0.67, giving 165 to 835. A
    // rotation of 60 with delta 120 is less than a whole notch and zooms out.
    std::vector<Step> steps;
    int wantFrom, wantTo;
    // A first move into the plot sets the hover point and so renders by itself. That is why rows
    // whose wheel step changes nothing still expect a rendering but no rebuild.
    bool rebuilt, rendered;
    // The y axis shows 2500 over 250 px, 10 per pixel: dragging down 50 px gives 500 to 3000. Rows
    // that leave it alone use these defaults.
    int yFrom = 0, yTo = 2500;
    int state = cChartPanelInteractionManager::is_Idle;
  } rows[] = {
      {"pan under the plot", 200, 400, true, false, true, {{k_Down, 300, 276}, {k_Move, 350, 276}}, 180, 380, true, true,
       0, 2500, cChartPanelInteractionManager::is_Panning},
      {"pan stops at the minimum", 10, 210, true, false, true, {{k_Down, 300, 276}, {k_Move, 400, 276}, {k_Up, 400, 276}},
       0, 200, true, true},
      {"scroll mode pans in the plot", 200, 400, false, false, true, {{k_Down, 300, 100}, {k_Move, 250, 100}}, 220, 420,
       true, true, 0, 2500, cChartPanelInteractionManager::is_Panning},
      {"drag the vertical axis down", 0, 1000, true, false, true, {{k_Down, 10, 100}, {k_Move, 10, 150}}, 0, 1000, true,
       true, 500, 3000, cChartPanelInteractionManager::is_DraggingAxis},
      {"wheel forward at full range", 0, 1000, true, false, true, {{k_Move, 300, 100}, {k_Wheel, 120, 120}}, 100, 900,
       true, true},
      {"wheel backward at full range changes nothing", 0, 1000, true, false, true,
       {{k_Move, 300, 100}, {k_Leave}, {k_Wheel, -120, 120}}, 0, 1000, false, true},
      {"a partial notch zooms out", 100, 900, true, false, true, {{k_Move, 300, 100}, {k_Wheel, 60, 120}}, 0, 1000,
       true, true},
      {"a horizontal wheel does nothing", 100, 900, true, false, true, {{k_Move, 300, 100}, {k_HorizontalWheel, 120}},
       100, 900, false, true},
      {"at the minimum span the wheel forward changes nothing", 495, 505, true, false, true,
       {{k_Move, 300, 100}, {k_Wheel, 120, 120}}, 495, 505, false, true},
      {"wheel on the vertical axis zooms it", 0, 1000, true, false, true, {{k_Move, 10, 127}, {k_Wheel, 120, 120}}, 0,
       1000, true, true, 250, 2250},
      {"menu zoom in", 0, 1000, true, false, true, {{k_Move, 300, 100}, {k_Menu, chart_ZoomIn}}, 165, 835, true, true},
      {"menu zoom out", 165, 835, true, false, true, {{k_Move, 300, 100}, {k_Menu, chart_ZoomOut}}, 0, 1000, true, true},
      {"no zoom on a locked axis: wheel", 200, 400, true, false, false, {{k_Move, 300, 100}, {k_Wheel, 120, 120}}, 200,
       400, false, true},
      {"no zoom on a locked axis: menu", 200, 400, true, false, false, {{k_Menu, chart_ZoomIn}, {k_Menu, chart_ZoomOut}},
       200, 400, false, false},
      {"a locked axis still fits", 200, 400, true, false, false, {{k_Menu, chart_ZoomToFit}}, 0, 1000, true, true},
      {"a locked axis still pans", 200, 400, true, false, false, {{k_Down, 300, 276}, {k_Move, 350, 276}}, 180, 380,
       true, true, 0, 2500, cChartPanelInteractionManager::is_Panning},
      {"a locked axis still scrolls", 200, 400, true, false, false, {{k_Scroll, 500}}, 500, 700, true, true},
      {"scroll to the same place does nothing", 200, 400, true, false, false, {{k_Scroll, 200}}, 200, 400, false, false},
      {"fit at full range does nothing", 0, 1000, true, false, true, {{k_Menu, chart_ZoomToFit}}, 0, 1000, false, false},
      {"select mode without selection: a press starts nothing", 200, 400, true, false, true, {{k_Down, 300, 100}}, 200,
       400, false, false},
      {"a double click still pans", 200, 400, true, false, true,
       {{k_Down, 300, 100}, {k_Up, 300, 100}, {k_DoubleClick, 300, 100}, {k_Move, 350, 100}}, 180, 380, true, true, 0,
       2500, cChartPanelInteractionManager::is_Panning},
      {"a press on the vertical axis column drags it in either mode", 0, 1000, false, true, true,
       {{k_Down, 10, 100}, {k_Move, 10, 125}}, 0, 1000, true, true, 250, 2750,
       cChartPanelInteractionManager::is_DraggingAxis},
      {"dragging an axis against its minimum changes nothing", 0, 1000, true, false, true,
       {{k_Down, 10, 100}, {k_Move, 10, 75}}, 0, 1000, false, false, 0, 2500,
       cChartPanelInteractionManager::is_DraggingAxis},
  };
  for (const Row& r : rows) {
    cChartPanelOptions options;
    // The bar exists only when the option is set, and the scroll step uses it without asking.
    options.withScrollBar =
        std::any_of(r.steps.begin(), r.steps.end(), [](const Step& s) { return s.kind == k_Scroll; });
    cChartPanel& p = MakePanel(552, 278, options);
    // The expected ranges in the table hold for a plot of exactly 500 x 250.
    ASSERT_EQ(p.PlotWidth(), 500);
    ASSERT_EQ(p.PlotHeight(), 250);
    cAxis& x = provider.axes[0];
    // The ranges are written straight into the shared provider, which also wipes out what the
    // previous row left there.
    x.visibleFrom = r.from, x.visibleTo = r.to, x.zoomEnabled = r.zoomEnabled;
    provider.axes[1].visibleFrom = 0, provider.axes[1].visibleTo = 2500;
    p.selectMode = r.selectMode;
    p.options.selectionEnabled = r.selectionEnabled;
    // Read after the set-up, so the rendering done while making the panel doesn't count.
    const int rebuilds = provider.rebuilds, renders = p.RenderCount();
    for (const Step& s : r.steps) {
      switch (s.kind) {
        case k_Down: Send(wxEVT_LEFT_DOWN, s.a, s.b); break;
        case k_Up: Send(wxEVT_LEFT_UP, s.a, s.b); break;
        case k_DoubleClick: Send(wxEVT_LEFT_DCLICK, s.a, s.b); break;
        case k_Move: Send(wxEVT_MOTION, s.a, s.b); break;
        case k_Wheel: Wheel(s.a, s.b); break;
        case k_HorizontalWheel: Wheel(s.a, 120, true); break;
        case k_Leave: Send(wxEVT_LEAVE_WINDOW, 0, 0); break;
        case k_Menu: Menu(s.a); break;
        case k_Scroll: {
          // The event carries the new thumb position, which becomes the start of the visible
          // range: 500 turns 200 to 400 into 500 to 700.
          wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, p.scrollBar->GetId(), s.a, wxHORIZONTAL);
          event.SetEventObject(p.scrollBar);
          p.scrollBar->GetEventHandler()->ProcessEvent(event);
          break;
        }
      }
    }
    EXPECT_EQ(x.visibleFrom, r.wantFrom) << r.shows;
    EXPECT_EQ(x.visibleTo, r.wantTo) << r.shows;
    EXPECT_EQ(provider.axes[1].visibleFrom, r.yFrom) << r.shows;
    EXPECT_EQ(provider.axes[1].visibleTo, r.yTo) << r.shows;
    EXPECT_EQ(provider.rebuilds > rebuilds, r.rebuilt) << r.shows;
    EXPECT_EQ(p.RenderCount() > renders, r.rendered) << r.shows;
    // Checked before the button is released below, as several rows end in the middle of a drag.
    EXPECT_EQ(p.state, r.state) << r.shows;
    // This holds for the row with selection enabled too, because its press lands on the vertical
    // axis.
    EXPECT_FALSE(p.hasSelection) << r.shows;
    // Ends a drag that the row left open before its panel is destroyed.
    Send(wxEVT_LEFT_UP, 0, 0);
    p.Destroy();
  }
}

TEST_F(ChartPanelTest, SelectionAndHoverPoint) {
  cChartPanel& p = MakePanel(552, 278);
  p.options.selectionEnabled = true;
  // 100 px of 500 on an axis from 0 to 1000 is 100 * 1000 / 500 = 200.
  Send(wxEVT_LEFT_DOWN, 150, 100);  // 100 px into the plot: value 200
  EXPECT_EQ(p.state, cChartPanelInteractionManager::is_Selecting);
  EXPECT_TRUE(p.hasSelection);
  EXPECT_EQ(p.selectionFrom, 200);
  int rebuilds = provider.rebuilds, renders = p.RenderCount();
  Send(wxEVT_MOTION, 700, 100);  // beyond the plot's right edge: the end of the visible range
  // While selecting, a position outside the plot is limited to the visible range, but it gives no
  // hover point.
  EXPECT_EQ(p.selectionTo, 1000);
  EXPECT_EQ(p.hoverX, -1);
  EXPECT_EQ(provider.rebuilds, rebuilds) << "a selection only re-renders";
  EXPECT_GT(p.RenderCount(), renders);
  Send(wxEVT_LEFT_UP, 700, 100);
  EXPECT_EQ(p.state, cChartPanelInteractionManager::is_Idle);
  EXPECT_EQ(p.SelectionLow(), 200);
  EXPECT_EQ(p.SelectionHigh(), 1000);

  renders = p.RenderCount();
  Send(wxEVT_MOTION, 100, 52);
  // The hover point is relative to the plot, whose corner is at (50, 2): (100, 52) becomes (50,
  // 50).
  EXPECT_EQ(p.hoverX, 50);
  EXPECT_EQ(p.hoverY, 50);
  EXPECT_EQ(p.RenderCount(), renders + 1);
  Send(wxEVT_MOTION, 100, 52);
  EXPECT_EQ(p.RenderCount(), renders + 1) << "nothing changed: no drawing";
  Send(wxEVT_LEAVE_WINDOW, 0, 0);
  EXPECT_EQ(p.hoverX, -1);
  EXPECT_EQ(p.hoverY, -1);
  EXPECT_EQ(p.RenderCount(), renders + 2);
  Send(wxEVT_LEAVE_WINDOW, 0, 0);
  EXPECT_EQ(p.RenderCount(), renders + 2) << "leaving again: the hover point was not set";

  rebuilds = provider.rebuilds;
  Menu(chart_ZoomToSelection);
  EXPECT_EQ(provider.axes[0].visibleFrom, 200);
  EXPECT_EQ(provider.axes[0].visibleTo, 1000);
  EXPECT_GT(provider.rebuilds, rebuilds);
  EXPECT_TRUE(p.hasSelection) << "zooming keeps the selection";

  // A new press replaces the selection and, since one was visible, re-renders at once.
  renders = p.RenderCount();
  Send(wxEVT_LEFT_DOWN, 51, 100);
  // After the zoom the plot shows 800 over 500 px, 1.6 per pixel. One pixel in is 201.6, rounded
  // to 202. Both ends start there, so the selection is empty until the mouse moves.
  EXPECT_EQ(p.selectionFrom, 202);
  EXPECT_EQ(p.selectionTo, 202);
  EXPECT_EQ(p.RenderCount(), renders + 1);
  Send(wxEVT_LEFT_UP, 51, 100);
}

TEST_F(ChartPanelTest, ContextMenuStates) {
  cChartPanel& p = MakePanel(552, 278);
  struct Row {
    int from, to;
    bool hasSelection;
    int selectionFrom, selectionTo;
    bool selectMode;
    // Zooming to the selection needs one that isn't empty, so 300 to 300 doesn't count, while the
    // mode and the visible range don't matter. Zooming in ends at the smallest span of 10, and
    // zooming out and fitting at the full range.
    bool toSelection, zoomIn, zoomOut, fit;
  } rows[] = {
      {0, 1000, false, 0, 0, true, false, true, false, false},
      {200, 400, true, 300, 300, false, false, true, true, true},
      {200, 210, true, 300, 350, true, true, false, true, true},
  };
  for (const Row& r : rows) {
    provider.axes[0].visibleFrom = r.from, provider.axes[0].visibleTo = r.to;
    // Written directly into the panel, since the menu takes its states from these fields when it
    // is built.
    p.hasSelection = r.hasSelection, p.selectionFrom = r.selectionFrom, p.selectionTo = r.selectionTo;
    p.selectMode = r.selectMode;
    const std::unique_ptr<wxMenu> menu = p.BuildContextMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 10u);
    EXPECT_EQ(menu->IsEnabled(chart_ZoomToSelection), r.toSelection) << r.from << ".." << r.to;
    EXPECT_EQ(menu->IsEnabled(chart_ZoomIn), r.zoomIn) << r.from << ".." << r.to;
    EXPECT_EQ(menu->IsEnabled(chart_ZoomOut), r.zoomOut) << r.from << ".." << r.to;
    EXPECT_EQ(menu->IsEnabled(chart_ZoomToFit), r.fit) << r.from << ".." << r.to;
    EXPECT_EQ(menu->IsChecked(chart_SelectMode), r.selectMode);
    EXPECT_EQ(menu->IsChecked(chart_ScrollMode), !r.selectMode);
    EXPECT_TRUE(menu->IsEnabled(chart_ExportCurrent) && menu->IsEnabled(chart_ExportAll));
    EXPECT_EQ(menu->GetLabelText(chart_SelectMode), "Select Mode (Double-Click to scroll)");
  }
  Menu(chart_ScrollMode);
  EXPECT_FALSE(p.selectMode);
  Menu(chart_SelectMode);
  EXPECT_TRUE(p.selectMode);
}

TEST_F(ChartPanelTest, ScrollBarMirrorsTheXAxis) {
  cChartPanelOptions options;
  options.withScrollBar = true;
  cChartPanel& p = MakePanel(552, 300, options);
  provider.axes[0].visibleFrom = 200, provider.axes[0].visibleTo = 400;
  // Changing an axis directly doesn't move the bar; it is brought into line by the update.
  p.Update();
  EXPECT_EQ(p.scrollBar->GetThumbPosition(), 200);
  EXPECT_EQ(p.scrollBar->GetThumbSize(), 200);
  EXPECT_EQ(p.scrollBar->GetRange(), 1000);
  // A page is nine tenths of the visible span, 200 * 9 / 10 = 180, so a tenth of the old view
  // stays in sight.
  EXPECT_EQ(p.scrollBar->GetPageSize(), 180);
  EXPECT_EQ(p.scrollBar->GetPosition().x, p.PlotLeft());
  EXPECT_EQ(p.scrollBar->GetSize().GetWidth(), p.PlotWidth());
}

// Probes of the back buffer: y 10 lies near the plot's top, where the background is (240, 240, 240).
TEST_F(ChartPanelTest, RenderedPicture) {
  // Allows 8 per colour channel, because gradient and drawing don't hit the named colours exactly.
  auto near = [](const wxColour& c, int r, int g, int b) {
    return std::abs(c.Red() - r) <= 8 && std::abs(c.Green() - g) <= 8 && std::abs(c.Blue() - b) <= 8;
  };
  // Has to be set before the panel is made, as its size event already rebuilds the series.
  provider.withData = false;
  cChartPanel& empty = MakePanel(800, 300);
  EXPECT_TRUE(near(Pixel(300, 4), 240, 240, 240)) << "the gradient's top";
  EXPECT_TRUE(near(Pixel(300, 272), 255, 255, 255)) << "the gradient's bottom";
  EXPECT_LT(Pixel(300, 2).Red(), 160) << "the frame";
  for (int y = 0; y < 300; y += 3)
    for (int x = 3; x < 47; ++x) ASSERT_EQ(Pixel(x, y), *wxWHITE) << "no labels without data: " << x << "," << y;
  for (int y = 0; y < 300; y += 7) EXPECT_EQ(Pixel(700, y), *wxWHITE) << "beyond twice the height";
  empty.Destroy();

  provider.withData = true;
  // The red of 255 + 256 must be drawn as 255: only the low eight bits count. In the bars x is the
  // centre and y the height of a segment, both in plot pixels.
  provider.fixed = {cChartSeries{{{50, 30}, {150, 10}}, false, cChartColour(255 + 256, 0, 0)},
                    cChartSeries{{{50, 40}, {150, 10}}, false, cChartColour(0, 255, 0)},
                    cChartSeries{{{50, 50}}, false, cChartColour(0, 0, 255)}};
  cChartPanel& bars = MakePanel(552, 278, {}, 1);
  // The plot starts at 50 and the first bar's centre lies 50 further. From the bottom up, red
  // fills 0 to 30, green 30 to 70 and blue 70 to 120, so the probes at 15, 50 and 95 each fall
  // well inside one segment and 125 lies above the stack.
  const int centre = 50 + 50, bottom = bars.PlotBottom();
  EXPECT_TRUE(near(Pixel(centre, bottom - 15), 255, 0, 0)) << "series 0 at the bottom";
  EXPECT_TRUE(near(Pixel(centre, bottom - 50), 0, 255, 0)) << "series 1 on it";
  EXPECT_TRUE(near(Pixel(centre, bottom - 95), 0, 0, 255)) << "series 2 on top";
  EXPECT_FALSE(near(Pixel(centre, bottom - 125), 0, 0, 255)) << "nothing above the sum";
  // The second bar is centred at 50 + 150 = 200. Its centres are 100 px apart, and a width of 80
  // reaches 40 to either side, so 30 is inside. Its segments are only 10 high each and end at 20.
  EXPECT_TRUE(near(Pixel(200 - 30, bottom - 5), 255, 0, 0)) << "bar 2 is 80 px wide around 200";
  EXPECT_TRUE(near(Pixel(200 + 30, bottom - 15), 0, 255, 0));
  EXPECT_FALSE(near(Pixel(200, bottom - 25), 0, 0, 255)) << "a shorter series ends the second stack";

  // A selection from 200 to 600 of 0..1000: x 100 to 300 of the plot.
  provider.fixed.clear();
  bars.seriesStyle = 0;
  // The ends are given in reverse order, as after a drag to the left; the picture must be the same
  // as for 200 to 600.
  bars.hasSelection = true, bars.selectionFrom = 600, bars.selectionTo = 200;
  bars.Update();
  const int left = bars.PlotLeft();
  // Value 200 lies at pixel 100 of the plot. The probes stand just outside and inside the edges,
  // at 97 and 102, and at 302 past the right edge at 300.
  EXPECT_EQ(Pixel(left + 99, 10), *wxWHITE) << "the white column at the selection's left edge";
  EXPECT_TRUE(near(Pixel(left + 97, 10), 240, 240, 240));
  EXPECT_GT(Pixel(left + 102, 10).Blue(), Pixel(left + 102, 10).Red() + 80) << "the selection's blue";
  EXPECT_TRUE(near(Pixel(left + 302, 10), 240, 240, 240));
  // Here the selection's edges coincide with the plot's, so the blue has to reach from its first
  // pixels to its last.
  bars.selectionFrom = 0, bars.selectionTo = 1000;
  bars.Update();
  for (int x : {left + 1, left + 240, left + 498})
    EXPECT_GT(Pixel(x, 10).Blue(), Pixel(x, 10).Red() + 80) << "whole range selected: " << x;
  qvtest::SaveScreenshot(*frame, "chartpanel");
}

TEST_F(ChartPanelTest, SqueezedPlotDrawsBackgroundAndFrameOnly) {
  cChartPanel& p = MakePanel(40, 20);
  // The width would be 40 - 50 - 2 = -12, and the height is negative as well, so the drawing has
  // to cope with sizes below zero.
  EXPECT_LE(p.PlotWidth(), 0);
  EXPECT_TRUE(p.BackBuffer().IsOk());
  EXPECT_EQ(p.BackBuffer().GetSize(), wxSize(40, 20));
  // A bitmap of size zero is not valid in wxWidgets, so even an empty client area must leave the
  // panel with a usable buffer.
  p.SetSize(0, 0, 0, 0);
  p.Update();
  EXPECT_TRUE(p.BackBuffer().IsOk());
}

}  // namespace chartpanel_guitest

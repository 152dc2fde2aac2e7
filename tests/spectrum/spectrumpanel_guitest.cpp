// The spectrum plot on the display: its geometry from the measured text height, the mouse, wheel, scroll and
// menu cases through synthetic events (each checked on the visible windows, the selection, the hover point
// and whether the plot rebuilt or only redrew), and probes of the back buffer.
#include "spectrum/spectrumpanel.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include "data/spectrum.h"
#include "spectrum/chartpanel.h"
#include "tests/ui/support/modaltest.h"

namespace spectrumpanel_guitest {

// The page the plot sits on, keeping what the plot hands it.
struct cOwnerPage : wxPanel, cSpectrumPlotOwner {
  explicit cOwnerPage(wxWindow* parent) : wxPanel(parent) {}
  void SetSelectedComment(const wxString& text) override { comments.push_back(text.utf8_string()); }
  void ExportSpectrumList() override { ++exports; }
  std::vector<std::string> comments;
  int exports = 0;
};

// 401 samples from 400 nm on, one a nanometre, rising to 4000.
cSpectrum Ramp() {
  // The coefficients give 400 + i nm, so the curve covers 400 to 800 nm and leaves 50 nm free at
  // both ends of the 350 to 850 nm axis. The peak of 4000 puts the top of the value axis at 4400,
  // which the y expectations below rely on.
  std::vector<int32_t> samples(401);
  for (int i = 0; i <= 400; ++i) samples[size_t(i)] = 10 * i;
  return cSpectrum(1000, "", "", samples, {400, 1, 0, 0, 0, 0}, 10000, 1, 1, 0, 0);
}

// Puts a plot on a real frame and drives it without a user. Events are handed to the handlers
// directly, so their effects are complete when a helper returns, and tests can read the panel's
// fields and counters at once. Pixel tests look at the back buffer, not at the screen.
class SpectrumPanelTest : public ::testing::Test {
 protected:
  SpectrumPanelTest() : frame(new wxFrame(nullptr, wxID_ANY, "spectrum", wxDefaultPosition, wxSize(1000, 700))) {
    page = new cOwnerPage(frame);
    page->SetSize(0, 0, 950, 650);
    frame->Show();
    provider = new cSpectrumChartDataProvider;
    panel = new cSpectrumPanel(page, provider);
  }
  ~SpectrumPanelTest() override {
    // A top-level window's Destroy only schedules the deletion for later. Destroying the children
    // first removes the page and the plot now, before the next test sets up its own.
    frame->DestroyChildren();
    frame->Destroy();
  }
  // The metrics of a 21 px text line, at the given client size.
  void Layout(int width, int height, bool metricsOf21 = true) {
    // Fixed metrics make the pixel expectations independent of the installed font. They follow the
    // same rules as the measured ones, with fractions cut off: 1.7 * 21 gives 35, 5 * 21 gives
    // 105, 3.5 * 21 gives 73 and 21 / 3 gives 7.
    if (metricsOf21) {
      panel->textHeight = 21;
      panel->margin = 35, panel->axisWidth = 105, panel->xAxisHeight = 73, panel->tickLength = 7;
    }
    panel->SetSize(0, 0, width, height);
    // SetSize need not cause a size event when the size stays the same, but new metrics still need
    // a new layout. Sending the event here also makes sure the layout is done on return.
    wxSizeEvent size(panel->GetSize(), panel->GetId());
    size.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(size);
  }
  // Coordinates are relative to the panel, not to the plot area inside it.
  void Send(wxEventType type, int x, int y) {
    wxMouseEvent event(type);
    event.m_x = x, event.m_y = y;
    event.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(event);
  }
  // The event carries no position, so a zoom takes its centre from the motion sent before. A
  // rotation of 120 equals the wheel delta and is one full notch.
  void Wheel(int rotation, bool horizontal = false) {
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    event.m_wheelRotation = rotation, event.m_wheelDelta = 120;
    event.m_wheelAxis = horizontal ? wxMOUSE_WHEEL_HORIZONTAL : wxMOUSE_WHEEL_VERTICAL;
    panel->OnMouseWheel(event);
  }
  void Menu(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(panel);
    panel->GetEventHandler()->ProcessEvent(event);
  }
  // The position is the distance of the window's left end from the axis minimum in thousandths of
  // a nanometre, so 250000 stands for 600 nm.
  void Scroll(int position) {
    wxScrollEvent event(wxEVT_SCROLL_THUMBTRACK, panel->scrollBar->GetId(), position, wxHORIZONTAL);
    event.SetEventObject(panel->scrollBar);
    panel->scrollBar->GetEventHandler()->ProcessEvent(event);
  }
  // The back buffer as last drawn, copied out through a blit: the bitmap selected into the buffer may keep an
  // older picture for a conversion.
  wxColour Pixel(int x, int y) {
    // Copying and converting the buffer is slow and tests probe thousands of pixels, so one copy
    // serves until the panel has counted another drawing. A change to the panel's fields alone
    // therefore never shows here.
    if (imageDraw != panel->drawCount) {
      const wxSize size = panel->GetBufferSize();
      wxBitmap copy(size.x, size.y, 24);
      {
        // The inner scope ends the DC's hold on the bitmap before the bitmap is converted.
        wxMemoryDC dc(copy);
        dc.Blit(0, 0, size.x, size.y, const_cast<wxMemoryDC*>(&panel->BackBuffer()), 0, 0);
      }
      image = copy.ConvertToImage();
      imageDraw = panel->drawCount;
    }
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
  }
  wxImage image;
  // The draw count that image belongs to; -1 means that nothing has been copied yet.
  int imageDraw = -1;
  // Whether a pixel of the 3 x 3 around (x, y) passes: one-pixel lines of the anti-aliased context may fall
  // between two pixels.
  template <class Test>
  bool Near(int x, int y, Test test) {
    // Pixel is called without a bounds check, so x and y have to stay at least one pixel inside
    // the buffer.
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (test(Pixel(x + dx, y + dy))) return true;
    return false;
  }

  qvtest::cModalGuard guard;
  wxFrame* frame;
  cOwnerPage* page;
  cSpectrumChartDataProvider* provider;
  cSpectrumPanel* panel;
};

// Two passes: first the metrics are compared with the height the comment field really has,
// whatever the font, then the fixed metrics give exact rectangles.
TEST_F(SpectrumPanelTest, GeometryFollowsTheTextHeight) {
  const int h = panel->commentField->GetSize().GetHeight();
  EXPECT_EQ(panel->textHeight, h);
  EXPECT_EQ(panel->margin, int(1.7 * h));
  EXPECT_EQ(panel->axisWidth, 5 * h);
  EXPECT_EQ(panel->xAxisHeight, int(3.5 * h));
  EXPECT_EQ(panel->tickLength, h / 3);
  Layout(800, 500, false);
  EXPECT_EQ(panel->PlotLeft(), int(1.7 * h) + 5 * h);
  EXPECT_EQ(panel->GetPlotWidth(), 800 - 2 * int(1.7 * h) - 5 * h);

  Layout(800, 500);
  // From the fixed metrics: the left edge is 35 + 105 = 140, the width 800 - 2 * 35 - 105 = 625,
  // the height 500 - 2 * 35 - 73 = 357 and the bottom 35 + 357 = 392.
  EXPECT_EQ(panel->PlotLeft(), 140);
  EXPECT_EQ(panel->GetPlotWidth(), 625);
  EXPECT_EQ(panel->PlotTop(), 35);
  EXPECT_EQ(panel->PlotHeight(), 357);
  EXPECT_EQ(panel->PlotBottom(), 392);
  EXPECT_EQ(panel->headerField->GetRect(), wxRect(140, 12, 315, 21));
  EXPECT_EQ(panel->commentField->GetRect(), wxRect(457, 12, 625, 21));
  const wxRect bar = panel->scrollBar->GetRect();
  EXPECT_EQ(bar.x, 140);
  EXPECT_EQ(bar.width, 625);
  // GetBottom is the last row inside the rectangle, so 499 means that the bar ends flush with the
  // 500 px panel.
  EXPECT_EQ(bar.GetBottom(), 499);
  EXPECT_EQ(provider->axes[0].name, L"Wavelength");

  // The areas include their edges and overlap there: the plot's left edge also belongs to the y
  // axis, its bottom edge also to the x axis. One pixel further, as at 766, nothing is hit. Which
  // area wins on a shared edge is for the press handling to decide, as the cases of the next test
  // show.
  struct Row {
    int x, y;
    bool plot, xAxis, yAxis;
  } rows[] = {
      {140, 35, true, false, true},    {765, 392, true, true, false},  {766, 200, false, false, false},
      {400, 392, true, true, false},   {400, 499, false, true, false}, {139, 499, false, false, false},
      {20, 200, false, false, true},   {20, 34, false, false, false},  {20, 393, false, false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(panel->IsInPlotArea(r.x, r.y), r.plot) << r.x << "," << r.y;
    EXPECT_EQ(panel->IsInXAxisArea(r.x, r.y), r.xAxis) << r.x << "," << r.y;
    EXPECT_EQ(panel->HitYAxis(r.x, r.y) != nullptr, r.yAxis) << r.x << "," << r.y;
  }
}

// Each row sets up a window, plays its steps and compares the result. Across 500000 to 600000 one
// pixel is 160 units, so a drag by -63 px moves the window by 10080; across the full range it is
// 800, so a press at 265 lies at 350000 + 125 * 800 = 450000. On the y axis 35 px are 35 * 4400 /
// 357, about 431.
TEST_F(SpectrumPanelTest, MouseWheelScrollAndMenuCases) {
  enum eKind { k_Down, k_Up, k_DoubleClick, k_Move, k_Wheel, k_HorizontalWheel, k_Leave, k_Menu, k_Scroll };
  // For mouse steps a and b are the panel coordinates; a wheel step keeps its rotation in a, a
  // menu step its command and a scroll step its position.
  struct Step {
    eKind kind;
    int a = 0, b = 0;
  };
  // Plot 140..765 x 35..392 (625 x 357); x shows from..to, y 0..4400.
  struct Row {
    const char* shows;
    // Zooming keeps the value under the pointer in place. At 265 the pointer stands a fifth into
    // the plot, at 450000; a wheel notch cuts the span from 500000 to 400000, so the window starts
    // at 450000 - 80000 = 370000. The menu uses other factors: 0.67 inwards and 1.5 outwards.
    int from, to;
    bool selectMode;
    std::vector<Step> steps;
    int wantFrom, wantTo, wantYFrom, wantYTo;
    bool selection;
    // Compared only where a selection is expected. A selection may have no width: a plain click
    // leaves both ends at the same wavelength. Zooming to one narrower than 10000 widens it about
    // its middle, so 450000 to 454000 shows 447000 to 457000.
    int selLow, selHigh;
    // A rebuild computes the points anew and is due when a window changes; a new hover point or
    // selection needs only a redraw. Both stay false where a step has no effect.
    bool rebuilt, redrawn;
  } rows[] = {
      {"a press below the plot pans in select mode", 500000, 600000, true,
       {{k_Down, 400, 450}, {k_Move, 337, 450}}, 510080, 610080, 0, 4400, false, 0, 0, true, true},
      {"a press in the plot pans in scroll mode", 500000, 600000, false,
       {{k_Down, 400, 200}, {k_Move, 463, 200}}, 489920, 589920, 0, 4400, false, 0, 0, true, true},
      {"a press in the plot selects in select mode", 350000, 850000, true,
       {{k_Down, 265, 200}, {k_Move, 390, 200}, {k_Up, 390, 200}}, 350000, 850000, 0, 4400, true, 450000, 550000,
       false, true},
      {"the selection stops at the plot's edge", 350000, 850000, true,
       {{k_Down, 265, 200}, {k_Move, 900, 200}}, 350000, 850000, 0, 4400, true, 450000, 850000, false, true},
      {"a press left of the plot drags the y axis down", 350000, 850000, true,
       {{k_Down, 60, 200}, {k_Move, 60, 235}}, 350000, 850000, 431, 4831, false, 0, 0, true, true},
      {"a press on the plot's left edge drags the y axis in select mode", 350000, 850000, true,
       {{k_Down, 140, 200}, {k_Move, 140, 235}}, 350000, 850000, 431, 4831, false, 0, 0, true, true},
      {"and pans in scroll mode", 500000, 600000, false,
       {{k_Down, 140, 200}, {k_Move, 77, 200}}, 510080, 610080, 0, 4400, false, 0, 0, true, true},
      {"panning stops at the end of the range and keeps the span", 750000, 850000, true,
       {{k_Down, 400, 450}, {k_Move, 100, 450}}, 750000, 850000, 0, 4400, false, 0, 0, false, false},
      {"a double click then a drag pans in select mode", 500000, 600000, true,
       {{k_Down, 400, 200}, {k_Up, 400, 200}, {k_DoubleClick, 400, 200}, {k_Move, 337, 200}}, 510080, 610080, 0,
       4400, true, 541600, 541600, true, true},
      {"a click without movement leaves an empty selection", 350000, 850000, true,
       {{k_Down, 265, 200}, {k_Up, 265, 200}}, 350000, 850000, 0, 4400, true, 450000, 450000, false, false},
      {"a wheel notch forward over the plot zooms in about the pointer", 350000, 850000, true,
       {{k_Move, 265, 200}, {k_Wheel, 120}}, 370000, 770000, 0, 4400, false, 0, 0, true, true},
      {"half a notch zooms out", 500000, 600000, true, {{k_Move, 452, 200}, {k_Wheel, 60}}, 487520, 612520, 0, 4400,
       false, 0, 0, true, true},
      {"the horizontal wheel does nothing", 500000, 600000, true, {{k_Move, 452, 200}, {k_HorizontalWheel, 120}},
       500000, 600000, 0, 4400, false, 0, 0, false, true},
      {"a wheel notch over the y axis zooms it about the pointer", 350000, 850000, true,
       {{k_Move, 60, 392}, {k_Wheel, 120}}, 350000, 850000, 0, 3520, false, 0, 0, true, true},
      {"the wheel outside every area does nothing", 500000, 600000, true, {{k_Move, 20, 450}, {k_Wheel, 120}},
       500000, 600000, 0, 4400, false, 0, 0, false, false},
      {"the scroll bar moves the window", 500000, 600000, true, {{k_Scroll, 250000}}, 600000, 700000, 0, 4400,
       false, 0, 0, true, true},
      {"scrolling to where the window is does nothing", 500000, 600000, true, {{k_Scroll, 150000}}, 500000,
       600000, 0, 4400, false, 0, 0, false, false},
      {"zoom in from the menu", 350000, 850000, true, {{k_Move, 452, 200}, {k_Menu, chart_ZoomIn}}, 432368, 767368,
       0, 4400, false, 0, 0, true, true},
      {"zoom out from the menu", 500000, 600000, true, {{k_Move, 452, 200}, {k_Menu, chart_ZoomOut}}, 475040,
       625040, 0, 4400, false, 0, 0, true, true},
      {"zoom all out", 500000, 600000, true, {{k_Menu, chart_ZoomToFit}}, 350000, 850000, 0, 4400, false, 0, 0,
       true, true},
      {"zoom all out with everything shown does nothing", 350000, 850000, true, {{k_Menu, chart_ZoomToFit}},
       350000, 850000, 0, 4400, false, 0, 0, false, false},
      {"zoom to a selection narrower than the minimum span widens it", 350000, 850000, true,
       {{k_Down, 265, 200}, {k_Move, 270, 200}, {k_Up, 270, 200}, {k_Menu, chart_ZoomToSelection}}, 447000,
       457000, 0, 4400, true, 450000, 454000, true, true},
      {"leaving with the crosshair shown redraws once without it", 500000, 600000, true,
       {{k_Move, 452, 200}, {k_Leave}}, 500000, 600000, 0, 4400, false, 0, 0, false, true},
  };
  Layout(800, 500);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.shows);
    // Loading resets the value axis to 0..4400 but leaves the wavelength window alone, so that one
    // is set by hand. With the mode, selection, hover point and state also put back, no row
    // depends on the one before.
    provider->LoadSpectrum(Ramp());
    cSpectrumAxis& x = provider->axes[0];
    x.SetVisibleRange(r.from, r.to);
    panel->selectMode = r.selectMode;
    panel->hasSelection = false;
    panel->hoverX = panel->hoverY = -1;
    panel->state = cSpectrumPanel::is_Idle;
    panel->Update();
    if (r.steps.front().kind != k_Move || r.steps.size() != 2 || r.steps[1].kind == k_Leave) {
      // Steps that need the pointer somewhere start from a motion outside every area.
      Send(wxEVT_MOTION, 799, 10);
    }
    // Read after the setup and the opening motion, so that the counters show only what the steps
    // themselves caused.
    const int rebuilds = panel->rebuildCount, draws = panel->drawCount;
    for (const Step& s : r.steps) {
      switch (s.kind) {
        case k_Down: Send(wxEVT_LEFT_DOWN, s.a, s.b); break;
        case k_Up: Send(wxEVT_LEFT_UP, s.a, s.b); break;
        case k_DoubleClick: Send(wxEVT_LEFT_DCLICK, s.a, s.b); break;
        case k_Move: Send(wxEVT_MOTION, s.a, s.b); break;
        case k_Wheel: Wheel(s.a); break;
        case k_HorizontalWheel: Wheel(s.a, true); break;
        case k_Leave: Send(wxEVT_LEAVE_WINDOW, 0, 0); break;
        case k_Menu: Menu(s.a); break;
        case k_Scroll: Scroll(s.a); break;
      }
    }
    // Rows that end with the button down leave the mouse captured, which would carry over into the
    // next row. The check is needed because releasing a mouse that is not captured is an error in
    // wxWidgets.
    if (panel->HasCapture()) panel->ReleaseMouse();
    EXPECT_EQ(x.visibleFrom, r.wantFrom);
    EXPECT_EQ(x.visibleTo, r.wantTo);
    EXPECT_EQ(provider->axes[1].visibleFrom, r.wantYFrom);
    EXPECT_EQ(provider->axes[1].visibleTo, r.wantYTo);
    EXPECT_EQ(panel->hasSelection, r.selection);
    if (r.selection) {
      EXPECT_EQ(panel->SelectionLow(), r.selLow);
      EXPECT_EQ(panel->SelectionHigh(), r.selHigh);
    }
    EXPECT_EQ(panel->rebuildCount > rebuilds, r.rebuilt);
    EXPECT_EQ(panel->drawCount > draws, r.redrawn);
  }
}

// The hover point is kept relative to the plot's top left corner: 300 - 140 = 160 and 100 - 35 =
// 65. A value of -1 in both means that there is no crosshair.
TEST_F(SpectrumPanelTest, HoverPointAndTheScrollBar) {
  Layout(800, 500);
  provider->LoadSpectrum(Ramp());
  Send(wxEVT_MOTION, 300, 100);
  EXPECT_EQ(panel->hoverX, 160);
  EXPECT_EQ(panel->hoverY, 65);
  const int draws = panel->drawCount;
  Send(wxEVT_MOTION, 300, 100);
  EXPECT_EQ(panel->drawCount, draws) << "an unchanged hover point draws nothing";
  Send(wxEVT_MOTION, 20, 20);
  EXPECT_EQ(panel->hoverX, -1);
  EXPECT_EQ(panel->hoverY, -1);
  const int left = panel->drawCount;
  Send(wxEVT_LEAVE_WINDOW, 0, 0);
  EXPECT_EQ(panel->drawCount, left) << "leaving without a crosshair draws nothing";

  provider->axes[0].SetVisibleRange(500000, 600000);
  panel->Update();
  // The scroll bar works in axis units from the axis minimum: 500000 - 350000 = 150000. Its thumb
  // is as long as the visible span, and a page is nine tenths of that, so a tenth stays in view
  // when paging.
  EXPECT_EQ(panel->scrollBar->GetThumbPosition(), 150000);
  EXPECT_EQ(panel->scrollBar->GetThumbSize(), 100000);
  EXPECT_EQ(panel->scrollBar->GetRange(), 500000);
  EXPECT_EQ(panel->scrollBar->GetPageSize(), 90000);
}

// With the full range shown there is nothing to zoom out to. In the second row the span of 10000
// is already the minimum, so zooming in is off instead.
TEST_F(SpectrumPanelTest, ContextMenuEntries) {
  Layout(800, 500);
  provider->LoadSpectrum(Ramp());
  struct Row {
    int from, to;
    bool selection, selectMode;
    bool zoomSelection, zoomIn, zoomOut;
  } rows[] = {
      {350000, 850000, false, true, false, true, false},
      {500000, 510000, true, false, true, false, true},
  };
  for (const Row& r : rows) {
    provider->axes[0].SetVisibleRange(r.from, r.to);
    panel->hasSelection = r.selection;
    // The bounds are set in both rows, so the first also shows that hasSelection alone decides
    // whether the selection entry is enabled.
    panel->selectionFrom = 500000, panel->selectionTo = 505000;
    panel->selectMode = r.selectMode;
    // The menu is built without being popped up, which would wait for the user; the caller owns
    // it.
    const std::unique_ptr<wxMenu> menu = panel->BuildContextMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 10u);
    EXPECT_EQ(menu->GetLabelText(chart_ZoomToFit), "Zoom all out");
    EXPECT_EQ(menu->IsEnabled(chart_ZoomToSelection), r.zoomSelection);
    EXPECT_EQ(menu->IsEnabled(chart_ZoomIn), r.zoomIn);
    EXPECT_EQ(menu->IsEnabled(chart_ZoomOut), r.zoomOut);
    EXPECT_EQ(menu->IsEnabled(chart_ZoomToFit), r.zoomOut);
    EXPECT_EQ(menu->IsChecked(chart_SelectMode), r.selectMode);
    EXPECT_EQ(menu->IsChecked(chart_ScrollMode), !r.selectMode);
    EXPECT_TRUE(menu->IsEnabled(chart_ExportCurrent) && menu->IsEnabled(chart_ExportAll));
  }
  Menu(chart_ScrollMode);
  EXPECT_FALSE(panel->selectMode);
  Menu(chart_SelectMode);
  EXPECT_TRUE(panel->selectMode);
  // The panel holds just one spectrum, so exporting the whole list is passed on to the owner page.
  Menu(chart_ExportAll);
  EXPECT_EQ(page->exports, 1);
}

TEST_F(SpectrumPanelTest, TextsAndCommentEdits) {
  Layout(800, 500);
  panel->SetTexts("2026-01-02 03:04:05; Sensor", "first");
  EXPECT_EQ(panel->headerField->GetValue(), "2026-01-02 03:04:05; Sensor");
  EXPECT_EQ(panel->commentField->GetValue(), "first");
  panel->SetTexts("2026-01-02 03:04:05; Sensor", "first");
  EXPECT_TRUE(page->comments.empty()) << "texts set by the page are no edits";
  // SetValue sends a text event just as typing does, so it can stand for an edit. SetTexts must
  // fill the fields without such an event, or the page would get its own text back as a comment
  // change.
  panel->commentField->SetValue("typed");
  EXPECT_EQ(page->comments, std::vector<std::string>{"typed"});
}

TEST_F(SpectrumPanelTest, BackBufferProbes) {
  Layout(800, 500);
  const int left = 140, top = 35, right = 765, bottom = 392;
  // Equal channels below 245 leave out the white background. The limits are wide because
  // anti-aliasing blends thin lines with what lies beneath them.
  auto grey = [](const wxColour& c) { return c.Red() == c.Green() && c.Green() == c.Blue() && c.Red() < 245; };
  auto black = [](const wxColour& c) { return c.Red() < 130 && c.Green() < 130 && c.Blue() < 130; };
  auto blue = [](const wxColour& c) { return c.Blue() > 200 && c.Red() < 200; };

  panel->Update();
  // The empty plot: a black frame and a light grey cross, nothing else.
  EXPECT_TRUE(Near(left, 200, black));
  EXPECT_TRUE(Near(400, bottom, black));
  EXPECT_TRUE(Near((left + right) / 2, (top + bottom) / 2, grey));
  // Before the first spectrum is loaded, the y axis must not show numbers that no data stands
  // behind.
  EXPECT_EQ(Pixel(60, 200), *wxWHITE) << "no labels left of the plot";

  provider->LoadSpectrum(Ramp());
  provider->axes[0].SetVisibleRange(500000, 600000);
  panel->Update();
  panel->hasSelection = true;
  panel->selectionFrom = 300000, panel->selectionTo = 900000;
  // The fields were written directly, so a drawing has to be asked for. It also moves the draw
  // count, without which Pixel would go on answering from the old copy.
  panel->ClearBuffer();
  // The band covers the plot and stops at its edges.
  EXPECT_TRUE(blue(Pixel(left + 3, 100)));
  EXPECT_TRUE(blue(Pixel(right - 3, 100)));
  EXPECT_FALSE(blue(Pixel(right + 3, 100)));
  EXPECT_FALSE(blue(Pixel(left - 3, 100)));
  // Both ends lie left of the window, which starts at 500000, so both are cut to the plot's left
  // edge.
  panel->selectionFrom = 400000, panel->selectionTo = 450000;
  panel->ClearBuffer();
  EXPECT_FALSE(blue(Pixel(left + 3, 100))) << "a band left of the window has no width";

  // The crosshair snaps to a drawn point 29 px away, not to one 30 px away.
  panel->hasSelection = false;
  // Collects the columns where red clearly outweighs green, which marks the crosshair. Starting
  // and ending one pixel inside the plot keeps the frame out.
  auto redColumns = [&](int y) {
    std::vector<int> columns;
    for (int x = left + 1; x < right; ++x) {
      const wxColour c = Pixel(x, y);
      if (c.Red() > c.Green() + 60) columns.push_back(x);
    }
    return columns;
  };
  for (int distance : {29, 30}) {
    panel->Update();
    // Placed after Update, whose rebuild would replace it with the spectrum's own points. The y of
    // a point counts from the bottom, so 357 - 150 is level with a pointer 150 px below the top,
    // and the distance is purely horizontal.
    provider->series.assign(1, cSpectrumSeries{{{300.0 + distance, 357 - 150.0}}, false, cChartColour()});
    panel->hoverX = panel->hoverY = -1;
    Send(wxEVT_MOTION, left + 300, top + 150);
    // Probed 100 px above the pointer, where only the vertical line of the crosshair can be red.
    const std::vector<int> columns = redColumns(top + 50);
    ASSERT_FALSE(columns.empty()) << distance;
    const int want = left + (distance == 29 ? 329 : 300);
    EXPECT_LE(std::abs(columns.front() - want), 1) << distance;
  }
}

}  // namespace spectrumpanel_guitest

namespace spectrumpanel_guitest {

// A hover draws again only around the crosshair: what it leaves there must be what a whole drawing gives, with
// the curve and the frame over the crosshair, and nothing of an earlier crosshair may stay behind.
TEST_F(SpectrumPanelTest, HoverRedrawsOnlyAroundTheCrosshair) {
  Layout(800, 500);
  const int left = 140, top = 35, right = 765, bottom = 392;
  // A zigzag that crosses every row and column of the plot many times, and one level run at y = 200.
  std::vector<int32_t> samples(401);
  // Samples 150 to 249 form the level run from 550 to 649 nm. At 1.25 px a nanometre it spans
  // about x = 390 to 513, which is why the probes at 420, 440 and 460 fall on it.
  for (int i = 0; i <= 400; ++i) samples[size_t(i)] = i >= 150 && i < 250 ? 2000 : (i * 37) % 400 * 10;
  provider->LoadSpectrum(cSpectrum(1000, "", "", samples, {400, 1, 0, 0, 0, 0}, 10000, 1, 1, 0, 0));
  // Without snapping the crosshair stays exactly at the pointer, and the strips checked below can
  // be counted from the event's coordinates.
  panel->snapToPoint = false;
  panel->Update();
  const auto picture = [&] {
    // Called only for its side effect: it renews image if the panel has drawn since the last copy.
    Pixel(0, 0);
    return image.Copy();
  };
  // Taken before the first hover, this is the whole drawing without a crosshair that later
  // pictures are measured against.
  const wxImage plain = picture();
  // The anti-aliasing of a drawing limited to a strip may round an edge pixel a level or two otherwise.
  const auto same = [&](const wxImage& a, int x, int y) {
    const auto near = [](unsigned char p, unsigned char q) { return std::abs(int(p) - int(q)) <= 3; };
    return near(a.GetRed(x, y), plain.GetRed(x, y)) && near(a.GetGreen(x, y), plain.GetGreen(x, y)) &&
           near(a.GetBlue(x, y), plain.GetBlue(x, y));
  };
  const auto red = [](const wxImage& a, int x, int y) { return a.GetRed(x, y) > a.GetGreen(x, y) + 60; };
  // The level run lies on one row between these columns.
  int levelY = -1;
  // Takes the first row from the top in which all three columns are dark. The zigzag cannot be
  // mistaken for it, as the columns lie inside the level run.
  for (int y = top + 1; y < bottom && levelY < 0; ++y)
    if (plain.GetRed(420, y) < 60 && plain.GetRed(440, y) < 60 && plain.GetRed(460, y) < 60) levelY = y;
  ASSERT_GT(levelY, 0);

  struct Row {
    // The second position is one pixel beside the first, so old and new strips overlap; the third
    // puts the horizontal line on the level run's row; the last is 5 px from the plot's top and
    // right edges, where the strip meets the frame.
    int x, y;
  } rows[] = {{440, 300}, {441, 120}, {300, levelY}, {760, 40}};
  int previousX = -1, previousY = -1;
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    Send(wxEVT_MOTION, r.x, r.y);
    const wxImage now = picture();
    int redInColumn = 0, redInRow = 0;
    // The one-pixel line may fall on either of two neighbouring columns. Only half of its length
    // is asked for, because the curve is drawn over it and hides parts.
    for (int y = top + 1; y < bottom; ++y) redInColumn += red(now, r.x, y) || red(now, r.x - 1, y);
    for (int x = left + 1; x < right; ++x) redInRow += red(now, x, r.y) || red(now, x, r.y - 1);
    EXPECT_GT(redInColumn, (bottom - top) / 2);
    EXPECT_GT(redInRow, (right - left) / 2);
    // Two columns and rows beside the crosshair are drawn again from the curve's nearby segments alone.
    for (int y = top - 3; y <= bottom + 3; ++y)
      for (int x : {r.x - 2, r.x + 2})
        if (std::abs(y - r.y) > 2) {
          // Rows within 2 px of the pointer are left out, as the horizontal line runs through them
          // and differs rightly from the plain picture.
          EXPECT_TRUE(same(now, x, y)) << x << "," << y;
        }
    for (int x = left - 3; x <= right + 3; ++x)
      for (int y : {r.y - 2, r.y + 2})
        if (std::abs(x - r.x) > 2) {
          EXPECT_TRUE(same(now, x, y)) << x << "," << y;
        }
    // The frame lies over the crosshair's ends.
    EXPECT_FALSE(red(now, r.x, top) || red(now, r.x - 1, top));
    EXPECT_FALSE(red(now, r.x, bottom) || red(now, r.x - 1, bottom));
    // The old crosshair is gone.
    if (previousX >= 0) {
      // Where the strips of the new crosshair cross the old ones, red is allowed again, so these
      // pixels say nothing about remains.
      const auto inNewStrips = [&](int x, int y) { return std::abs(x - r.x) <= 2 || std::abs(y - r.y) <= 2; };
      for (int y = top; y <= bottom; ++y)
        for (int x = previousX - 2; x <= previousX + 2; ++x)
          if (!inNewStrips(x, y)) {
            EXPECT_TRUE(same(now, x, y)) << x << "," << y;
          }
      for (int x = left; x <= right; ++x)
        for (int y = previousY - 2; y <= previousY + 2; ++y)
          if (!inNewStrips(x, y)) {
            EXPECT_TRUE(same(now, x, y)) << x << "," << y;
          }
    }
    previousX = r.x, previousY = r.y;
  }
  // Over the level run the curve covers the crosshair's horizontal line.
  Send(wxEVT_MOTION, 430, levelY);
  const wxImage onLevel = picture();
  EXPECT_FALSE(red(onLevel, 440, levelY) || red(onLevel, 450, levelY));
  int redBeside = 0;
  // Ends at 379, short of the level run, where only the zigzag interrupts the line.
  for (int x = left + 1; x < 380; ++x) redBeside += red(onLevel, x, levelY) || red(onLevel, x, levelY - 1);
  EXPECT_GT(redBeside, 150) << "and shows beside it";

  // A selection set without a rebuild still shows at the next hover.
  panel->hasSelection = true;
  // The band runs from 400 to 700 nm, about x = 202 to 577, far wider than a crosshair strip. It
  // can only appear if this hover draws the whole plot again.
  panel->selectionFrom = 400000, panel->selectionTo = 700000;
  // One pixel beside the last position, because an unchanged hover point draws nothing.
  Send(wxEVT_MOTION, 431, levelY);
  const wxImage band = picture();
  int blue = 0;
  // The columns lie well inside the band. Of these 360 more than 200 must be blue; the rest leaves
  // room for the curve crossing row 100.
  for (int x = 210; x < 570; ++x) blue += band.GetBlue(x, 100) > 200 && band.GetRed(x, 100) < 200;
  EXPECT_GT(blue, 200);
}

}  // namespace spectrumpanel_guitest

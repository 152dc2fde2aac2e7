/*
 * Sets up the chart panel and keeps its picture in an off-screen bitmap. Update is the centre: the
 * provider rebuilds its data for the current plot size, the scroll bar follows the axis, and the
 * chart is drawn into a fresh bitmap. Painting merely copies that bitmap, so new data or a moved
 * axis must go through Update first. The geometry methods turn the client size and the number of
 * axes into areas that mouse positions are tested against.
 */
#include "spectrum/chartpanel.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/scrolbar.h>

// The provider is borrowed, not owned, and must outlive the panel.
cChartPanel::cChartPanel(wxWindow* parent, cChartDataProvider* provider, const cChartPanelOptions& options,
                         int seriesStyle)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "panel"),
      provider(provider),
      options(options),
      seriesStyle(seriesStyle) {
  // Tells wxWidgets that OnPaint covers the background, so it is not erased beforehand, which
  // would flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  textHeight = GetTextExtent("H").GetHeight();
  // All measures follow the font. A text height of 16 gives a wide margin of 27, axes of 80 or 48,
  // an X axis area of 56 or 24, and ticks of 5.
  const int h = textHeight;
  margin = options.wideMargin ? int(1.7 * h) : 2;
  axisWidth = options.wideAxes ? 5 * h : 3 * h;
  xAxisHeight = options.tallXAxisArea ? int(3.5 * h) : int(1.5 * h);
  tickLength = h / 3;
  if (options.withScrollBar)
    scrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                wxDefaultValidator, "scrollBar");

  Bind(wxEVT_MOTION, &cChartPanel::OnMouseMove, this);
  Bind(wxEVT_LEFT_DOWN, &cChartPanel::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &cChartPanel::OnLeftUp, this);
  Bind(wxEVT_LEFT_DCLICK, &cChartPanel::OnLeftDoubleClick, this);
  Bind(wxEVT_RIGHT_UP, &cChartPanel::OnRightUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &cChartPanel::OnMouseCaptureLost, this);
  Bind(wxEVT_ENTER_WINDOW, &cChartPanel::OnEnterWindow, this);
  Bind(wxEVT_LEAVE_WINDOW, &cChartPanel::OnLeaveWindow, this);
  Bind(wxEVT_SIZE, &cChartPanel::OnSize, this);
  Bind(wxEVT_PAINT, &cChartPanel::OnPaint, this);
  Bind(wxEVT_ERASE_BACKGROUND, &cChartPanel::OnEraseBackground, this);
  Bind(wxEVT_MENU, &cChartPanel::OnZoomToSelection, this, chart_ZoomToSelection);
  Bind(wxEVT_MENU, &cChartPanel::OnZoomIn, this, chart_ZoomIn);
  Bind(wxEVT_MENU, &cChartPanel::OnZoomOut, this, chart_ZoomOut);
  Bind(wxEVT_MENU, &cChartPanel::OnZoomToFit, this, chart_ZoomToFit);
  Bind(wxEVT_MENU, &cChartPanel::OnSelectMode, this, chart_SelectMode);
  Bind(wxEVT_MENU, &cChartPanel::OnScrollMode, this, chart_ScrollMode);
  if (scrollBar) {
    // Each kind of scrolling has its own event type. Thumb tracking is among them, so the chart
    // moves while the thumb is being dragged.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
      scrollBar->Bind(type, &cChartPanel::OnScroll, this);
  }
}

// Gives up the wheel, which OnEnterWindow may have claimed for this panel.
cChartPanel::~cChartPanel() { ReleaseWheelReceiver(); }

// At most twice the height: a client area of 1000 by 300 gives 600, one of 400 by 300 gives 400.
int cChartPanel::GetChartWidth() const {
  const wxSize client = GetClientSize();
  return std::min(client.GetWidth(), 2 * client.GetHeight());
}

int cChartPanel::GetChartHeight() const { return GetClientSize().GetHeight(); }

int cChartPanel::GetAxesWidth() const { return int(leftAxes.size() + rightAxes.size()) * axisWidth; }

int cChartPanel::GetLeftAxesWidth() const { return int(leftAxes.size()) * axisWidth; }

bool cChartPanel::IsInPlotArea(int x, int y) const {
  return PlotLeft() <= x && x <= PlotRight() && margin <= y && y <= PlotBottom();
}

// The line at PlotBottom belongs to both this area and the plot area, so the order in which a
// caller tests them decides.
bool cChartPanel::IsInXAxisArea(int x, int y) const { return PlotLeft() <= x && x <= PlotRight() && y >= PlotBottom(); }

// Everything left of the plot counts as the first left axis, so there must be at least one. On the
// right an axis is found only when it is the only one there; otherwise the result is null.
cAxis* cChartPanel::HitYAxis(int x, int y) const {
  if (x <= PlotLeft() && margin <= y && y <= PlotBottom()) return &provider->axes[size_t(leftAxes[0])];
  if (rightAxes.size() == 1 && x >= PlotRight() && y <= PlotBottom()) return &provider->axes[size_t(rightAxes[0])];
  return nullptr;
}

// The index refers to provider->axes. Another axis takes width from the plot, hence the rebuild.
void cChartPanel::AddRightAxis(int axisIndex) {
  rightAxes.push_back(axisIndex);
  Update();
}

void cChartPanel::Update() {
  // Comes first, because the scroll bar and the drawing read what the provider has rebuilt.
  provider->Rebuild(PlotWidth(), PlotHeight());
  if (scrollBar) UpdateScrollBar();
  // A panel laid out to nothing still keeps a bitmap, so that painting always has one to copy.
  const wxSize client = GetClientSize();
  backBuffer.Create(std::max(client.GetWidth(), 1), std::max(client.GetHeight(), 1));
  {
    // The block ends this DC before RenderChart runs, since a bitmap can be selected into only one
    // memory DC at a time.
    wxMemoryDC dc(backBuffer);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
  }
  RenderChart();
}

void cChartPanel::OnSize(wxSizeEvent&) {
  if (scrollBar) {
    const int height = scrollBar->GetSize().GetHeight();
    // The bar keeps its own height and is placed along the bottom edge, exactly as wide as the
    // plot.
    scrollBar->SetSize(PlotLeft(), GetClientSize().GetHeight() - height, PlotWidth(), height);
  }
  Update();
}

void cChartPanel::OnPaint(wxPaintEvent&) {
  // A paint handler must create this DC even when there is no bitmap yet to copy.
  wxPaintDC dc(this);
  if (backBuffer.IsOk()) dc.DrawBitmap(backBuffer, 0, 0);
}

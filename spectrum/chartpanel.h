// The chart widget of the algae pages: draws the series of one borrowed provider against its horizontal axis
// and a vertical axis on the left (a second on the right if added), double-buffered, and lets the user pan,
// zoom and select with the mouse, the wheel and a context menu.
//   geometry, hit tests, Update, size and paint        chartpanel.cpp
//   the mouse, the wheel, the menu and the scroll bar   chartinteraction.cpp
//   RenderChart and its text helper                     chartrender.cpp
#pragma once
#include <algorithm>
#include <memory>
#include <vector>
#include <wx/bitmap.h>
#include <wx/panel.h>

#include "core/wheelreceiver.h"
#include "spectrum/model/chartmodel.h"

class wxGraphicsContext;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;

struct cChartPanelOptions {
  bool withScrollBar = false;     // a horizontal scroll bar under the plot
  bool withCrosshair = false;     // a red crosshair follows the pointer
  bool withContextMenu = false;   // the right button's zoom and mode menu
  bool tallXAxisArea = false;     // a taller area under the plot, with the x axis's title
  bool wideAxes = false;          // wider vertical-axis columns, with their titles
  bool wideMargin = false;        // a margin of 1.7 text heights instead of 2 px
  bool selectionEnabled = false;  // a press in select mode may start a selection
};

// The layout metrics and the four sizes from which every position of the chart follows.
class cChartPanelCoordinateManager {
 public:
  virtual int GetChartWidth() const = 0;
  virtual int GetChartHeight() const = 0;
  virtual int GetAxesWidth() const = 0;
  virtual int GetLeftAxesWidth() const = 0;

  int margin = 0;       // free border on every side
  int axisWidth = 0;    // one vertical-axis label column
  int xAxisHeight = 0;  // the label area under the plot

 protected:
  ~cChartPanelCoordinateManager() = default;
};

class cChartPanelInteractionManager {
 public:
  enum eState { is_Idle = 0, is_Panning = 1, is_Selecting = 2, is_DraggingAxis = 3 };

  int pressX = 0, pressY = 0;      // the last left press
  int dragStartFrom = 0;           // visibleFrom of the dragged axis when the drag began
  int pointerX = 0, pointerY = 0;  // the last motion
  int state = is_Idle;
  cAxis* dragAxis = nullptr;  // the vertical axis being dragged
  bool selectMode = true;     // a press in the plot selects; false: it pans
  bool snapToNearestPoint = true;
};

// Menu ids of the context menu.
enum : int {
  chart_ZoomToSelection = 10001,
  chart_ZoomIn,
  chart_ZoomOut,
  chart_ZoomToFit,
  chart_SelectMode,
  chart_ScrollMode,
  chart_ExportCurrent,  // offered, handled by nobody
  chart_ExportAll,
};

class cChartPanel : public cChartPanelCoordinateManager,
                    public cChartPanelInteractionManager,
                    public wxPanel,
                    public cMouseWheelEventReceiver {
 public:
  // seriesStyle 0 draws lines, 1 stacked bars. The provider must offer two axes and outlive the panel.
  cChartPanel(wxWindow* parent, cChartDataProvider* provider, const cChartPanelOptions& options, int seriesStyle);
  ~cChartPanel() override;

  int GetChartWidth() const override;
  int GetChartHeight() const override;
  int GetAxesWidth() const override;
  int GetLeftAxesWidth() const override;
  // Rebuilds the provider's series for the plot size and renders them: every update request to the window
  // rebuilds the chart.
  void Update() override;
  void OnMouseWheel(wxMouseEvent& event) override;

  void AddRightAxis(int axisIndex);

  // The plot rectangle in client coordinates.
  int PlotLeft() const { return margin + GetLeftAxesWidth(); }
  int PlotTop() const { return margin; }
  int PlotWidth() const { return GetChartWidth() - 2 * margin - GetAxesWidth(); }
  int PlotHeight() const { return GetChartHeight() - 2 * margin - xAxisHeight; }
  int PlotRight() const { return PlotLeft() + PlotWidth(); }
  int PlotBottom() const { return PlotTop() + PlotHeight(); }
  // Bounds are inclusive; a point on the plot's bottom edge is in both areas.
  bool IsInPlotArea(int x, int y) const;
  bool IsInXAxisArea(int x, int y) const;
  cAxis* HitYAxis(int x, int y) const;

  // Draws the picture into the back buffer and repaints the window from it.
  void RenderChart();
  // The context menu as the right button shows it.
  std::unique_ptr<wxMenu> BuildContextMenu() const;

  void StartPan();
  void StartAxisDrag(cAxis* axis);
  void StartSelection();
  void ZoomXAxis(double factor);
  void ZoomYAxis(cAxis* axis, double factor);
  void ZoomToFit();
  void UpdateScrollBar();
  int SelectionLow() const { return std::min(selectionFrom, selectionTo); }
  int SelectionHigh() const { return std::max(selectionFrom, selectionTo); }

  void Redraw() { RenderChart(); }
  bool CanSelect() const { return options.selectionEnabled; }
  cAxis& XAxis() const { return provider->axes[size_t(provider->xAxisIndex)]; }

  const wxBitmap& BackBuffer() const { return backBuffer; }
  // How often the picture was drawn: tells a re-render from a rebuild, whose provider counts its own.
  int RenderCount() const { return renderCount; }

  cChartDataProvider* provider;
  cChartPanelOptions options;
  int seriesStyle;
  wxScrollBar* scrollBar = nullptr;
  int hoverX = -1, hoverY = -1;  // the pointer relative to the plot's top-left corner, -1 outside
  int textHeight = 0;
  int tickLength = 0;
  std::vector<int> leftAxes{1};
  std::vector<int> rightAxes;
  bool hasSelection = false;
  int selectionFrom = 0, selectionTo = 0;  // x axis values

 private:
  void DrawAxisTicks(wxGraphicsContext& gc, const cAxis& axis, bool left, bool right);

  void OnSize(wxSizeEvent& event);
  void OnPaint(wxPaintEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnLeftDoubleClick(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnZoomToSelection(wxCommandEvent& event);
  void OnZoomIn(wxCommandEvent& event);
  void OnZoomOut(wxCommandEvent& event);
  void OnZoomToFit(wxCommandEvent& event);
  void OnSelectMode(wxCommandEvent& event);
  void OnScrollMode(wxCommandEvent& event);

  wxBitmap backBuffer;
  int renderCount = 0;
};

// Text through a graphics context, aligned on (x, y): hAlign -1 ends at x, 0 centres, else starts there;
// vAlign -1 puts the bottom at y, 0 centres, else the top; lineOffset moves it by text heights. Rotated, the
// text reads upwards and the alignments act along and across it.
void DrawAlignedText(wxGraphicsContext& gc, const wxString& text, int x, int y, int hAlign, int vAlign, int lineOffset,
                     bool rotated);
// Sets the scroll bar to the axis's visible window within its full range, with a page of 0.9 windows;
// leaves a scroll bar alone that already shows exactly that, so that a redraw does not make it flicker.
void ShowAxisOnScrollBar(wxScrollBar& scrollBar, const cAxis& axis);
// The plot's context menu; fitText names the entry that shows the full range again.
std::unique_ptr<wxMenu> BuildPlotMenu(const cAxis& xAxis, bool selectionShown, bool selectMode, const wxString& fitText);
// The colour with full opacity, each component taken modulo 256.
wxColour ToWxColour(const cChartColour& colour);

/*
 * Connects the chart panel's events to what they do to the plot. Mouse, wheel and zoom handlers
 * pass the panel itself to the plotinteraction functions, which work on its state. The context
 * menu offers the same zooming and the choice between selecting and scrolling. The scroll bar
 * mirrors the visible part of the X axis, and moving it scrolls the axis and redraws the chart.
 */
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include "spectrum/chartpanel.h"
#include "spectrum/plotinteraction.h"

void cChartPanel::StartPan() { plotinteraction::StartPan(*this); }
void cChartPanel::StartAxisDrag(cAxis* axis) { plotinteraction::StartAxisDrag(*this, axis); }
void cChartPanel::StartSelection() { plotinteraction::StartSelection(*this); }
void cChartPanel::OnLeftDown(wxMouseEvent& event) { plotinteraction::LeftDown(*this, event.GetX(), event.GetY()); }
void cChartPanel::OnLeftDoubleClick(wxMouseEvent& event) {
  plotinteraction::LeftDoubleClick(*this, event.GetX(), event.GetY());
}
void cChartPanel::OnMouseMove(wxMouseEvent& event) { plotinteraction::MouseMove(*this, event.GetX(), event.GetY()); }
void cChartPanel::OnLeftUp(wxMouseEvent&) { plotinteraction::LeftUp(*this); }
// Once the capture is lost the button's release may never arrive here, so the drag has to end now.
void cChartPanel::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { state = is_Idle; }
void cChartPanel::OnEnterWindow(wxMouseEvent&) { SetWheelReceiver(); }
void cChartPanel::OnLeaveWindow(wxMouseEvent&) { plotinteraction::Leave(*this); }
void cChartPanel::OnMouseWheel(wxMouseEvent& event) { plotinteraction::Wheel(*this, event); }
void cChartPanel::ZoomXAxis(double factor) { plotinteraction::ZoomXAxis(*this, factor); }
void cChartPanel::ZoomYAxis(cAxis* axis, double factor) { plotinteraction::ZoomYAxis(*this, *axis, factor); }
void cChartPanel::ZoomToFit() { plotinteraction::ZoomToFit(*this); }

// The caller owns the menu. With an axis from 0 to 1000 showing 200 to 700 the span is 500:
// zooming out is possible, and zooming in as long as minimumSpan is below 500.
std::unique_ptr<wxMenu> BuildPlotMenu(const cAxis& axis, bool selectionShown, bool selectMode, const wxString& fitText) {
  const int span = axis.visibleTo - axis.visibleFrom;
  const bool canZoomOut = span < axis.maximum - axis.minimum;
  auto menu = std::make_unique<wxMenu>();
  menu->Append(chart_ZoomToSelection, "Zoom to Selection")->Enable(selectionShown);
  menu->Append(chart_ZoomIn, "Zoom in")->Enable(axis.minimumSpan < span);
  menu->Append(chart_ZoomOut, "Zoom out")->Enable(canZoomOut);
  // Shares the condition of "Zoom out": once the whole axis shows, there is nothing left to fit.
  menu->Append(chart_ZoomToFit, fitText)->Enable(canZoomOut);
  menu->AppendSeparator();
  menu->AppendRadioItem(chart_SelectMode, "Select Mode (Double-Click to scroll)")->Check(selectMode);
  menu->AppendRadioItem(chart_ScrollMode, "Scroll Mode (Double-Click to select)")->Check(!selectMode);
  menu->AppendSeparator();
  menu->Append(chart_ExportCurrent, "Export current");
  menu->Append(chart_ExportAll, "Export all");
  return menu;
}

std::unique_ptr<wxMenu> cChartPanel::BuildContextMenu() const {
  // A selection that starts and ends at the same place has no width to zoom to and counts as none.
  return BuildPlotMenu(XAxis(), hasSelection && selectionFrom != selectionTo, selectMode, "Zoom to fit");
}

void cChartPanel::OnRightUp(wxMouseEvent&) {
  if (!options.withContextMenu) return;
  const std::unique_ptr<wxMenu> menu = BuildContextMenu();
  // PopupMenu returns only after the menu has closed, so the local pointer keeps the menu alive
  // long enough.
  PopupMenu(menu.get());
}

void cChartPanel::OnZoomToSelection(wxCommandEvent&) { plotinteraction::ZoomToSelection(*this); }

// 0.67 times 1.5 is 1.005, so one step in and one step out nearly cancel.
void cChartPanel::OnZoomIn(wxCommandEvent&) { ZoomXAxis(0.67); }
void cChartPanel::OnZoomOut(wxCommandEvent&) { ZoomXAxis(1.5); }
void cChartPanel::OnZoomToFit(wxCommandEvent&) { ZoomToFit(); }
void cChartPanel::OnSelectMode(wxCommandEvent&) { selectMode = true; }
void cChartPanel::OnScrollMode(wxCommandEvent&) { selectMode = false; }

// Scroll bars count from 0, so the position is measured from the axis minimum. An axis from 100 to
// 1100 showing 300 to 800 gives position 200, thumb 500, range 1000 and page 450; a page keeps a
// tenth of the view.
void ShowAxisOnScrollBar(wxScrollBar& scrollBar, const cAxis& axis) {
  const int position = axis.visibleFrom - axis.minimum;
  const int thumb = axis.visibleTo - axis.visibleFrom;
  const int range = axis.maximum - axis.minimum;
  const int page = int(thumb * 0.9);
  // Update calls this each time, so a bar that already shows these numbers is left alone and not
  // redrawn.
  if (scrollBar.GetThumbPosition() == position && scrollBar.GetThumbSize() == thumb &&
      scrollBar.GetRange() == range && scrollBar.GetPageSize() == page)
    return;
  scrollBar.SetScrollbar(position, thumb, range, page, true);
}

void cChartPanel::UpdateScrollBar() { ShowAxisOnScrollBar(*scrollBar, XAxis()); }

void cChartPanel::OnScroll(wxScrollEvent& event) {
  if (XAxis().ScrollTo(event.GetPosition())) Update();
}

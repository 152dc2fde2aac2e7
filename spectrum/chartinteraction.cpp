#include <cmath>
#include <wx/menu.h>
#include <wx/scrolbar.h>

#include "spectrum/chartpanel.h"

void cChartPanel::StartPan() {
  state = is_Panning;
  dragStartFrom = XAxis().visibleFrom;
  CaptureMouse();
}

void cChartPanel::StartAxisDrag(cAxis* axis) {
  state = is_DraggingAxis;
  dragAxis = axis;
  dragStartFrom = axis->visibleFrom;
  CaptureMouse();
}

void cChartPanel::StartSelection() {
  state = is_Selecting;
  const bool visible = hasSelection && selectionFrom != selectionTo;
  selectionFrom = selectionTo = XAxis().PixelToValue(pressX - PlotLeft(), PlotWidth());
  hasSelection = true;
  if (visible) RenderChart();
  CaptureMouse();
}

void cChartPanel::OnLeftDown(wxMouseEvent& event) {
  pressX = event.GetX();
  pressY = event.GetY();
  if (IsInXAxisArea(pressX, pressY) || (!selectMode && IsInPlotArea(pressX, pressY))) {
    StartPan();
  } else if (cAxis* axis = HitYAxis(pressX, pressY)) {
    StartAxisDrag(axis);
  } else if (IsInPlotArea(pressX, pressY) && options.selectionEnabled) {
    StartSelection();
  } else {
    state = is_Idle;
  }
}

void cChartPanel::OnLeftDoubleClick(wxMouseEvent& event) {
  if (!IsInPlotArea(event.GetX(), event.GetY())) return;
  if (selectMode) {
    StartPan();
  } else if (options.selectionEnabled) {
    StartSelection();
  }
}

void cChartPanel::OnMouseMove(wxMouseEvent& event) {
  pointerX = event.GetX();
  pointerY = event.GetY();
  bool rangeChanged = false, selectionChanged = false;
  if (state == is_Panning) {
    rangeChanged = XAxis().DragBy(dragStartFrom, pressX - pointerX, PlotWidth());
  } else if (state == is_DraggingAxis) {
    rangeChanged = dragAxis->DragBy(dragStartFrom, pointerY - pressY, PlotHeight());
  } else if (state == is_Selecting) {
    const int px = std::clamp(pointerX, PlotLeft(), std::max(PlotLeft(), PlotRight()));
    const int v = XAxis().PixelToValue(px - PlotLeft(), PlotWidth());
    selectionChanged = v != selectionTo;
    selectionTo = v;
  }
  const int oldX = hoverX, oldY = hoverY;
  if (IsInPlotArea(pointerX, pointerY)) {
    hoverX = pointerX - PlotLeft();
    hoverY = pointerY - margin;
  } else {
    hoverX = hoverY = -1;
  }
  const bool hoverChanged = oldX != hoverX || oldY != hoverY;
  if (rangeChanged) {
    Update();
  } else if (hoverChanged || selectionChanged) {
    RenderChart();
  }
}

void cChartPanel::OnLeftUp(wxMouseEvent&) {
  if (state != is_Idle && HasCapture()) ReleaseMouse();
  state = is_Idle;
}

void cChartPanel::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { state = is_Idle; }

void cChartPanel::OnEnterWindow(wxMouseEvent&) { SetWheelReceiver(); }

void cChartPanel::OnLeaveWindow(wxMouseEvent&) {
  if (hoverX != -1 || hoverY != -1) {
    hoverX = hoverY = -1;
    RenderChart();
  }
  ReleaseWheelReceiver();
}

void cChartPanel::OnMouseWheel(wxMouseEvent& event) {
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) return;
  const int delta = event.GetWheelDelta();
  const int notches = delta != 0 ? event.GetWheelRotation() / delta : 0;
  const double factor = notches > 0 ? 0.8 : 1.25;
  if (IsInXAxisArea(pointerX, pointerY) || IsInPlotArea(pointerX, pointerY)) {
    ZoomXAxis(factor);
  } else if (cAxis* axis = HitYAxis(pointerX, pointerY)) {
    ZoomYAxis(axis, factor);
  }
}

void cChartPanel::ZoomXAxis(double factor) {
  cAxis& axis = XAxis();
  if (axis.zoomEnabled && axis.ZoomAt(pointerX - PlotLeft(), PlotWidth(), factor)) Update();
}

void cChartPanel::ZoomYAxis(cAxis* axis, double factor) {
  if (axis->zoomEnabled && axis->ZoomAt(PlotHeight() - (pointerY - margin), PlotHeight(), factor)) Update();
}

void cChartPanel::ZoomToFit() {
  cAxis& axis = XAxis();
  if (axis.visibleTo - axis.visibleFrom == axis.maximum - axis.minimum) return;
  axis.SetVisibleRange(axis.minimum, axis.maximum);
  Update();
}

std::unique_ptr<wxMenu> BuildPlotMenu(const cAxis& axis, bool selectionShown, bool selectMode, const wxString& fitText) {
  const int span = axis.visibleTo - axis.visibleFrom;
  const bool canZoomOut = span < axis.maximum - axis.minimum;
  auto menu = std::make_unique<wxMenu>();
  menu->Append(chart_ZoomToSelection, "Zoom to Selection")->Enable(selectionShown);
  menu->Append(chart_ZoomIn, "Zoom in")->Enable(axis.minimumSpan < span);
  menu->Append(chart_ZoomOut, "Zoom out")->Enable(canZoomOut);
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
  return BuildPlotMenu(XAxis(), hasSelection && selectionFrom != selectionTo, selectMode, "Zoom to fit");
}

void cChartPanel::OnRightUp(wxMouseEvent&) {
  if (!options.withContextMenu) return;
  const std::unique_ptr<wxMenu> menu = BuildContextMenu();
  PopupMenu(menu.get());
}

void cChartPanel::OnZoomToSelection(wxCommandEvent&) {
  XAxis().SetVisibleRange(SelectionLow(), SelectionHigh());
  Update();
}

void cChartPanel::OnZoomIn(wxCommandEvent&) { ZoomXAxis(0.67); }
void cChartPanel::OnZoomOut(wxCommandEvent&) { ZoomXAxis(1.5); }
void cChartPanel::OnZoomToFit(wxCommandEvent&) { ZoomToFit(); }
void cChartPanel::OnSelectMode(wxCommandEvent&) { selectMode = true; }
void cChartPanel::OnScrollMode(wxCommandEvent&) { selectMode = false; }

void ShowAxisOnScrollBar(wxScrollBar& scrollBar, const cAxis& axis) {
  const int position = axis.visibleFrom - axis.minimum;
  const int thumb = axis.visibleTo - axis.visibleFrom;
  const int range = axis.maximum - axis.minimum;
  const int page = int(thumb * 0.9);
  if (scrollBar.GetThumbPosition() == position && scrollBar.GetThumbSize() == thumb &&
      scrollBar.GetRange() == range && scrollBar.GetPageSize() == page)
    return;
  scrollBar.SetScrollbar(position, thumb, range, page, true);
}

void cChartPanel::UpdateScrollBar() { ShowAxisOnScrollBar(*scrollBar, XAxis()); }

void cChartPanel::OnScroll(wxScrollEvent& event) {
  if (XAxis().ScrollTo(event.GetPosition())) Update();
}

// How the chart widget and the spectrum plot answer the mouse and the wheel, written once for both. A panel
// offers the plot's geometry (PlotLeft, PlotWidth, PlotHeight, PlotBottom and the hit tests), XAxis, Update
// (rebuild and redraw), Redraw (draw the same data again) and CanSelect, and keeps the drag fields under the
// names used here. Every change of a visible window ends in Update; a moved crosshair or band in Redraw.
#pragma once
#include <algorithm>
#include <wx/event.h>

namespace plotinteraction {

enum eState { is_Idle = 0, is_Panning = 1, is_Selecting = 2, is_DraggingAxis = 3 };

template <class Panel>
void StartPan(Panel& p) {
  p.state = is_Panning;
  p.dragStartFrom = p.XAxis().visibleFrom;
  p.CaptureMouse();
}

template <class Panel, class Axis>
void StartAxisDrag(Panel& p, Axis* axis) {
  p.state = is_DraggingAxis;
  p.dragAxis = axis;
  p.dragStartFrom = axis->visibleFrom;
  p.CaptureMouse();
}

template <class Panel>
void StartSelection(Panel& p) {
  p.state = is_Selecting;
  const bool shown = p.hasSelection && p.selectionFrom != p.selectionTo;
  p.selectionFrom = p.selectionTo = p.XAxis().PixelToValue(p.pressX - p.PlotLeft(), p.PlotWidth());
  p.hasSelection = true;
  if (shown) p.Redraw();  // the old band goes
  p.CaptureMouse();
}

// Below the plot pans always, in the plot it pans in scroll mode; then the y axis (its test includes the
// plot's left edge), then a selection in the plot.
template <class Panel>
void LeftDown(Panel& p, int x, int y) {
  p.pressX = x;
  p.pressY = y;
  if (p.IsInXAxisArea(x, y) || (!p.selectMode && p.IsInPlotArea(x, y))) {
    StartPan(p);
  } else if (auto* axis = p.HitYAxis(x, y)) {
    StartAxisDrag(p, axis);
  } else if (p.IsInPlotArea(x, y) && p.CanSelect()) {
    StartSelection(p);
  } else {
    p.state = is_Idle;
  }
}

// The other of the two drags; the press position stays the first click's.
template <class Panel>
void LeftDoubleClick(Panel& p, int x, int y) {
  if (!p.IsInPlotArea(x, y)) return;
  if (p.selectMode) {
    StartPan(p);
  } else if (p.CanSelect()) {
    StartSelection(p);
  }
}

template <class Panel>
void MouseMove(Panel& p, int x, int y) {
  p.pointerX = x;
  p.pointerY = y;
  bool windowChanged = false, selectionChanged = false;
  if (p.state == is_Panning) {
    windowChanged = p.XAxis().DragBy(p.dragStartFrom, p.pressX - x, p.PlotWidth());
  } else if (p.state == is_DraggingAxis) {
    windowChanged = p.dragAxis->DragBy(p.dragStartFrom, y - p.pressY, p.PlotHeight());
  } else if (p.state == is_Selecting) {
    const int px = std::clamp(x, p.PlotLeft(), std::max(p.PlotLeft(), p.PlotLeft() + p.PlotWidth()));
    const int v = p.XAxis().PixelToValue(px - p.PlotLeft(), p.PlotWidth());
    selectionChanged = v != p.selectionTo;
    p.selectionTo = v;
  }
  const int oldX = p.hoverX, oldY = p.hoverY;
  if (p.IsInPlotArea(x, y)) {
    p.hoverX = x - p.PlotLeft();
    p.hoverY = y - p.margin;
  } else {
    p.hoverX = p.hoverY = -1;
  }
  if (windowChanged) {
    p.Update();
  } else if (oldX != p.hoverX || oldY != p.hoverY || selectionChanged) {
    p.Redraw();
  }
}

template <class Panel>
void LeftUp(Panel& p) {
  if (p.state != is_Idle && p.HasCapture()) p.ReleaseMouse();
  p.state = is_Idle;
}

template <class Panel>
void Leave(Panel& p) {
  if (p.hoverX != -1 || p.hoverY != -1) {
    p.hoverX = p.hoverY = -1;
    p.Redraw();
  }
  p.ReleaseWheelReceiver();
}

template <class Panel>
void ZoomXAxis(Panel& p, double factor) {
  auto& axis = p.XAxis();
  if (axis.zoomEnabled && axis.ZoomAt(p.pointerX - p.PlotLeft(), p.PlotWidth(), factor)) p.Update();
}

template <class Panel, class Axis>
void ZoomYAxis(Panel& p, Axis& axis, double factor) {
  if (axis.zoomEnabled && axis.ZoomAt(p.PlotBottom() - p.pointerY, p.PlotHeight(), factor)) p.Update();
}

// A full notch away from the user zooms in, anything else out, about the last motion's position.
template <class Panel>
void Wheel(Panel& p, const wxMouseEvent& event) {
  if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) return;
  const int delta = event.GetWheelDelta();
  const double factor = delta != 0 && event.GetWheelRotation() / delta > 0 ? 0.8 : 1.25;
  if (p.IsInXAxisArea(p.pointerX, p.pointerY) || p.IsInPlotArea(p.pointerX, p.pointerY)) {
    ZoomXAxis(p, factor);
  } else if (auto* axis = p.HitYAxis(p.pointerX, p.pointerY)) {
    ZoomYAxis(p, *axis, factor);
  }
}

template <class Panel>
void ZoomToFit(Panel& p) {
  auto& axis = p.XAxis();
  if (axis.visibleTo - axis.visibleFrom == axis.maximum - axis.minimum) return;
  axis.SetVisibleRange(axis.minimum, axis.maximum);
  p.Update();
}

template <class Panel>
void ZoomToSelection(Panel& p) {
  p.XAxis().SetVisibleRange(std::min(p.selectionFrom, p.selectionTo), std::max(p.selectionFrom, p.selectionTo));
  p.Update();
}

}  // namespace plotinteraction

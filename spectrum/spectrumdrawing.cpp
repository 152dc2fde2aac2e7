#include <memory>
#include <wx/graphics.h>

#include "spectrum/plotdrawing.h"
#include "spectrum/spectrumpanel.h"

void cSpectrumPanel::ClearBuffer() {
  ++drawCount;
  cGraphicPanel::ClearBuffer();
  {
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(buffer));
    const wxFont bold = FontWithWeight(GetFont(), wxFONTWEIGHT_BOLD);
    const wxFont normal = FontWithWeight(GetFont(), wxFONTWEIGHT_NORMAL);
    const cPlotRect plot{PlotLeft(), PlotTop(), GetPlotWidth(), PlotHeight()};
    if (!provider->HasData()) {
      DrawPlotFrame(*gc, plot);
      wxGraphicsPath cross = gc->CreatePath();
      cross.MoveToPoint(plot.left, plot.top);
      cross.AddLineToPoint(plot.Right(), plot.Bottom());
      cross.MoveToPoint(plot.left, plot.Bottom());
      cross.AddLineToPoint(plot.Right(), plot.top);
      gc->SetPen(*wxLIGHT_GREY_PEN);
      gc->StrokePath(cross);
    } else {
      const cSpectrumAxis& x = XAxis();
      const cSpectrumAxis& y = YAxis();
      const bool band = hasSelection && selectionFrom != selectionTo;
      const int limit = std::max(plot.width, 0);
      const int from = band ? std::clamp(int(x.ValueToPixel(SelectionLow(), plot.width)), 0, limit) : 0;
      const int to = band ? std::clamp(int(x.ValueToPixel(SelectionHigh(), plot.width)), 0, limit) : 0;
      DrawPlotBackground(*gc, plot, band, from, to);
      // A plot squeezed to nothing has no room for ticks.
      if (plot.width > 0 && plot.height > 0) {
        DrawXAxisGrid(*gc, x, cSpectrumTickSteps(x, plot.width, 75), plot, tickLength, true, bold, normal);
        DrawLeftAxisGrid(*gc, y, cSpectrumTickSteps(y, plot.height, 75), plot, tickLength, true, bold, normal);
      }
      if (hoverX >= 0) {
        int cx = hoverX, cy = hoverY;
        if (snapToPoint) SnapToNearestPoint(provider->series, plot.width, plot.height, cx, cy);
        DrawCrosshair(*gc, plot, cx, cy);
      }
      DrawPlotFrame(*gc, plot);
      gc->Clip(plot.left, plot.top, plot.width, plot.height);
      DrawLineSeries(*gc, provider->series, plot);
    }
  }
  BlitBuffer();
}

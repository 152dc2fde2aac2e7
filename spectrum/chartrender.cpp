#include <memory>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "spectrum/chartpanel.h"

namespace {

wxFont WithWeight(wxFont font, wxFontWeight weight) {
  font.SetWeight(weight);
  return font;
}

}  // namespace

wxColour ToWxColour(const cChartColour& colour) {
  return wxColour(static_cast<unsigned char>(colour.red & 0xff), static_cast<unsigned char>(colour.green & 0xff),
                  static_cast<unsigned char>(colour.blue & 0xff), 255);
}

void DrawAlignedText(wxGraphicsContext& gc, const wxString& text, int x, int y, int hAlign, int vAlign, int lineOffset,
                     bool rotated) {
  double w = 0, h = 0;
  gc.GetTextExtent(text, &w, &h);
  auto along = [](double at, double size, int align, int sign) {
    return align == -1 ? at + sign * size : align == 0 ? at + sign * size / 2 : at;
  };
  if (!rotated) {
    const int left = int(along(x, w, hAlign, -1));
    const int top = int(int(along(y, h, vAlign, -1)) + lineOffset * h);
    gc.DrawText(text, left, top);
    return;
  }
  const int ay = int(along(y, w, hAlign, +1));
  const int ax = int(int(along(x, h, vAlign, -1)) - lineOffset * h);
  gc.DrawText(text, ax, ay, 1.5707963);
}

void cChartPanel::DrawAxisTicks(wxGraphicsContext& gc, const cAxis& axis, bool left, bool right) {
  const wxFont bold = WithWeight(GetFont(), wxFONTWEIGHT_BOLD), normal = WithWeight(GetFont(), wxFONTWEIGHT_NORMAL);
  const int plotHeight = PlotHeight();
  const cTickSteps ticks(axis, plotHeight);
  if (!ticks.HasTicks()) return;
  wxGraphicsPath path = gc.CreatePath();
  for (int64_t v = ticks.first; v <= axis.visibleTo; v += ticks.step) {
    const int y = PlotBottom() - int(axis.ValueToPixel(int(v), plotHeight));
    gc.SetFont(v % ticks.decade == 0 ? bold : normal, *wxBLACK);
    if (left) {
      path.MoveToPoint(PlotRight(), y);
      path.AddLineToPoint(PlotLeft() - tickLength - 2, y);
      DrawAlignedText(gc, axis.FormatLabel(int(v)), PlotLeft() - tickLength - 4, y, -1, 0, 0, false);
    } else if (right) {
      path.MoveToPoint(PlotRight(), y);
      path.AddLineToPoint(PlotRight() + 2, y);
      DrawAlignedText(gc, axis.FormatLabel(int(v)), PlotRight() + tickLength + 4, y, 1, 0, 0, false);
    }
  }
  gc.SetPen(*wxLIGHT_GREY_PEN);
  gc.StrokePath(path);
  if (options.wideAxes) {
    gc.SetFont(bold, *wxBLACK);
    const int x = left ? PlotLeft() - tickLength - 60 : PlotRight() + tickLength + 60;
    DrawAlignedText(gc, axis.unit, x, PlotTop() + plotHeight / 2, 0, 1, 1, true);
  }
}

void cChartPanel::RenderChart() {
  ++renderCount;
  if (!backBuffer.IsOk()) return;
  const int plotLeft = PlotLeft(), plotTop = PlotTop(), plotWidth = PlotWidth(), plotHeight = PlotHeight();
  const int plotRight = plotLeft + plotWidth, plotBottom = plotTop + plotHeight;
  {
    wxMemoryDC dc(backBuffer);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    const wxFont bold = WithWeight(GetFont(), wxFONTWEIGHT_BOLD), normal = WithWeight(GetFont(), wxFONTWEIGHT_NORMAL);
    const wxGraphicsBrush background =
        gc->CreateLinearGradientBrush(0, plotTop, 0, plotBottom, wxColour(240, 240, 240), wxColour(255, 255, 255));
    const cAxis& xAxis = provider->axes[size_t(provider->xAxisIndex)];
    const bool hasData = provider->HasData();

    gc->SetPen(*wxTRANSPARENT_PEN);
    if (hasData && hasSelection && selectionFrom != selectionTo) {
      const int xa = std::clamp(int(xAxis.ValueToPixel(SelectionLow(), plotWidth)), 0, std::max(plotWidth, 0));
      const int xb = std::clamp(int(xAxis.ValueToPixel(SelectionHigh(), plotWidth)), 0, std::max(plotWidth, 0));
      gc->SetBrush(gc->CreateLinearGradientBrush(0, plotTop, 0, plotBottom, wxColour(100, 150, 255),
                                                 wxColour(150, 200, 255)));
      gc->DrawRectangle(plotLeft + xa, plotTop, xb - xa, plotHeight);
      gc->SetBrush(background);
      // The left part stops one column short: the white of the cleared buffer marks the selection's edge.
      if (xa - 1 > 0) gc->DrawRectangle(plotLeft, plotTop, xa - 1, plotHeight);
      if (plotWidth - xb > 0) gc->DrawRectangle(plotLeft + xb, plotTop, plotWidth - xb, plotHeight);
    } else {
      gc->SetBrush(background);
      gc->DrawRectangle(plotLeft, plotTop, plotWidth, plotHeight);
    }

    // A plot squeezed to nothing has no room for ticks: background and frame only.
    const bool drawContent = hasData && plotWidth > 0 && plotHeight > 0;
    if (drawContent) {
      const cTickSteps ticks(xAxis, plotWidth);
      wxGraphicsPath path = gc->CreatePath();
      for (int64_t v = ticks.first; ticks.HasTicks() && v <= xAxis.visibleTo; v += ticks.step) {
        const int x = plotLeft + int(xAxis.ValueToPixel(int(v), plotWidth));
        path.MoveToPoint(x, plotTop);
        path.AddLineToPoint(x, plotBottom + tickLength);
        gc->SetFont(v % ticks.decade == 0 ? bold : normal, *wxBLACK);
        DrawAlignedText(*gc, xAxis.FormatLabel(int(v)), x, plotBottom + tickLength + 2, 0, 1, 0, false);
      }
      gc->SetPen(*wxLIGHT_GREY_PEN);
      gc->StrokePath(path);
      if (options.tallXAxisArea) {
        gc->SetFont(bold, *wxBLACK);
        DrawAlignedText(*gc, xAxis.unit, plotLeft + plotWidth / 2, plotBottom + tickLength + 10, 0, 1, 1, false);
      }
      DrawAxisTicks(*gc, provider->axes[size_t(leftAxes[0])], true, false);
      if (!rightAxes.empty()) DrawAxisTicks(*gc, provider->axes[size_t(rightAxes[0])], false, true);

      if (options.withCrosshair && hoverX >= 0) {
        int cx = hoverX, cy = hoverY;
        if (snapToNearestPoint) SnapToNearestPoint(provider->series, plotWidth, plotHeight, cx, cy);
        wxGraphicsPath cross = gc->CreatePath();
        cross.MoveToPoint(plotLeft + cx, plotTop);
        cross.AddLineToPoint(plotLeft + cx, plotBottom);
        cross.MoveToPoint(plotLeft, plotTop + cy);
        cross.AddLineToPoint(plotRight, plotTop + cy);
        gc->SetPen(*wxRED_PEN);
        gc->StrokePath(cross);
      }
    }

    gc->SetPen(*wxBLACK_PEN);
    gc->SetBrush(*wxTRANSPARENT_BRUSH);
    gc->DrawRectangle(plotLeft, plotTop, plotWidth, plotHeight);

    if (drawContent) {
      gc->Clip(plotLeft, plotTop, plotWidth, plotHeight);
      const std::vector<cChartSeries>& series = provider->series;
      if (seriesStyle == 0) {
        for (const cChartSeries& s : series) {
          if (s.points.empty()) continue;
          wxGraphicsPath line = gc->CreatePath();
          line.MoveToPoint(plotLeft + int(s.points[0].x), plotBottom - int(s.points[0].y));
          for (size_t i = 1; i < s.points.size(); ++i)
            line.AddLineToPoint(plotLeft + int(s.points[i].x), plotBottom - int(s.points[i].y));
          const int w = s.thickLine ? 2 : 1;
          gc->Translate(w, w);
          gc->SetPen(wxPen(wxColour(0, 0, 0, 50), w, wxPENSTYLE_SOLID));
          gc->StrokePath(line);
          gc->Translate(-w, -w);
          gc->SetPen(wxPen(ToWxColour(s.colour), w, wxPENSTYLE_SOLID));
          gc->StrokePath(line);
        }
      } else if (seriesStyle == 1 && !series.empty() && !series[0].points.empty()) {
        const int half = int(series[0].points[0].x);
        for (size_t j = 0; j < series[0].points.size(); ++j) {
          const int centre = plotLeft + int(series[0].points[j].x);
          double top = plotBottom, sum = 0;
          gc->SetPen(*wxTRANSPARENT_PEN);
          for (const cChartSeries& s : series) {
            if (j >= s.points.size()) break;  // a shorter series ends the stack
            const double h = s.points[j].y;
            sum += h;
            gc->SetBrush(wxBrush(ToWxColour(s.colour), wxBRUSHSTYLE_SOLID));
            gc->DrawRectangle(centre - 0.8 * half, top - h, 1.6 * half, h);
            top -= h;
          }
          gc->SetPen(*wxBLACK_PEN);
          gc->SetBrush(*wxTRANSPARENT_BRUSH);
          gc->DrawRectangle(centre - 0.8 * half, plotBottom - sum, 1.6 * half, sum);
        }
      }
    }
  }
  // GTK 3 draws only from the paint handler: ask for a repaint and have it done at once, through the window's
  // own update, not this panel's rebuild.
  Refresh(true);
  wxWindow::Update();
}

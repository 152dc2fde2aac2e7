/*
 * Draws the whole chart picture into the panel's back buffer and then has the window repainted
 * from it. RenderChart fixes the order: background with selection band, axis grids and labels,
 * crosshair, frame, and last the series, clipped to the plot. The free functions take the context,
 * the plot rectangle and their axis or series as arguments and keep nothing between calls.
 * DrawAlignedText measures and draws with the font its caller has set on the context.
 */
#include <algorithm>
#include <memory>
#include <utility>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include "spectrum/chartpanel.h"
#include "spectrum/plotdrawing.h"

wxFont FontWithWeight(wxFont font, wxFontWeight weight) {
  font.SetWeight(weight);
  return font;
}

wxColour ToWxColour(const cChartColour& colour) {
  return wxColour(static_cast<unsigned char>(colour.red & 0xff), static_cast<unsigned char>(colour.green & 0xff),
                  static_cast<unsigned char>(colour.blue & 0xff), 255);
}

void DrawAlignedText(wxGraphicsContext& gc, const wxString& text, int x, int y, int hAlign, int vAlign, int lineOffset,
                     bool rotated) {
  double w = 0, h = 0;
  gc.GetTextExtent(text, &w, &h);
  // The sign is the direction in which the start moves: back along x for upright text, down along
  // y for rotated text, which runs upwards. Centred at 100, a text 40 wide starts at x 80 upright;
  // rotated it starts at y 120 and ends at y 80.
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

// from and to are pixel columns counted from the plot's left edge, from not above to. With 100 and
// 160 the band fills columns 100 to 159, the left part 0 to 98, and column 99 stays white.
void DrawPlotBackground(wxGraphicsContext& gc, const cPlotRect& plot, bool band, int from, int to) {
  const wxGraphicsBrush background =
      gc.CreateLinearGradientBrush(0, plot.top, 0, plot.Bottom(), wxColour(240, 240, 240), wxColour(255, 255, 255));
  gc.SetPen(*wxTRANSPARENT_PEN);
  if (!band) {
    gc.SetBrush(background);
    gc.DrawRectangle(plot.left, plot.top, plot.width, plot.height);
    return;
  }
  gc.SetBrush(gc.CreateLinearGradientBrush(0, plot.top, 0, plot.Bottom(), wxColour(100, 150, 255),
                                           wxColour(150, 200, 255)));
  gc.DrawRectangle(plot.left + from, plot.top, to - from, plot.height);
  gc.SetBrush(background);
  // The left part stops one column short: the white of the cleared buffer marks the selection's edge.
  if (from - 1 > 0) gc.DrawRectangle(plot.left, plot.top, from - 1, plot.height);
  if (plot.width - to > 0) gc.DrawRectangle(plot.left + to, plot.top, plot.width - to, plot.height);
}

void DrawXAxisGrid(wxGraphicsContext& gc, const cAxis& axis, const cTickSteps& ticks, const cPlotRect& plot,
                   int tickLength, bool withTitle, const wxFont& bold, const wxFont& normal) {
  wxGraphicsPath path = gc.CreatePath();
  // The counter has 64 bits, so the step beyond a visibleTo near the 32-bit limit does not wrap
  // and the loop ends.
  for (int64_t v = ticks.first; ticks.HasTicks() && v <= axis.visibleTo; v += ticks.step) {
    const int x = plot.left + int(axis.ValueToPixel(int(v), plot.width));
    path.MoveToPoint(x, plot.top);
    path.AddLineToPoint(x, plot.Bottom() + tickLength);
    gc.SetFont(v % ticks.decade == 0 ? bold : normal, *wxBLACK);
    DrawAlignedText(gc, axis.FormatLabel(int(v)), x, plot.Bottom() + tickLength + 2, 0, 1, 0, false);
  }
  gc.SetPen(*wxLIGHT_GREY_PEN);
  gc.StrokePath(path);
  if (withTitle) {
    gc.SetFont(bold, *wxBLACK);
    // The line offset of 1 puts the title a text height lower, under the labels: with the plot's
    // bottom at 300, a tick length of 5 and a text height of 14, labels span 307 to 321 and the
    // title starts at 329.
    DrawAlignedText(gc, axis.unit, plot.left + plot.width / 2, plot.Bottom() + tickLength + 10, 0, 1, 1, false);
  }
}

void DrawLeftAxisGrid(wxGraphicsContext& gc, const cAxis& axis, const cTickSteps& ticks, const cPlotRect& plot,
                      int tickLength, bool withTitle, const wxFont& bold, const wxFont& normal) {
  if (!ticks.HasTicks()) return;
  wxGraphicsPath path = gc.CreatePath();
  for (int64_t v = ticks.first; v <= axis.visibleTo; v += ticks.step) {
    // Pixels grow downwards, hence the subtraction. The distance is cut to an integer first, as
    // DrawLineSeries does with its points, so that equal heights land on the same row.
    const int y = plot.Bottom() - int(axis.ValueToPixel(int(v), plot.height));
    gc.SetFont(v % ticks.decade == 0 ? bold : normal, *wxBLACK);
    path.MoveToPoint(plot.Right(), y);
    path.AddLineToPoint(plot.left - tickLength - 2, y);
    DrawAlignedText(gc, axis.FormatLabel(int(v)), plot.left - tickLength - 4, y, -1, 0, 0, false);
  }
  gc.SetPen(*wxLIGHT_GREY_PEN);
  gc.StrokePath(path);
  if (withTitle) {
    gc.SetFont(bold, *wxBLACK);
    DrawAlignedText(gc, axis.unit, plot.left - tickLength - 60, plot.top + plot.height / 2, 0, 1, 1, true);
  }
}

void DrawCrosshair(wxGraphicsContext& gc, const cPlotRect& plot, int cx, int cy) {
  wxGraphicsPath cross = gc.CreatePath();
  cross.MoveToPoint(plot.left + cx, plot.top);
  cross.AddLineToPoint(plot.left + cx, plot.Bottom());
  cross.MoveToPoint(plot.left, plot.top + cy);
  cross.AddLineToPoint(plot.Right(), plot.top + cy);
  gc.SetPen(*wxRED_PEN);
  gc.StrokePath(cross);
}

void DrawLineSeries(wxGraphicsContext& gc, const std::vector<cChartSeries>& series, const cPlotRect& plot,
                    const cPlotArea* near) {
  for (const cChartSeries& s : series) {
    if (s.points.empty()) continue;
    wxGraphicsPath line = gc.CreatePath();
    const auto at = [&](size_t i) {
      return std::pair{plot.left + int(s.points[i].x), plot.Bottom() - int(s.points[i].y)};
    };
    const auto [x0, y0] = at(0);
    bool drawn = false;
    if (!near) {
      line.MoveToPoint(x0, y0);
      for (size_t i = 1; i < s.points.size(); ++i) {
        const auto [x, y] = at(i);
        line.AddLineToPoint(x, y);
      }
      drawn = true;
    } else {
      // Only the stretches that come near the area, each one path piece, so that the stroke there is the
      // stroke of the whole curve; the ends of a piece lie outside the area, where its cap cannot show.
      int px = x0, py = y0;
      bool open = false;
      for (size_t i = 1; i < s.points.size(); ++i) {
        const auto [x, y] = at(i);
        // Compares the segment's bounding box with the area, edges included: a segment from x 90
        // to 130 can meet an area from 100 to 120 although both ends lie outside. Only the points
        // count, so near must leave room for the line width and the shadow.
        const bool meets = std::max(px, x) >= near->left && std::min(px, x) <= near->right &&
                           std::max(py, y) >= near->top && std::min(py, y) <= near->bottom;
        if (meets) {
          if (!open) line.MoveToPoint(px, py);
          line.AddLineToPoint(x, y);
          drawn = true;
        }
        open = meets;
        px = x, py = y;
      }
    }
    if (!drawn) continue;
    const int w = s.thickLine ? 2 : 1;
    // The faint shadow is the same path moved right and down by the line width, stroked first so
    // that the curve covers it. The shift has to be undone before the curve and the next series.
    gc.Translate(w, w);
    gc.SetPen(wxPen(wxColour(0, 0, 0, 50), w, wxPENSTYLE_SOLID));
    gc.StrokePath(line);
    gc.Translate(-w, -w);
    gc.SetPen(wxPen(ToWxColour(s.colour), w, wxPENSTYLE_SOLID));
    gc.StrokePath(line);
  }
}

void DrawPlotFrame(wxGraphicsContext& gc, const cPlotRect& plot) {
  gc.SetPen(*wxBLACK_PEN);
  gc.SetBrush(*wxTRANSPARENT_BRUSH);
  gc.DrawRectangle(plot.left, plot.top, plot.width, plot.height);
}

// left takes precedence when both flags are set. The right axis gets 2 px ticks outside the plot
// instead of lines across it, so the horizontal grid belongs to the left axis.
void cChartPanel::DrawAxisTicks(wxGraphicsContext& gc, const cAxis& axis, bool left, bool right) {
  const wxFont bold = FontWithWeight(GetFont(), wxFONTWEIGHT_BOLD), normal = FontWithWeight(GetFont(), wxFONTWEIGHT_NORMAL);
  const cPlotRect plot{PlotLeft(), PlotTop(), PlotWidth(), PlotHeight()};
  const cTickSteps ticks(axis, plot.height);
  if (left) {
    DrawLeftAxisGrid(gc, axis, ticks, plot, tickLength, options.wideAxes, bold, normal);
    return;
  }
  if (!right || !ticks.HasTicks()) return;
  wxGraphicsPath path = gc.CreatePath();
  for (int64_t v = ticks.first; v <= axis.visibleTo; v += ticks.step) {
    const int y = plot.Bottom() - int(axis.ValueToPixel(int(v), plot.height));
    gc.SetFont(v % ticks.decade == 0 ? bold : normal, *wxBLACK);
    path.MoveToPoint(plot.Right(), y);
    path.AddLineToPoint(plot.Right() + 2, y);
    DrawAlignedText(gc, axis.FormatLabel(int(v)), plot.Right() + tickLength + 4, y, 1, 0, 0, false);
  }
  gc.SetPen(*wxLIGHT_GREY_PEN);
  gc.StrokePath(path);
  if (options.wideAxes) {
    gc.SetFont(bold, *wxBLACK);
    DrawAlignedText(gc, axis.unit, plot.Right() + tickLength + 60, plot.top + plot.height / 2, 0, 1, 1, true);
  }
}

void cChartPanel::RenderChart() {
  ++renderCount;
  if (!backBuffer.IsOk()) return;
  const int plotLeft = PlotLeft(), plotTop = PlotTop(), plotWidth = PlotWidth(), plotHeight = PlotHeight();
  const int plotBottom = plotTop + plotHeight;
  {
    // The context is destroyed before the DC at the end of this block, which completes the drawing
    // and releases the bitmap before the window is repainted from it.
    wxMemoryDC dc(backBuffer);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    const wxFont bold = FontWithWeight(GetFont(), wxFONTWEIGHT_BOLD), normal = FontWithWeight(GetFont(), wxFONTWEIGHT_NORMAL);
    const cAxis& xAxis = provider->axes[size_t(provider->xAxisIndex)];
    const bool hasData = provider->HasData();
    const cPlotRect plot{plotLeft, plotTop, plotWidth, plotHeight};

    const bool band = hasData && hasSelection && selectionFrom != selectionTo;
    // Part of the selection can lie out of view, so both ends are held inside the plot: at width
    // 400, pixels -50 and 460 become 0 and 400. The inner max keeps the upper bound from falling
    // below 0, for which std::clamp is undefined.
    const int xa = band ? std::clamp(int(xAxis.ValueToPixel(SelectionLow(), plotWidth)), 0, std::max(plotWidth, 0)) : 0;
    const int xb = band ? std::clamp(int(xAxis.ValueToPixel(SelectionHigh(), plotWidth)), 0, std::max(plotWidth, 0)) : 0;
    DrawPlotBackground(*gc, plot, band, xa, xb);

    // A plot squeezed to nothing has no room for ticks: background and frame only.
    const bool drawContent = hasData && plotWidth > 0 && plotHeight > 0;
    if (drawContent) {
      DrawXAxisGrid(*gc, xAxis, cTickSteps(xAxis, plotWidth), plot, tickLength, options.tallXAxisArea, bold, normal);
      // Only the first axis of each list is drawn. leftAxes must hold at least one entry;
      // rightAxes may be empty.
      DrawAxisTicks(*gc, provider->axes[size_t(leftAxes[0])], true, false);
      if (!rightAxes.empty()) DrawAxisTicks(*gc, provider->axes[size_t(rightAxes[0])], false, true);

      if (options.withCrosshair && hoverX >= 0) {
        int cx = hoverX, cy = hoverY;
        if (snapToNearestPoint) SnapToNearestPoint(provider->series, plotWidth, plotHeight, cx, cy);
        DrawCrosshair(*gc, plot, cx, cy);
      }
    }

    DrawPlotFrame(*gc, plot);

    if (drawContent) {
      // Keeps curves and bars that leave the visible window off the labels. Nothing lifts the clip
      // again, so anything meant for outside the plot has to be drawn earlier.
      gc->Clip(plotLeft, plotTop, plotWidth, plotHeight);
      const std::vector<cChartSeries>& series = provider->series;
      if (seriesStyle == 0) {
        DrawLineSeries(*gc, series, plot);
      } else if (seriesStyle == 1 && !series.empty() && !series[0].points.empty()) {
        // The first point's x is taken as half a bar slot, so it has to lie that far from the
        // plot's left edge. At 20 the slot is 40 wide and the bar covers 16 on each side of its
        // centre.
        const int half = int(series[0].points[0].x);
        for (size_t j = 0; j < series[0].points.size(); ++j) {
          const int centre = plotLeft + int(series[0].points[j].x);
          double top = plotBottom, sum = 0;
          gc->SetPen(*wxTRANSPARENT_PEN);
          // Stacks upwards: with the bottom at 300, heights of 40 and 25 fill 260 to 300 and 235
          // to 260, and the outline then starts at 235 with a height of 65.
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

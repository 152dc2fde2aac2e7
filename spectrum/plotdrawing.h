// The drawing steps that the chart widget and the spectrum plot share, on a graphics context opened on a back
// buffer; positions are client pixels, the plot rectangle's bounds as the widgets compute them.
#pragma once
#include <vector>
#include <wx/font.h>

#include "spectrum/model/chartmodel.h"

class wxGraphicsContext;

struct cPlotRect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
};

// The grey-to-white background; with a band, the band's blue gradient between the x pixels from and to
// (already limited to the plot), and one column of the cleared buffer left free at the band's left edge.
void DrawPlotBackground(wxGraphicsContext& gc, const cPlotRect& plot, bool band, int from, int to);
// The x axis's grid lines, running on below the plot as tick marks, and its labels under them, bold at
// multiples of the decade; with a title, the axis's unit one line below.
void DrawXAxisGrid(wxGraphicsContext& gc, const cAxis& axis, const cTickSteps& ticks, const cPlotRect& plot,
                   int tickLength, bool withTitle, const wxFont& bold, const wxFont& normal);
// A vertical axis left of the plot: grid lines across the plot, right-aligned labels; with a title, the unit
// read upwards beside them.
void DrawLeftAxisGrid(wxGraphicsContext& gc, const cAxis& axis, const cTickSteps& ticks, const cPlotRect& plot,
                      int tickLength, bool withTitle, const wxFont& bold, const wxFont& normal);
// The red crosshair through (cx, cy), relative to the plot's top-left corner.
void DrawCrosshair(wxGraphicsContext& gc, const cPlotRect& plot, int cx, int cy);
// Client pixels, bounds inclusive.
struct cPlotArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Each series as one line with a faint shadow offset down and right by the line's own width. With an area,
// only the segments that reach into it: what they draw there is what the whole series draws there.
void DrawLineSeries(wxGraphicsContext& gc, const std::vector<cChartSeries>& series, const cPlotRect& plot,
                    const cPlotArea* near = nullptr);
void DrawPlotFrame(wxGraphicsContext& gc, const cPlotRect& plot);
// The panel's font in the given weight.
wxFont FontWithWeight(wxFont font, wxFontWeight weight);

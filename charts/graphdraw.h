// Drawing a time-series graph onto a surface: frame, selection band, grid and zero line, axes with their
// labels, series as lines and symbols; the cursor tip's text; and the layout of a printed page. The screen's
// back buffer and the printer are surfaces; so is the tests' recorder.
#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>
#include <wx/string.h>

#include "charts/graphview.h"
#include "core/valuetypes.h"

enum ePenStyle { ps_Solid, ps_Dot, ps_LongDash };

// What the graph needs of a device context.
class cGraphSurface {
 public:
  virtual ~cGraphSurface() = default;
  // The full width of the drawing area, in device units.
  virtual int FullWidth() const = 0;
  // True for the panel's own back buffer: the series' screen points are kept only then.
  virtual bool IsBackBuffer() const = 0;
  virtual void SetPen(cRgb colour, int width, ePenStyle style) = 0;
  virtual void SetBrush(cRgb colour) = 0;
  virtual void Line(int x1, int y1, int x2, int y2) = 0;
  virtual void Rectangle(int x, int y, int w, int h) = 0;
  virtual void Text(const wxString& text, int x, int y) = 0;
  virtual void RotatedText(const wxString& text, int x, int y, double degrees) = 0;
  virtual void TextExtent(const wxString& text, int& w, int& h) = 0;
  virtual void Clip(int x, int y, int w, int h) = 0;
  virtual void Unclip() = 0;
  // A data-point marker of the given shape around (x, y); monochrome draws it black.
  virtual void Symbol(int x, int y, const cChartMarker& marker, cRgb colour, int halfSize, bool monochrome,
                      int penWidth) = 0;
};

// The routines take the rectangle to draw into, so that the screen and the page share them.
void DrawSeries(cGraphSurface& dc, cGraphView& view, int x0, int y0, int w, int h, int symbolSize, int penWidth,
                bool monochrome);
void DrawGrid(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h, bool print, int penWidth);
// y0 is the plot's bottom edge, h the band's height.
void DrawXAxis(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h);
// group -1 is the current group; name is the axis name to draw when withName.
void DrawYAxis(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h, int group, bool withName,
               bool rightSide, const wxString& name);
void DrawSelectionBand(cGraphSurface& dc, const cGraphView& view, int x0, int y0, int w, int h);
// The whole back buffer of a canvas w x h: background, frame and, with tables, band, grid, axes and series.
// Nothing for a canvas of 9 pixels or less either way; false then.
bool DrawCanvas(cGraphSurface& dc, cGraphView& view, int w, int h, cRgb background);

// The colour of the dotted level line of kinds 2 and 3: each channel one lower, 0 becoming 255.
cRgb LevelLineColour(cRgb colour);

// --- Texts --------------------------------------------------------------------------------------------------
// A relative time axis label for v seconds: "5:07:30", "07:30", "1:05" or "05"; the second line "2d" or "".
std::pair<wxString, wxString> RelativeTimeLabel(int64_t v, bool withSeconds);
// An absolute label for t seconds since 1970 in local time: "9:05" or "9:05:30", and "Mar 5".
std::pair<wxString, wxString> AbsoluteTimeLabel(int64_t t, bool withSeconds);
// The duration as "%H:%M:%S" of a time span: hours may pass 24.
wxString SpanText(int64_t seconds);
// The cursor tip at pointer (x, y) of a canvas cw x ch: "<group name>: <value>\n" and the x line.
wxString CursorTipText(const cGraphView& view, int x, int y, int cw, int ch);
// Whether the point lies in the plot area of a canvas cw x ch; wasInside widens the test to its edges.
bool InsidePlot(int x, int y, int cw, int ch, bool wasInside);

// --- Printing -----------------------------------------------------------------------------------------------
// The page in device units: the frame, the two axis bands, the symbol size and the title's places.
struct cPrintLayout {
  int width = 0;  // W
  int height = 0; // H
  int frameX = 0, frameY = 0, frameW = 0, frameH = 0;
  int xAxisY = 0, xAxisH = 0;
  int leftAxisX = 0, rightAxisX = 0, axisW = 0;
  int symbolSize = 0;
};
// The page of deviceW x deviceH device units whose width and height are pointsW x pointsH points: a
// portrait page keeps a landscape chart at its top, 0.66 as high as wide.
cPrintLayout PrintLayoutFor(int deviceW, int deviceH, int pointsW, int pointsH);
// The font size, from 12 points up in steps of 2, at which "X" is at least W / 60 high. A surface whose
// text keeps one height would never get there: growth stops once the font passes 200 points.
int GrowPrintFont(int pageWidth, const std::function<int(int points)>& textHeightAt);
// The title's two lines: the text before the first line break and all after it.
std::pair<wxString, wxString> SplitTitle(const wxString& title);
// The top of title line 1 (upper) or 2 for a text height th on a page H high.
int TitleTop(int pageHeight, int textHeight, bool firstLine);
// The scale group of the printed right axis: the first shown type's group that differs from the current
// one and has a table; -1 for none.
int SecondAxisGroup(const cGraphView& view);

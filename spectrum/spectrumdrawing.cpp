#include <cstring>
#include <memory>
#include <wx/graphics.h>

#include "spectrum/plotdrawing.h"
#include "spectrum/spectrumpanel.h"

namespace {

// How far the crosshair's anti-aliased one-pixel pen and its round caps may reach beside its lines.
constexpr int kCrosshairReach = 2;
// How far a curve segment's stroke may reach from its end points: half the widest pen, its shadow's offset
// and a pixel of anti-aliasing, with room to spare.
constexpr int kCurveReach = 6;

uint64_t MixIn(uint64_t hash, uint64_t value) {
  // FNV-1a, eight bits at a time.
  for (int i = 0; i < 8; ++i, value >>= 8) hash = (hash ^ (value & 0xff)) * 1099511628211ULL;
  return hash;
}

uint64_t MixIn(uint64_t hash, double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return MixIn(hash, bits);
}

uint64_t MixIn(uint64_t hash, const std::wstring& text) {
  for (const wchar_t c : text) hash = MixIn(hash, uint64_t(c));
  return MixIn(hash, uint64_t(text.size()));
}

uint64_t MixInAxis(uint64_t hash, const cSpectrumAxis& axis) {
  for (const int v : {axis.visibleFrom, axis.visibleTo, axis.valueDecimals, axis.labelDecimals, axis.labelFactor})
    hash = MixIn(hash, uint64_t(int64_t(v)));
  return MixIn(hash, axis.unit);
}

void CopyArea(wxMemoryDC& to, wxMemoryDC& from, const wxRect& area) {
  if (!area.IsEmpty()) to.Blit(area.x, area.y, area.width, area.height, &from, area.x, area.y);
}

}  // namespace

cSpectrumPanel::cLayerKey cSpectrumPanel::CurrentLayerKey() const {
  cLayerKey key;
  key.bufferSize = buffer.GetSize();
  key.plot = wxRect(PlotLeft(), PlotTop(), GetPlotWidth(), PlotHeight());
  key.rebuild = rebuildCount;
  key.hasData = provider->HasData();
  key.band = hasSelection && selectionFrom != selectionTo;
  if (key.band) key.selectionLow = SelectionLow(), key.selectionHigh = SelectionHigh();
  // The fields can be set without a rebuild: what the layers show is checked on every drawing.
  uint64_t hash = 14695981039346656037ULL;
  hash = MixInAxis(MixInAxis(hash, XAxis()), YAxis());
  for (const cChartSeries& s : provider->series) {
    hash = MixIn(hash, uint64_t(s.points.size()));
    for (const cChartPoint& p : s.points) hash = MixIn(MixIn(hash, p.x), p.y);
    hash = MixIn(hash, uint64_t(s.thickLine) | uint64_t(s.colour.red & 0xff) << 8 |
                           uint64_t(s.colour.green & 0xff) << 16 | uint64_t(s.colour.blue & 0xff) << 24);
  }
  key.contentHash = hash;
  return key;
}

void cSpectrumPanel::DrawUnderCrosshair(wxGraphicsContext& gc, const cPlotRect& plot) {
  if (!provider->HasData()) {
    DrawPlotFrame(gc, plot);
    wxGraphicsPath cross = gc.CreatePath();
    cross.MoveToPoint(plot.left, plot.top);
    cross.AddLineToPoint(plot.Right(), plot.Bottom());
    cross.MoveToPoint(plot.left, plot.Bottom());
    cross.AddLineToPoint(plot.Right(), plot.top);
    gc.SetPen(*wxLIGHT_GREY_PEN);
    gc.StrokePath(cross);
    return;
  }
  const wxFont bold = FontWithWeight(GetFont(), wxFONTWEIGHT_BOLD);
  const wxFont normal = FontWithWeight(GetFont(), wxFONTWEIGHT_NORMAL);
  const cSpectrumAxis& x = XAxis();
  const cSpectrumAxis& y = YAxis();
  const bool band = hasSelection && selectionFrom != selectionTo;
  const int limit = std::max(plot.width, 0);
  const int from = band ? std::clamp(int(x.ValueToPixel(SelectionLow(), plot.width)), 0, limit) : 0;
  const int to = band ? std::clamp(int(x.ValueToPixel(SelectionHigh(), plot.width)), 0, limit) : 0;
  DrawPlotBackground(gc, plot, band, from, to);
  // A plot squeezed to nothing has no room for ticks.
  if (plot.width > 0 && plot.height > 0) {
    DrawXAxisGrid(gc, x, cSpectrumTickSteps(x, plot.width, 75), plot, tickLength, true, bold, normal);
    DrawLeftAxisGrid(gc, y, cSpectrumTickSteps(y, plot.height, 75), plot, tickLength, true, bold, normal);
  }
}

void cSpectrumPanel::DrawOverCrosshair(wxGraphicsContext& gc, const cPlotRect& plot, const cPlotArea* near) {
  if (!provider->HasData()) return;
  DrawPlotFrame(gc, plot);
  gc.Clip(plot.left, plot.top, plot.width, plot.height);
  DrawLineSeries(gc, provider->series, plot, near);
}

void cSpectrumPanel::BuildLayers(const cLayerKey& key) {
  const wxSize size = key.bufferSize;
  if (!belowBitmap.IsOk() || belowBitmap.GetSize() != size) {
    belowDc.SelectObject(wxNullBitmap);
    wholeDc.SelectObject(wxNullBitmap);
    belowBitmap = wxBitmap(size.x, size.y, wxBITMAP_SCREEN_DEPTH);
    wholeBitmap = wxBitmap(size.x, size.y, wxBITMAP_SCREEN_DEPTH);
    belowDc.SelectObject(belowBitmap);
    wholeDc.SelectObject(wholeBitmap);
  }
  const cPlotRect plot{key.plot.x, key.plot.y, key.plot.width, key.plot.height};
  belowDc.SetBackground(wxBrush(backgroundColour, wxBRUSHSTYLE_SOLID));
  belowDc.Clear();
  {
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(belowDc));
    DrawUnderCrosshair(*gc, plot);
  }
  CopyArea(wholeDc, belowDc, wxRect(size));
  {
    const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(wholeDc));
    DrawOverCrosshair(*gc, plot);
  }
  layerKey = key;
  layersBuilt = true;
}

// The picture without the crosshair changes only with a rebuild, the size or the band; a hover copies it and
// draws again only the two strips the crosshair crosses, in the same order as a whole drawing, so that the
// curve and the frame still lie over the crosshair.
void cSpectrumPanel::ClearBuffer() {
  ++drawCount;
  const cLayerKey key = CurrentLayerKey();
  if (!layersBuilt || !(key == layerKey)) BuildLayers(key);
  CopyArea(buffer, wholeDc, wxRect(key.bufferSize));
  if (key.hasData && hoverX >= 0) {
    const cPlotRect plot{key.plot.x, key.plot.y, key.plot.width, key.plot.height};
    int cx = hoverX, cy = hoverY;
    if (snapToPoint) SnapToNearestPoint(provider->series, plot.width, plot.height, cx, cy);
    const int r = kCrosshairReach;
    const wxRect whole(key.bufferSize);
    const wxRect strips[] = {
        wxRect(plot.left + cx - r, plot.top - r, 2 * r + 1, plot.height + 2 * r + 1).Intersect(whole),
        wxRect(plot.left - r, plot.top + cy - r, plot.width + 2 * r + 1, 2 * r + 1).Intersect(whole)};
    for (const wxRect& strip : strips) {
      if (strip.IsEmpty()) continue;
      CopyArea(buffer, belowDc, strip);
      const std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(buffer));
      gc->Clip(strip.x, strip.y, strip.width, strip.height);
      DrawCrosshair(*gc, plot, cx, cy);
      const cPlotArea near{strip.x - kCurveReach, strip.y - kCurveReach, strip.GetRight() + kCurveReach,
                           strip.GetBottom() + kCurveReach};
      DrawOverCrosshair(*gc, plot, &near);
    }
  }
  BlitBuffer();
}

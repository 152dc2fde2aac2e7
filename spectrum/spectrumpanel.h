// The plot of the "Spectrum" page: the shown spectrum as a curve over wavelength with frame, grid, labels,
// a crosshair, a selection band and a scroll bar over the wavelength range, and above it the shown record's
// header and its editable comment. It owns the provider it is given and draws what that provider holds.
//   construction, layout, Update, texts, the interaction   spectrumpanel.cpp
//   ClearBuffer                                            spectrumdrawing.cpp
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/wheelreceiver.h"
#include "spectrum/model/spectrumprovider.h"
#include "spectrum/plotdrawing.h"
#include "ui/widgets/graphicpanel.h"

class wxGraphicsContext;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;
class wxTextCtrl;

// What the plot hands to the page it sits on: comment edits and the list export.
class cSpectrumPlotOwner {
 public:
  virtual void SetSelectedComment(const wxString& text) = 0;
  virtual void ExportSpectrumList() = 0;

 protected:
  ~cSpectrumPlotOwner() = default;
};

inline constexpr int kSpectrumCommentFieldId = 10009;

class cSpectrumPanel : public cGraphicPanel, public cMouseWheelEventReceiver, public cSpectrumPlot {
 public:
  enum eState { is_Idle = 0, is_Panning = 1, is_Selecting = 2, is_DraggingAxis = 3 };

  cSpectrumPanel(wxWindow* page, cSpectrumChartDataProvider* provider);
  ~cSpectrumPanel() override;

  // Rebuilds the series for the plot size, brings the scroll bar up to date and redraws.
  void Update() override;
  void ClearBuffer() override;
  void OnMouseWheel(wxMouseEvent& event) override;
  // Shows the shown record's texts without raising a comment edit.
  void SetTexts(const wxString& header, const wxString& comment);

  int PlotLeft() const { return margin + AxesWidth(); }
  int PlotTop() const { return margin; }
  int GetPlotWidth() const;
  int PlotWidth() const { return GetPlotWidth(); }
  int PlotHeight() const;
  int PlotBottom() const { return PlotTop() + PlotHeight(); }
  // Bounds are inclusive; the plot's left edge is on the y axis too.
  bool IsInPlotArea(int x, int y) const;
  bool IsInXAxisArea(int x, int y) const;
  cSpectrumAxis* HitYAxis(int x, int y) const;

  std::unique_ptr<wxMenu> BuildContextMenu() const;
  void StartPan();
  void StartAxisDrag(cSpectrumAxis* axis);
  void StartSelection();
  void ZoomXAxis(double factor);
  void ZoomYAxis(double factor);
  void ZoomToFit();
  void UpdateScrollBar();
  int SelectionLow() const { return std::min(selectionFrom, selectionTo); }
  int SelectionHigh() const { return std::max(selectionFrom, selectionTo); }
  cSpectrumAxis& XAxis() const { return provider->axes[size_t(provider->xAxisIndex)]; }
  cSpectrumAxis& YAxis() const { return provider->axes[size_t(leftAxes[0])]; }

  void Redraw() { ClearBuffer(); }
  bool CanSelect() const { return true; }

  const wxMemoryDC& BackBuffer() const { return buffer; }
  // How often the plot was drawn and how often rebuilt: tells a redraw from a rebuild.
  int drawCount = 0;
  int rebuildCount = 0;

  wxScrollBar* scrollBar = nullptr;
  wxTextCtrl* headerField = nullptr;
  wxTextCtrl* commentField = nullptr;
  int textHeight = 0;
  std::unique_ptr<cSpectrumChartDataProvider> provider;
  int margin = 0;       // around the plot area
  int axisWidth = 0;    // one y-axis column
  int xAxisHeight = 0;  // the band under the plot area
  int tickLength = 0;   // how far tick marks reach out of the plot area
  bool selectMode = true;   // a plain drag in the plot selects; false: it pans
  bool snapToPoint = true;  // the crosshair snaps to the nearest drawn point
  std::vector<int> leftAxes{1};
  std::vector<int> rightAxes;
  int state = is_Idle;
  cSpectrumAxis* dragAxis = nullptr;
  int pressX = 0, pressY = 0;      // the press that started the last drag
  int dragStartFrom = 0;           // visibleFrom of the dragged axis at that press
  int pointerX = 0, pointerY = 0;  // the last motion
  int hoverX = -1, hoverY = -1;    // the pointer relative to the plot's top-left corner, -1 outside
  bool hasSelection = false;
  int selectionFrom = 0, selectionTo = 0;  // x axis values

 private:
  // What the picture without the crosshair depends on.
  struct cLayerKey {
    wxSize bufferSize;
    wxRect plot;
    int rebuild = 0;
    bool hasData = false;
    bool band = false;
    int selectionLow = 0, selectionHigh = 0;
    uint64_t contentHash = 0;  // axes and series
    bool operator==(const cLayerKey&) const = default;
  };
  cLayerKey CurrentLayerKey() const;
  void BuildLayers(const cLayerKey& key);
  // What lies under the crosshair (background, band, grid, labels, or the empty plot) and what over it
  // (frame and curve).
  void DrawUnderCrosshair(wxGraphicsContext& gc, const cPlotRect& plot);
  // With an area, only the curve's segments that reach into it.
  void DrawOverCrosshair(wxGraphicsContext& gc, const cPlotRect& plot, const cPlotArea* near = nullptr);

  wxBitmap belowBitmap, wholeBitmap;
  wxMemoryDC belowDc;  // the layer under the crosshair
  wxMemoryDC wholeDc;  // the whole picture but the crosshair
  cLayerKey layerKey;
  bool layersBuilt = false;

  int AxesWidth() const { return int(leftAxes.size() + rightAxes.size()) * axisWidth; }
  cSpectrumPlotOwner* Owner() const;

  void OnSize(wxSizeEvent& event);
  void OnLeftDown(wxMouseEvent& event);
  void OnLeftDoubleClick(wxMouseEvent& event);
  void OnMouseMove(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnRightUp(wxMouseEvent& event);
  void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
  void OnEnterWindow(wxMouseEvent& event);
  void OnLeaveWindow(wxMouseEvent& event);
  void OnScroll(wxScrollEvent& event);
  void OnExportCurrent(wxCommandEvent& event);
  void OnCommentText(wxCommandEvent& event);
};

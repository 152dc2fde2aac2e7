// The time-series graph page that the chart pages derive from: its button row, scale selector, title field,
// the canvas with its control bar, two scroll bars, a side panel and a row of choice buttons, drawn through
// the window-free view of charts/graphview.h and charts/graphdraw.h.
#pragma once
#include <cstdint>
#include <vector>
#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "charts/graphdraw.h"
#include "charts/graphview.h"
#include "core/wheelreceiver.h"
#include "ui/updateable.h"

class cCustomTooltipWindow;
class cGraphPanel;
class cScaleSelector;
class cScrollBar;
class wxBitmapButton;
class wxButton;

// Draws on a device context of the window library.
class cDcGraphSurface : public cGraphSurface {
 public:
  cDcGraphSurface(wxDC& dc, bool backBuffer) : dc(dc), backBuffer(backBuffer) {}
  int FullWidth() const override;
  bool IsBackBuffer() const override { return backBuffer; }
  void SetPen(cRgb colour, int width, ePenStyle style) override;
  void SetBrush(cRgb colour) override;
  void Line(int x1, int y1, int x2, int y2) override;
  void Rectangle(int x, int y, int w, int h) override;
  void Text(const wxString& text, int x, int y) override;
  void RotatedText(const wxString& text, int x, int y, double degrees) override;
  void TextExtent(const wxString& text, int& w, int& h) override;
  void Clip(int x, int y, int w, int h) override;
  void Unclip() override;
  void Symbol(int x, int y, const cChartMarker& marker, cRgb colour, int halfSize, bool monochrome,
              int penWidth) override;

 private:
  wxDC& dc;
  bool backBuffer;
};

// The drawing area with its bottom control bar; it shows the panel's back buffer.
class cGraphCanvas : public wxPanel {
 public:
  cGraphCanvas(cGraphPanel* owner, bool compact, const wxString& labelA, const wxString& labelB,
               const wxString& statusName, const std::vector<wxString>& blockingNames);

  wxPanel* ChoiceArea() const { return choiceArea; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnMouse(wxMouseEvent& event);
  void OnEraseBackground(wxEraseEvent&) {}
  // Another window took the mouse during a drag: the capture is gone, nothing else needs undoing.
  void OnCaptureLost(wxMouseCaptureLostEvent&) {}
  wxBitmapButton* ArrowButton(wxWindowID id, int w, int h, int direction);

  cGraphPanel* owner;
  wxPanel* choiceArea = nullptr;
  wxDECLARE_EVENT_TABLE();
};

class cGraphPanel : public wxPanel, public cUpdateable, public cMouseWheelEventReceiver {
 public:
  enum {
    idHorizontalBar = 100,
    idVerticalBar = 101,
    idScaleSelector = 104,
    idToggleGrid = 106,
    idAutoscaleBoth = 107,
    idAutoscaleX = 108,
    idAutoscaleY = 109,
    idPrint = 110,
    idTitle = 111,
    idSave = 112,
    idLoad = 113,
    idClearAll = 114,
    idToggleSymbols = 115,
    idToggleLines = 116,
    idZoomYIn = 117,
    idZoomYOut = 118,
    idZoomXIn = 119,
    idZoomXOut = 120,
    idSidebarBox = 121,
    idFirstChoice = 123,
    idLastChoice = 127,
  };

  // compact: the teaching window's chart. The labels, the status variable and the blocking names go to the
  // canvas's start/stop button; an empty status name leaves the button out.
  cGraphPanel(wxWindow* parent, int scaleCount, bool compact, const wxString& labelA, const wxString& labelB,
              const wxString& statusName, const std::vector<wxString>& blockingNames);
  ~cGraphPanel() override;

  // --- What the derived page implements ---------------------------------------------------------------------
  void OnMouseWheel(wxMouseEvent& event) override;
  virtual void ReservedHookA(int) {}
  // Both times in ms since 1970; (0, 0) when a left press starts a new selection.
  virtual void OnSelectionChanged(int64_t from, int64_t to) = 0;
  virtual void ReservedHookB(int) = 0;
  virtual void OnTitleChanged(const wxString& text) = 0;
  virtual void OnClearAllData() = 0;
  virtual void OnLoad() = 0;
  virtual void OnSave() = 0;
  // The text printed above the chart.
  virtual wxString GetTitleText() const { return wxString(); }
  virtual void RescaleAndRedraw();
  virtual void OnChoiceChanged() {}
  // At a right press, in the coordinates of the window that received it.
  virtual void ShowContextMenu(const wxPoint& point) = 0;

  // --- Operations -------------------------------------------------------------------------------------------
  // A table with a range or step of 0 or less is refused with an error; false then. The name is not used.
  bool SetXRangeTable(const wxString& name, const cRangeStep* table, int axisKind);
  bool SetScaleRange(int group, const cRangeStep* table, int labelDecimals, int labelDivisor, bool allowNegative);
  void SetXRange(double value);
  void Autoscale(int flags);
  void ShowSidePanel(bool show);
  void AddChoiceButtons(const wxString& label, const wxArrayString& items, int selected);
  void SetSelection(int64_t from, int64_t to);
  void Redraw();
  void ApplyXScale();
  void ApplyYScale();
  void ZoomX(bool in);
  void ZoomY(bool in);
  void ZoomToSelection();
  // Asks for a printer and prints the chart on one page; cancelling prints nothing.
  void PrintChart();
  // The page itself, onto a printer's context that the caller started; the tests print to a file with it.
  void PrintPage(wxDC& dc);
  // The common mouse handling of the canvas (fromCanvas) and the panel.
  void OnGraphMouse(wxMouseEvent& event, bool fromCanvas);
  void UpdateCursorInfo(int x, int y, bool force);

  cGraphView view;
  wxPanel* sidePanel = nullptr;
  wxBoxSizer* sidePanelSizer = nullptr;
  wxBoxSizer* extraButtonSizer = nullptr;
  wxTextCtrl* titleField = nullptr;
  cScaleSelector* scaleSelector = nullptr;
  int choiceIndex = 0;

  // For the window tests.
  cGraphCanvas* Canvas() const { return canvas; }
  cScrollBar* HorizontalBar() const { return horizontalBar; }
  cScrollBar* VerticalBar() const { return verticalBar; }
  wxCheckBox* SidebarBox() const { return sidebarBox; }
  cCustomTooltipWindow* Tip() const { return tip; }
  const wxBitmap& BackBuffer() const { return backBuffer; }
  bool MouseInsidePlot() const { return mouseInside; }
  bool Dragging() const { return dragging; }

 private:
  friend class cGraphCanvas;
  void ResizeBuffer(const wxSize& size);
  void SyncScrollBars();
  // After a view rule: the bars and the picture follow when it changed anything.
  void ShowChange(bool changed);
  void OnPanelMouse(wxMouseEvent& event) { OnGraphMouse(event, false); }
  void OnHorizontalScroll(wxScrollEvent& event);
  void OnVerticalScroll(wxScrollEvent& event);
  void OnYZoomInButton(wxCommandEvent&) { ZoomY(true); }
  void OnYZoomOutButton(wxCommandEvent&) { ZoomY(false); }
  void OnXZoomInButton(wxCommandEvent&) { ZoomX(true); }
  void OnXZoomOutButton(wxCommandEvent&) { ZoomX(false); }
  void OnGridButton(wxCommandEvent& event);
  void OnPrintButton(wxCommandEvent&) { PrintChart(); }
  void OnAutoscaleButton(wxCommandEvent&) { Autoscale(3); }
  void OnAutoscaleXButton(wxCommandEvent&) { Autoscale(1); }
  void OnAutoscaleYButton(wxCommandEvent&) { Autoscale(2); }
  // The three data-file buttons reach the page's own operations.
  void OnLoadButton(wxCommandEvent&) { OnLoad(); }
  void OnSaveButton(wxCommandEvent&) { OnSave(); }
  void OnClearAllButton(wxCommandEvent&) { OnClearAllData(); }
  void OnViewSymbolsButton(wxCommandEvent& event);
  void OnConnectPointsButton(wxCommandEvent& event);
  void OnSidePanelCheckbox(wxCommandEvent& event);
  void OnChoiceButton(wxCommandEvent& event);
  void OnTitleText(wxCommandEvent& event);
  void OnScaleSelected(wxCommandEvent& event);
  void RequestRedraw();

  cGraphCanvas* canvas = nullptr;
  cScrollBar* horizontalBar = nullptr;
  cScrollBar* verticalBar = nullptr;
  wxCheckBox* sidebarBox = nullptr;
  cCustomTooltipWindow* tip = nullptr;
  wxMemoryDC memoryDc;
  wxBitmap backBuffer;
  bool compact;
  bool mouseInside = false;
  bool dragging = false;
  wxPoint pressPoint, currentPoint;
  wxDECLARE_EVENT_TABLE();
};

// The 16 x 16 icons of the graph pages' button rows: 0 blank page, 1 open folder, 2 floppy disk, 3 printer,
// 4 grid, 5 asterisk, 6 line.
wxBitmap GraphButtonIcon(int which);

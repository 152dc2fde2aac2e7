/*
 * Draws a time chart off screen and keeps the controls around it in step with a cGraphView, which
 * holds the ranges, the selection and the scroll settings. Button, scroll, wheel and mouse events
 * reach cGraphPanel handlers that change the view, copy its scroll settings to the two bars where
 * needed, and call Redraw. Redraw paints the chart into backBuffer through memoryDc and a
 * cDcGraphSurface, and the canvas only copies from memoryDc when it has to paint. A change of the
 * view therefore stays invisible until Redraw runs, and backBuffer must stay selected in memoryDc
 * between calls. Printing sends the same view through the same kind of surface to a printer's
 * context.
 */
#include "charts/graphpanel.h"

#include <algorithm>
#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>

#include "core/commandrouter.h"
#include "core/guitexts.h"
#include "ui/widgets/markersymbol.h"
#include "ui/buttons.h"
#include "ui/selectors.h"
#include "ui/warningspage.h"
#include "ui/widgets/fitsize.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

wxColour ToColour(cRgb c) { return wxColour(c.red, c.green, c.blue); }

// A style without a case of its own is drawn solid, so a new ePenStyle value needs a case here to
// look different.
wxPenStyle ToPenStyle(ePenStyle style) {
  switch (style) {
    case ps_Dot:
      return wxPENSTYLE_DOT;
    case ps_LongDash:
      return wxPENSTYLE_LONG_DASH;
    default:
      return wxPENSTYLE_SOLID;
  }
}

// An id without a text gives an empty string, so the result can go straight into a label.
wxString GuiText(int id) {
  const wxString* text = GetGuiText(id);
  return text ? *text : wxString();
}

// A solid black triangle pointing up (0), down (1), right (2) or left (3).
wxBitmap ArrowBitmap(int w, int h, int direction) {
  // The corners stay within 0 to w - 1 and 0 to h - 1. With w = 15, h = 8 and direction 0 they are
  // (7, 0), (0, 7) and (14, 7): the tip is in the middle of the top row and the base fills the
  // bottom row.
  wxBitmap bitmap(w, h);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxBLACK_BRUSH);
  wxPoint p[3];
  switch (direction) {
    case 0:
      p[0] = {w / 2, 0}, p[1] = {0, h - 1}, p[2] = {w - 1, h - 1};
      break;
    case 1:
      p[0] = {0, 0}, p[1] = {w - 1, 0}, p[2] = {w / 2, h - 1};
      break;
    case 2:
      p[0] = {0, 0}, p[1] = {w - 1, h / 2}, p[2] = {0, h - 1};
      break;
    default:
      p[0] = {w - 1, 0}, p[1] = {0, h / 2}, p[2] = {w - 1, h - 1};
      break;
  }
  dc.DrawPolygon(3, p);
  // The bitmap has to leave the device context before it is handed out, because a bitmap still
  // selected in one context can't be selected in another or reliably used by a control.
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

}  // namespace

// A number outside 0 to 5 gives the line icon. White is the fill unless a case sets its own brush,
// so the order of SetBrush and DrawRectangle inside a case decides which part gets which colour.
wxBitmap GraphButtonIcon(int which) {
  wxBitmap bitmap(16, 16);
  wxMemoryDC dc(bitmap);
  dc.SetBackground(*wxLIGHT_GREY_BRUSH);
  dc.Clear();
  dc.SetPen(*wxBLACK_PEN);
  dc.SetBrush(*wxWHITE_BRUSH);
  switch (which) {
    case 0:  // blank page
      dc.DrawRectangle(3, 1, 10, 14);
      break;
    case 1:  // open folder
      dc.SetBrush(wxBrush(wxColour(230, 200, 80)));
      dc.DrawRectangle(1, 4, 14, 10);
      dc.DrawRectangle(1, 2, 6, 3);
      break;
    case 2:  // floppy disk
      dc.SetBrush(wxBrush(wxColour(60, 60, 160)));
      dc.DrawRectangle(1, 1, 14, 14);
      dc.SetBrush(*wxWHITE_BRUSH);
      dc.DrawRectangle(4, 2, 8, 5);
      break;
    case 3:  // printer
      dc.DrawRectangle(4, 1, 8, 5);
      dc.SetBrush(*wxGREY_BRUSH);
      dc.DrawRectangle(1, 6, 14, 7);
      break;
    case 4:  // grid
      // k takes the values 1, 5, 9 and 13, which gives four lines each way, 4 pixels apart.
      for (int k = 1; k < 16; k += 4) {
        dc.DrawLine(k, 1, k, 15);
        dc.DrawLine(1, k, 15, k);
      }
      break;
    case 5:  // asterisk
      dc.DrawLine(8, 2, 8, 14);
      dc.DrawLine(3, 5, 13, 11);
      dc.DrawLine(3, 11, 13, 5);
      break;
    default:  // line
      dc.DrawLine(1, 13, 6, 6);
      dc.DrawLine(6, 6, 10, 10);
      dc.DrawLine(10, 10, 15, 2);
      break;
  }
  dc.SelectObject(wxNullBitmap);
  return bitmap;
}

// --- cDcGraphSurface ----------------------------------------------------------------------------------------

int cDcGraphSurface::FullWidth() const { return dc.GetSize().GetWidth(); }

void cDcGraphSurface::SetPen(cRgb colour, int width, ePenStyle style) {
  dc.SetPen(wxPen(ToColour(colour), width, ToPenStyle(style)));
}

void cDcGraphSurface::SetBrush(cRgb colour) { dc.SetBrush(wxBrush(ToColour(colour), wxBRUSHSTYLE_SOLID)); }

void cDcGraphSurface::Line(int x1, int y1, int x2, int y2) { dc.DrawLine(x1, y1, x2, y2); }

void cDcGraphSurface::Rectangle(int x, int y, int w, int h) { dc.DrawRectangle(x, y, w, h); }

void cDcGraphSurface::Text(const wxString& text, int x, int y) { dc.DrawText(text, x, y); }

// The angle counts counterclockwise in degrees, as DrawRotatedText takes it.
void cDcGraphSurface::RotatedText(const wxString& text, int x, int y, double degrees) {
  dc.DrawRotatedText(text, x, y, degrees);
}

void cDcGraphSurface::TextExtent(const wxString& text, int& w, int& h) {
  wxCoord tw = 0, th = 0;
  dc.GetTextExtent(text, &tw, &th);
  w = tw;
  h = th;
}

// A plot area smaller than its margins can give a negative width or height, which becomes an empty
// region here. The window library intersects a new region with the one already set, so Unclip has
// to come between two unrelated Clip calls.
void cDcGraphSurface::Clip(int x, int y, int w, int h) { dc.SetClippingRegion(x, y, std::max(w, 0), std::max(h, 0)); }

void cDcGraphSurface::Unclip() { dc.DestroyClippingRegion(); }

void cDcGraphSurface::Symbol(int x, int y, const cChartMarker& marker, cRgb colour, int halfSize, bool monochrome,
                             int penWidth) {
  DrawMarkerSymbol(dc, x, y, marker.shape, ToColour(colour), marker.filled, halfSize, monochrome, penWidth);
}

// --- cGraphCanvas -------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(cGraphCanvas, wxPanel)
  EVT_PAINT(cGraphCanvas::OnPaint)
  EVT_MOUSE_EVENTS(cGraphCanvas::OnMouse)
  EVT_SIZE(cGraphCanvas::OnSize)
  EVT_ERASE_BACKGROUND(cGraphCanvas::OnEraseBackground)
  EVT_MOUSE_CAPTURE_LOST(cGraphCanvas::OnCaptureLost)
wxEND_EVENT_TABLE()

wxBitmapButton* cGraphCanvas::ArrowButton(wxWindowID id, int w, int h, int direction) {
  // The button sits in a small panel of its own, fitted to it. Callers get the button back but
  // must put its parent, the holder, into their sizer; that is why they call GetParent() on the
  // result.
  auto* holder = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  auto* button = new wxBitmapButton(holder, id, ArrowBitmap(w, h, direction));
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(button, 0, 0);
  holder->SetSizerAndFit(sizer);
  // Its events travel up to the graph panel, whose table handles them.
  return button;
}

cGraphCanvas::cGraphCanvas(cGraphPanel* owner, bool compact, const wxString& labelA, const wxString& labelB,
                           const wxString& statusName, const std::vector<wxString>& blockingNames)
    : wxPanel(owner, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"), owner(owner) {
  // OnPaint covers the whole damaged area from the back buffer, so the background is never erased
  // first. Together with the empty erase handler this prevents flicker.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  auto* yColumn = new wxBoxSizer(wxVERTICAL);
  // The stretching spacer takes the spare height and pushes the two arrows to the bottom of the
  // column.
  yColumn->Add(1, 1, 1);
  yColumn->Add(ArrowButton(cGraphPanel::idZoomYIn, 15, 8, 0)->GetParent(), 0);
  yColumn->Add(ArrowButton(cGraphPanel::idZoomYOut, 15, 8, 1)->GetParent(), 0);
  bar->Add(yColumn, 0, wxALIGN_BOTTOM);

  auto makeButton = [&](int id, const wxString& label, const wxString& tip) {
    auto* b = new cButton(this, id, label);
    b->SetToolTip(tip);
    return b;
  };
  cButton* ay = makeButton(cGraphPanel::idAutoscaleY, "Ay", "Autoscale Y-Axis");
  // The text size of "Ay" is measured once and used for the "Ax" button further down too, so both
  // ask for the same minimum of twice the text width.
  int tw = 0, th = 0;
  GetTextExtent("Ay", &tw, &th);
  KeepAtLeastBestSize(*ay, wxSize(2 * tw, th));
  bar->Add(ay, 0, wxALIGN_BOTTOM);
  bar->Add(makeButton(cGraphPanel::idAutoscaleBoth, GuiText(72), "X- and Y-Axes"), 0, wxALIGN_BOTTOM | wxLEFT, 5);
  bar->Add(10, 1, 1, wxALIGN_BOTTOM);
  choiceArea = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  bar->Add(choiceArea, 0, wxALIGN_BOTTOM | wxBOTTOM, 3);
  bar->Add(10, 1, 1, wxALIGN_BOTTOM);
  if (!statusName.empty()) {
    // The list of names ends at the first empty entry, so "A", "", "B" passes on only "A". The
    // array holds bare pointers into the UTF-8 buffers, so buffers has to live at least until the
    // button's constructor returns. With no names the button gets a count of 0 and a null pointer.
    std::vector<wxCharBuffer> buffers;
    std::vector<const char*> names;
    for (const wxString& n : blockingNames) {
      if (n.empty()) break;
      buffers.push_back(n.utf8_str());
    }
    for (const auto& b : buffers) names.push_back(b.data());
    auto* button = new cStatusSwitchButtonDisableOffline(statusName, this, labelA, labelB, wxDefaultPosition,
                                                         wxDefaultSize, int(names.size()),
                                                         names.empty() ? nullptr : names.data());
    if (statusName == "IC") button->AddStatusName("ICR");
    if (statusName == "LC") button->AddStatusName("LCR");
    bar->Add(button, 0, wxALIGN_BOTTOM | wxRIGHT, 5);
  }
  cButton* ax = makeButton(cGraphPanel::idAutoscaleX, "Ax", "Autoscale X-Axis");
  KeepAtLeastBestSize(*ax, wxSize(2 * tw, th));
  bar->Add(ax, 0, wxALIGN_BOTTOM);
  bar->Add(ArrowButton(cGraphPanel::idZoomXOut, 8, 15, 3)->GetParent(), 0, wxALIGN_BOTTOM);
  bar->Add(ArrowButton(cGraphPanel::idZoomXIn, 8, 15, 2)->GetParent(), 0, wxALIGN_BOTTOM);
  // The compact form creates the two single-axis buttons but hides them, and the sizer gives
  // hidden windows no room. The button for both axes stays.
  if (compact) {
    ay->Hide();
    ax->Hide();
  }
  auto* outer = new wxBoxSizer(wxVERTICAL);
  // This spacer takes all height above the control bar. The chart shows there, since the canvas
  // paints the back buffer over its whole client area.
  outer->Add(1, 1, 1);
  outer->Add(bar, 0, wxEXPAND);
  SetSizer(outer);
}

// Nothing is drawn anew here: only the damaged rectangles are copied, at the same coordinates in
// buffer and window. This works because the buffer is kept at the canvas's client size.
void cGraphCanvas::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  for (wxRegionIterator it(GetUpdateRegion()); it; ++it) {
    const wxRect r = it.GetRect();
    dc.Blit(r.x, r.y, r.width, r.height, &owner->memoryDc, r.x, r.y);
  }
}

void cGraphCanvas::OnSize(wxSizeEvent& event) {
  // The buffer gets its new size before the drawing, since replacing it discards the old picture.
  // Skip() then lets the default handling lay out the control bar.
  owner->ResizeBuffer(GetClientSize());
  owner->Redraw();
  event.Skip();
}

// Capturing the mouse keeps a selection drag going when the pointer leaves the canvas.
// HasCapture() is checked because the capture may already be lost at the release, and releasing
// one that isn't held is an error in the window library.
void cGraphCanvas::OnMouse(wxMouseEvent& event) {
  if (event.LeftDown()) CaptureMouse();
  if (event.LeftUp() && HasCapture()) ReleaseMouse();
  // Mouse events don't travel up to the parent by themselves, so the canvas forwards them. The
  // coordinates remain those of the canvas.
  owner->OnGraphMouse(event, true);
}

// --- cGraphPanel --------------------------------------------------------------------------------------------

// clang-format off
wxBEGIN_EVENT_TABLE(cGraphPanel, wxPanel)
  EVT_BUTTON(cGraphPanel::idZoomYIn, cGraphPanel::OnYZoomInButton)
  EVT_BUTTON(cGraphPanel::idZoomYOut, cGraphPanel::OnYZoomOutButton)
  EVT_BUTTON(cGraphPanel::idZoomXIn, cGraphPanel::OnXZoomInButton)
  EVT_BUTTON(cGraphPanel::idZoomXOut, cGraphPanel::OnXZoomOutButton)
  EVT_COMBOBOX(cGraphPanel::idScaleSelector, cGraphPanel::OnScaleSelected)
  EVT_COMMAND_SCROLL(cGraphPanel::idVerticalBar, cGraphPanel::OnVerticalScroll)
  EVT_COMMAND_SCROLL(cGraphPanel::idHorizontalBar, cGraphPanel::OnHorizontalScroll)
  EVT_MOUSE_EVENTS(cGraphPanel::OnPanelMouse)
  EVT_BUTTON(cGraphPanel::idToggleGrid, cGraphPanel::OnGridButton)
  EVT_BUTTON(cGraphPanel::idPrint, cGraphPanel::OnPrintButton)
  EVT_BUTTON(cGraphPanel::idAutoscaleBoth, cGraphPanel::OnAutoscaleButton)
  EVT_BUTTON(cGraphPanel::idAutoscaleX, cGraphPanel::OnAutoscaleXButton)
  EVT_BUTTON(cGraphPanel::idAutoscaleY, cGraphPanel::OnAutoscaleYButton)
  EVT_BUTTON(cGraphPanel::idLoad, cGraphPanel::OnLoadButton)
  EVT_BUTTON(cGraphPanel::idSave, cGraphPanel::OnSaveButton)
  EVT_BUTTON(cGraphPanel::idClearAll, cGraphPanel::OnClearAllButton)
  EVT_TEXT(cGraphPanel::idTitle, cGraphPanel::OnTitleText)
  EVT_BUTTON(cGraphPanel::idToggleSymbols, cGraphPanel::OnViewSymbolsButton)
  EVT_BUTTON(cGraphPanel::idToggleLines, cGraphPanel::OnConnectPointsButton)
  EVT_CHECKBOX(cGraphPanel::idSidebarBox, cGraphPanel::OnSidePanelCheckbox)
  EVT_COMMAND_RANGE(cGraphPanel::idFirstChoice, cGraphPanel::idLastChoice, wxEVT_RADIOBUTTON, cGraphPanel::OnChoiceButton)
wxEND_EVENT_TABLE()
// clang-format on

cGraphPanel::cGraphPanel(wxWindow* parent, int scaleCount, bool compact, const wxString& labelA,
                         const wxString& labelB, const wxString& statusName,
                         const std::vector<wxString>& blockingNames)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel"),
      cUpdateable(true),
      view(scaleCount),
      compact(compact) {
  canvas = new cGraphCanvas(this, compact, labelA, labelB, statusName, blockingNames);
  memoryDc.SetFont(wxFont(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
  // A memory context needs a bitmap before anything can be drawn on it or copied from it. This
  // small one serves until the canvas's real size is known.
  ResizeBuffer(wxSize(5, 5));

  horizontalBar = new cScrollBar(this, idHorizontalBar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  KeepAtLeastBestSize(*horizontalBar, wxSize(10, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this)));
  verticalBar = new cScrollBar(this, idVerticalBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  const int barWidth = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  KeepAtLeastBestSize(*verticalBar, wxSize(barWidth, 10));
  // The vertical bar starts empty; SyncScrollBars fills it in from the view later.
  verticalBar->SetScrollbar(0, 0, 0, 0);

  auto iconButton = [&](int id, int icon, const wxString& tip) {
    auto* b = new wxBitmapButton(this, id, GraphButtonIcon(icon));
    b->SetToolTip(tip);
    return b;
  };
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(iconButton(idClearAll, 0, "Clear All Data"), 0, wxALIGN_CENTER_VERTICAL);
  buttons->Add(iconButton(idLoad, 1, "Load"), 0, wxALIGN_CENTER_VERTICAL);
  buttons->Add(iconButton(idSave, 2, "Save"), 0, wxALIGN_CENTER_VERTICAL);
  buttons->Add(iconButton(idPrint, 3, "Print Chart"), 0, wxALIGN_CENTER_VERTICAL);
  buttons->Add(5, 5, 0);
  buttons->Add(iconButton(idToggleGrid, 4, "Switch Grid on/off"), 0, wxALIGN_CENTER_VERTICAL);
  if (!compact) buttons->Add(iconButton(idToggleSymbols, 5, "View Symbols"), 0, wxALIGN_CENTER_VERTICAL);
  buttons->Add(iconButton(idToggleLines, 6, "Connect Points"), 0, wxALIGN_CENTER_VERTICAL);
  extraButtonSizer = new wxBoxSizer(wxHORIZONTAL);
  buttons->Add(extraButtonSizer, 1, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  // The check box is created in the compact form too and only hidden below, so ShowSidePanel can
  // use it without asking which form is active.
  sidebarBox = new wxCheckBox(this, idSidebarBox, GuiText(68));
  sidebarBox->SetValue(true);
  buttons->Add(sidebarBox, 0, wxALL | wxALIGN_CENTER_VERTICAL, 3);
  buttons->Add(5, 5, 0);
  if (compact) sidebarBox->Hide();

  // The selector takes the groups to leave out, so the short list of wanted groups is turned
  // round: 0 to 3 go into excluded, while 4 is found in kCompactGroups and stays selectable. In
  // the full form the list is empty and nothing is left out.
  std::vector<int> excluded;
  if (compact) {
    static constexpr int kCompactGroups[] = {4, 5, 6, 8, 12, 19, 21};
    for (int g = 0; g < kScaleGroupCount; ++g)
      if (std::find(std::begin(kCompactGroups), std::end(kCompactGroups), g) == std::end(kCompactGroups))
        excluded.push_back(g);
  }
  scaleSelector = new cScaleSelector(this, wxDefaultPosition, wxDefaultSize, excluded);
  scaleSelector->SetMinSize(wxSize(50, scaleSelector->GetSize().GetHeight()));
  scaleSelector->SetSize(wxSize(50, scaleSelector->GetSize().GetHeight()));
  // The id is set afterwards because the constructor call passes none. Without it the EVT_COMBOBOX
  // entry would not match and OnScaleSelected would not run.
  scaleSelector->SetId(idScaleSelector);
  titleField = new wxTextCtrl(this, idTitle, wxString());

  sidePanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
  sidePanelSizer = new wxBoxSizer(wxVERTICAL);
  sidePanel->SetSizer(sidePanelSizer);

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  // The spacers at both ends set the horizontal bar in from the left by 50 pixels and end it where
  // the vertical bar's column begins. In the same way, the 60 pixels under the vertical bar keep
  // it from reaching down beside the bottom of the canvas.
  top->Add(50, 1, 0);
  top->Add(horizontalBar, 1);
  top->Add(barWidth, 3, 0);
  auto* verticalColumn = new wxBoxSizer(wxVERTICAL);
  verticalColumn->Add(verticalBar, 1);
  verticalColumn->Add(1, 60, 0);
  auto* canvasRow = new wxBoxSizer(wxHORIZONTAL);
  canvasRow->Add(canvas, 1, wxEXPAND);
  canvasRow->Add(verticalColumn, 0, wxEXPAND);
  auto* plot = new wxBoxSizer(wxVERTICAL);
  plot->Add(top, 0, wxEXPAND);
  plot->Add(canvasRow, 1, wxEXPAND);
  auto* selectorRow = new wxBoxSizer(wxHORIZONTAL);
  selectorRow->Add(scaleSelector, 0);
  selectorRow->Add(titleField, 1);
  auto* graphColumn = new wxBoxSizer(wxVERTICAL);
  graphColumn->Add(selectorRow, 0, wxEXPAND);
  graphColumn->Add(plot, 1, wxEXPAND);
  auto* work = new wxBoxSizer(wxHORIZONTAL);
  work->Add(graphColumn, 1, wxEXPAND);
  work->Add(5, 1, 0);
  work->Add(sidePanel, 0, wxEXPAND);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(buttons, 0, wxEXPAND | wxBOTTOM, 2);
  outer->Add(work, 1, wxEXPAND);
  SetSizer(outer);

  tip = new cCustomTooltipWindow(this, wxString());
  tip->Hide();
}

cGraphPanel::~cGraphPanel() {
  // backBuffer is declared after memoryDc and so is destroyed before it. Taking the bitmap out of
  // the context first keeps it from being destroyed while still selected.
  memoryDc.SelectObject(wxNullBitmap);
  if (tip) tip->Destroy();
}

// The old bitmap is deselected before it is replaced, as a context must not hold a bitmap that
// goes away. Each side is at least 1 pixel, because a bitmap of size 0 is not valid. The old
// picture is lost, so a Redraw has to follow.
void cGraphPanel::ResizeBuffer(const wxSize& size) {
  memoryDc.SelectObject(wxNullBitmap);
  backBuffer = wxBitmap(std::max(size.GetWidth(), 1), std::max(size.GetHeight(), 1));
  memoryDc.SelectObject(backBuffer);
}

bool cGraphPanel::SetXRangeTable(const wxString&, const cRangeStep* table, int axisKind) {
  cRangeTable read;
  wxString error;
  const bool ok = ReadRangeTable(table, read, error);
  if (!ok) GetCommandRouter()->ReportError("cGraphPanel::SetXRangeTable: " + error);
  // The view is handed the read table after an error as well; the return value is what tells the
  // caller about the failure. The bars follow at once, but the picture waits for a Redraw by the
  // caller.
  view.SetXRangeTable(std::move(read), axisKind);
  SyncScrollBars();
  return ok;
}

bool cGraphPanel::SetScaleRange(int group, const cRangeStep* table, int labelDecimals, int labelDivisor,
                                bool allowNegative) {
  cRangeTable read;
  wxString error;
  const bool ok = ReadRangeTable(table, read, error);
  if (!ok) GetCommandRouter()->ReportError("cGraphPanel::SetScaleRange: " + error);
  // Neither the bars nor the picture are updated here. A caller that changes the group on show has
  // to rescale and redraw afterwards.
  view.SetScaleRange(group, std::move(read), labelDecimals, labelDivisor, allowNegative);
  return ok;
}

// Settings go only from the view to the bars. SetScrollbar sends no scroll event, so this doesn't
// lead back into the scroll handlers.
void cGraphPanel::SyncScrollBars() {
  const cScrollSetting& h = view.horizontalBar;
  horizontalBar->SetScrollbar(h.position, h.thumb, h.range, h.page, true);
  const cScrollSetting& v = view.verticalBar;
  verticalBar->SetScrollbar(v.position, v.thumb, v.range, v.page, true);
}

void cGraphPanel::SetXRange(double value) {
  view.SetXRange(value);
  SyncScrollBars();
  Redraw();
}

// Unlike SetXRange, this and ApplyYScale leave the drawing to the caller, so several changes can
// share one Redraw.
void cGraphPanel::ApplyXScale() {
  view.ApplyXScale();
  SyncScrollBars();
}

void cGraphPanel::ApplyYScale() {
  view.ApplyYScale();
  SyncScrollBars();
}

void cGraphPanel::RescaleAndRedraw() {
  // Without a table for the current scale there is nothing to fit, and the bars and the picture
  // stay as they are.
  if (!view.CurrentHasTable()) return;
  view.ApplyYScale();
  view.ApplyXScale();
  SyncScrollBars();
  Redraw();
}

// The flags add up: 1 is the X axis, 2 the Y axis and 3 both, as the three autoscale buttons pass
// them.
void cGraphPanel::Autoscale(int flags) { ShowChange(view.Autoscale(flags)); }

void cGraphPanel::ZoomX(bool in) { ShowChange(view.ZoomX(in)); }

void cGraphPanel::ZoomY(bool in) { ShowChange(view.ZoomY(in)); }

void cGraphPanel::ShowChange(bool changed) {
  if (!changed) return;
  SyncScrollBars();
  Redraw();
}

void cGraphPanel::ZoomToSelection() {
  view.ZoomToSelection();
  SyncScrollBars();
  Redraw();
}

void cGraphPanel::ShowSidePanel(bool show) {
  // SetValue sends no check box event, so the side panel is shown or hidden directly below.
  // Layout() then gives the graph column the width that was freed or takes it back.
  if (sidebarBox->GetValue() != show) sidebarBox->SetValue(show);
  sidePanel->Show(show);
  Layout();
}

void cGraphPanel::AddChoiceButtons(const wxString& label, const wxArrayString& items, int selected) {
  wxPanel* area = canvas->ChoiceArea();
  auto* sizer = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(new cStaticText(area, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
  // With fewer than two items there is nothing to choose: only the label appears, but choiceIndex
  // is still set and OnChoiceChanged still runs.
  if (items.size() >= 2)
    for (size_t i = 0; i < items.size(); ++i) {
      // The ids count up from idFirstChoice, 123, and the event table covers them up to 127, so at
      // most five items get their events handled. wxRB_GROUP on the first button starts the group
      // in which only one can be on.
      auto* radio = new wxRadioButton(area, idFirstChoice + int(i), items[i], wxDefaultPosition, wxDefaultSize,
                                      i == 0 ? wxRB_GROUP : 0, wxDefaultValidator, "radioButton");
      if (int(i) == selected) radio->SetValue(true);
      // Radio events travel up to the panel, whose table takes them.
      sizer->Add(radio, 0, wxLEFT | wxRIGHT, 2);
    }
  area->SetSizerAndFit(sizer);
  canvas->Layout();
  // Setting a radio button from code sends no event, so the page is told here. Whatever its
  // OnChoiceChanged reads must be ready before AddChoiceButtons is called.
  choiceIndex = selected;
  OnChoiceChanged();
}

void cGraphPanel::RequestRedraw() {
  if (IsUpdateActive())
    Redraw();
  else
    RequestUpdate(false);
}

void cGraphPanel::SetSelection(int64_t from, int64_t to) {
  // OnSelectionChanged is not called from here, so a page can pass on a selection made elsewhere
  // without getting it back as a new one.
  view.selectionStart = from;
  view.selectionEnd = to;
  if (view.UpdateSelectionState()) RequestRedraw();
}

void cGraphPanel::Redraw() {
  const wxSize size = canvas->GetClientSize();
  // A canvas of 9 pixels or less in either direction is not drawn: 9 x 200 returns here, 10 x 200
  // goes on.
  if (size.GetWidth() <= 9 || size.GetHeight() <= 9) return;
  // Redraw can run before the canvas's size event has been handled, so the buffer is checked
  // against the current size here too.
  if (backBuffer.GetWidth() != size.GetWidth() || backBuffer.GetHeight() != size.GetHeight()) ResizeBuffer(size);
  const wxColour bg = GetBackgroundColour();
  cDcGraphSurface surface(memoryDc, true);
  DrawCanvas(surface, view, size.GetWidth(), size.GetHeight(), {bg.Red(), bg.Green(), bg.Blue()});
  // Refresh(false) marks the canvas for painting without erasing it, and Update() paints it at
  // once, so the picture keeps up during a drag or a scroll.
  canvas->Refresh(false);
  canvas->Update();
}

void cGraphPanel::OnMouseWheel(wxMouseEvent& event) {
  view.Wheel(event.GetWheelRotation());
  SyncScrollBars();
  Redraw();
}

void cGraphPanel::OnHorizontalScroll(wxScrollEvent& event) {
  // The bar has already moved itself, so the view takes its position and no SyncScrollBars
  // follows.
  view.HorizontalScroll(horizontalBar->GetThumbPosition());
  (void)event;
  Redraw();
}

void cGraphPanel::OnVerticalScroll(wxScrollEvent& event) {
  view.VerticalScroll(event.GetPosition());
  Redraw();
}

void cGraphPanel::OnScaleSelected(wxCommandEvent&) {
  view.SelectScale(scaleSelector->GetSelectedScale());
  SyncScrollBars();
  Redraw();
}

void cGraphPanel::OnGridButton(wxCommandEvent&) {
  view.showGrid = !view.showGrid;
  Redraw();
}

void cGraphPanel::OnViewSymbolsButton(wxCommandEvent&) {
  view.ToggleSymbols();
  Redraw();
}

void cGraphPanel::OnConnectPointsButton(wxCommandEvent&) {
  view.ToggleLines();
  Redraw();
}

void cGraphPanel::OnSidePanelCheckbox(wxCommandEvent& event) {
  // The event already carries the new state of the box, so the panel just follows it.
  sidePanel->Show(event.IsChecked());
  Layout();
}

void cGraphPanel::OnChoiceButton(wxCommandEvent& event) {
  // Undoes the numbering from AddChoiceButtons: id 125 is item 2.
  choiceIndex = event.GetId() - idFirstChoice;
  OnChoiceChanged();
}

// Runs for typed text and for titleField->SetValue() alike. Code that must not trigger
// OnTitleChanged has to use ChangeValue().
void cGraphPanel::OnTitleText(wxCommandEvent&) { OnTitleChanged(titleField->GetValue()); }

// mouseInside remembers whether the tip and the cross cursor are on, so they are switched only
// when the pointer crosses the edge of the plot. InsidePlot gets false while the pointer counts as
// outside and true while it counts as inside. With force, a pointer that already counts as inside
// gets the tip and cursor again.
void cGraphPanel::UpdateCursorInfo(int x, int y, bool force) {
  const wxSize size = canvas->GetClientSize();
  const int cw = size.GetWidth(), ch = size.GetHeight();
  if (!mouseInside) {
    if (!InsidePlot(x, y, cw, ch, false)) return;
    mouseInside = true;
    tip->Show();
    canvas->SetCursor(wxCursor(wxCURSOR_CROSS));
  } else if (InsidePlot(x, y, cw, ch, true)) {
    if (force) {
      tip->Show();
      canvas->SetCursor(wxCursor(wxCURSOR_CROSS));
    }
  } else {
    mouseInside = false;
    tip->Hide();
    canvas->SetCursor(wxNullCursor);
    return;
  }
  tip->ShowText(CursorTipText(view, x, y, cw, ch));
}

void cGraphPanel::OnGraphMouse(wxMouseEvent& event, bool fromCanvas) {
  const int x = event.GetX(), y = event.GetY();
  if (event.GetWheelRotation() != 0) UpdateCursorInfo(x, y, fromCanvas);
  if (event.Entering()) {
    if (fromCanvas) {
      // Setting mouseInside first makes the forced call settle both cases. Over the plot it shows
      // the tip and the cross; over the control bar it finds the pointer outside, hides the tip
      // and sets mouseInside back to false.
      mouseInside = true;
      UpdateCursorInfo(x, y, true);
    }
    SetWheelReceiver();
  }
  if (event.Leaving()) {
    if (fromCanvas) {
      mouseInside = false;
      tip->Hide();
      canvas->SetCursor(wxNullCursor);
    }
    ReleaseWheelReceiver();
  }
  const int canvasWidth = canvas->GetClientSize().GetWidth();
  if (event.LeftDown()) {
    dragging = true;
    pressPoint = currentPoint = wxPoint(x, y);
    if (view.selectionEnabled) {
      // Both ends start at the same time, so the old selection is gone with the press. The page
      // gets (0, 0) for this rather than the pressed time.
      view.selectionStart = view.selectionEnd = view.PointerTime(x, canvasWidth);
      if (view.UpdateSelectionState()) RequestRedraw();
      OnSelectionChanged(0, 0);
    }
  }
  if (event.Moving() || event.Dragging()) {
    if (event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
      if (dragging) {
        currentPoint = wxPoint(x, y);
        if (view.selectionEnabled) {
          // Only the end moves and the start stays at the pressed time. The two are not put in
          // order here, so a drag to the left can report an end before the start.
          view.selectionEnd = view.PointerTime(x, canvasWidth);
          if (view.UpdateSelectionState()) RequestRedraw();
          OnSelectionChanged(view.selectionStart, view.selectionEnd);
        }
      }
    } else {
      if (fromCanvas) UpdateCursorInfo(x, y, false);
      cGlobalTimerHelper* helper = cGlobalTimerHelper::Instance();
      // The timer is started only when it is disabled or its helper is missing or not running;
      // otherwise every mouse move would start it again.
      if (!cGlobalTimer::IsEnabled() || !helper || !helper->IsRunning()) cGlobalTimer::Start(50);
    }
  }
  if (event.RightDown()) ShowContextMenu(wxPoint(x, y));
}

void cGraphPanel::PrintChart() {
  wxPrintDialogData data;
  wxPrintDialog dialog(this, &data);
  if (dialog.ShowModal() != wxID_OK) return;
  // GetPrintDC hands over ownership of the context, so it is deleted below once the document has
  // ended. It can be null even after OK, and then nothing is printed.
  wxDC* dc = dialog.GetPrintDC();
  if (!dc) return;
  dc->StartDoc("Printing...");
  dc->StartPage();
  PrintPage(*dc);
  dc->EndPage();
  dc->EndDoc();
  delete dc;
}

void cGraphPanel::PrintPage(wxDC& dc) {
  const wxSize device = dc.GetSize();
  // Measures the page in points, 1/72 inch each, by converting its device size: a page 8 inches
  // wide gives about 576. The mode must go back to wxMM_TEXT before the layout is used, since
  // everything from there on is in device pixels.
  dc.SetMapMode(wxMM_POINTS);
  const int pointsW = dc.DeviceToLogicalXRel(device.GetWidth());
  const int pointsH = dc.DeviceToLogicalYRel(device.GetHeight());
  dc.SetMapMode(wxMM_TEXT);
  const cPrintLayout page = PrintLayoutFor(device.GetWidth(), device.GetHeight(), pointsW, pointsH);

  wxFont font(12, wxFONTFAMILY_ROMAN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial");
  const int points = GrowPrintFont(page.width, [&](int size) {
    font.SetPointSize(size);
    dc.SetFont(font);
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("X", &w, &h);
    return int(h);
  });
  // The measuring function leaves the last size it tried in the font and the context, which need
  // not be the chosen one, so the result is set again.
  font.SetPointSize(points);
  dc.SetFont(font);

  dc.SetBrush(*wxWHITE_BRUSH);
  dc.SetPen(wxPen(*wxBLACK, 2, wxPENSTYLE_SOLID));
  const auto [first, second] = SplitTitle(GetTitleText());
  for (const auto& [line, upper] : {std::pair{first, true}, std::pair{second, false}}) {
    if (line.empty()) continue;
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(line, &w, &h);
    dc.DrawText(line, int(0.5 * page.width - w / 2), TitleTop(page.height, h, upper));
  }
  // The rectangle is filled white, so it has to come before the grid and the series, which it
  // would otherwise cover.
  dc.DrawRectangle(page.frameX, page.frameY, page.frameW, page.frameH);
  cDcGraphSurface surface(dc, false);
  DrawGrid(surface, view, page.frameX, page.frameY, page.frameW, page.frameH, true, 1);
  DrawXAxis(surface, view, page.frameX, page.xAxisY, page.frameW, page.xAxisH);
  DrawYAxis(surface, view, page.leftAxisX, page.frameY, page.axisW, page.frameH, view.currentScale, true, false,
            scaleSelector->GetValue());
  // A negative group means that there is no second axis, and the right side stays empty. The left
  // axis is named by the selector's current text, the right one by its group's name.
  const int right = SecondAxisGroup(view);
  if (right >= 0)
    DrawYAxis(surface, view, page.rightAxisX, page.frameY, page.axisW, page.frameH, right, true, true,
              GetValueTypes().GetGroupName(right));
  // The series come last so that they lie on top of the grid.
  DrawSeries(surface, view, page.frameX, page.frameY, page.frameW, page.frameH, page.symbolSize, 2,
             view.monochromePrint);
}

/*
 * Runs the plot of one spectrum and the text line above it. Mouse, wheel and zoom requests pass to
 * the functions in plotinteraction, which work on this panel's state, while resizing and scrolling
 * end in Update. Update has the provider rebuild its series for the current plot size, then sets
 * the scroll bar and redraws, so the layout must be settled before it runs. Comment edits and the
 * list export go to the parent window, reached through Owner.
 */
#include "spectrum/spectrumpanel.h"

#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>

#include "spectrum/chartpanel.h"
#include "spectrum/plotinteraction.h"
#include "ui/dataprompts_gui.h"

namespace {

constexpr char kSpectrumWildcard[] = "Spectrum Data File (*.csv)|*.csv";

}  // namespace

cSpectrumPanel::cSpectrumPanel(wxWindow* page, cSpectrumChartDataProvider* provider)
    : cGraphicPanel(page, 0, wxDefaultPosition, wxSize(300, 200), wxBORDER_NONE), provider(provider) {
  // The parameter hides the member of the same name, but both point to the same object. The
  // panel's unique_ptr owns it from here on, so the caller must not delete it.
  provider->panel = this;
  headerField = new wxTextCtrl(this, 0, "", wxDefaultPosition, wxDefaultSize, wxTE_READONLY | wxBORDER_NONE,
                               wxDefaultValidator, "text");
  headerField->SetBackgroundColour(wxColour(255, 255, 195));
  commentField = new wxTextCtrl(this, kSpectrumCommentFieldId, "", wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                wxDefaultValidator, "text");
  commentField->SetBackgroundColour(wxColour(225, 225, 225));
  // The layout measures derive from this height. A height of 20 gives a margin of 34, an axis
  // column of 100, an x axis band of 70 and ticks of 6 (20 / 3, rounded down).
  textHeight = commentField->GetSize().GetHeight();
  margin = int(1.7 * textHeight);
  axisWidth = 5 * textHeight;
  xAxisHeight = int(3.5 * textHeight);
  tickLength = textHeight / 3;
  scrollBar = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL, wxDefaultValidator,
                              "scrollBar");

  Bind(wxEVT_LEFT_DCLICK, &cSpectrumPanel::OnLeftDoubleClick, this);
  Bind(wxEVT_MOTION, &cSpectrumPanel::OnMouseMove, this);
  Bind(wxEVT_LEFT_DOWN, &cSpectrumPanel::OnLeftDown, this);
  Bind(wxEVT_LEFT_UP, &cSpectrumPanel::OnLeftUp, this);
  Bind(wxEVT_RIGHT_UP, &cSpectrumPanel::OnRightUp, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, &cSpectrumPanel::OnMouseCaptureLost, this);
  Bind(wxEVT_ENTER_WINDOW, &cSpectrumPanel::OnEnterWindow, this);
  Bind(wxEVT_LEAVE_WINDOW, &cSpectrumPanel::OnLeaveWindow, this);
  Bind(wxEVT_SIZE, &cSpectrumPanel::OnSize, this);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { plotinteraction::ZoomToSelection(*this); }, chart_ZoomToSelection);
  // Below 1 zooms in, above 1 zooms out. The two factors nearly cancel: 0.67 * 1.5 = 1.005.
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ZoomXAxis(0.67); }, chart_ZoomIn);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ZoomXAxis(1.5); }, chart_ZoomOut);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { ZoomToFit(); }, chart_ZoomToFit);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { selectMode = true; }, chart_SelectMode);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) { selectMode = false; }, chart_ScrollMode);
  Bind(wxEVT_MENU, &cSpectrumPanel::OnExportCurrent, this, chart_ExportCurrent);
  Bind(wxEVT_MENU, [this](wxCommandEvent&) {
    if (cSpectrumPlotOwner* owner = Owner()) owner->ExportSpectrumList();
  }, chart_ExportAll);
  Bind(wxEVT_TEXT, &cSpectrumPanel::OnCommentText, this, kSpectrumCommentFieldId);
  for (const wxEventTypeTag<wxScrollEvent>& type :
       {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
        wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
    scrollBar->Bind(type, &cSpectrumPanel::OnScroll, this);
}

// OnEnterWindow makes the panel the wheel receiver; giving that up here keeps the registration
// from outliving the panel.
cSpectrumPanel::~cSpectrumPanel() { ReleaseWheelReceiver(); }

// Null when the parent does not implement the interface, so callers test the result and then do
// nothing.
cSpectrumPlotOwner* cSpectrumPanel::Owner() const { return dynamic_cast<cSpectrumPlotOwner*>(GetParent()); }

int cSpectrumPanel::GetPlotWidth() const { return GetClientSize().GetWidth() - 2 * margin - AxesWidth(); }

int cSpectrumPanel::PlotHeight() const { return GetClientSize().GetHeight() - 2 * margin - xAxisHeight; }

bool cSpectrumPanel::IsInPlotArea(int x, int y) const {
  return PlotLeft() <= x && x <= PlotLeft() + GetPlotWidth() && PlotTop() <= y && y <= PlotBottom();
}

// There is no lower limit: the area runs down from the plot's bottom edge, and that edge row also
// counts as plot area.
bool cSpectrumPanel::IsInXAxisArea(int x, int y) const {
  return PlotLeft() <= x && x <= PlotLeft() + GetPlotWidth() && y >= PlotBottom();
}

// The whole strip left of the plot counts, margin included, and it stands for the single axis
// YAxis() returns.
cSpectrumAxis* cSpectrumPanel::HitYAxis(int x, int y) const {
  return x <= PlotLeft() && PlotTop() <= y && y <= PlotBottom() ? &YAxis() : nullptr;
}

void cSpectrumPanel::Update() {
  ++rebuildCount;
  provider->Rebuild(GetPlotWidth(), PlotHeight());
  UpdateScrollBar();
  ClearBuffer();
}

void cSpectrumPanel::UpdateScrollBar() { ShowAxisOnScrollBar(*scrollBar, XAxis()); }

// ChangeValue sends no wxEVT_TEXT, so showing a record does not come back through OnCommentText as
// an edit. Equal text is left alone because setting it again would move the caret while the user
// types.
void cSpectrumPanel::SetTexts(const wxString& header, const wxString& comment) {
  if (commentField->GetValue() != comment) commentField->ChangeValue(comment);
  if (headerField->GetValue() != header) headerField->ChangeValue(header);
}

void cSpectrumPanel::OnSize(wxSizeEvent& event) {
  const int barHeight = scrollBar->GetSize().GetHeight();
  const wxSize client = GetClientSize();
  // With a text height of 20 and one axis column, PlotLeft is 34 + 100 = 134. The header field
  // then spans x 134 to 434 and the comment field starts at 436, both at y 12.
  scrollBar->SetSize(PlotLeft(), client.GetHeight() - barHeight, GetPlotWidth(), barHeight);
  headerField->SetSize(PlotLeft(), margin - textHeight - 2, 15 * textHeight, textHeight);
  // As wide as the plot, so it reaches past the right edge, where the window clips it.
  commentField->SetSize(PlotLeft() + 15 * textHeight + 2, margin - textHeight - 2, GetPlotWidth(), textHeight);
  Update();
  event.Skip();  // the graphic panel makes the buffer for the new size
}

// Runs on each change the user makes to the text, so the comment is stored while typing, with no
// separate confirm step.
void cSpectrumPanel::OnCommentText(wxCommandEvent&) {
  if (cSpectrumPlotOwner* owner = Owner()) owner->SetSelectedComment(commentField->GetValue());
}

void cSpectrumPanel::OnExportCurrent(wxCommandEvent&) {
  wxString path;
  int filter = 0;
  // A cancelled chooser ends here, before anything is written.
  if (!GetControlPrompts().ChooseSaveFile(this, "Export Spectrum", kSpectrumWildcard, "", path, filter)) return;
  provider->ExportCsv(path, headerField->GetValue() + "; " + commentField->GetValue());
}

void cSpectrumPanel::StartPan() { plotinteraction::StartPan(*this); }
void cSpectrumPanel::StartAxisDrag(cSpectrumAxis* axis) { plotinteraction::StartAxisDrag(*this, axis); }
void cSpectrumPanel::StartSelection() { plotinteraction::StartSelection(*this); }
void cSpectrumPanel::OnLeftDown(wxMouseEvent& event) { plotinteraction::LeftDown(*this, event.GetX(), event.GetY()); }
void cSpectrumPanel::OnLeftDoubleClick(wxMouseEvent& event) {
  plotinteraction::LeftDoubleClick(*this, event.GetX(), event.GetY());
}
void cSpectrumPanel::OnMouseMove(wxMouseEvent& event) {
  plotinteraction::MouseMove(*this, event.GetX(), event.GetY());
}
void cSpectrumPanel::OnLeftUp(wxMouseEvent&) { plotinteraction::LeftUp(*this); }
// The capture is already gone when this event arrives, so only the drag state is reset and
// ReleaseMouse must not be called.
void cSpectrumPanel::OnMouseCaptureLost(wxMouseCaptureLostEvent&) { state = is_Idle; }
void cSpectrumPanel::OnEnterWindow(wxMouseEvent&) { SetWheelReceiver(); }
void cSpectrumPanel::OnLeaveWindow(wxMouseEvent&) { plotinteraction::Leave(*this); }
void cSpectrumPanel::OnMouseWheel(wxMouseEvent& event) { plotinteraction::Wheel(*this, event); }
void cSpectrumPanel::ZoomXAxis(double factor) { plotinteraction::ZoomXAxis(*this, factor); }
void cSpectrumPanel::ZoomYAxis(double factor) { plotinteraction::ZoomYAxis(*this, YAxis(), factor); }
void cSpectrumPanel::ZoomToFit() { plotinteraction::ZoomToFit(*this); }

std::unique_ptr<wxMenu> cSpectrumPanel::BuildContextMenu() const {
  // A selection whose two ends are equal, such as 500 to 500, is passed on as no selection.
  return BuildPlotMenu(XAxis(), hasSelection && selectionFrom != selectionTo, selectMode, "Zoom all out");
}

void cSpectrumPanel::OnRightUp(wxMouseEvent&) {
  const std::unique_ptr<wxMenu> menu = BuildContextMenu();
  // PopupMenu returns only after the menu has closed, so the menu can be deleted at the end of
  // this method.
  PopupMenu(menu.get());
}

void cSpectrumPanel::OnScroll(wxScrollEvent& event) {
  // One user action can raise several scroll events, such as a thumb track followed by a release.
  // The rebuild runs only for those where ScrollTo returns true.
  if (XAxis().ScrollTo(event.GetPosition())) Update();
}

/*
 * Shows messages and progress in three separate displays. The status bar sorts warning commands
 * into its two fields by category. The percentage bar is driven directly by its owner through
 * SetProgress, while the segment panel listens to text commands for its item count and current
 * item and redraws its buffer after each accepted command and each blink change.
 */
#include "ui/statusbar.h"

#include <wx/dcclient.h>

#include "core/channels.h"
#include "core/tools/decimaltext.h"
#include "core/tools/texttools.h"

namespace {

constexpr int kBlinkTicks = 20;

wxColour ProgressColour(const cRgb& rgb) { return wxColour(rgb.red, rgb.green, rgb.blue); }

}  // namespace

cStatusBar::cStatusBar(wxWindow* parent) : wxStatusBar(parent, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar") {
  // Negative widths are proportions, so the left field gets two thirds of the free width and the
  // right one a third.
  const int widths[] = {-2, -1};
  SetFieldsCount(2, widths);
  Subscribe({ch_Info}, cc_None, true);
}

void cStatusBar::OnWarningCommand(cWarningCommand* command) {
  // Only the two categories shown here are marked as handled; a command of another category passes
  // through unchanged.
  if (command->category == "AddWarning") {
    command->handled = true;
    SetStatusText("    " + BoundOutsideText(command->text, kShownMessageLimit), 0);
  } else if (command->category == "AddStatusInfo") {
    command->handled = true;
    SetStatusText(BoundOutsideText(command->text, kShownMessageLimit), 1);
  }
}

cProgressBar::cProgressBar(wxWindow* parent, const wxString& label, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, 0, pos, size, style, "panel"), label(label) {
  Refresh();
  wxPanel::Update();
}

int cProgressBar::Percent() const { return ProgressPercent(value, total); }

void cProgressBar::SetProgress(int newValue, int newTotal) {
  // Percent reads the stored value and total, so the old percentage must be taken before they are
  // overwritten. Both are stored even when no repaint follows.
  const int before = Percent();
  value = newValue;
  total = newTotal;
  if (Percent() != before) {
    Refresh();
    // Refresh only marks the area; Update paints it at once, so the bar moves even while its owner
    // keeps the event loop busy.
    wxPanel::Update();
  }
}

void cProgressBar::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize client = GetClientSize();
  const int bar = ProgressBarWidth(Percent(), client.x);
  dc.SetPen(*wxTRANSPARENT_PEN);
  dc.SetBrush(wxBrush(wxColour(70, 140, 255)));
  dc.DrawRectangle(0, 0, bar, client.y);
  dc.SetBrush(*wxWHITE_BRUSH);
  // This width reaches past the right edge; drawing is clipped to the window.
  dc.DrawRectangle(bar + 1, 0, client.x, client.y);
}

cProgressPanel::cProgressPanel(wxWindow* parent)
    : cGraphicPanel(parent, 0, wxDefaultPosition, wxSize(6, 16), wxSUNKEN_BORDER) {
  SubscribeDefault();
  Start(0);
}

void cProgressPanel::OnPlainCommand(cCommand* command) {
  wxString rest;
  if (command->text.StartsWith("ProgressNumber=", &rest))
    itemCount = ParseIntOrNone(rest, true);
  else if (command->text.StartsWith("ProgressItem=", &rest))
    currentItem = ParseIntOrNone(rest, true);
  else
    return;
  command->handled = true;
  ClearBuffer();
}

void cProgressPanel::OnSlowTick() {
  // Nineteen ticks return here and the twentieth flips the colour.
  if (++tickCounter < kBlinkTicks) return;
  blink = !blink;
  tickCounter = 0;
  ClearBuffer();
}

void cProgressPanel::ClearBuffer() {
  // Zero items blank the buffer and drop the segments. A negative count matches neither branch, so
  // the last picture and its segments stay and are merely copied to the screen again.
  if (itemCount == 0) {
    const wxColour window = GetBackgroundColour();
    buffer.SetBrush(wxBrush(window));
    buffer.SetPen(wxPen(window));
    const wxSize size = GetBufferSize();
    buffer.DrawRectangle(0, 0, size.x, size.y);
    segments.clear();
  } else if (itemCount > 0) {
    const wxSize size = GetBufferSize();
    segments = ProgressSegments(itemCount, currentItem, size.x, blink);
    for (const cProgressSegment& s : segments) {
      const wxColour colour = ProgressColour(s.colour);
      buffer.SetPen(wxPen(colour, 1));
      buffer.SetBrush(wxBrush(colour));
      // A segment too narrow for a body still gets its separator line.
      if (s.width > 0) buffer.DrawRectangle(s.x, 0, s.width, size.y);
      buffer.SetPen(*wxWHITE_PEN);
      buffer.DrawLine(s.separatorX, 0, s.separatorX, size.y);
    }
  }
  BlitBuffer();
}

// clang-format off
wxBEGIN_EVENT_TABLE(cProgressBar, wxPanel)
  EVT_PAINT(cProgressBar::OnPaint)
wxEND_EVENT_TABLE()

#include "ui/warningspage.h"

#include "core/channels.h"
#include "core/tools/texttools.h"
#include "core/tools/timestamps.h"
#include "ui/infoline.h"
#include "ui/widgets/shownstate.h"

namespace {

cInfoPanel::Clock& InfoClock() {
  static cInfoPanel::Clock clock = &NowMs;
  return clock;
}

}  // namespace

void cInfoPanel::SetClock(Clock clock) { InfoClock() = clock ? clock : &NowMs; }

cInfoPanel::cInfoPanel(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  auto* box = new wxBoxSizer(wxVERTICAL);
  // Rich text is what a multi-line field is already on this toolkit.
  text = new wxTextCtrl(this, 0, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_RICH2,
                        wxDefaultValidator, "text");
  box->Add(text, 1, wxEXPAND | wxALL, 3);
  SetSizer(box);
  box->Fit(this);
}

// Appending scrolls the field to its end, so the newest line stays in view.
void cInfoPanel::AddLine(const wxString& line, int) {
  text->AppendText(StampedInfoLine(InfoClock()(), BoundOutsideText(line, kShownMessageLimit)));
}

cCommandInfoPanel::cCommandInfoPanel(wxWindow* parent, const wxString& commandName)
    : cInfoPanel(parent), commandName(commandName) {
  Subscribe({ch_Info}, cc_None, true);
}

// Other kinds keep their marks, so that the other listeners of the channel still see them.
void cCommandInfoPanel::OnWarningCommand(cWarningCommand* command) {
  if (command->category != commandName) return;
  command->handled = true;
  AddLine(command->text, command->level);
}

cCustomTooltipWindow::cCustomTooltipWindow(wxWindow* parent, const wxString& text)
    : wxFrame(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
              wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT, "frame") {
  SetBackgroundColour(wxColour(255, 240, 192));
  label = new wxStaticText(this, 0, text, wxDefaultPosition, wxDefaultSize, 0, "staticText");
  sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(label);
  SetSizer(sizer);
  sizer->Fit(this);
  // Its owner hides it at once and shows it whenever the pointer enters a chart.
  KeepShownStateAsAsked(*this);
  Show();
}

void cCustomTooltipWindow::ShowText(const wxString& text) {
  label->SetLabel(text);
  SetSizer(sizer, false);
  sizer->Fit(this);
  FollowMouse();
}

// A window manager, a task switcher or another client may ask any top-level window to close; the tip stays
// for as long as its owner lives (even a close that cannot be refused leaves it standing).
void cCustomTooltipWindow::OnCloseRequest(wxCloseEvent& event) {
  if (event.CanVeto()) event.Veto();
}

void cCustomTooltipWindow::FollowMouse() {
  const wxPoint pointer = wxGetMousePosition();
  Move(pointer.x + pointerOffset, pointer.y + pointerOffset);
}

// clang-format off
wxBEGIN_EVENT_TABLE(cCustomTooltipWindow, wxFrame)
  EVT_MOUSE_EVENTS(cCustomTooltipWindow::OnMouse)
  EVT_CLOSE(cCustomTooltipWindow::OnCloseRequest)
wxEND_EVENT_TABLE()

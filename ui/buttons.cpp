/*
 * Buttons that turn a click into a posted command, and in the status kinds also follow the
 * commands that come back. A status click passes CanPost before it is posted, and cStatusButton
 * also asks its confirmation. Incoming commands run through the disable list first, which may grey
 * the button, and are then matched by name to set the on state. The spin button posts nothing: it
 * steps its target directly, once at the press and then from a timer while the mouse button stays
 * down.
 */
#include "ui/buttons.h"

#include <wx/dcmemory.h>
#include <wx/utils.h>

#include "core/macrorecording.h"
#include "core/variablestore.h"
#include "core/varcommand.h"
#include "devices/devices.h"
#include "ui/checkboxes.h"
#include "ui/dataprompts_gui.h"

void cControlWithConfirmationDialog::SetConfirmation(const wxString& text, const wxString& title) {
  questionOn = true;
  message = text;
  caption = title;
}

// Without a SetConfirmation call this is true and no dialog opens, so click handlers can ask it
// unconditionally.
bool cControlWithConfirmationDialog::Confirm() {
  return !questionOn || GetControlPrompts().AskOkCancel(nullptr, caption, message);
}

cCommandButton::cCommandButton(const wxString& command, wxWindow* parent, const wxString& label, int channel)
    : cButton(parent, wxID_ANY, label), command(command), channel(channel) {
  Bind(wxEVT_BUTTON, &cCommandButton::OnClicked, this, GetId());
}

void cCommandButton::OnClicked(wxCommandEvent&) {
  if (!Confirm()) return;
  PostCommand(std::make_unique<cCommand>(channel, command), false, false);
}

cCommandBitmapButton::cCommandBitmapButton(const wxString& command, int channel, wxWindow* parent,
                                           const wxBitmap& bitmap)
    : wxBitmapButton(parent, wxID_ANY, bitmap, wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator,
                     "button"),
      command(command),
      channel(channel) {
  Bind(wxEVT_BUTTON, &cCommandBitmapButton::OnClicked, this, GetId());
}

void cCommandBitmapButton::OnClicked(wxCommandEvent&) {
  PostCommand(std::make_unique<cCommand>(channel, command), false, false);
}

cStatusButton::cStatusButton(const wxString& name, wxWindow* parent, const wxString& label, const wxPoint& pos,
                             const wxSize& size, bool disableOnClick, int count, const char* const* names)
    : cButton(parent, wxID_ANY, label, pos, size),
      name(name),
      disableList(count, names),
      disableOnClick(disableOnClick) {
  Bind(wxEVT_BUTTON, &cStatusButton::OnClicked, this, GetId());
  Subscribe({ch_Status}, cc_None, true);
}

// The disable list gets the command before the name is compared, because variables other than the
// button's own can disable it. IsThisEnabled reads the button's own flag, so a disabled parent
// does not look like a change.
void cStatusButton::OnVariableCommand(cVarCommand* command) {
  const bool enable = disableList.Apply(*command, true);
  if (IsThisEnabled() != enable) Enable(enable);
  if (!MatchesBinding(*command, name, -1)) return;
  command->handled = true;
  SetOn(command->value > 0);
}

bool cStatusButton::CanPost(wxCommandEvent&) { return true; }

void cStatusButton::OnStateChanged(bool) {}

// OnStateChanged runs on a real change only: when a click has already set the state, the command
// that confirms it does not trigger it again.
void cStatusButton::SetOn(bool state) {
  if (state == on) return;
  on = state;
  OnStateChanged(on);
}

void cStatusButton::OnClicked(wxCommandEvent& event) {
  // A disabled button gets no click from the library; one sent all the same does nothing either.
  if (!IsEnabled() || !CanPost(event) || !Confirm()) return;
  // Posts 1 even if the button is on already; a command with a value of 0 or less is what turns it
  // off.
  PostStatusClick(*this, name.Text(), 1);
  if (stateFollowsClick) SetOn(true);
  // Lasts until a later variable command for which the disable list answers true.
  if (disableOnClick) Disable();
}

// Compares the stored texts exactly: "0" for "M" or "1" for "A" refuses, anything else passes. If
// both apply, the user sees the message for "M" alone. Returning false ends the click before the
// question and the post.
bool cFoFmButton::CanPost(wxCommandEvent&) {
  const cVariableStore* store = GetVariableStore();
  const char* refusal = nullptr;
  if (store->GetVariableText("M", -1) == "0")
    refusal = "Fo,Fm cannot be measured when Measuring Light is off";
  else if (store->GetVariableText("A", -1) == "1")
    refusal = "Fo,Fm cannot be measured when Actinic Light is on";
  if (!refusal) return true;
  GetControlPrompts().ShowMessage(static_cast<wxWindow*>(this), "Alert", refusal);
  return false;
}

cStatusSwitchButton::cStatusSwitchButton(const wxString& name, wxWindow* parent, const wxString& offLabel,
                                         const wxString& onLabel, const wxPoint& pos, const wxSize& size, int count,
                                         const char* const* names, bool subscribeNow)
    : cButton(parent, wxID_ANY, offLabel, pos, size),
      switchNames{cBoundName(name)},
      disableList(count, names),
      activeName(name),
      offLabel(offLabel),
      onLabel(onLabel) {
  Bind(wxEVT_BUTTON, &cStatusSwitchButton::OnClicked, this, GetId());
  if (subscribeNow) Subscribe({ch_Status}, cc_None, true);
}

void cStatusSwitchButton::AddStatusName(const wxString& name) { switchNames.emplace_back(name); }

void cStatusSwitchButton::OnVariableCommand(cVarCommand* command) {
  if (offline) return;
  const bool enable = disableList.Apply(*command, true);
  if (IsThisEnabled() != enable) Enable(enable);
  if (command->channel != ch_Status || command->device != -1) return;
  // Several names can share the button. A nonzero value turns it on and makes that name the active
  // one; a zero counts only from the active name. With names P and Q, Q=1 makes Q active, P=0 then
  // changes nothing, and Q=0 switches off and makes P, the first name, active again.
  for (const cBoundName& switchName : switchNames) {
    if (!switchName.Matches(command->name)) continue;
    command->handled = true;
    if (command->value != 0) {
      on = true;
      SetLabel(onLabel);
      activeName = command->name;
    } else if (command->name == activeName) {
      on = false;
      SetLabel(offLabel);
      activeName = switchNames[0].Text();
    }
    return;
  }
}

bool cStatusSwitchButton::CanPost(wxCommandEvent&) { return true; }

// Posts under activeName, so a button switched on by a later name switches that same one off. The
// label changes at once, without waiting for the command to come back.
void cStatusSwitchButton::OnClicked(wxCommandEvent& event) {
  if (!CanPost(event)) return;
  on = !on;
  PostStatusClick(*this, activeName, on ? 1 : 0);
  SetLabel(on ? onLabel : offLabel);
}

// The base is told not to subscribe, so that one subscription here covers both channels. It comes
// after the starting mode is known, since offline decides whether status commands are heeded.
cStatusSwitchButtonDisableOffline::cStatusSwitchButtonDisableOffline(const wxString& name, wxWindow* parent,
                                                                     const wxString& offLabel, const wxString& onLabel,
                                                                     const wxPoint& pos, const wxSize& size, int count,
                                                                     const char* const* names)
    : cStatusSwitchButton(name, parent, offLabel, onLabel, pos, size, count, names, false) {
  if (cDevices::Instance && cDevices::Instance->Mode() == 1) {
    offline = true;
    Disable();
  }
  Subscribe({ch_Status, ch_DevGroup}, cc_None, true);
}

// Any mode text other than "Offline" counts as online. A repeated mode returns early and leaves
// the enabled state as the disable list set it.
void cStatusSwitchButtonDisableOffline::OnPlainCommand(cCommand* command) {
  if (!command->text.StartsWith("Mode=")) return;
  const bool goesOffline = command->text.Mid(5) == "Offline";
  if (goesOffline == offline) return;
  offline = goesOffline;
  Enable(!offline);
}

wxBitmap SpinArrowBitmap(bool up) {
  constexpr int width = 5, height = 7;
  constexpr int rowWidths[height] = {1, 1, 3, 3, 5, 5, 5};  // from the tip
  wxImage image(width, height);
  image.InitAlpha();
  // InitAlpha starts opaque, so the picture is cleared first. The arrow exists in the alpha
  // channel alone; the colour is black throughout.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.SetAlpha(x, y, wxIMAGE_ALPHA_TRANSPARENT);
  image.SetRGB(wxRect(0, 0, width, height), 0, 0, 0);
  for (int row = 0; row < height; ++row) {
    const int y = up ? row : height - 1 - row;
    // Centres the row: widths 1, 3 and 5 start at x = 2, 1 and 0. For the down arrow row 0, the
    // tip, lands on y = 6.
    const int first = (width - rowWidths[row]) / 2;
    for (int x = first; x < first + rowWidths[row]; ++x) image.SetAlpha(x, y, wxIMAGE_ALPHA_OPAQUE);
  }
  return wxBitmap(image);
}

wxBEGIN_EVENT_TABLE(cSpinButton, wxBitmapButton) EVT_MOUSE_EVENTS(cSpinButton::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(cSpinButton::OnCaptureLost) wxEND_EVENT_TABLE()

        cSpinButton::cSpinButton(wxWindow* parent, wxWindowID id, bool up, int step, cSpinTarget* target)
    : wxBitmapButton(parent, id, SpinArrowBitmap(up), wxDefaultPosition, wxDefaultSize, wxBU_AUTODRAW,
                     wxDefaultValidator, "button"),
      step(up ? step : -step),
      target(target) {}

// The event is skipped so that the native button still handles its own press and release.
void cSpinButton::OnMouse(wxMouseEvent& event) {
  if (event.LeftDown()) {
    if (target) target->Step(step);
    counter = 1;
    repeating = true;
    Start(50);
  } else if (event.LeftUp()) {
    StopRepeat();
  }
  event.Skip();
}

// Once the capture is lost, the release may never arrive here.
void cSpinButton::OnCaptureLost(wxMouseCaptureLostEvent&) { StopRepeat(); }

// Without a release (the button disabled itself, the press lost the mouse) the repeat would never end.
bool cSpinButton::Enable(bool enable) {
  if (!enable) StopRepeat();
  return wxBitmapButton::Enable(enable);
}

void cSpinButton::StopRepeat() {
  repeating = false;
  Stop();
}

// The flag drops a tick that comes after the stop, and the mouse state catches a release the
// button never saw. The press set counter to 1, so the first tick asks for the delta at 2; a delta
// of 0 means no step on this tick.
void cSpinButton::OnSlowTick() {
  if (!repeating) return;
  if (!wxGetMouseState().LeftIsDown()) {
    StopRepeat();
    return;
  }
  const int delta = SpinRepeatDelta(++counter, step);
  if (delta != 0 && target) target->Step(delta);
}

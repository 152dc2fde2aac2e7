/*
 * Shows reported variables as ticks and enabled states, and posts the user's clicks back as
 * commands. Each control subscribes to its channel while being built, filters incoming commands by
 * name and device, marks a match as handled and then sets its widget. wxWidgets raises no click
 * event for SetValue, so showing a reported value doesn't post it again. The boxes with a disable
 * list also feed it global commands that don't concern their own variable, because those may name
 * an entry of the list.
 */
#include "ui/checkboxes.h"

#include "core/macrorecording.h"
#include "core/varcommand.h"

namespace {

// A report that repeats the shown state leaves the widget alone.
void SetTicked(wxCheckBox& box, bool ticked) {
  if (box.GetValue() != ticked) box.SetValue(ticked);
}

// Compares with the window's own flag. IsEnabled is also false while a parent is disabled, so a
// box due to be disabled would be skipped and come up enabled together with its parent.
void SetEnabled(wxWindow& window, bool enable) {
  if (window.IsThisEnabled() != enable) window.Enable(enable);
}

}  // namespace

void PostStatusClick(cCommandProcessor& sender, const wxString& name, int value, bool recordMacro) {
  sender.PostCommand(std::make_unique<cVarCommand>(ch_Status, name, value, -1), false, false);
  // Switching "LC" on is recorded as "$LC = 1", after the status command itself has been posted.
  if (recordMacro && MacroRecordingActive)
    sender.PostCommand(std::make_unique<cStringCommand>(ch_RecordMacro, MacroLine(name, value)), false, false);
}

cStatusCheckbox::cStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label, const wxPoint& pos,
                                 const wxSize& size, bool disableOnClick, int count, const char* const* names,
                                 bool invertEnable)
    : cStatusCheckbox(name, parent, label, pos, size, disableOnClick, count, names, invertEnable, false) {}

cStatusCheckbox::cStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label, const wxPoint& pos,
                                 const wxSize& size, bool disableOnClick, int count, const char* const* names,
                                 bool invertEnable, bool inverted)
    : cCheckbox(parent, wxID_ANY, label, pos, size),
      name(name),
      disableList(count, names),
      disableOnClick(disableOnClick),
      invertEnable(invertEnable),
      inverted(inverted) {
  // GetId returns the id that the library chose for wxID_ANY, which ties the handler to this box's
  // own clicks.
  Bind(wxEVT_CHECKBOX, &cStatusCheckbox::OnClicked, this, GetId());
  Subscribe({ch_Status}, cc_None, true);
}

void cStatusCheckbox::OnVariableCommand(cVarCommand* command) {
  if (command->device != -1) return;
  if (name.Matches(command->name)) {
    command->handled = true;
    // A value of 0 or below unticks the normal box and ticks the inverted one.
    SetTicked(*this, inverted ? command->value <= 0 : command->value > 0);
  }
  // Runs for every global command, not just the box's own, and recomputes the enabled state from
  // the stored values. That is also what ends the disabling done by a click: the next global
  // command enables the box again if the list allows it.
  const bool enable = disableList.Apply(*command, false);
  // An empty list always answers enabled, so invertEnable without names disables the box at the
  // first global command.
  SetEnabled(*this, invertEnable ? !enable : enable);
}

void cStatusCheckbox::OnClicked(wxCommandEvent& event) {
  const bool ticked = event.GetInt() != 0;
  // Ticking posts 1 from the normal box and 0 from the inverted one; unticking posts the opposite.
  // The inverted box also passes false for recordMacro.
  PostStatusClick(*this, name.Text(), ticked != inverted ? 1 : 0, !inverted);
  if (disableOnClick) Enable(!ticked);
}

cInvertedStatusCheckbox::cInvertedStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label,
                                                 const wxPoint& pos, const wxSize& size, bool disableOnClick, int count,
                                                 const char* const* names)
    : cStatusCheckbox(name, parent, label, pos, size, disableOnClick, count, names, false, true) {}

cShowStatusCheckbox::cShowStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label, bool invert,
                                         const wxPoint& pos, const wxSize& size)
    : cCheckbox(parent, wxID_ANY, label, pos, size), name(name), invert(invert) {
  // No click handler is bound and no command enables the box again, so its tick changes through
  // the variable alone.
  Disable();
  Subscribe({ch_Status}, cc_None, true);
}

void cShowStatusCheckbox::OnVariableCommand(cVarCommand* command) {
  if (!MatchesBinding(*command, name, -1)) return;
  command->handled = true;
  // With invert set, a value of 0 shows a tick and a value of 1 clears it.
  SetTicked(*this, (command->value > 0) != invert);
}

cSettingCheckbox::cSettingCheckbox(wxWindow* parent, const wxString& label, const wxString& name, int uncheckedValue,
                                   int checkedValue)
    : cCheckbox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, true),
      name(name),
      checkedValue(checkedValue),
      uncheckedValue(uncheckedValue) {
  Bind(wxEVT_CHECKBOX, &cSettingCheckbox::OnClicked, this, GetId());
  Subscribe({ch_Setting}, cc_None, true);
}

void cSettingCheckbox::OnVariableCommand(cVarCommand* command) {
  // A command that carries no value leaves the box as it is.
  if (!MatchesBinding(*command, name, -1) || !command->valueGiven) return;
  command->handled = true;
  // The cast relies on eBoxState having the same numbers as wxCheckBoxState. With the default
  // values 0 and 1, a reported 2 gives the third state on a three-state box.
  const auto state = wxCheckBoxState(SettingBoxState(command->value, uncheckedValue, checkedValue, Is3State()));
  if (Get3StateValue() != state) Set3StateValue(state);
}

void cSettingCheckbox::OnClicked(wxCommandEvent&) {
  const int value = GetValue() ? checkedValue : uncheckedValue;
  PostCommand(std::make_unique<cVarCommand>(ch_Setting, name.Text(), value, -1), false, true);
}

cValueChoiceCheckbox::cValueChoiceCheckbox(wxWindow* parent, const wxString& name, int chosenValue, int channel)
    : cCheckbox(parent, wxID_ANY, wxString()), name(name), chosenValue(chosenValue), channel(channel) {
  Bind(wxEVT_CHECKBOX, &cValueChoiceCheckbox::OnClicked, this, GetId());
  Subscribe({channel}, cc_None, true);
}

void cValueChoiceCheckbox::OnVariableCommand(cVarCommand* command) {
  if (!MatchesBinding(*command, name, -1)) return;
  command->handled = true;
  // Boxes that share a name but differ in chosenValue behave as one choice: a reported 2 ticks the
  // box of 2 and clears the others.
  SetValue(command->value == chosenValue);
}

void cValueChoiceCheckbox::OnClicked(wxCommandEvent&) {
  const bool ticked = GetValue();
  // Unticking any other box posts 0, which falls back to the choice of 0. The box of 0 has nothing
  // to fall back to, so its tick is put back and nothing is posted.
  if (chosenValue == 0 && !ticked) {
    SetValue(true);
    return;
  }
  PostCommand(std::make_unique<cVarCommand>(channel, name.Text(), ticked ? chosenValue : 0, -1), false, false);
}

cSettingRadioButton::cSettingRadioButton(wxWindow* parent, const wxString& label, const wxPoint& pos,
                                         const wxSize& size, bool startsGroup, const wxString& name, int device,
                                         int value)
    : wxRadioButton(parent, wxID_ANY, label, pos, size, startsGroup ? wxRB_GROUP : 0, wxDefaultValidator,
                    "radioButton"),
      name(name),
      value(value),
      device(device) {
  Bind(wxEVT_RADIOBUTTON, &cSettingRadioButton::OnClicked, this, GetId());
  Subscribe({ch_Setting}, cc_None, true);
}

void cSettingRadioButton::OnVariableCommand(cVarCommand* command) {
  if (!MatchesBinding(*command, name, device)) return;
  command->handled = true;
  // Only ever selects. The library clears the other buttons of the group, and a value that belongs
  // to none of them leaves the selection unchanged.
  if (command->value == value) SetValue(true);
}

void cSettingRadioButton::OnClicked(wxCommandEvent&) {
  PostCommand(std::make_unique<cVarCommand>(ch_Setting, name.Text(), value, device), false, false);
}

cCurveStatusCheckbox::cCurveStatusCheckbox(const wxString& name, wxWindow* parent, const wxString& label,
                                           const wxPoint& pos, const wxSize& size, int count, const char* const* names)
    : cCheckbox(parent, wxID_ANY, label, pos, size), name(name), disableList(count, names) {
  Subscribe({ch_Status}, cc_None, true);
  Bind(wxEVT_CHECKBOX, &cCurveStatusCheckbox::OnClicked, this, GetId());
}

// Keeps the last report of each program in programs and recomputes the tick from all of them. For
// the box "LC", "LCR" and "MAINCURVERUNN" both at 1 give a tick; when "MAINCURVERUNN" drops to 0,
// the tick goes unless the box's own program is on.
void cCurveStatusCheckbox::OnVariableCommand(cVarCommand* command) {
  if (command->device != -1) return;
  const wxString& said = command->name;
  const bool on = command->value > 0;
  bool matched = true;
  // Has to come first: for the box "LC" the name "LC" must set its own flag, while for another
  // curve box it is merely marked as handled by the last branch.
  if (name.Matches(said))
    programs.own = on;
  else if (said == "ICR")
    programs.inductionCurveWithRecovery = on;
  else if (said == "LCR")
    programs.lightCurveWithRecovery = on;
  else if (said == "MAINCURVERUNN")
    programs.mainCurveRunning = on;
  else
    matched = said == "IC" || said == "LC";
  if (matched) {
    command->handled = true;
    SetTicked(*this, CurveBoxTicked(name.Text(), programs));
  }
  SetEnabled(*this, disableList.Apply(*command, false));
}

void cCurveStatusCheckbox::OnClicked(wxCommandEvent& event) {
  const bool ticked = event.GetInt() != 0;
  PostStatusClick(*this, name.Text(), ticked ? 1 : 0);
  // Remembers the click, because a later report of a combined program recomputes the tick from the
  // stored flags and would otherwise use the old one.
  programs.own = ticked;
}

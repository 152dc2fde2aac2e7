/*
 * Builds the numeric entry fields and routes wheel, arrow and typed input to them. A setting field
 * keeps no value of its own: it posts commands for typed values and steps, and writes its box when
 * a matching variable command arrives. A spin field has no such round trip, as its box is the spin
 * target and rewrites its own text. A setting box finds its owner through GetParent, so it has to
 * be a direct child of a cSettingViewFieldParent.
 */
#include "ui/settingfield.h"

#include <wx/sizer.h>

#include "core/tools/decimaltext.h"
#include "core/varcommand.h"
#include "core/tools/novalue.h"
#include "ui/dataprompts_gui.h"
#include "ui/widgets/fitsize.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

const wxColour kEditableWhite(255, 255, 255);
const wxColour kInertGrey(192, 192, 192);

// The fields are as wide as asked less the room that the library adds around a panel.
wxSize FieldPanelSize(const wxSize& size) { return wxSize(size.x > 0 ? size.x - 3 : size.x, size.y); }

// The box, then each arrow in a borderless panel of its own, all centred in one row.
void LayOutSpinRow(wxPanel& field, wxWindow& box, cSpinTarget* target, cSpinButton*& up, cSpinButton*& down) {
  // The windows belong to the field as its children; up and down are only handed back, so a caller
  // may ignore them.
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(&box, 0, wxALIGN_CENTER_VERTICAL);
  auto arrow = [&](bool isUp, int borders, int border) {
    auto* holder = new wxPanel(&field, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* button = new cSpinButton(holder, wxID_ANY, isUp, 1, target);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(button, 0, wxALIGN_CENTER_VERTICAL | borders, border);
    holder->SetSizerAndFit(sizer);
    row->Add(holder, 0, wxALIGN_CENTER_VERTICAL);
    return button;
  };
  // The borders leave 1 pixel between box and up arrow, 1 between the arrows and 4 after the down
  // arrow.
  up = arrow(true, wxLEFT | wxRIGHT, 1);
  down = arrow(false, wxRIGHT, 4);
  field.SetSizerAndFit(row);
}

// Makes the receiver the wheel's target while the pointer is over the window. The handlers keep a
// reference, so the receiver must live as long as the window; both callers pass one object as
// both. Skip leaves the events to other handlers as well.
void BindWheelReceiver(wxWindow& window, cMouseWheelEventReceiver& receiver) {
  window.Bind(wxEVT_ENTER_WINDOW, [&receiver](wxMouseEvent& event) {
    receiver.SetWheelReceiver();
    event.Skip();
  });
  window.Bind(wxEVT_LEAVE_WINDOW, [&receiver](wxMouseEvent& event) {
    receiver.ReleaseWheelReceiver();
    event.Skip();
  });
}

}  // namespace

cSettingViewField::cSettingViewField(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size,
                                     bool allowNoValue)
    : cViewField(parent, text, pos, size), allowNoValue(allowNoValue) {
  BindWheelReceiver(*this, *this);
  Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { AskValue(); });
}

// The box does not change its own text here: the steps go to the owner, and under a parent of
// another type the wheel does nothing.
void cSettingViewField::OnMouseWheel(wxMouseEvent& event) {
  if (auto* owner = dynamic_cast<cSettingViewFieldParent*>(GetParent()))
    owner->Step(WheelSteps(event.GetWheelRotation(), event.GetWheelDelta()));
}

// Trims the entry before the check, so that the checked text is exactly the text sent. Cancelling
// sends nothing, and an invalid entry ends with the message instead of a second question.
void cSettingViewField::AskValue() {
  wxString entry = GetText();
  cDataPrompts& prompts = GetControlPrompts();
  if (!prompts.AskText(this, "Enter Value", "Please enter value:", entry)) return;
  entry = TrimEntry(entry);
  if (!IsValidSettingEntry(entry, allowNoValue)) {
    prompts.ShowMessage(static_cast<wxWindow*>(this), "Message", "Input not valid.");
    return;
  }
  if (auto* owner = dynamic_cast<cSettingViewFieldParent*>(GetParent())) owner->SendValue(entry);
}

// The box accepts a "no value" entry only without autoDisable. The arrows are unset until
// LayOutSpinRow has run, so SetEditable and the subscription, whose commands use box and arrows,
// have to follow it.
cSettingField::cSettingField(wxWindow* parent, const wxPoint& pos, const wxSize& size, const wxString& name, int device,
                             bool autoDisable)
    : cSettingViewFieldParent(parent, wxID_ANY, pos, FieldPanelSize(size), wxTAB_TRAVERSAL, "panel"),
      name(name),
      device(device),
      autoDisable(autoDisable),
      box(new cSettingViewField(this, "-", wxPoint(0, 0), wxSize(6, 0), !autoDisable)) {
  LayOutSpinRow(*this, *box, this, up, down);
  // Starts grey; the first matching command that carries a value turns the field on.
  if (autoDisable) SetEditable(false);
  Subscribe({ch_Setting}, cc_None, true);
}

void cSettingField::SetEditable(bool on) {
  editable = on;
  up->Enable(on);
  down->Enable(on);
  box->Enable(on);
  box->SetBackgroundColour(on ? kEditableWhite : kInertGrey);
}

// Leaves the box as it is; the new text appears once a matching command reaches OnVariableCommand.
void cSettingField::SendValue(const wxString& text) {
  PostCommand(std::make_unique<cVarCommand>(ch_Setting, name.Text(), text, -1), false, true);
}

// Steps travel on ch_DevSetting as a plain command, unlike typed values; an empty step text means
// that there is nothing to post.
void cSettingField::Step(int count) {
  const wxString text = SettingStepText(count, name.Text());
  if (!text.empty()) PostCommand(std::make_unique<cCommand>(ch_DevSetting, text), false, false);
}

void cSettingField::OnVariableCommand(cVarCommand* command) {
  if (!MatchesBinding(*command, name, device)) return;
  command->handled = true;
  box->SetText(command->text);
  // Without autoDisable this is always true. With it, NO_VALUE greys the field and the next real
  // value frees it; the comparison with editable spares the windows needless changes.
  const bool wanted = !autoDisable || command->value != NO_VALUE;
  if (wanted != editable) SetEditable(wanted);
}

cSpinViewField::cSpinViewField(wxWindow* parent, int minimum, int maximum, const wxString& text, const wxPoint& pos,
                               const wxSize& size)
    : cViewField(parent, text, pos, size), minimum(minimum), maximum(maximum) {
  // Replaces the raw text given to the base class by one that suits the limits.
  SetText(SpinInitialText(text, minimum, maximum));
  BindWheelReceiver(*this, *this);
}

void cSpinViewField::OnMouseWheel(wxMouseEvent& event) {
  Step(WheelSteps(event.GetWheelRotation(), event.GetWheelDelta()));
}

// The text is the only store of the value: it is parsed, stepped and written back. An empty text
// marks an inert field and has to stay empty.
void cSpinViewField::Step(int count) {
  if (GetText().empty() || count == 0) return;
  const int value = ParseIntOrNone(GetText(), false);
  SetText(wxString::Format("%d", SpinStepValue(value, count, minimum, maximum)));
}

cSpinField::cSpinField(wxWindow* parent, int minimum, int maximum, const wxString& text, const wxPoint& pos,
                       const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, FieldPanelSize(size), wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      box(new cSpinViewField(this, minimum, maximum, text, wxPoint(0, 0), wxSize(5, 0))) {
  // Needed only as arguments: the arrows live on as child windows and act on the box, which is
  // their target.
  cSpinButton* up;
  cSpinButton* down;
  LayOutSpinRow(*this, *box, box, up, down);
}

// The label takes all spare width and the field keeps its own, 8 pixels away. The sizer has to be
// set before KeepAtLeastBestSize, which measures the row.
cSettingPanel::cSettingPanel(wxWindow* parent, const wxString& label, const wxPoint& pos, const wxSize& size,
                             const wxString& name)
    : wxPanel(parent, 0, pos, size, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* text = new cStaticText(this, wxID_ANY, label);
  text->SetToolTip(name);
  row->Add(text, 1, wxALIGN_CENTER_VERTICAL);
  row->Add(8, 1);
  field = new cSettingField(this, wxDefaultPosition, wxDefaultSize, name, -1, true);
  row->Add(field, 0, wxALIGN_CENTER_VERTICAL);
  SetSizer(row);
  KeepAtLeastBestSize(*this, size);
  Bind(wxEVT_ENTER_WINDOW, [](wxMouseEvent&) {});
}

cSyncDeviceTimePanel::cSyncDeviceTimePanel(wxWindow* parent, int device)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  auto* group = new cStaticBox(this, wxID_ANY, "Device Time:");
  auto* groupSizer = new wxStaticBoxSizer(group, wxVERTICAL);
  auto* grid = new wxFlexGridSizer(3, 2, 3, 10);
  auto cell = [&](wxWindow* window) {
    grid->Add(window, 1, wxEXPAND);
  };
  cell(new cStaticText(group, wxID_ANY, "Date:"));
  date = new cDeviceValueViewField("DeviceDate", ch_MemDev, group, device, wxDefaultPosition, wxSize(10, 0));
  cell(date);
  cell(new cStaticText(group, wxID_ANY, "Time:"));
  time = new cDeviceValueViewField("DeviceTime", ch_MemDev, group, device, wxDefaultPosition, wxSize(10, 0));
  cell(time);
  // An empty cell under the labels, which puts the button in the second column, below the two
  // values.
  grid->Add(1, 1, 1, wxEXPAND);
  cell(new cCommandButton("SyncTime", group, "Sync with PC", ch_Unknown));
  groupSizer->Add(grid, 1, wxEXPAND);
  SetSizerAndFit(groupSizer);
}

// Both fields move together, so that date and time come from the same device.
void cSyncDeviceTimePanel::SetDevice(int device) {
  date->SetDevice(device);
  time->SetDevice(device);
}

/*
 * Draws one line of bold text in a box and, in the bus-bound fields, keeps it current. A new text
 * ends up in SetText, which asks for a repaint, and OnPaint draws it from the stored string. The
 * value fields get their text in two ways: commands pass a binding check before they are shown,
 * while a changed value type or device reads the variable store through ShowStoredValue. A bus
 * field subscribes as the last step of its construction, when the members its handlers read are in
 * place.
 */
#include "ui/viewfield.h"

#include <wx/dcclient.h>

#include "core/valuetypes.h"
#include "core/variablestore.h"
#include "core/varcommand.h"
#include "ui/binding.h"
#include "ui/viewfieldlayout.h"

namespace {

const wxColour kFieldWhite(255, 255, 255);
const wxColour kBlinkBlue(70, 140, 255);

wxColour ValueTypeColour(int valueType) {
  const cRgb rgb = GetValueTypes().GetBackgroundColour(valueType);
  return wxColour(rgb.red, rgb.green, rgb.blue);
}

}  // namespace

cViewField::cViewField(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, wxID_ANY, pos, size, wxBORDER_SUNKEN, "panel"), shown(text) {
  SetBackgroundColour(kFieldWhite);
  SetFont(GetFont().Bold());
  Bind(wxEVT_PAINT, &cViewField::OnPaint, this);
  // A negative count keeps the given size. Otherwise the box is measured in zeros: a size of (4,
  // 0) gives the width of four bold zeros plus 6 pixels, and the result also becomes the minimum
  // size.
  const int digits = ViewFieldDigits(size.x, size.y);
  if (digits < 0) return;
  wxClientDC dc(this);
  dc.SetFont(GetFont());
  const wxSize extent = dc.GetTextExtent(wxString('0', digits));
  const wxSize fitted(extent.x + kViewFieldMargin, extent.y + kViewFieldMargin);
  SetSize(fitted);
  SetMinSize(fitted);
}

void cViewField::SetText(const wxString& text) {
  if (text == shown) return;
  shown = text;
  Refresh(true);
}

bool cViewField::SetBackgroundColour(const wxColour& colour) {
  const bool changed = wxPanel::SetBackgroundColour(colour);
  Refresh(true);
  return changed;
}

void cViewField::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
  dc.Clear();
  dc.SetFont(GetFont().Bold());
  const wxSize extent = dc.GetTextExtent(shown);
  const wxSize whole = GetSize();
  // An 80 by 24 field with a text of 50 by 15 draws at x = 80 - 50 - 6 = 24 and y = (24 - 3 - 15)
  // / 2 - 1 = 2.
  const cTextOrigin at = ViewFieldTextOrigin(whole.x, whole.y, extent.x, extent.y);
  dc.DrawText(shown, at.x, at.y);
}

cValueViewField::cValueViewField(const wxString& name, int channel, wxWindow* parent, const wxPoint& pos,
                                 const wxSize& size, bool subscribeNow)
    : cViewField(parent, wxString(), pos, size), name(name) {
  // While this constructor runs, virtual calls stop at this class, so a replay would miss a
  // derived class's handlers; such a class passes false and subscribes itself.
  if (subscribeNow) SubscribeTo({channel});
}

cValueViewField::cValueViewField(int valueType, wxWindow* parent, const wxPoint& pos, const wxSize& size,
                                 bool subscribeNow)
    : cViewField(parent, wxString(), pos, size), name(GetValueTypes().GetName(valueType)) {
  SetBackgroundColour(ValueTypeColour(valueType));
  if (subscribeNow) SubscribeTo({ch_ValueVar});
}

// Last in every constructor: the replay inside reaches the handlers at once.
void cValueViewField::SubscribeTo(std::initializer_list<int> channels) { Subscribe(channels, cc_None, true); }

// The subscription is left as it is; only the name that commands are compared with changes.
// ShowStoredValue is virtual, so a device field reads its own device's text here.
void cValueViewField::SetValueType(int valueType) {
  name = GetValueTypes().GetName(valueType);
  ShowStoredValue();
}

// Without a name the field goes blank and the store is not asked; -1 selects the global variable.
void cValueViewField::ShowStoredValue() {
  SetText(name.IsEmpty() ? wxString() : GetVariableStore()->GetVariableText(name.Text(), -1));
}

void cValueViewField::OnPlainCommand(cCommand* command) {
  wxString value;
  // A command for another name leaves before the handled mark is touched.
  if (!PlainBindingValue(command->text, name.Text(), value)) return;
  SetText(value);
  command->handled = true;
}

void cValueViewField::OnVariableCommand(cVarCommand* command) {
  if (MatchesBinding(*command, name, -1)) ShowCommand(*command);
}

// The mark is set even when the text equals the shown one and nothing is repainted.
void cValueViewField::ShowCommand(cVarCommand& command) {
  command.handled = true;
  SetText(command.text);
}

cDeviceValueViewField::cDeviceValueViewField(const wxString& name, int channel, wxWindow* parent, int device,
                                             const wxPoint& pos, const wxSize& size)
    : cValueViewField(name, channel, parent, pos, size, false), device(device) {
  // The base was told not to subscribe because device is set only after the base constructor
  // returns, and the handler compares against it.
  SubscribeTo({channel});
}

cDeviceValueViewField::cDeviceValueViewField(int valueType, wxWindow* parent, int device, const wxPoint& pos,
                                             const wxSize& size)
    : cValueViewField(valueType, parent, pos, size, false), device(device) {
  SubscribeTo({ch_ValueVar});
}

void cDeviceValueViewField::SetDevice(int number) {
  device = number;
  ShowStoredValue();
}

void cDeviceValueViewField::ShowStoredValue() {
  SetText(name.IsEmpty() ? wxString() : GetVariableStore()->GetVariableText(name.Text(), device));
}

// Plain commands are matched by name alone, with no device, so the inherited handler would show
// them for whichever device this field follows.
void cDeviceValueViewField::OnPlainCommand(cCommand*) {}

void cDeviceValueViewField::OnVariableCommand(cVarCommand* command) {
  if (MatchesBinding(*command, name, device)) ShowCommand(*command);
}

cValueViewFieldWithStatusColourChange::cValueViewFieldWithStatusColourChange(wxWindow* parent, int valueType,
                                                                             const wxString& statusName,
                                                                             const wxColour& statusColour)
    : cValueViewField(valueType, parent, wxDefaultPosition, wxDefaultSize, false),
      statusName(statusName),
      statusColour(statusColour),
      normalColour(GetBackgroundColour()) {
  SubscribeTo({ch_ValueVar, ch_Status});
}

// Both bindings are tested in turn, so value and status commands share this handler. Any status
// other than 0, negative ones included, selects the status colour.
void cValueViewFieldWithStatusColourChange::OnVariableCommand(cVarCommand* command) {
  cValueViewField::OnVariableCommand(command);
  if (!MatchesBinding(*command, statusName, -1)) return;
  command->handled = true;
  SetBackgroundColour(command->value == 0 ? normalColour : statusColour);
}

cBlinkingViewField::cBlinkingViewField(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size)
    : cViewField(parent, text, pos, size), blink{20, kBlinkBlue}, normal{20, kFieldWhite} {}

void cBlinkingViewField::SetBlinking(bool on) {
  if (on == blinking) return;
  blinking = on;
  if (on) {
    // A count left from an earlier run would shorten the first phase.
    counter = 0;
    Start(50);
  } else {
    SetBackgroundColour(normal.colour);
    Stop();
  }
}

// The count starts in the normal colour, so tick 20 changes nothing visible and the first blue
// comes at tick 40, when the count returns to 0. From then on blue lasts until count 20 and white
// until count 40.
void cBlinkingViewField::OnBlinkTick() {
  ++counter;
  if (counter >= blink.ticks + normal.ticks) {
    counter = 0;
    SetBackgroundColour(blink.colour);
  } else if (counter == blink.ticks) {
    SetBackgroundColour(normal.colour);
  }
}

cBramelParViewField::cBramelParViewField(wxWindow* parent, int device)
    : cViewField(parent, wxString()), device(device) {
  // The device is already stored, so a setting replayed here is compared correctly.
  Subscribe({ch_Setting}, cc_None, true);
}

void cBramelParViewField::OnVariableCommand(cVarCommand* command) {
  static const cBoundName lightLevel("SI");
  if (!MatchesBinding(*command, lightLevel, device)) return;
  command->handled = true;
  const wxString par = BramelParText(command->value);
  // A level that yields no PAR text leaves the previous text standing, though the command is
  // already marked handled.
  if (!par.empty()) SetText(par);
}

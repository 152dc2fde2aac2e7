/*
 * Builds the controls of a batch window, each bound one tied to a variable through
 * cVariableSensitiveElement. Values come in through ShowValue, which updates the display, and user
 * actions go out through WriteValue as text. The view fields pass a null agent because they only
 * show; the operable controls pass the window's agent. Each bound constructor subscribes only
 * after it has set up what ShowValue needs, such as the child field of the input control. The
 * drawn variants keep their state in members and repaint from it.
 */
#include "engine/windows/windowelements.h"

#include <wx/dcbuffer.h>
#include <wx/sizer.h>

#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "ui/dataprompts_gui.h"

namespace {

// The one look of the drawn controls: a rounded panel over the whole client area, bold 20-point text.
wxFont DrawnFont() { return wxFont(20, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false); }

void DrawRoundedBackground(wxDC& dc, const wxSize& size, const wxBrush& brush) {
  dc.SetBrush(brush);
  dc.SetPen(*wxBLACK_PEN);
  dc.DrawRoundedRectangle(0, 0, size.x, size.y, 6.0);
}

// The font is set before measuring, as the extent depends on it. A text 120 wide on a panel 200
// wide starts at x = 40; one wider than the panel gets a negative start and loses the same amount
// at both ends.
void DrawCentred(wxDC& dc, const wxSize& size, const wxString& text) {
  dc.SetFont(DrawnFont());
  const wxSize extent = dc.GetTextExtent(text);
  dc.DrawText(text, (size.x - extent.x) / 2, (size.y - extent.y) / 2);
}

// Uses the number's own decimals, whereas the input field displays with those of its step.
wxString NumberText(cNumber number) { return FormatFixedPoint(number.scaled, number.decimals, false); }

}  // namespace

cVariableViewField::cVariableViewField(wxWindow* parent, const wxString& variable, int decimals)
    : cVariableSensitiveElement(variable, nullptr),
      cViewField(parent, wxString(), wxDefaultPosition, wxSize(6, 0)),
      decimals(decimals) {
  SubscribeToVariables();
}

void cVariableViewField::ShowValue(const wxString& text) { SetText(RoundDecimalText(text, decimals)); }

cAltVariableViewField::cAltVariableViewField(wxWindow* parent, const wxString& label, const wxString& variable)
    : cVariableSensitiveElement(variable, nullptr),
      wxPanel(parent, 0, wxDefaultPosition, wxSize(200, 50)),
      label(label) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style, set before the first paint.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &cAltVariableViewField::OnPaint, this);
  SubscribeToVariables();
}

void cAltVariableViewField::ShowValue(const wxString& text) {
  valueText = text;
  Refresh();
}

// The value ends one digit-width from the right edge and may run over the label: nothing is cut.
void cAltVariableViewField::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  const wxSize size = GetClientSize();
  // The rounded panel leaves the four corners open, so they are first filled with the parent's
  // colour; the buffer would otherwise show undefined content there.
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  DrawRoundedBackground(dc, size, *wxYELLOW_BRUSH);
  dc.SetFont(DrawnFont());
  const wxSize zero = dc.GetTextExtent("0");
  const int y = (size.y - zero.y) / 2;
  // The width is counted in digits rather than measured: "12.5" has 4 characters, so with digits
  // 11 wide on a panel of 200 it starts at 200 - 5 * 11 = 145.
  dc.DrawText(valueText, size.x - (static_cast<int>(valueText.length()) + 1) * zero.x, y);
  // Drawn after the value, so the label lies on top where the two overlap.
  dc.DrawText(label, zero.x, y);
}

cVariableInputField::cVariableInputField(wxWindow* parent, cVariableSetAgent* agent, const wxString& variable,
                                         cNumber minimum, cNumber maximum, cNumber step)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      cVariableSensitiveElement(variable, agent),
      minimum(minimum),
      maximum(maximum),
      step(step),
      value(minimum) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  field = new cViewField(this, cNumber::FormatFixed(value, step.decimals), wxDefaultPosition, wxSize(5, 0));
  row->Add(field, 0, wxALIGN_CENTER_VERTICAL);
  // One entry per arrow in display order, up before down, with the sides and width of its margin.
  const struct {
    bool up;
    int borders;
    int border;
  } arrows[] = {{true, wxLEFT | wxRIGHT, 1}, {false, wxRIGHT, 4}};
  for (const auto& arrow : arrows) {
    auto* holder = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    auto* inner = new wxBoxSizer(wxHORIZONTAL);
    inner->Add(new cSpinButton(holder, wxID_ANY, arrow.up, 1, this), 0, arrow.borders, arrow.border);
    holder->SetSizer(inner);
    row->Add(holder, 0, wxALIGN_CENTER_VERTICAL);
  }
  SetSizerAndFit(row);
  SubscribeToVariables();
  // Creating the control already writes the minimum to the variable, without any action by the
  // user.
  WriteNumber(value);
  field->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { EnterValue(); });
}

// Only sends the number; callers that change the value member do so themselves.
void cVariableInputField::WriteNumber(cNumber number) { WriteValue(NumberText(number)); }

// The field shows a value only once it comes back, from the engine or from a device.
void cVariableInputField::ShowValue(const wxString& text) {
  // The incoming value also becomes the base of the next Step, and it is taken without a check
  // against the range.
  value.SetFromText(text);
  field->SetText(cNumber::FormatFixed(value, step.decimals));
}

// A step that would pass a limit is dropped, not cut to the limit: from 0 to 10 in steps of 3, the
// up arrow stops at 9, as 12 is too large. The value member moves before the written value comes
// back, so quick clicks add up. Direction 0 does nothing.
void cVariableInputField::Step(int direction) {
  if (direction > 0) {
    const cNumber candidate = cNumber::Add(value, step);
    if (cNumber::LessOrEqual(candidate, maximum).IsTrue()) WriteNumber(value = candidate);
  } else if (direction < 0) {
    const cNumber candidate = cNumber::Subtract(value, step);
    if (cNumber::GreaterOrEqual(candidate, minimum).IsTrue()) WriteNumber(value = candidate);
  }
}

// The prompt starts with the current value, and the same string brings the entry back; a cancelled
// prompt writes nothing.
void cVariableInputField::EnterValue() {
  wxString text = NumberText(value);
  if (!GetControlPrompts().AskText(nullptr, "Enter Value", "Please enter value:", text)) return;
  cNumber entry;
  entry.SetFromText(text.Strip(wxString::both));
  // An empty entry or a lone minus is no number: it must not drive the variable to its maximum.
  if (!entry.HasValue()) return;
  // The limits come first, so that the difference taken below is never negative. They are used as
  // they stand, even off the grid: with 0 to 10 in steps of 3, an entry of 12 gives 10.
  if (cNumber::Less(entry, minimum).IsTrue()) {
    value = minimum;
  } else if (cNumber::Greater(entry, maximum).IsTrue()) {
    value = maximum;
  } else {
    // The grid starts at the minimum, not at 0: with minimum 1 and step 0.5, an entry of 2.7 is
    // 1.7 above the minimum, 0.2 off the grid, and becomes 2.5.
    const cNumber offGrid = cNumber::Modulo(cNumber::Subtract(entry, minimum), step);
    // Without a step there is no grid: the entry stands as it is.
    value = offGrid.HasValue() ? cNumber::Subtract(entry, offGrid) : entry;
  }
  WriteNumber(value);
}

cVariableCheckbox::cVariableCheckbox(wxWindow* parent, const wxString& text, cVariableSetAgent* agent,
                                     const wxString& variable)
    : cCheckbox(parent, wxWindow::NewControlId(), text), cVariableSensitiveElement(variable, agent) {
  SubscribeToVariables();
  Bind(wxEVT_CHECKBOX, &cVariableCheckbox::OnClicked, this);
}

// No value counts as set: a device that reports none leaves the switch shown on.
void cVariableCheckbox::ShowValue(const wxString& text) { SetValue(ParseIntOrNone(text, true) != 0); }

// wxWidgets sends the event after toggling the box, so GetValue is already the new state.
void cVariableCheckbox::OnClicked(wxCommandEvent&) { WriteValue(GetValue() ? "1" : "0"); }

cActivationButton::cActivationButton(wxWindow* parent, const wxString& text, cVariableSetAgent* agent,
                                     const wxString& variable)
    : cButton(parent, wxWindow::NewControlId(), text), cVariableSensitiveElement(variable, agent) {
  SubscribeToVariables();
  Bind(wxEVT_BUTTON, &cActivationButton::OnClicked, this);
}

// Only a text that parses to 0 enables the button, so an operation still running keeps it from
// being started again.
void cActivationButton::ShowValue(const wxString& text) { Enable(ParseIntOrNone(text, true) == 0); }

// The click does not disable the button; that happens when the written value comes back through
// ShowValue.
void cActivationButton::OnClicked(wxCommandEvent&) { WriteValue("1"); }

cAltActivationButton::cAltActivationButton(wxWindow* parent, const wxString& text, cVariableSetAgent* agent,
                                           const wxString& variable)
    : wxPanel(parent, 0, wxDefaultPosition, wxSize(200, 50)), cVariableSensitiveElement(variable, agent), caption(text) {
  // A plain panel sends no button event, so the release of the left mouse button stands in for the
  // click.
  Bind(wxEVT_LEFT_UP, &cAltActivationButton::OnLeftUp, this);
  Bind(wxEVT_PAINT, &cAltActivationButton::OnPaint, this);
  SubscribeToVariables();
}

void cAltActivationButton::ShowValue(const wxString& text) {
  // The text itself is compared, not a parsed number: "00" leaves the button grey.
  ready = text == "0";
  Refresh();
}

// A release always asks again, ready or not: the user may repeat a start that the device missed.
void cAltActivationButton::OnLeftUp(wxMouseEvent&) {
  // Cleared before writing, so that a value arriving during WriteValue has the last word on the
  // colour.
  ready = false;
  WriteValue("1");
  Refresh();
}

void cAltActivationButton::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  DrawRoundedBackground(dc, size, ready ? *wxGREEN_BRUSH : *wxGREY_BRUSH);
  DrawCentred(dc, size, caption);
}

cAltLabel::cAltLabel(wxWindow* parent, const wxString& text)
    : wxPanel(parent, 0, wxDefaultPosition, wxSize(200, 25)), text(text) {
  Bind(wxEVT_PAINT, &cAltLabel::OnPaint, this);
}

void cAltLabel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = GetClientSize();
  DrawRoundedBackground(dc, size, *wxBLACK_BRUSH);
  // DrawCentred sets only the font, so the text colour must be chosen before it is called.
  dc.SetTextForeground(*wxWHITE);
  DrawCentred(dc, size, text);
}

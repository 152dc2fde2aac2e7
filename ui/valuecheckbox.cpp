#include "ui/valuecheckbox.h"

#include <string>
#include <unordered_map>
#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include "core/valuetypes.h"
#include "ui/widgets/markersymbol.h"
#include "ui/updateable.h"

namespace {

wxColour CurveColour(int valueType) {
  const cRgb rgb = GetValueTypes().GetForegroundColour(valueType);
  return wxColour(rgb.red, rgb.green, rgb.blue);
}

}  // namespace

cValueCheckbox::cValueCheckbox(wxWindow* parent, cUpdateable* owner, int valueType)
    : wxControl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "check"),
      owner(owner),
      valueType(valueType) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  SetLabel(GetValueTypes().GetLabel(valueType));
  SetInitialSize(wxDefaultSize);
  Bind(wxEVT_PAINT, &cValueCheckbox::OnPaint, this);
  for (auto type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW})
    Bind(type, &cValueCheckbox::OnMouse, this);
  Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
    pressed = false;
    Refresh();
  });
}

void cValueCheckbox::SetValue(bool on) {
  if (on == ticked) return;
  ticked = on;
  Refresh();
}

bool cValueCheckbox::Enable(bool enable) {
  wxControl::Enable(enable);
  Refresh(true);
  return true;
}

// A side column measures hundreds of labels. A context of the box itself would ask the box for its colours, and
// GTK resolves the box's style for each of them; a context of the screen draws on the same kind of surface (so
// with the same font options) and asks no window. One such context serves the process, a label is measured
// once per font, the box's glyph once. The context is never destroyed: it outlives the library's windows.
wxSize cValueCheckbox::DoGetBestSize() const {
  auto* self = const_cast<cValueCheckbox*>(this);
  static std::unordered_map<std::wstring, wxSize> extents;  // by font and label
  static const wxSize glyph = wxRendererNative::Get().GetCheckBoxSize(self);
  static wxScreenDC* const measure = new wxScreenDC;
  const wxFont font = GetFont();
  const std::wstring key = (font.GetNativeFontInfoDesc() + L'\n' + GetLabel()).ToStdWstring();
  auto known = extents.find(key);
  if (known == extents.end()) {
    measure->SetFont(font);
    known = extents.emplace(key, measure->GetTextExtent(GetLabel())).first;
  }
  const wxSize text = known->second;
  const int h = std::max(text.y, glyph.y);
  return wxSize(h + 3 + text.x, h);
}

void cValueCheckbox::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  Draw(dc);
}

void cValueCheckbox::Draw(wxDC& dc) {
  dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
  dc.Clear();
  const int h = GetClientSize().y;
  const auto marker = GetValueTypes().GetMarker(valueType);
  int flags = 0;
  if (!IsEnabled())
    flags |= wxCONTROL_DISABLED;
  else if (pressed)
    flags |= wxCONTROL_PRESSED;
  else if (current)
    flags |= wxCONTROL_CURRENT;
  if (ticked && !marker) flags |= wxCONTROL_CHECKED;
  wxRendererNative::Get().DrawCheckBox(this, dc, wxRect(0, 0, h, h), flags);
  dc.SetFont(GetFont());
  dc.SetTextForeground(IsEnabled() ? CurveColour(valueType) : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
  dc.DrawText(GetLabel(), h + 3, 0);
  if (ticked && marker)
    DrawMarkerSymbol(dc, h / 2, h / 2, marker->shape, CurveColour(valueType), marker->filled, h / 4, false, 1);
}

void cValueCheckbox::OnMouse(wxMouseEvent& event) {
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_ENTER_WINDOW || type == wxEVT_LEAVE_WINDOW) {
    current = type == wxEVT_ENTER_WINDOW;
  } else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) {
    pressed = true;
    if (!HasCapture()) CaptureMouse();
  } else if (type == wxEVT_LEFT_UP) {
    if (HasCapture()) ReleaseMouse();
    const bool inside = GetClientRect().Contains(event.GetPosition());
    if (pressed && inside && IsEnabled()) Toggle();
    pressed = false;
  }
  Refresh();
  event.Skip();
}

void cValueCheckbox::Toggle() {
  ticked = !ticked;
  wxCommandEvent clicked(wxEVT_CHECKBOX, GetId());
  clicked.SetEventObject(this);
  clicked.SetInt(ticked ? 1 : 0);
  ProcessWindowEvent(clicked);
  if (owner) owner->RequestUpdate(true);
}

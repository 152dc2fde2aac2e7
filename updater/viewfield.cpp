/*
 * Draws one right-aligned value and repaints when the text or background is set anew.
 */
#include "updater/viewfield.h"

#include <wx/dcclient.h>

namespace fwupdate {

namespace {

constexpr int kFieldMargin = 6;

}  // namespace

wxBEGIN_EVENT_TABLE(cViewField, wxPanel) EVT_PAINT(cViewField::OnPaint) wxEND_EVENT_TABLE()

cViewField::cViewField(wxWindow* parent, const wxString& text, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, 0, pos, size, wxBORDER_SUNKEN, "panel"), text(text) {
  wxPanel::SetBackgroundColour(*wxWHITE);
  SetFont(GetFont().Bold());
  if (size == wxDefaultSize || size.GetHeight() == 0) {
    const wxString sample(wxUniChar('0'), size.GetHeight() != 0 ? 5 : static_cast<size_t>(std::max(size.GetWidth(), 0)));
    // Measured in the bold font set above, with one margin added: a sample 40 wide gives a client
    // width of 46, which the full sample then fills from x = 0.
    const wxSize extent = GetTextExtent(sample) + wxSize(kFieldMargin, kFieldMargin);
    SetClientSize(extent);
    // The outer size, border included, becomes the minimum, so a sizer does not shrink the field
    // below its sample.
    SetMinSize(GetSize());
  }
}

void cViewField::SetText(const wxString& value) {
  if (value == text) return;
  text = value;
  Refresh();
}

bool cViewField::SetBackgroundColour(const wxColour& colour) {
  const bool changed = wxPanel::SetBackgroundColour(colour);
  Refresh();
  return changed;
}

void cViewField::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour(), wxBRUSHSTYLE_SOLID));
  dc.Clear();
  dc.SetFont(GetFont());
  const wxSize client = GetClientSize();
  const wxSize extent = dc.GetTextExtent(text);
  // A text too wide starts at a negative x and loses its left end: 60 in a client of 46 starts at
  // -20.
  dc.DrawText(text, client.GetWidth() - extent.GetWidth() - kFieldMargin,
              (client.GetHeight() - extent.GetHeight() - 3) / 2 - 1);
}

}  // namespace fwupdate

// The value field of the update program's device details: a sunken white box with its text right-aligned in
// bold.
#pragma once
#include <wx/panel.h>

namespace fwupdate {

class cViewField : public wxPanel {
 public:
  // With the default size, or a height of 0, the field sizes itself to a sample of "0" digits: five of them,
  // or as many as the width given when the height is 0.
  cViewField(wxWindow* parent, const wxString& text, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);

  const wxString& GetText() const { return text; }
  // Repaints only when the text changes.
  void SetText(const wxString& value);
  bool SetBackgroundColour(const wxColour& colour) override;

 private:
  void OnPaint(wxPaintEvent&);

  wxString text;
  wxDECLARE_EVENT_TABLE();
};

}  // namespace fwupdate

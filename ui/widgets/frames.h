// Thin window classes that the panels use instead of the library's own: a panel that shows through to a
// background picture, the bold-titled group box and a scroll bar that never takes the focus.
#pragma once
#include <wx/bitmap.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/statbox.h>

// Shows the part of the picture that its parent shows at the panel's place, when the parent draws the picture
// unscaled at its own origin. Only the panel's own offset in its parent counts.
class cTransparentPanel : public wxPanel {
 public:
  // The bitmap is not owned and must outlive the panel.
  cTransparentPanel(wxWindow* parent, wxWindowID id, const wxBitmap* background, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  // The part of the picture that a paint copies, clipped to the picture.
  wxRect BackgroundSource() const;

 private:
  void OnEraseBackground(wxEraseEvent&) {}
  void OnPaint(wxPaintEvent& event);

  const wxBitmap* background;
  wxDECLARE_EVENT_TABLE();
};

class cStaticBox : public wxStaticBox {
 public:
  cStaticBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize);
};

class cScrollBar : public wxScrollBar {
 public:
  cScrollBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
             const wxSize& size = wxDefaultSize, long style = wxSB_HORIZONTAL);

 private:
  void OnSetFocus(wxFocusEvent&) {}
  wxDECLARE_EVENT_TABLE();
};

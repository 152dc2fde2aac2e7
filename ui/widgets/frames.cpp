/*
 * Adapts three toolkit windows through event tables and constructor steps. For the see-through
 * panel, BackgroundSource finds the picture part behind it and OnPaint copies that part.
 */
#include "ui/widgets/frames.h"

#include <wx/dcclient.h>

#include "ui/widgets/statictext.h"

// The empty erase handler keeps the toolkit from clearing the area before the picture is painted.
wxBEGIN_EVENT_TABLE(cTransparentPanel, wxPanel) EVT_ERASE_BACKGROUND(cTransparentPanel::OnEraseBackground)
    EVT_PAINT(cTransparentPanel::OnPaint) wxEND_EVENT_TABLE()

        cTransparentPanel::cTransparentPanel(wxWindow* parent, wxWindowID id, const wxBitmap* background,
                                             const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style, "panel"), background(background) {}

wxRect cTransparentPanel::BackgroundSource() const {
  return ClipToPicture(wxRect(GetPosition(), GetClientSize()), background);
}

void cTransparentPanel::OnPaint(wxPaintEvent& event) {
  {
    wxPaintDC dc(this);
    if (background) {
      const wxRect source = BackgroundSource();
      // Clipping can move the source's corner, so the target is offset to match: a panel at (-10,
      // 5) copies from (0, 5) to its own (10, 0).
      CopyPictureRect(dc, *background, source, source.GetPosition() - GetPosition());
    }
  }
  // The inner block has ended the wxPaintDC before the event travels on.
  event.Skip();
}

cStaticBox::cStaticBox(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size)
    : wxStaticBox(parent, id, label, pos, size, 0, "groupBox") {
  MakeBoldAndFit(*this);
}

// OnSetFocus does not skip the event, so handling ends there.
wxBEGIN_EVENT_TABLE(cScrollBar, wxScrollBar) EVT_SET_FOCUS(cScrollBar::OnSetFocus) wxEND_EVENT_TABLE()

    cScrollBar::cScrollBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : wxScrollBar(parent, id, pos, size, style, wxDefaultValidator, "scrollBar") {}

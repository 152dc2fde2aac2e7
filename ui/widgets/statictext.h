// The program's labels: cStaticText, the ordinary bold label that fits itself to its text, and
// cTransparentStaticText, a label drawn over the part of a background picture that lies under it.
#pragma once
#include <wx/bitmap.h>
#include <wx/generic/stattextg.h>
#include <wx/stattext.h>

// Makes the control's font bold and sizes it to its best size for it, keeping its position. Answers the
// margin that the control keeps around its text.
wxSize MakeBoldAndFit(wxControl& control);
// Sizes the control to its text in its current font plus the margin, and keeps that as its best size.
void FitToText(wxControl& control, const wxSize& margin);

class cStaticText : public wxStaticText {
 public:
  cStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = 0);

  void SetLabel(const wxString& label) override;

 protected:
  // The fitted size, also after the library has forgotten a cached best size (a tool tip, a sizer's
  // recalculation): GTK's own measure lacks the slack that keeps the last letter.
  wxSize DoGetBestSize() const override;

 private:
  wxSize margin;  // around the text, in pixels
  bool fitted = false;
};

// The window that owns the picture shows it unscaled at the top-left corner of its client area; the label
// copies the part under itself and draws its text over it, so the picture shows between the letters. Built
// on the generic static text, since a native one gets no paint events everywhere.
class cTransparentStaticText : public wxGenericStaticText {
 public:
  // The bitmap is not owned and must outlive the label.
  cTransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxBitmap* background);

  void ClearBackground() override {}
  // The part of the picture that a paint copies: the label's rectangle at its offset in the top-level
  // window's client area, clipped to the picture.
  wxRect BackgroundSource() const;

 private:
  wxPoint OffsetInTopLevel() const;
  void OnEraseBackground(wxEraseEvent&) {}
  void OnPaint(wxPaintEvent& event);

  const wxBitmap* background;
  wxDECLARE_EVENT_TABLE();
};

// The part of wanted that lies inside the picture; empty without a picture.
wxRect ClipToPicture(const wxRect& wanted, const wxBitmap* picture);
// Copies source, a rectangle of the picture, to the window's drawing context at target; the part of source
// outside the picture is left as it is.
void CopyPictureRect(wxDC& dc, const wxBitmap& picture, const wxRect& source, const wxPoint& target);

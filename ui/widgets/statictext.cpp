#include "ui/widgets/statictext.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>

namespace {

// The measures of one fit share a drawing context: making one asks the control for its colours, and GTK
// answers each such question by resolving the control's style anew, while the measures depend only on the
// font set here and the window that the context draws on.
class cLabelMeasure {
 public:
  explicit cLabelMeasure(const wxControl& control) : control(control), dc(const_cast<wxControl*>(&control)) {}

  wxSize TextExtent() {
    dc.SetFont(control.GetFont());
    return dc.GetMultiLineTextExtent(control.GetLabelText());
  }

  // GTK lays the label out in whole pixels of its own and wraps it at a hyphen or cuts its last letter when
  // it gets a pixel or two less than that: the drawing context's measure rounds below it.
  int LayoutSlack() {
    dc.SetFont(control.GetFont());
    return dc.GetCharWidth() / 2;
  }

 private:
  const wxControl& control;
  wxClientDC dc;
};

wxSize FittedSize(const wxControl& control, const wxSize& margin, const wxSize& native, cLabelMeasure& measure) {
  wxSize fitted = measure.TextExtent() + margin;
  if (!control.GetLabelText().empty()) fitted.x += measure.LayoutSlack();
  fitted.IncTo(native);
  return fitted;
}

void FitToTextWith(wxControl& control, const wxSize& margin, cLabelMeasure& measure) {
  control.InvalidateBestSize();
  const wxSize fitted = FittedSize(control, margin, control.GetBestSize(), measure);
  control.CacheBestSize(fitted);
  // A size given at construction became the least size and would cut the text.
  const wxSize least = control.GetMinSize();
  if (least != wxDefaultSize) control.SetMinSize(wxSize(std::max(least.x, fitted.x), std::max(least.y, fitted.y)));
  control.SetSize(fitted);
}

}  // namespace

// A native control may report the best size of its old font until it is next laid out (GTK applies a new
// font lazily), so the margin that the control puts around its text is taken before the change and put
// around the new text.
wxSize MakeBoldAndFit(wxControl& control) {
  // Asked before the drawing context is made, which has GTK resolve the control's style.
  const wxSize native = control.GetBestSize();
  cLabelMeasure measure(control);
  // Before the control's style is applied GTK may measure its text in another font, smaller than the
  // drawing context's: such a margin would be negative.
  wxSize margin = native - measure.TextExtent();
  margin.IncTo(wxSize(0, 0));
  control.SetFont(control.GetFont().Bold());
  FitToTextWith(control, margin, measure);
  return margin;
}

void FitToText(wxControl& control, const wxSize& margin) {
  cLabelMeasure measure(control);
  FitToTextWith(control, margin, measure);
}

cStaticText::cStaticText(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxStaticText(parent, id, label, pos, size, style, "staticText") {
  margin = MakeBoldAndFit(*this);
  fitted = true;
}

wxSize cStaticText::DoGetBestSize() const {
  const wxSize native = wxStaticText::DoGetBestSize();
  if (!fitted) return native;
  cLabelMeasure measure(*this);
  return FittedSize(*this, margin, native, measure);
}

// The library fits the label to a new text too, but may measure it in the font it had before.
void cStaticText::SetLabel(const wxString& label) {
  wxStaticText::SetLabel(label);
  if (!HasFlag(wxST_NO_AUTORESIZE)) FitToText(*this, margin);
}

wxBEGIN_EVENT_TABLE(cTransparentStaticText, wxGenericStaticText)
    EVT_ERASE_BACKGROUND(cTransparentStaticText::OnEraseBackground) EVT_PAINT(cTransparentStaticText::OnPaint)
        wxEND_EVENT_TABLE()

            cTransparentStaticText::cTransparentStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                                                           const wxBitmap* background)
    : wxGenericStaticText(parent, id, label, wxDefaultPosition, wxDefaultSize, 0, "staticText"),
      background(background) {
  MakeBoldAndFit(*this);
}

// The top-level window's own position is not part of the offset.
wxPoint cTransparentStaticText::OffsetInTopLevel() const {
  wxPoint offset = GetPosition();
  for (const wxWindow* window = GetParent(); window && window->GetParent(); window = window->GetParent())
    offset += window->GetPosition();
  return offset;
}

wxRect cTransparentStaticText::BackgroundSource() const {
  return ClipToPicture(wxRect(OffsetInTopLevel(), GetSize()), background);
}

wxRect ClipToPicture(const wxRect& wanted, const wxBitmap* picture) {
  if (!picture || !picture->IsOk()) return wxRect();
  return wxRect(wanted).Intersect(wxRect(picture->GetSize()));
}

void CopyPictureRect(wxDC& dc, const wxBitmap& picture, const wxRect& source, const wxPoint& target) {
  if (source.IsEmpty() || !picture.IsOk()) return;
  wxMemoryDC memory;
  memory.SelectObjectAsSource(picture);
  dc.Blit(target.x, target.y, source.width, source.height, &memory, source.x, source.y, wxCOPY, false);
  memory.SelectObject(wxNullBitmap);
}

void cTransparentStaticText::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  if (background) {
    const wxRect source = BackgroundSource();
    CopyPictureRect(dc, *background, source, source.GetPosition() - OffsetInTopLevel());
  }
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.DrawText(GetLabel(), 0, 0);
}

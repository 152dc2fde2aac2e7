#include "ui/widgets/graphicpanel.h"

#include <algorithm>

#include <wx/dcclient.h>

namespace {

// The buffer keeps at least this size at construction.
constexpr int kInitialMinimum = 5;

}  // namespace

wxBEGIN_EVENT_TABLE(cGraphicPanel, wxPanel) EVT_PAINT(cGraphicPanel::OnPaint)
    EVT_ERASE_BACKGROUND(cGraphicPanel::OnEraseBackground) EVT_SIZE(cGraphicPanel::OnSize) wxEND_EVENT_TABLE()

        cGraphicPanel::cGraphicPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxPanel(parent, id, pos, size, style, "panel"), backgroundColour(255, 255, 255) {
  const wxSize client = GetClientSize();
  MakeBitmap(wxSize(std::max(client.x, kInitialMinimum), std::max(client.y, kInitialMinimum)));
  wxFont font = GetFont();
  font.SetWeight(wxFONTWEIGHT_NORMAL);
  buffer.SetFont(font);
}

cGraphicPanel::~cGraphicPanel() { buffer.SelectObject(wxNullBitmap); }

void cGraphicPanel::MakeBitmap(const wxSize& size) {
  buffer.SelectObject(wxNullBitmap);
  bitmap = wxBitmap(size.x, size.y, wxBITMAP_SCREEN_DEPTH);
  buffer.SelectObject(bitmap);
}

void cGraphicPanel::ClearBuffer() {
  buffer.SetBackground(wxBrush(backgroundColour, wxBRUSHSTYLE_SOLID));
  buffer.Clear();
}

// A refresh and an update reach the paint handler's copy on every backend; the window's own Update is called
// by name because a derived view may override Update with its drawing.
void cGraphicPanel::BlitBuffer() {
  Refresh(false);
  wxPanel::Update();
}

void cGraphicPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  const wxSize size = dc.GetSize();
  dc.Blit(0, 0, size.x, size.y, &buffer, 0, 0, wxCOPY, false);
}

void cGraphicPanel::OnSize(wxSizeEvent&) {
  const wxSize client = GetClientSize();
  // The library makes no empty bitmap: an empty client area keeps a 1 x 1 buffer.
  const wxSize wanted(std::max(client.x, 1), std::max(client.y, 1));
  if (wanted != buffer.GetSize()) {
    MakeBitmap(wanted);
    OnBufferResized();
    ClearBuffer();
    Refresh(true);
  }
  Layout();
}

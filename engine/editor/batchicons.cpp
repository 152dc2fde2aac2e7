/*
 * Each picture function hands its drawing steps to one helper, which lays a white ground, sets a
 * black pen, runs the steps and makes whatever is still pure white transparent.
 */
#include "engine/editor/batchicons.h"

#include <wx/dcmemory.h>

namespace {

constexpr int kIconSize = 16;

// A transparent picture drawn by draw on a white ground that is masked out.
template <class Draw>
wxBitmap DrawIcon(Draw draw) {
  wxBitmap bitmap(kIconSize, kIconSize);
  {
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLACK_PEN);
    draw(dc);
  }
  // The block above has to end first, because a bitmap should not be selected into a DC while its
  // mask is made. Only exact white is masked, so the near-white fills of 250 and 252 stay opaque.
  bitmap.SetMask(new wxMask(bitmap, *wxWHITE));
  return bitmap;
}

}  // namespace

wxBitmap FloppyDiskIcon() {
  return DrawIcon([](wxDC& dc) {
    dc.SetBrush(wxBrush(wxColour(40, 60, 140)));
    dc.DrawRectangle(1, 1, 14, 14);
    dc.SetBrush(wxBrush(wxColour(230, 230, 230)));
    dc.DrawRectangle(4, 1, 8, 5);
    dc.SetBrush(wxBrush(wxColour(250, 250, 250)));
    dc.DrawRectangle(3, 9, 10, 6);
  });
}

wxBitmap BlankPageIcon() {
  return DrawIcon([](wxDC& dc) {
    dc.SetBrush(wxBrush(wxColour(252, 252, 252)));
    const wxPoint outline[] = {{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}};
    dc.DrawPolygon(5, outline);
    dc.DrawLine(10, 1, 10, 4);
    dc.DrawLine(10, 4, 13, 4);
  });
}

wxBitmap OpenFolderIcon() {
  return DrawIcon([](wxDC& dc) {
    dc.SetBrush(wxBrush(wxColour(220, 180, 60)));
    dc.DrawRectangle(1, 4, 12, 10);
    dc.SetBrush(wxBrush(wxColour(245, 210, 100)));
    const wxPoint lid[] = {{3, 7}, {15, 7}, {13, 14}, {1, 14}};
    dc.DrawPolygon(4, lid);
  });
}

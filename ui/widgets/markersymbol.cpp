/*
 * Sets one pen and brush for the marker, then draws the strokes of the given shape code around (x,
 * y). wxDC::DrawLine leaves out its end point, so many strokes aim one pixel past the place where
 * they should stop; without that, one arm would be shorter than the other.
 */
#include "ui/widgets/markersymbol.h"

#include <wx/dc.h>

void DrawMarkerSymbol(wxDC& dc, int x, int y, int shape, const wxColour& colour, bool filled, int halfSize,
                      bool selected, int penWidth) {
  const wxColour drawn = selected ? *wxBLACK : colour;
  dc.SetPen(wxPen(drawn, penWidth, wxPENSTYLE_SOLID));
  dc.SetBrush(filled ? wxBrush(drawn, wxBRUSHSTYLE_SOLID) : *wxTRANSPARENT_BRUSH);
  const int h = halfSize;
  switch (shape) {
    case ms_Plus:
      // With x = 10 and h = 3 this goes from 7 to 14 and covers 7 to 13, three pixels on each side
      // of the centre.
      dc.DrawLine(x - h, y, x + h + 1, y);
      dc.DrawLine(x, y - h, x, y + h + 1);
      break;
    case ms_Cross:
      dc.DrawLine(x - h, y - h, x + h + 1, y + h + 1);
      dc.DrawLine(x + h, y - h, x - h - 1, y + h + 1);
      break;
    case ms_Star:
      dc.DrawLine(x, y + h, x, y - h - 1);
      dc.DrawLine(x - h + 1, y - h + 1, x + h, y + h);
      dc.DrawLine(x + h - 1, y - h + 1, x - h, y + h);
      break;
    case ms_Y:
      // The stem is one and a half times h, cut to whole pixels: h = 5 gives 7. It also draws the
      // centre pixel, which both arms leave out.
      dc.DrawLine(x, y + int(1.5 * h), x, y - 1);
      dc.DrawLine(x - h, y - h, x, y);
      dc.DrawLine(x + h, y - h, x, y);
      break;
    case ms_Square: dc.DrawRectangle(x - h, y - h, 2 * h + 1, 2 * h + 1); break;
    case ms_Circle: dc.DrawEllipse(x - h, y - h, 2 * h + 1, 2 * h + 1); break;
    case ms_T:
      dc.DrawLine(x - h, y - h, x + h + 1, y - h);
      dc.DrawLine(x, y - h, x, y + h + 1);
      break;
    case ms_V:
      dc.DrawLine(x - h, y - h, x + 1, y + 1);
      dc.DrawLine(x + h, y - h, x - 1, y + 1);
      break;
    case ms_TriangleDown:
      // Each side starts at the corner that the side before it left out, so the outline closes.
      dc.DrawLine(x - h, y - h, x + h, y - h);
      dc.DrawLine(x + h, y - h, x, y + h);
      dc.DrawLine(x, y + h, x - h, y - h);
      break;
    case ms_DiamondOutline:
      dc.DrawLine(x - h, y, x, y + h);
      dc.DrawLine(x, y + h, x + h, y);
      dc.DrawLine(x + h, y, x, y - h);
      dc.DrawLine(x, y - h, x - h, y);
      break;
    case ms_Diamond: {
      const wxPoint corners[] = {{x - h, y}, {x, y + h}, {x + h, y}, {x, y - h}};
      dc.DrawPolygon(4, corners, 0, 0, wxODDEVEN_RULE);
      break;
    }
    default: break;
  }
}

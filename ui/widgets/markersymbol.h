// The symbol that marks one data point in the graphs, drawn around its centre.
#pragma once
#include <wx/colour.h>

class wxDC;

// Marker shape codes; every other code draws nothing.
enum eMarkerShape {
  ms_Plus = 4,
  ms_Cross = 5,
  ms_Star = 6,
  ms_Y = 7,
  ms_Square = 8,
  ms_Circle = 10,
  ms_T = 15,
  ms_V = 16,
  ms_TriangleDown = 20,
  ms_DiamondOutline = 21,
  ms_Diamond = 22,
};

// halfSize is the distance from the centre to the edge; a selected point is drawn in black. Only the square,
// the circle and the polygon diamond are filled; the pen and brush stay selected afterwards.
void DrawMarkerSymbol(wxDC& dc, int x, int y, int shape, const wxColour& colour, bool filled, int halfSize,
                      bool selected, int penWidth);

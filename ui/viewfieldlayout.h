// The arithmetic of a view field's size and text placement, kept apart from the window so that it is tested
// without a display.
#pragma once

// Room is measured in bold zeros plus a margin of this many pixels in width and in height.
inline constexpr int kViewFieldMargin = 6;

// How many zeros a field built with this size measures for its own size: six for the default size (-1, -1),
// n for (n, 0); -1 when the size is kept as given.
int ViewFieldDigits(int width, int height);

struct cTextOrigin {
  int x;
  int y;
  friend bool operator==(const cTextOrigin&, const cTextOrigin&) = default;
};

// Where a text of extent (tw, th) is drawn in a field whose whole size, border included, is (w, h):
// right-aligned 6 pixels from the right edge, and about centred in height (the division truncates toward
// zero). A text wider than the field runs off its left edge.
cTextOrigin ViewFieldTextOrigin(int w, int h, int tw, int th);

/*
 * Turns a requested size into a digit count, where height 0 makes the width that count, and places
 * right-aligned text.
 */
#include "ui/viewfieldlayout.h"

#include <algorithm>

int ViewFieldDigits(int width, int height) {
  if (width == -1 && height == -1) return 6;
  if (height == 0) return std::max(width, 0);
  return -1;
}

cTextOrigin ViewFieldTextOrigin(int w, int h, int tw, int th) {
  return {w - tw - kViewFieldMargin, (h - 3 - th) / 2 - 1};
}

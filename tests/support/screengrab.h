// What the X server shows in a rectangle of the screen, read from the server itself. A drawing context of
// the toolkit's own can hand back what a window showed when it was first drawn.
#pragma once
#include <vector>

namespace qvtest {

// Fills rgb with width x height pixels, three bytes each, row by row; false without a display.
bool GrabScreenArea(int x, int y, int width, int height, std::vector<unsigned char>& rgb);

}  // namespace qvtest

#include "tests/support/screengrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qvtest {

namespace {

// The byte of a pixel that a channel's mask selects, scaled to eight bits.
unsigned char Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  int shift = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<unsigned char>(((pixel >> shift) & mask) * 255 / mask);
}

bool failed = false;

// Xlib's default handler ends the process on a protocol error; a picture that cannot be taken is only a
// picture less.
int NoteError(Display*, XErrorEvent*) {
  failed = true;
  return 0;
}

}  // namespace

bool GrabScreenArea(int x, int y, int width, int height, std::vector<unsigned char>& rgb) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  failed = false;
  const auto previous = XSetErrorHandler(&NoteError);
  const Window root = DefaultRootWindow(display);
  XWindowAttributes screen;
  XGetWindowAttributes(display, root, &screen);
  // The part of the rectangle that lies on the screen; the rest stays black.
  const int left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
  const int right = x + width > screen.width ? screen.width : x + width;
  const int bottom = y + height > screen.height ? screen.height : y + height;
  rgb.assign(std::size_t(width) * std::size_t(height) * 3, 0);
  bool ok = right > left && bottom > top;
  if (ok) {
    XImage* image = XGetImage(display, root, left, top, unsigned(right - left), unsigned(bottom - top), AllPlanes,
                              ZPixmap);
    ok = image != nullptr;
    if (ok) {
      for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column) {
          const unsigned long pixel = XGetPixel(image, column - left, row - top);
          unsigned char* out = &rgb[(std::size_t(row - y) * std::size_t(width) + std::size_t(column - x)) * 3];
          out[0] = Channel(pixel, image->red_mask);
          out[1] = Channel(pixel, image->green_mask);
          out[2] = Channel(pixel, image->blue_mask);
        }
      XDestroyImage(image);
    }
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  XCloseDisplay(display);
  return ok && !failed;
}

}  // namespace qvtest

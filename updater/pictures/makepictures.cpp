// Writes the update program's pictures into a folder at build time: the two 600 x 450 background JPEGs of the
// update window and the window icon as a PNG. Plain drawn placeholders; the program embeds the files as bytes.
#include <wx/image.h>
#include <wx/init.h>

#include <cmath>
#include <cstdio>

namespace {

// A dark vertical gradient with soft diagonal bands, so that labels on it stay readable in the label colour.
wxImage Background(unsigned char red, unsigned char green, unsigned char blue) {
  const int width = 600, height = 450;
  wxImage image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double fall = 1.0 - 0.55 * y / height;
      const double band = 0.85 + 0.15 * std::sin((x + y) / 37.0);
      image.SetRGB(x, y, static_cast<unsigned char>(red * fall * band), static_cast<unsigned char>(green * fall * band),
                   static_cast<unsigned char>(blue * fall * band));
    }
  return image;
}

// Four coloured fields divided by black lines.
wxImage Icon() {
  const int size = 32;
  wxImage image(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const bool line = x == 12 || x == 13 || y == 19 || y == 20 || x == 0 || y == 0 || x == size - 1 || y == size - 1;
      unsigned char r = 240, g = 240, b = 235;
      if (line) {
        r = g = b = 0;
      } else if (x < 12 && y < 19) {
        r = 220, g = 30, b = 30;
      } else if (x > 13 && y > 20) {
        r = 30, g = 60, b = 200;
      } else if (x < 12 && y > 20) {
        r = 250, g = 210, b = 30;
      }
      image.SetRGB(x, y, r, g, b);
    }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  wxInitializer library;
  wxImage::AddHandler(new wxJPEGHandler);
  wxImage::AddHandler(new wxPNGHandler);
  const wxString folder = wxString::FromUTF8(argv[1]);
  const bool written = Background(40, 90, 120).SaveFile(folder + "/picture1.jpg", wxBITMAP_TYPE_JPEG) &&
                       Background(25, 55, 80).SaveFile(folder + "/picture2.jpg", wxBITMAP_TYPE_JPEG) &&
                       Icon().SaveFile(folder + "/icon.png", wxBITMAP_TYPE_PNG);
  if (!written) std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], argv[1]);
  return written ? 0 : 1;
}

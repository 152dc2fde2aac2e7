// Marker symbols drawn on a memory bitmap and probed pixel by pixel: each figure reaches its end points and
// corners and stays inside its box (one pixel of slack for smoothing), fills, black selection, and the codes
// that draw nothing.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "ui/widgets/markersymbol.h"

namespace markersymbol_guitest {

// Large enough that the biggest figure drawn here, half size 4 around the centre at 20, leaves a
// wide blank margin in which stray ink can be found.
constexpr int kSide = 40;
constexpr int kX = 20, kY = 20;
const wxColour kPaper(255, 255, 255);
const wxColour kRed(200, 0, 0);

struct cPicture {
  wxImage image;
  bool Inked(int x, int y) const {
    // Points outside the picture count as blank, so InkNear() may probe past an edge without
    // reading outside the image.
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return false;
    return image.GetRed(x, y) != 255 || image.GetGreen(x, y) != 255 || image.GetBlue(x, y) != 255;
  }
  // Some ink within one pixel of the point.
  bool InkNear(int x, int y) const {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (Inked(x + dx, y + dy)) return true;
    return false;
  }
  wxColour At(int x, int y) const { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); }
};

// Draws one symbol on white paper and returns the pixels. Inked() takes anything that is not pure
// white as ink, so the paper colour must stay white.
cPicture Draw(int shape, int h, bool filled = false, bool selected = false, const wxColour& colour = kRed) {
  wxBitmap bitmap(kSide, kSide, 24);
  {
    wxMemoryDC dc(bitmap);
    // A new bitmap has no defined content, so it is painted before drawing; leftovers would count
    // as ink.
    dc.SetBackground(wxBrush(kPaper));
    dc.Clear();
    DrawMarkerSymbol(dc, kX, kY, shape, colour, filled, h, selected, 1);
  }
  // The inner block has ended the DC by now, which releases the bitmap; it must not be selected
  // into a DC while it is converted.
  return {bitmap.ConvertToImage()};
}

// The end points and corners of each figure, relative to the centre, for half size h.
std::vector<wxPoint> KeyPoints(int shape, int h) {
  // Cut to whole pixels: 6 for half size 4, but 1 for half size 1.
  const int stem = int(1.5 * h);
  switch (shape) {
    case ms_Plus: return {{-h, 0}, {h, 0}, {0, -h}, {0, h}};
    case ms_Cross: return {{-h, -h}, {h, h}, {h, -h}, {-h, h}};
    case ms_Star: return {{0, h}, {0, -h}, {-h + 1, -h + 1}, {h, h}, {h - 1, -h + 1}, {-h, h}};
    case ms_Y: return {{0, stem}, {0, -1}, {-h, -h}, {h, -h}, {0, 0}};
    case ms_Square:
    case ms_Circle:
      // A circle touches its box at the middle of the four sides and not at the corners, so the
      // two shapes need different points.
      return shape == ms_Square ? std::vector<wxPoint>{{-h, -h}, {h, -h}, {-h, h}, {h, h}}
                                : std::vector<wxPoint>{{-h, 0}, {h, 0}, {0, -h}, {0, h}};
    case ms_T: return {{-h, -h}, {h, -h}, {0, h}};
    case ms_V: return {{-h, -h}, {h, -h}, {0, 0}};
    case ms_TriangleDown: return {{-h, -h}, {h, -h}, {0, h}};
    case ms_DiamondOutline:
    case ms_Diamond: return {{-h, 0}, {0, h}, {h, 0}, {0, -h}};
    // An empty list marks a code that must leave the paper blank; the box test relies on this.
    default: return {};
  }
}

TEST(MarkerSymbols, EveryCodeCoversItsPointsAndStaysInItsBox) {
  // KeyPoints() knows eleven codes, so at least fifteen of these 26 take the path where nothing
  // may be drawn.
  for (int shape = 0; shape <= 25; ++shape)
    for (int h : {0, 1, 4}) {
      SCOPED_TRACE("shape " + std::to_string(shape) + ", half size " + std::to_string(h));
      const cPicture picture = Draw(shape, h, true);
      const std::vector<wxPoint> points = KeyPoints(shape, h);
      for (const wxPoint& p : points) EXPECT_TRUE(picture.InkNear(kX + p.x, kY + p.y)) << "at " << p.x << "," << p.y;
      // The box of the figure, one pixel of slack on each side.
      const int left = kX - h - 2, right = kX + h + 2, top = kY - h - 2;
      // The bottom lies lower than the other sides need because of the stem of ms_Y. For half size
      // 4, columns 14 to 26 and rows 14 to 28 count as inside.
      const int bottom = kY + std::max(h, int(1.5 * h)) + 2;
      int outside = 0, inked = 0;
      for (int x = 0; x < kSide; ++x)
        for (int y = 0; y < kSide; ++y) {
          if (!picture.Inked(x, y)) continue;
          ++inked;
          if (x < left || x > right || y < top || y > bottom) ++outside;
        }
      EXPECT_EQ(outside, 0);
      if (points.empty()) {
        EXPECT_EQ(inked, 0) << "a code outside the table draws nothing";
      }
    }
}

TEST(MarkerSymbols, HalfSizeZeroIsOnePixel) {
  for (int shape : {ms_Square, ms_Circle}) {
    const cPicture picture = Draw(shape, 0, true);
    EXPECT_TRUE(picture.InkNear(kX, kY)) << shape;
    int inked = 0;
    for (int x = 0; x < kSide; ++x)
      for (int y = 0; y < kSide; ++y) inked += picture.Inked(x, y) ? 1 : 0;
    // Smoothing may spread a single point over its neighbours, so up to four pixels are accepted.
    EXPECT_LE(inked, 4) << shape;
  }
}

TEST(MarkerSymbols, FillsOnlyClosedShapesAndOnlyWhenAsked) {
  // The last two shapes stay open at the centre even when filling is asked for; the first three
  // follow the flag.
  const struct {
    int shape;
    bool filled;
    bool centreInked;
  } cases[] = {
      // clang-format off
      {ms_Square, true, true},         {ms_Square, false, false},   {ms_Circle, true, true},
      {ms_Circle, false, false},       {ms_Diamond, true, true},    {ms_Diamond, false, false},
      {ms_TriangleDown, true, false},  {ms_DiamondOutline, true, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    const cPicture picture = Draw(c.shape, 4, c.filled);
    EXPECT_EQ(picture.Inked(kX, kY), c.centreInked) << "shape " << c.shape << (c.filled ? " filled" : " open");
    if (c.centreInked) {
      // The middle of a filled figure must have the exact colour, with no blending.
      EXPECT_EQ(picture.At(kX, kY), kRed) << "shape " << c.shape;
    }
  }
}

TEST(MarkerSymbols, SelectedPointsAreBlack) {
  for (int shape : {ms_Plus, ms_Square, ms_Circle, ms_Diamond, ms_V}) {
    const cPicture picture = Draw(shape, 4, true, true);
    // Draw() passes red here, so selection has to override the given colour. Black blended with
    // white stays grey, with three equal channels; red blended with white, such as 227, 127, 127,
    // counts as other.
    int black = 0, other = 0;
    for (int x = 0; x < kSide; ++x)
      for (int y = 0; y < kSide; ++y) {
        if (!picture.Inked(x, y)) continue;
        const wxColour c = picture.At(x, y);
        // Smoothing may blend an edge with the paper, never with the colour.
        (c.Red() == c.Green() && c.Green() == c.Blue() ? black : other)++;
      }
    EXPECT_GT(black, 0) << shape;
    EXPECT_EQ(other, 0) << shape;
  }
}

TEST(MarkerSymbols, YStemReachesOneAndAHalfHalfSizesDown) {
  const cPicture picture = Draw(ms_Y, 4);
  // For half size 4 the stem ends 6 pixels below the centre. Row 8 must be blank, and row 7 is
  // left unchecked because smoothing may tint it.
  EXPECT_TRUE(picture.Inked(kX, kY + 6));
  EXPECT_FALSE(picture.Inked(kX, kY + 8));
  EXPECT_TRUE(picture.InkNear(kX - 4, kY - 4));
}

}  // namespace markersymbol_guitest

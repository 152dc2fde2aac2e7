/*
 * Checks the chart drawing functions by letting them draw on a surface that stores lines,
 * rectangles, texts and symbols as plain numbers, so expected pixels can be compared without a
 * display. GraphDrawTest pairs a view with such a surface: a test adds series or changes view
 * settings, calls a draw function, then reads what the surface kept. The surface only appends, so
 * a test that draws repeatedly clears the lists it reads or takes a fresh surface. The later tests
 * need no fixture and check axis labels, the cursor tip, the print layout and the choice of the
 * right axis, with numbers that can be worked out by hand.
 */
#include "charts/graphdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/tools/novalue.h"
#include "tests/charts/support/graphseries.h"

namespace graphdraw_test {

// One recorded call in screen pixels. The defaulted comparison covers coordinates, colour and
// style together, so one EXPECT_EQ checks geometry and pen at once.
struct cSegment {
  int x1, y1, x2, y2;
  cRgb colour;
  ePenStyle style;
  friend bool operator==(const cSegment&, const cSegment&) = default;
};

// Keeps every call; texts are 6 pixels per character and 10 high.
class cRecordingSurface : public cGraphSurface {
 public:
  explicit cRecordingSurface(int width, bool backBuffer = true) : width(width), backBuffer(backBuffer) {}
  int FullWidth() const override { return width; }
  bool IsBackBuffer() const override { return backBuffer; }
  // A pen holds until the next SetPen, so its colour and style are copied into each line recorded
  // after it. The width is dropped, hence no test here can notice a changed line width.
  void SetPen(cRgb colour, int, ePenStyle style) override {
    pen = colour;
    penStyle = style;
  }
  void SetBrush(cRgb colour) override { brush = colour; }
  void Line(int x1, int y1, int x2, int y2) override {
    lines.push_back({x1, y1, x2, y2, pen, penStyle});
    calls.push_back("line");
  }
  void Rectangle(int x, int y, int w, int h) override {
    // Filed with the brush colour instead of the pen and with a fixed solid style, so that a
    // rectangle can be compared as a cSegment.
    rectangles.push_back({x, y, w, h, brush, ps_Solid});
    calls.push_back("rectangle");
  }
  void Text(const wxString& text, int x, int y) override {
    texts.push_back({text.utf8_string(), x, y});
    calls.push_back("text");
  }
  // Goes into texts but not into calls, and Symbol leaves calls alone too: the recorded order
  // covers lines, rectangles and unrotated texts.
  void RotatedText(const wxString& text, int x, int y, double) override { texts.push_back({text.utf8_string(), x, y}); }
  void TextExtent(const wxString& text, int& w, int& h) override {
    // A fixed size makes label positions computable on every platform: "10:00" is 5 * 6 = 30
    // pixels wide.
    w = int(text.length()) * 6;
    h = 10;
  }
  void Clip(int, int, int, int) override {}
  void Unclip() override {}
  void Symbol(int x, int y, const cChartMarker&, cRgb, int halfSize, bool, int) override {
    symbols.push_back({x, y, halfSize});
  }

  // Separates curves from the dotted grid and level lines and the long-dashed zero line, which may
  // share their colour. The drawing order is kept.
  std::vector<cSegment> Solid(cRgb colour) const {
    std::vector<cSegment> out;
    for (const cSegment& s : lines)
      if (s.colour == colour && s.style == ps_Solid) out.push_back(s);
    return out;
  }
  std::vector<std::string> TextsAtY(int y) const {
    std::vector<std::string> out;
    for (const auto& t : texts)
      if (t.y == y) out.push_back(t.text);
    return out;
  }

  struct cText {
    std::string text;
    int x, y;
  };
  struct cSymbol {
    int x, y, halfSize;
  };
  int width;
  bool backBuffer;
  cRgb pen, brush;
  ePenStyle penStyle = ps_Solid;
  std::vector<cSegment> lines;
  std::vector<cSegment> rectangles;  // x, y, w, h in the first four
  std::vector<cText> texts;
  std::vector<cSymbol> symbols;
  std::vector<std::string> calls;
};

constexpr int kFt = 1;  // group 0, no symbol
constexpr int kF = 6;   // group 0, a plus symbol
constexpr cRgb kFtColour{0, 0, 0};

// A plot of 1000 x 100 pixels at (0, 0): x 0 .. 1000 s in steps of 100 (one pixel a second), y 0 .. 100.
class GraphDrawTest : public ::testing::Test {
 protected:
  // The scale runs from 0 to 100 over 100 pixels, so a value v lands at y = 100 - v. The surface
  // is twice as wide as the plot, which keeps its right end out of the way of tests that do not
  // set a width themselves.
  GraphDrawTest() : view(23), dc(2000) {
    view.SetXRangeTable({{1000, 100}}, kTimeAxis);
    view.SetScaleRange(0, {{100, 10}}, 0, 1, true);
    view.showSymbols = false;
  }
  // The reference is to the series that the view draws: flags can be set through it before Draw
  // and screen points read after. It dangles once view.series is cleared.
  cGraphSeries& Add(std::vector<double> x, std::vector<double> y, int type = kFt) {
    return graphtest::AddSeries(view, std::move(x), std::move(y), type);
  }
  void Draw() { DrawSeries(dc, view, 0, 0, 1000, 100, 2, 1, false); }

  cGraphView view;
  cRecordingSurface dc;
};

TEST_F(GraphDrawTest, PointsSharingAColumnMakeOneVertexAndTheLastPointEndsTheLine) {
  std::vector<double> x, y;
  for (int i = 0; i < 1000; ++i) {
    x.push_back(i * 0.1);  // ten points per pixel column, 100 columns
    y.push_back(i % 2 == 0 ? 40 : 60);
  }
  // Value 90 lands at y 10, far from the mean of its column, so the closing segment to the true
  // last point can be told from the averaged vertex.
  y.back() = 90;
  cGraphSeries& s = Add(x, y);
  Draw();
  const auto lines = dc.Solid(kFtColour);
  ASSERT_EQ(lines.size(), 100u) << "99 segments between the columns and one to the last point";
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_EQ(lines[i].x1, int(i));
    EXPECT_EQ(lines[i].x2, int(i) + 1);
  }
  // The last column's mean of its ten screen ys: five at 60, four at 40 and the last one at 10.
  EXPECT_EQ(lines[98].y2, 47);
  const cSegment end = lines.back();
  EXPECT_EQ(end.x1, 99);
  EXPECT_EQ(end.x2, 99) << "the closing segment is vertical";
  EXPECT_EQ(end.y2, 10);
  // Averaging reduces the drawn vertices, not the stored screen points: 100 lines, yet 1000
  // entries.
  EXPECT_EQ(s.screenX.size(), 1000u) << "every walked point once";
}

TEST_F(GraphDrawTest, MissingAndSeparatePointsBreakTheLine) {
  struct Case {
    const char* name;
    std::vector<double> y;
    // May be shorter than y; points past its end count as joined to their neighbours.
    std::vector<bool> separate;
    std::vector<std::pair<int, int>> segments;  // x1, x2
  };
  // A missing or separate point costs both segments that touch it. With point 1 marked, 0-10 and
  // 10-20 vanish and 20-30 stays; with point 0 marked there is just 0-10 to lose.
  const Case cases[] = {
      {"whole", {10, 20, 30, 40}, {}, {{0, 10}, {10, 20}, {20, 30}}},
      {"missing value", {10, double(NO_VALUE), 30, 40}, {}, {{20, 30}}},
      {"separate point", {10, 20, 30, 40}, {false, true}, {{20, 30}}},
      {"separate first point", {10, 20, 30, 40}, {true}, {{10, 20}, {20, 30}}},
  };
  for (const Case& c : cases) {
    view.series.clear();
    dc.lines.clear();
    Add({0, 10, 20, 30}, c.y).separate = c.separate;
    Draw();
    std::vector<std::pair<int, int>> got;
    for (const cSegment& s : dc.Solid(kFtColour)) got.push_back({s.x1, s.x2});
    EXPECT_EQ(got, c.segments) << c.name;
  }
}

TEST_F(GraphDrawTest, TheWalkStartsOnePointBeforeTheViewAndStopsOneSegmentAfterIt) {
  // The surface is narrowed to the plot's 1000 pixels, so that points further right lie past its
  // end and the stop of the walk shows.
  dc.width = 1000;
  view.xPosition = 5;  // the view shows 500 .. 1500 s
  // An ascending series finds its start by halving and draws the same.
  for (bool ascending : {false, true}) {
    view.series.clear();
    dc.lines.clear();
    // On screen these are x - 500: -400, -300, 100, 900, 1100, 1200 and 1300. The walk begins at
    // -300, the last point left of the view, and ends at 1200, one segment after the first point
    // beyond the right edge.
    Add({100, 200, 600, 1400, 1600, 1700, 1800}, {10, 10, 10, 10, 10, 10, 10}).xAscending = ascending;
    Draw();
    std::vector<std::pair<int, int>> got;
    for (const cSegment& s : dc.Solid(kFtColour)) got.push_back({s.x1, s.x2});
    const std::vector<std::pair<int, int>> expected = {{-300, 100}, {100, 900}, {900, 1100}, {1100, 1200}};
    EXPECT_EQ(got, expected) << ascending;
    // The point at 1800 is not drawn but still counts for the largest x, so the extent of the data
    // does not depend on where the walk stops.
    EXPECT_EQ(view.LargestX(), 1800) << ascending;

    view.series.clear();
    dc.lines.clear();
    Add({10, 20, 30}, {1, 2, 3}).xAscending = ascending;
    Draw();
    EXPECT_TRUE(dc.Solid(kFtColour).empty()) << "a series left of the view draws no line";
  }
}

TEST_F(GraphDrawTest, SymbolsAreThinnedToOneIn15Pixels) {
  view.showSymbols = true;
  std::vector<double> x, y;
  for (int i = 0; i < 60; ++i) {
    x.push_back(i * 4);  // one point every 4 pixels
    // Point 8 sits at pixel 32, exactly where the next symbol would be due after 16. That is what
    // shows how a missing value acts on the spacing.
    y.push_back(i == 8 ? double(NO_VALUE) : 50);
  }
  Add(x, y, kF);
  Draw();
  std::vector<int> drawn;
  for (const auto& s : dc.symbols) drawn.push_back(s.x);
  // 0 is 50 past the start; 16 is the first more than 15 on; 32 has no value but moves the mark to itself.
  const std::vector<int> expected = {0, 16, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224};
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(dc.symbols[0].halfSize, 2);

  dc.symbols.clear();
  view.drawAllSymbols = true;
  Draw();
  // 60 points less the one without a value; the 15 pixel spacing no longer applies.
  EXPECT_EQ(dc.symbols.size(), 59u);

  dc.lines.clear();
  view.connectPoints = false;
  Draw();
  EXPECT_TRUE(dc.lines.empty()) << "a type with a symbol draws no line while lines are off";
}

TEST_F(GraphDrawTest, LevelLinesOfKindsTwoAndThree) {
  // The first values set the levels: 30 lands at y 100 - 30 = 70 and 80 at y 20, each as a dotted
  // line. Kind 2 keeps its curve as well, which is the one solid segment counted below.
  Add({0, 500}, {30, 60}).kind = 2;
  Add({0, 500}, {80, 60}).kind = 3;
  Draw();
  std::vector<cSegment> dotted;
  for (const cSegment& s : dc.lines)
    if (s.style == ps_Dot) dotted.push_back(s);
  ASSERT_EQ(dotted.size(), 2u);
  EXPECT_EQ(dotted[0], (cSegment{0, 70, 1000, 70, {255, 255, 255}, ps_Dot})) << "black lowered by one wraps";
  EXPECT_EQ(dotted[1].y1, 20);
  EXPECT_EQ(dc.Solid(kFtColour).size(), 1u) << "kind 3 draws only its level line";
  // Each channel goes down by one on its own, modulo 256: 255 to 254, 10 to 9 and 0 to 255.
  EXPECT_EQ(LevelLineColour({255, 10, 0}), (cRgb{254, 9, 255}));
}

TEST_F(GraphDrawTest, CanvasDrawsTheFrameOnlyWithoutTablesAndTheBandUnderTheGrid) {
  // At 9 pixels wide the canvas is refused before the first call reaches the surface.
  cRecordingSurface tiny(9);
  EXPECT_FALSE(DrawCanvas(tiny, view, 9, 200, {200, 200, 200}));
  EXPECT_TRUE(tiny.calls.empty());

  Add({0, 500}, {30, 60});
  view.currentScale = 3;  // no table
  EXPECT_TRUE(DrawCanvas(dc, view, 400, 300, {200, 200, 200}));
  EXPECT_EQ(dc.calls, (std::vector<std::string>{"rectangle", "rectangle"}));
  // The plot leaves 50 pixels at the left and 60 at the bottom: 400 - 50 = 350 wide and 300 - 60 =
  // 240 high.
  EXPECT_EQ(dc.rectangles[1], (cSegment{50, 0, 350, 240, {255, 255, 255}, ps_Solid}));

  cRecordingSurface noX(400);
  view.currentScale = 0;
  view.SetXRangeTable({}, kTimeAxis);
  DrawCanvas(noX, view, 400, 300, {200, 200, 200});
  EXPECT_EQ(noX.calls.size(), 2u) << "an empty x table: the frame only";

  cRecordingSurface full(400);
  view.SetXRangeTable({{1000, 100}}, kTimeAxis);
  // Selections are in milliseconds, the x table in seconds. 1000 s over 350 pixels is 0.35 pixels
  // a second, so 100 s starts at 50 + 35 = 85 and the 200 s of selection are 70 wide.
  view.selectionStart = 100'000;
  view.selectionEnd = 300'000;
  DrawCanvas(full, view, 400, 300, {200, 200, 200});
  ASSERT_GE(full.calls.size(), 4u);
  EXPECT_EQ(full.calls[2], "rectangle") << "the band comes before grid, axes and series";
  EXPECT_EQ(full.rectangles[2], (cSegment{85, 0, 70, 240, {150, 150, 255}, ps_Solid}));
}

TEST_F(GraphDrawTest, GridAndZeroLine) {
  view.SetScaleRange(0, {{20, 2}}, 0, 1, true);
  // Offsets count steps, not values: -5 steps of 2 put the lower edge at -10 and zero in the
  // middle of the plot.
  view.Scale(0).offset = -5;  // -10 .. 10
  view.showGrid = false;
  DrawGrid(dc, view, 0, 0, 1000, 100, false, 1);
  ASSERT_EQ(dc.lines.size(), 1u) << "the zero line even with the grid off";
  EXPECT_EQ(dc.lines[0], (cSegment{1, 49, 999, 49, {0, 0, 0}, ps_LongDash}));

  dc.lines.clear();
  view.showGrid = true;
  DrawGrid(dc, view, 0, 0, 1000, 100, true, 1);
  int vertical = 0;
  for (const cSegment& s : dc.lines) {
    // The zero line is horizontal, so counting lines with equal x picks out the vertical grid:
    // steps 2, 4, 6 and 8.
    if (s.x1 == s.x2) ++vertical;
    if (s.style != ps_LongDash) {
      EXPECT_EQ(s.style, ps_Dot) << "printed grid is dotted";
    }
  }
  EXPECT_EQ(vertical, 4) << "every even step from 2 to n - 1 of 10";
}

TEST(GraphAxisLabels, RelativeTimeLabels) {
  struct Case {
    int64_t v;
    bool seconds;
    const char* first;
    const char* second;
  };
  // Hours appear when they are not zero, and whole days move to the second label. 18450 s is 5 *
  // 3600 + 7 * 60 + 30, so "5:07:30"; 86400 + 3661 s without seconds gives "1:01" and "1d".
  const Case cases[] = {
      {18450, true, "5:07:30", ""}, {450, true, "07:30", ""}, {3900, false, "1:05", ""},
      {300, false, "05", ""},       {0, true, "00:00", ""},   {86400 + 3600 + 61, false, "1:01", "1d"},
      {2 * 86400, false, "00", "2d"},
  };
  for (const Case& c : cases) {
    const auto [first, second] = RelativeTimeLabel(c.v, c.seconds);
    EXPECT_EQ(first, c.first) << c.v;
    EXPECT_EQ(second, c.second) << c.v;
  }
}

TEST(GraphAxisLabels, TimeAxisLabelsFollowTheEntry) {
  struct Case {
    int32_t range, step;
    std::vector<std::string> labels;
  };
  // Every second tick has a label. Steps of 60 s give labels 2 minutes apart, with seconds; steps
  // of 720 s give labels 1440 s = 24 minutes apart, in minutes and then hours.
  const Case cases[] = {
      {600, 60, {"00:00", "02:00", "04:00", "06:00", "08:00", "10:00"}},
      {7200, 720, {"00", "24", "48", "1:12", "1:36", "2:00"}},
  };
  for (const Case& c : cases) {
    cGraphView view(23);
    view.SetXRangeTable({{c.range, c.step}}, kTimeAxis);
    cRecordingSurface dc(1000);
    DrawXAxis(dc, view, 0, 100, 1000, 50);
    EXPECT_EQ(dc.TextsAtY(111), c.labels) << c.range;
    ASSERT_EQ(dc.lines.size(), 11u);
    EXPECT_EQ(dc.lines[0], (cSegment{0, 100, 0, 110, {}, ps_Solid}));
    EXPECT_EQ(dc.lines[1].y2, 105) << "odd ticks are half as long";
    EXPECT_EQ(dc.lines[10].x1, 999) << "the last tick at the right edge";
    // The last label is right-aligned at its tick so that it stays inside the axis: "10:00" starts
    // at 999 - 30 = 969.
    EXPECT_EQ(dc.texts.back().x, 999 - int(c.labels.back().size()) * 6) << "the last label ends at it";
  }

  cGraphView par(23);
  par.SetXRangeTable({{500, 50}}, 0);
  // Position 2 times step 50 starts the axis at 100, and labels follow every two steps.
  par.xPosition = 2;
  cRecordingSurface dc(1000);
  DrawXAxis(dc, par, 0, 100, 1000, 50);
  EXPECT_EQ(dc.TextsAtY(111), (std::vector<std::string>{"100", "200", "300", "400", "500", "600"}));
}

TEST(GraphAxisLabels, YAxisLabelsUseDecimalsAndDivisor) {
  cGraphView view(23);
  view.SetScaleRange(0, {{2000, 500}}, 2, 10, true);
  // Scale values are integers holding the decimals: 1000 with 2 decimals is 10.00, and the divisor
  // 10 makes it 1.00. The offset of -2 steps of 500 sets the lower edge to -1000.
  view.Scale(0).offset = -2;  // -1000 .. 1000
  cRecordingSurface dc(1000);
  DrawYAxis(dc, view, 0, 0, 50, 100, -1, false, false, wxString());
  std::vector<std::string> labels;
  for (const auto& t : dc.texts) labels.push_back(t.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"- 1.00", "0.00", "1.00"}));
  EXPECT_EQ(dc.texts.back().y, 0) << "the top label hangs from the top";
  // Ticks end at the axis' right edge, x 50. Labelled ones are 10 pixels long, those between 5.
  EXPECT_EQ(dc.lines[0], (cSegment{40, 99, 50, 99, {}, ps_Solid}));
  EXPECT_EQ(dc.lines[1].x1, 45);
}

TEST(GraphCursorTip, NamesTheGroupAndTheAxis) {
  cGraphView view(23);
  view.SetXRangeTable({{7200, 720}}, kTimeAxis);
  view.SetScaleRange(0, {{1000, 100}}, 1, 1, false);
  view.xPosition = 50;  // 36000 s
  // The plot spans x 50 to 350 and y 0 to 240. y 60 is 180 / 240 = 75 % of the scale, and x 350 is
  // the right edge, 36000 + 7200 s = 12 hours.
  EXPECT_EQ(CursorTipText(view, 350, 60, 350, 300), "F: 75.0\nTime rel: 12:00:00");
  view.xPosition = 100;
  // y 300 lies in the band below the plot and reads as the scale's lower end.
  EXPECT_EQ(CursorTipText(view, 50, 300, 350, 300), "F: 0.0\nTime rel: 20:00:00");
  view.xPosition = 200;
  EXPECT_EQ(CursorTipText(view, 200, 0, 350, 300), "F: 100.0\nTime rel: 41:00:00") << "hours past 24";
  view.SetXRangeTable({{500, 50}}, 0);
  EXPECT_EQ(CursorTipText(view, 200, 0, 350, 300), "F: 100.0\nPAR: 250");
  EXPECT_TRUE(InsidePlot(50, 240, 350, 300, true));
  EXPECT_FALSE(InsidePlot(50, 240, 350, 300, false)) << "entering needs y above the bottom band";
  EXPECT_FALSE(InsidePlot(351, 10, 350, 300, true));
}

TEST(GraphPrinting, PageFractionsFontAndSymbols) {
  struct Case {
    const char* name;
    int deviceW, deviceH, pointsW, pointsH;
    int width, height, symbol;
  };
  // A page higher than wide uses 0.66 of its width as chart height, 595 * 0.66 cut to 392; a wide
  // page is used whole.
  const Case cases[] = {
      {"portrait: 0.66 of the width", 595, 842, 595, 842, 595, 392, 1},
      {"landscape used whole", 842, 595, 842, 595, 842, 595, 2},
      {"printer units", 4800, 6788, 576, 814, 4800, 3168, 13},
  };
  for (const Case& c : cases) {
    const cPrintLayout p = PrintLayoutFor(c.deviceW, c.deviceH, c.pointsW, c.pointsH);
    EXPECT_EQ(p.width, c.width) << c.name;
    EXPECT_EQ(p.height, c.height) << c.name;
    EXPECT_EQ(p.symbolSize, c.symbol) << c.name;
    EXPECT_EQ(p.frameX, int(0.15 * c.width)) << c.name;
    EXPECT_EQ(p.frameH, int(0.7 * c.height)) << c.name;
    EXPECT_EQ(p.xAxisY, int(0.85 * c.height)) << c.name;
    EXPECT_EQ(p.rightAxisX, int(0.85 * c.width)) << c.name;
    EXPECT_EQ(p.axisW, int(0.1 * c.width)) << c.name;
  }
  // 60 points measure 60 * 4 / 3 = 80, while 58 would give 77. The caller supplies the measuring,
  // so no printer is needed here.
  EXPECT_EQ(GrowPrintFont(4800, [](int points) { return points * 4 / 3; }), 60) << "X 80 high";
  EXPECT_EQ(GrowPrintFont(600, [](int points) { return points; }), 12) << "already high enough";
  EXPECT_EQ(GrowPrintFont(100000, [](int) { return 5; }), 202) << "a fixed text height stops past 200 points";

  struct Title {
    const char* text;
    const char* first;
    const char* second;
  };
  for (const Title& t : std::initializer_list<Title>{
           {"One line", "One line", ""}, {"Top\nBottom", "Top", "Bottom"}, {"\nOnly", "", "Only"}, {"", "", ""}}) {
    const auto [first, second] = SplitTitle(t.text);
    EXPECT_EQ(first, t.first);
    EXPECT_EQ(second, t.second);
  }
  // The flag shifts the title by exactly the 20 passed in.
  EXPECT_EQ(TitleTop(1000, 20, true), 100);
  EXPECT_EQ(TitleTop(1000, 20, false), 120);
}

TEST(GraphPrinting, TheRightAxisIsTheFirstOtherScaleGroup) {
  cGraphView view(23);
  for (int g : {0, 1, 2, 3}) view.SetScaleRange(g, {{10, 1}}, 0, 1, false);
  view.currentScale = 0;
  // Order in this list decides, not the group number: type 11 comes before 8 and 10, so group 3
  // wins over 1 and 2. Without a type outside the current group the answer is -1.
  view.shownTypes = {6, 7, 11, 8, 10};  // groups 0, 0, 3, 1, 2
  EXPECT_EQ(SecondAxisGroup(view), 3);
  view.shownTypes = {6, 7};
  EXPECT_EQ(SecondAxisGroup(view), -1);
  view.shownTypes = {};
  EXPECT_EQ(SecondAxisGroup(view), -1);
}

}  // namespace graphdraw_test

// The values panel on the display: the measured line height, inserting, removing and writing lines (also past
// the end), the texts of value lines, the panel's height, and the highlight.
#include "ui/valuespanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/tools/novalue.h"
#include "core/valuetypeids.h"
#include "tests/ui/support/controltest.h"

namespace valuespanel_guitest {

// The helpers read the same lines in two ways, through Label() and through the sizer's children,
// so a change that updates only one of them shows up as a mismatch.
class ValuesPanelTest : public qvtest::cControlWindowTest {
 protected:
  // "name|value" of every line, in order.
  static std::vector<std::string> Lines(const cValuesPanel& panel) {
    std::vector<std::string> lines;
    for (int i = 0; i < panel.LineCount(); ++i)
      lines.push_back((panel.Label(i, false)->GetLabel() + "|" + panel.Label(i, true)->GetLabel()).utf8_string());
    return lines;
  }
  // The labels in the order the sizer lays them out.
  static std::vector<wxWindow*> SizerOrder(const cValuesPanel& panel) {
    std::vector<wxWindow*> order;
    for (wxSizerItem* item : panel.GetSizer()->GetChildren()) order.push_back(item->GetWindow());
    return order;
  }
  // The order the sizer has to match: the name label of a line, then its value label, line by
  // line.
  static std::vector<wxWindow*> ListOrder(const cValuesPanel& panel) {
    std::vector<wxWindow*> order;
    for (int i = 0; i < panel.LineCount(); ++i) {
      order.push_back(panel.Label(i, false));
      order.push_back(panel.Label(i, true));
    }
    return order;
  }
};

// The cast cuts the fraction off: an 11 point frame font gives int(8.8), so 8 points.
TEST_F(ValuesPanelTest, SmallLabelsTakeFourFifthsOfTheFont) {
  const int points = frame->GetFont().GetPointSize();
  auto* label = new cSmallStaticText(frame, 0, "Fv/Fm");
  EXPECT_EQ(label->GetFont().GetPointSize(), int(points * 0.8));
  EXPECT_EQ(label->GetName(), "staticText");
  EXPECT_EQ(label->GetSize(), label->GetBestSize());
}

TEST_F(ValuesPanelTest, MeasuredLineHeightServesTheLaterLines) {
  // The expected height is measured on this display from a label of the same class, its client
  // height plus 2 pixels, so no font size is written into the test.
  auto* probe = new cSmallStaticText(frame, 0, "Test");
  const int measured = probe->GetClientSize().y + 2;
  probe->Destroy();

  // The last argument is the line height; 0 makes the panel measure it, while the 15 further down
  // is taken as given.
  auto* panel = new cValuesPanel(frame, wxID_ANY, wxPoint(0, 0), 150, 3, 0);
  EXPECT_EQ(panel->GetName(), "panel");
  EXPECT_EQ(panel->LineHeight(), measured);
  EXPECT_EQ(panel->LineCount(), 3);
  // Three lines of two labels make six children; a measuring label left behind would be the
  // seventh.
  EXPECT_EQ(panel->GetChildren().size(), 6u) << "the probe label is gone";
  EXPECT_EQ(panel->GetMinSize(), wxSize(150, 0));
  panel->InsertLine(3);
  EXPECT_EQ(panel->LineHeight(), measured);
  EXPECT_EQ(panel->GetSize().y, 4 * measured) << "grown by the measured height";

  // Two lines of 15 pixels give the height of 30.
  auto* given = new cValuesPanel(frame, wxID_ANY, wxPoint(0, 200), 150, 2, 15);
  EXPECT_EQ(given->LineHeight(), 15);
  EXPECT_EQ(given->GetSize(), wxSize(150, 30));
}

TEST_F(ValuesPanelTest, LinesGoInAndOutAtTheirPositionsAndPastTheEndAtTheLast) {
  // SetLine adds ": " to a name, so "a" reads "a: " in the expected texts, while an inserted line
  // starts with both labels empty.
  auto* panel = new cValuesPanel(frame, wxID_ANY, wxPoint(0, 0), 200, 2, 16);
  panel->SetLine(0, "a", "1");
  panel->SetLine(1, "b", "2");
  struct cStep {
    const char* name;
    std::function<void()> action;
    std::vector<std::string> lines;
  };
  // The steps build on each other: each list is the whole panel after that step and all before it,
  // so a row moved or left out changes what the later ones must expect.
  const cStep steps[] = {
      {"insert at 5 on two lines appends", [&] { panel->InsertLine(5); }, {"a: |1", "b: |2", "|"}},
      {"insert at 0 goes first", [&] { panel->InsertLine(0); }, {"|", "a: |1", "b: |2", "|"}},
      {"set line 10 of 4 writes the fourth", [&] { panel->SetLine(10, "d", "4"); }, {"|", "a: |1", "b: |2", "d: |4"}},
      {"remove line 10 of 4 removes the fourth", [&] { panel->RemoveLine(10); }, {"|", "a: |1", "b: |2"}},
      {"remove a negative line does nothing", [&] { panel->RemoveLine(-1); }, {"|", "a: |1", "b: |2"}},
      {"remove line 1", [&] { panel->RemoveLine(1); }, {"|", "b: |2"}},
      {"a value line with no value", [&] { panel->InsertValueLine(1, vt_F, NO_VALUE); }, {"|", "F: |-", "b: |2"}},
      {"a negative value with two decimals",
       [&] { panel->InsertValueLine(9, vt_EtrFactor, -1234); },
       {"|", "F: |-", "b: |2", "ETR-F.: |- 12.34"}},
  };
  for (const cStep& s : steps) {
    s.action();
    EXPECT_EQ(Lines(*panel), s.lines) << s.name;
    // The texts alone would not show a label placed wrongly on the screen, so the layout order is
    // compared with the line order after every step.
    EXPECT_EQ(SizerOrder(*panel), ListOrder(*panel)) << s.name;
    EXPECT_EQ(panel->GetChildren().size(), 2 * s.lines.size()) << s.name << ": removed labels are destroyed";
  }
  for (int i = 0; i < 4; ++i) panel->RemoveLine(0);
  EXPECT_EQ(panel->LineCount(), 0);
  EXPECT_EQ(panel->GetClientSize().y, 0) << "no size below 0";
  panel->RemoveLine(0);
  panel->SetLine(0, "none", "x");  // no line to write: only a relayout
  EXPECT_EQ(panel->LineCount(), 0);
}

TEST_F(ValuesPanelTest, PanelGrowsWhenTheLinesNoLongerFitAndShrinksByALine) {
  auto* panel = new cValuesPanel(frame, wxID_ANY, wxPoint(0, 0), 200, 2, 16);
  // Far more than the 32 pixels that two lines of 16 need, so a third line (48) leaves the height
  // alone.
  panel->SetSize(200, 100);
  panel->InsertLine(2);
  EXPECT_EQ(panel->GetSize().y, 100) << "three lines still fit";
  // Read before the removal, because the panel shrinks by one line from the height it has, not
  // down to what its lines need: 100 becomes 84 if there is no border.
  const int client = panel->GetClientSize().y;
  panel->RemoveLine(0);
  EXPECT_EQ(panel->GetSize().y, client - 16);
  // Two lines are left here. From 84 pixels, five lines (80) still fit and the sixth (96) makes
  // the panel grow; ten lines end at 160.
  for (int i = 0; i < 8; ++i) panel->InsertLine(0);
  EXPECT_EQ(panel->GetSize().y, 10 * 16);
}

TEST_F(ValuesPanelTest, HighlightOnAndOffRestoresTheDefaultBackground) {
  auto* panel = new cValuesPanel(frame, wxID_ANY, wxPoint(0, 0), 200, 1, 16);
  const wxColour normal = panel->GetBackgroundColour();
  panel->SetHighlight(true);
  EXPECT_EQ(panel->GetBackgroundColour(), wxColour(150, 150, 255));
  panel->SetHighlight(false);
  EXPECT_EQ(panel->GetBackgroundColour(), normal);
  // Setting the normal colour explicitly would pass the comparison above, yet leave the panel with
  // a colour of its own that no longer follows its parent or theme.
  EXPECT_FALSE(panel->UseBgCol()) << "no colour of its own is left";
}

}  // namespace valuespanel_guitest

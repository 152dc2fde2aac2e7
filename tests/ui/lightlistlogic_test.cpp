// The light list's rules without windows: the two-column places of the entries, the entry texts and colour
// marks of the steps, and the steps that count as set.
#include "ui/lightlistlogic.h"

#include <vector>

#include <gtest/gtest.h>

namespace lightlistlogic_test {

// Checks the light list's rules as plain function calls on small tables, with no window or bus. S
// stands for the spacer in the expected cells.
constexpr int S = kListSpacerPair;

// Cells run row by row, left before right, so four entries read 0 2, then 1 3. Thirteen put seven
// on the left and six on the right, with the spacer beside entry 0.
TEST(LightListLogic, EntriesFillTheLeftColumnFirst) {
  struct {
    const char* name;
    int count;
    std::vector<int> cells;
  } const cases[] = {
      {"none", 0, {}},
      {"one: the right column is empty", 1, {0, S}},
      {"two", 2, {0, 1}},
      {"four", 4, {0, 2, 1, 3}},
      {"thirteen: the right column starts a row lower", 13, {0, S, 1, 7, 2, 8, 3, 9, 4, 10, 5, 11, 6, 12}},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandListCells(c.count), c.cells) << c.name;
}

TEST(LightListLogic, StepsOutsideTheListShowADash) {
  const std::vector<int> list = {0, 45, 120};
  struct {
    int step;
    const char* text;
  } const cases[] = {{0, "0"}, {1, "45"}, {2, "120"}, {3, "-"}, {12, "-"}, {-1, "-"}};
  for (const auto& c : cases) EXPECT_EQ(LightListEntryText(list, c.step), c.text) << "step " << c.step;
}

TEST(LightListLogic, ColourCodesMarkTheSteps) {
  // Codes 3 and -1 are unknown and step 5 has no code; all three fall back to the window colour.
  const std::vector<int> codes = {0, 1, 2, 3, -1};
  const eLightMark expected[] = {lm_Window, lm_Highlight, lm_Red, lm_Window, lm_Window, lm_Window};
  for (int step = 0; step < 6; ++step) EXPECT_EQ(LightListMark(codes, step), expected[step]) << "step " << step;
}

TEST(LightListLogic, ThirteenStepsCountAsSet) {
  EXPECT_FALSE(IsLightStep(-1));
  EXPECT_TRUE(IsLightStep(0));
  EXPECT_TRUE(IsLightStep(12));
  EXPECT_FALSE(IsLightStep(13));
  // The smallest integer guards against arithmetic on the step that would overflow.
  EXPECT_FALSE(IsLightStep(INT32_MIN));
}

}  // namespace lightlistlogic_test

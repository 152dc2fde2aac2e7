// The side bars' rules without windows: the right-column table against its own list, the grid cells of
// type sequences, a group's types from the catalogue, and which types are offered.
#include "ui/sidebarlogic.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypes.h"

namespace sidebarlogic_test {

// The boxes that stand in the right column of their grid.
const int kRightColumn[] = {
    3,   7,   9,   11,  13,  17,  19,  21,  24,  28,  31,  33,  35,  37,  39,  41,  43,  46,  48,
    50,  52,  54,  56,  58,  61,  64,  66,  68,  70,  72,  76,  78,  80,  82,  84,  88,  90,  93,
    95,  97,  99,  101, 105, 107, 109, 111, 113, 118, 120, 122, 124, 126, 128, 130, 132, 135, 137,
    139, 141, 143, 145, 147, 149, 152, 154, 156, 159, 162, 164, 166, 169, 171, 173, 175, 198, 201,
};

TEST(SideBarColumns, RightColumnHoldsExactlyTheListedTypes) {
  // std::find cannot notice a number entered twice, so the count pins the table before it serves
  // as the reference.
  ASSERT_EQ(std::size(kRightColumn), 76u);
  // Starts below zero on purpose: -1 is not in the table, so the function has to answer false for
  // it.
  for (int id = -1; id <= kValueTypeCount; ++id) {
    const bool listed = std::find(std::begin(kRightColumn), std::end(kRightColumn), id) != std::end(kRightColumn);
    EXPECT_EQ(IsRightColumnType(id), listed) << "value type " << id;
  }
}

// Two cells make a row, left then right. A type that would land in the wrong column gets an empty
// cell before it: in {6, 7, 9, 10, 11} the right type 9 comes up at the start of a row, so E fills
// the left cell. A left type at the end gets no filler after it, as {6} shows.
TEST(SideBarColumns, GridCellsOfTypeSequences) {
  constexpr int E = kEmptyGridCell;
  struct cCase {
    const char* what;
    std::vector<int> types;
    std::vector<int> cells;
  };
  const cCase cases[] = {
      {"empty group", {}, {}},
      {"F and Fm' share a row", {6, 7}, {6, 7}},
      {"three pairs", {6, 7, 8, 9, 10, 11}, {6, 7, 8, 9, 10, 11}},
      {"Fo, Fm, Fv/Fm", {23, 24, 25}, {23, 24, 25}},
      {"a lone left type", {6}, {6}},
      {"a right type first", {7}, {E, 7}},
      {"right after right", {7, 9}, {E, 7, E, 9}},
      {"two left in a row", {6, 8}, {6, E, 8}},
      {"left, left, right", {10, 12, 13}, {10, E, 12, 13}},
      {"partner missing in the middle", {6, 7, 9, 10, 11}, {6, 7, E, 9, 10, 11}},
      {"outside the catalogue counts as left", {211, 7}, {211, 7}},
  };
  for (const cCase& c : cases) EXPECT_EQ(GridCells(c.types), c.cells) << c.what;
}

TEST(SideBarColumns, GroupTypesFollowTheCatalogueStretchOfTheHeading) {
  const cValueTypes& catalogue = GetValueTypes();
  // The cases rely on these being headings: 15 closes the stretch of 5, so 14 is the last type
  // that heading 5 can take.
  ASSERT_TRUE(catalogue.IsHeading(5));
  ASSERT_TRUE(catalogue.IsHeading(15));
  ASSERT_TRUE(catalogue.IsHeading(209));
  struct cCase {
    const char* what;
    int heading;
    std::vector<int> members;
    std::vector<int> types;
  };
  const cCase cases[] = {
      {"catalogue order, not member order", 5, {8, 7, 6}, {6, 7, 8}},
      {"members of other stretches are ignored", 5, {23, 6, 16, 99}, {6}},
      {"no members", 15, {}, {}},
      {"the stretch ends at the next heading", 5, {14, 15, 16}, {14}},
      {"the last stretch ends with the catalogue", 209, {210, 211}, {210}},
  };
  for (const cCase& c : cases) EXPECT_EQ(GroupValueTypes(c.heading, c.members), c.types) << c.what;
}

TEST(SideBarColumns, OfferedWhenDeliveredAndNotHidden) {
  // Not const, because SetHidden below changes the state that IsValueTypeOffered consults without
  // being handed a catalogue.
  cValueTypes& catalogue = GetValueTypes();
  const std::vector<int> delivered = {6, 7, 23};
  EXPECT_TRUE(IsValueTypeOffered(6, delivered));
  EXPECT_FALSE(IsValueTypeOffered(8, delivered));
  EXPECT_FALSE(IsValueTypeOffered(6, {}));
  catalogue.SetHidden(7, true);
  EXPECT_FALSE(IsValueTypeOffered(7, delivered)) << "delivered but hidden";
  // Undoes the hiding, so that the changed flag does not stay behind in the catalogue. The check
  // above is an EXPECT, so this line is reached even when it fails.
  catalogue.SetHidden(7, false);
  EXPECT_TRUE(IsValueTypeOffered(7, delivered));
}

}  // namespace sidebarlogic_test

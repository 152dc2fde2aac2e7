// The main notebook's slots without windows: where a slot's tab goes whatever the order of showing, and
// which settings tab leaves once the user picks another.
#include "ui/notebooklogic.h"

#include <initializer_list>

#include <gtest/gtest.h>

namespace notebooklogic_test {

// Checks the slot rules on plain flag sets: which slots hide when left, at which position a slot's
// tab goes, and which slot's tab leaves after a selection. Tabs builds such a set from a list of
// slots, all others false, so each table row reads as the tabs now open. A slot is used as an
// index without a range check, so it must be below the size of cSlotFlags.
cSlotFlags Tabs(std::initializer_list<int> slots) {
  cSlotFlags flags{};
  for (int slot : slots) flags[size_t(slot)] = true;
  return flags;
}

TEST(NotebookSlots, OnlyTheTwoSettingsSlotsHideWhenLeft) {
  for (int slot = 0; slot < kMainNotebookSlotCount; ++slot)
    EXPECT_EQ(HidesWhenLeft(slot), slot == 5 || slot == 21) << "slot " << slot;
  EXPECT_EQ(int(ns_AlgaeSettings), 5);
  EXPECT_EQ(int(ns_SystemSettings), 21);
}

TEST(NotebookSlots, TabIndexCountsTheTabsOfLowerSlots) {
  struct cCase {
    const char* what;
    cSlotFlags tabs;
    int slot;
    int index;
  };
  // With tabs 2, 7 and 13, slot 5 has only slot 2 below it and gets index 1, while slot 21 has all
  // three below it and is appended at 3.
  const cCase cases[] = {
      {"no tabs at all", Tabs({}), 7, 0},
      {"the lowest slot", Tabs({2, 7, 13}), 2, 0},
      {"a slot between two tabs", Tabs({2, 7, 13}), 5, 1},
      {"a tab itself is not counted", Tabs({2, 7, 13}), 7, 1},
      {"after all tabs: appended", Tabs({2, 7, 13}), 21, 3},
      {"slot 0 always goes first", Tabs({1, 2, 3}), 0, 0},
      {"every slot a tab", Tabs({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21}), 21,
       21},
  };
  for (const cCase& c : cases) EXPECT_EQ(SlotTabIndex(c.tabs, c.slot), c.index) << c.what;
}

TEST(NotebookSlots, TheFirstSettingsTabOtherThanTheSelectedOneLeaves) {
  struct cCase {
    const char* what;
    cSlotFlags tabs;
    int selectedTab;
    int leaves;
  };
  // selectedTab is a position among the open tabs, not a slot: with slots 0, 7 and 21 open,
  // position 2 is slot 21 itself, so nothing leaves, while position 0 is slot 0 and 21 leaves. A
  // result of -1 means that no tab goes.
  const cCase cases[] = {
      {"no settings tab", Tabs({0, 7, 13}), 1, -1},
      {"the settings tab is the one chosen", Tabs({0, 7, 21}), 2, -1},
      {"another tab chosen", Tabs({0, 7, 21}), 0, 21},
      {"both open: the lower one first", Tabs({0, 5, 7, 21}), 2, 5},
      {"both open, the lower chosen", Tabs({0, 5, 7, 21}), 1, 21},
      {"a registered slot that is no tab", Tabs({0, 7}), 0, -1},
      {"no selection", Tabs({5, 7}), -1, 5},
  };
  for (const cCase& c : cases) EXPECT_EQ(SlotLeftBehind(c.tabs, c.selectedTab), c.leaves) << c.what;
}

}  // namespace notebooklogic_test

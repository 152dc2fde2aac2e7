/*
 * Counts only set flags while walking the slots: with slots 0, 2 and 5 as tabs, slot 5 has index
 * 2, and choosing tab 0 makes it the one to leave.
 */
#include "ui/notebooklogic.h"

bool HidesWhenLeft(int slot) { return slot == ns_AlgaeSettings || slot == ns_SystemSettings; }

int SlotTabIndex(const cSlotFlags& inNotebook, int slot) {
  int index = 0;
  for (int s = 0; s < slot && s < kMainNotebookSlotCount; ++s)
    if (inNotebook[size_t(s)]) ++index;
  return index;
}

int SlotLeftBehind(const cSlotFlags& inNotebook, int selectedTab) {
  int tab = 0;
  for (int slot = 0; slot < kMainNotebookSlotCount; ++slot) {
    if (!inNotebook[size_t(slot)]) continue;
    if (tab != selectedTab && HidesWhenLeft(slot)) return slot;
    ++tab;
  }
  return -1;
}

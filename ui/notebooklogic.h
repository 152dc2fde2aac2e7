// The main notebook's slots without its windows: which slot a page sits in, where its tab goes, and which
// tab leaves again once the user looks elsewhere.
#pragma once
#include <array>

inline constexpr int kMainNotebookSlotCount = 22;

// The slots that the main window fills; 8, 10, 12, 14 and 16 stay empty.
enum eMainNotebookSlot : int {
  ns_Chart = 0,
  ns_InductionCurve = 1,
  ns_LightCurve = 2,
  ns_SatChart = 3,
  ns_AlgaeAnalysis = 4,
  ns_AlgaeSettings = 5,
  ns_Spectrum = 6,
  ns_Report = 7,
  ns_Memory = 9,
  ns_SarnBus = 11,
  ns_Batch = 13,
  ns_Warnings = 15,
  ns_StatusCard = 17,
  ns_Control = 18,
  ns_Sensors = 19,
  ns_Settings = 20,
  ns_SystemSettings = 21,
};

// One flag per slot.
using cSlotFlags = std::array<bool, kMainNotebookSlotCount>;

// The settings pages that are opened on request and close again when another tab is chosen.
bool HidesWhenLeft(int slot);
// The tab index of a slot: the number of slots below it whose page is a tab, so that tabs keep slot order
// whatever the order of showing.
int SlotTabIndex(const cSlotFlags& inNotebook, int slot);
// The slot whose tab goes once the tab at selectedTab is chosen: the first hide-when-left slot that is a tab
// and not the selected one; -1 when none. One per change of selection.
int SlotLeftBehind(const cSlotFlags& inNotebook, int selectedTab);

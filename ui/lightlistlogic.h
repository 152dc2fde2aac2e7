// The light list's rules without windows: where each entry of a two-column list stands, what an entry
// shows for a step of the list, its colour mark, and the step whose PAR is the set intensity.
#pragma once
#include <vector>
#include <wx/string.h>

// A pair of cells of the list's grid (label and field): an entry index or a pair of spacers.
inline constexpr int kListSpacerPair = -1;

// The pairs row by row: the left column holds the first half, rounded up; with an odd count the right
// column starts one row lower.
std::vector<int> CommandListCells(int entryCount);

// The PAR of the step as a whole number, "-" when the list has no such step.
wxString LightListEntryText(const std::vector<int>& list, int step);

enum eLightMark { lm_Window, lm_Highlight, lm_Red };
// Code 1 marks a step light yellow, code 2 red; any other code and a missing one leave the window colour.
eLightMark LightListMark(const std::vector<int>& codes, int step);

inline constexpr int kLightSteps = 13;
bool IsLightStep(int step);

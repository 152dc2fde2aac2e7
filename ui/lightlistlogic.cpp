/*
 * Holds the index arithmetic and range checks behind the light list, so that short lists and odd
 * steps give defaults instead of bad reads.
 */
#include "ui/lightlistlogic.h"

std::vector<int> CommandListCells(int entryCount) {
  const int left = (entryCount + 1) / 2;
  const bool odd = entryCount % 2 != 0;
  std::vector<int> cells;
  for (int row = 0; row < left; ++row) {
    cells.push_back(row);
    // Five entries give the pairs 0 and spacer, 1 and 3, 2 and 4; four give 0 and 2, 1 and 3.
    const int right = odd ? left + row - 1 : left + row;
    cells.push_back(odd && row == 0 ? kListSpacerPair : right);
  }
  return cells;
}

wxString LightListEntryText(const std::vector<int>& list, int step) {
  if (step < 0 || size_t(step) >= list.size()) return "-";
  return wxString::Format("%d", list[size_t(step)]);
}

eLightMark LightListMark(const std::vector<int>& codes, int step) {
  if (step < 0 || size_t(step) >= codes.size()) return lm_Window;
  switch (codes[size_t(step)]) {
    case 1: return lm_Highlight;
    case 2: return lm_Red;
    default: return lm_Window;
  }
}

bool IsLightStep(int step) { return step >= 0 && step < kLightSteps; }

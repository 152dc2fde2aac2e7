/*
 * Lays out a row of windows from left to right, deriving each width from the sizer's height and a
 * stored proportion, with 1.0 where none was set.
 */
#include "spectrum/proportionalsizer.h"

#include <algorithm>
#include <wx/window.h>

void cProportionalSizer::SetItemProportion(size_t index, double proportion) {
  while (proportions.size() < index) proportions.push_back(1.0);
  // Setting index 2 on an empty list first pads entries 0 and 1, then appends here.
  if (proportions.size() == index) {
    proportions.push_back(proportion);
  } else {
    proportions[index] = proportion;
  }
}

wxSize cProportionalSizer::CalcMin() { return wxSize(100, 100); }

void cProportionalSizer::RecalcSizes() {
  const wxSizerItemList& items = GetChildren();
  const int x = m_position.x, y = m_position.y, width = m_size.GetWidth(), height = m_size.GetHeight();
  int used = 0;
  size_t i = 0;
  for (auto node = items.GetFirst(); node; node = node->GetNext(), ++i) {
    const double w = height * (i < proportions.size() ? proportions[i] : 1.0);
    int itemWidth = int(w);
    // At width 300 and height 100, two items of proportion 2.0 get 200 and the remaining 100.
    if (!node->GetNext() && w >= width - used) itemWidth = std::max(width - used, 0);
    // Spacers and nested sizers take their place in the row but draw nothing.
    if (wxWindow* window = node->GetData()->GetWindow()) {
      window->Move(x + used, y);
      window->SetSize(itemWidth, height);
    }
    used += itemWidth;
  }
}

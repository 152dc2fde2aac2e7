// Places its windows side by side in one row, each as high as the sizer and as wide as its proportion of that
// height: the algae page's two charts keep their aspect ratios. The items' own sizes, proportions, flags and
// borders play no part.
#pragma once
#include <vector>
#include <wx/sizer.h>

class cProportionalSizer : public wxSizer {
 public:
  // Items up to index that have no proportion yet get 1.0, a square.
  void SetItemProportion(size_t index, double proportion);
  const std::vector<double>& Proportions() const { return proportions; }

  wxSize CalcMin() override;
  // Items before the last may reach beyond the sizer's width; the last one never does, and gets no width
  // at all once they did.
  void RecalcSizes() override;

 private:
  std::vector<double> proportions;  // width to height per item
};

// The question asked before a memory download joins the present data set: within which time distance
// measures keep one measure number.
#pragma once
#include <iterator>
#include <wx/dialog.h>

class wxRadioButton;

// One choice of the dialog, in the order shown.
struct cMergeChoice {
  const char* label;
  int ms;
};

// clang-format off
inline constexpr cMergeChoice kMergeChoices[] = {
  {"1 second",   1000},
  {"10 seconds", 10000},
  {"30 seconds", 30000},
  {"1 minute",   60000},
  {"5 minutes",  300000},
};
// clang-format on
inline constexpr int kMergeDefaultChoice = 3;
inline constexpr int kMergeChoiceCount = int(std::size(kMergeChoices));

class cMergeDialog : public wxDialog {
 public:
  explicit cMergeDialog(wxWindow* parent);

  // The distance of the selected choice in ms; -1 when no choice reads as selected.
  int DistanceMs() const;
  // The radio button of choice index (0 .. kMergeChoiceCount - 1).
  wxRadioButton* ChoiceButton(int index) const { return buttons[index]; }

 private:
  wxRadioButton* buttons[kMergeChoiceCount] = {};
};

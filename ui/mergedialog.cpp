/*
 * Shows the entries of kMergeChoices as radio buttons, one per entry, and turns the selected one
 * back into milliseconds.
 */
#include "ui/mergedialog.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

cMergeDialog::cMergeDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Max. time distance", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE) {
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* frame = new wxStaticBoxSizer(wxVERTICAL, this, wxString());
  frame->Add(new wxStaticText(frame->GetStaticBox(), wxID_ANY,
                              "Please choose the maximum timedistance\nin which measures should have the same "
                              "measure number:"),
             0, wxALL, 5);
  column->Add(frame, 0, wxEXPAND | wxALL, 5);
  for (int i = 0; i < kMergeChoiceCount; ++i) {
    // wxRB_GROUP on the first button alone puts them all in one group, so selecting one clears the
    // others. buttons[i] must stay with kMergeChoices[i], because DistanceMs uses one index for
    // both.
    buttons[i] = new wxRadioButton(this, wxID_ANY, kMergeChoices[i].label, wxDefaultPosition, wxDefaultSize,
                                   i == 0 ? wxRB_GROUP : 0);
    column->Add(buttons[i], 0, wxLEFT | wxRIGHT | wxTOP, 5);
  }
  // Index 3 is "1 minute", so an untouched dialog gives 60000 ms.
  buttons[kMergeDefaultChoice]->SetValue(true);
  column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(column);
  CentreOnParent();
}

int cMergeDialog::DistanceMs() const {
  for (int i = 0; i < kMergeChoiceCount; ++i)
    if (buttons[i]->GetValue()) return kMergeChoices[i].ms;
  return -1;
}

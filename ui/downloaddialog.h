// The question before a memory download: clear the data set first, or merge the downloaded records into it.
// The panels that download label the two choices in their own words.
#pragma once
#include <wx/dialog.h>

class wxRadioButton;

class cDownloadDialog : public wxDialog {
 public:
  cDownloadDialog(wxWindow* parent, const wxString& clearText, const wxString& mergeText);

  // The first choice is selected; it is when the dialog opens.
  bool ClearChosen() const;
  wxRadioButton* ClearButton() const { return clear; }
  wxRadioButton* MergeButton() const { return merge; }

 private:
  wxRadioButton* clear;
  wxRadioButton* merge;
};

// The "Export Parameters" dialog: which rows, time columns and marks go out, and where to.
#pragma once
#include <wx/dialog.h>

#include "report/export.h"

class cDataPrompts;
class wxCheckBox;
class wxConfigBase;
class wxRadioButton;

class cExportDialog : public wxDialog {
 public:
  // Opens with the defaults of cExportOptions; no control reacts to another.
  explicit cExportDialog(wxWindow* parent);

  // The choices made, with the range and file name left as the defaults.
  cExportOptions Options() const;

 private:
  wxCheckBox* measureRows;
  wxCheckBox* headers;
  wxCheckBox* comments;
  wxCheckBox* splitAtSemicolon;
  wxCheckBox* regression;
  wxCheckBox* marks;
  wxRadioButton* separateLines;
  wxRadioButton* markingColumn;
  wxCheckBox* dateTime;
  wxCheckBox* absTime;
  wxCheckBox* relTime;
  wxCheckBox* removeTilde;
  wxRadioButton* semicolonFile;
  wxRadioButton* excelFile;
  wxRadioButton* clipboard;
};

// The report's export of rows first to last: nothing for a report without rows or with fewer than 2
// columns; then the dialog and, for a file target, the save chooser (its filter kept in config); cancelling
// either writes nothing.
void ShowExportDialog(cExportRows& rows, int first, int last, wxWindow* parent, cDataPrompts& prompts,
                      wxConfigBase& config);

/*
 * Asks where to export a batch, leaving the caller's path untouched on a cancel, and hands out one
 * shared dialog object that is created at first use.
 */
#include "engine/editor/exportdialog.h"

#include <wx/filedlg.h>

#include "engine/editor/chosenpath.h"

bool cExportDialog::AskExportPath(wxString& path) {
  wxFileDialog dialog(nullptr, "Export Batch", wxString(), wxString(), "*.qvcb", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  path = ChosenPath(dialog);
  return true;
}

cExportDialog& ExportDialog() {
  static cExportDialog dialog;
  return dialog;
}

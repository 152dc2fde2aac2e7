/*
 * Runs a modal save dialog for a batch export and hands back the chosen path; a cancelled dialog
 * leaves the caller's path as it was.
 */
#include "engine/editor/batchexportdialog.h"

#include <wx/filedlg.h>

#include "engine/editor/chosenpath.h"

bool cBatchExportDialog::AskExportPath(wxString& path) {
  wxFileDialog dialog(nullptr, "Export Batch", wxString(), wxString(), "*.qvcb", wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                      wxDefaultPosition, wxDefaultSize, "filedlg");
  if (dialog.ShowModal() != wxID_OK) return false;
  path = ChosenPath(dialog);
  return true;
}

cBatchExportDialog& BatchExportDialog() {
  static cBatchExportDialog dialog;
  return dialog;
}

/*
 * Prefers the dialog's own path and joins folder and file name only when that is empty but a name
 * is set.
 */
#include "engine/editor/chosenpath.h"

#include <wx/filename.h>

wxString ChosenPath(const wxFileDialog& dialog) {
  const wxString path = dialog.GetPath();
  if (!path.empty() || dialog.GetFilename().empty()) return path;
  return wxFileName(dialog.GetDirectory(), dialog.GetFilename()).GetFullPath();
}

/*
 * Finds the plug-in folder from the executable's path and lists the matching files in it.
 */
#include "engine/plugins/pluginfolder.h"

#include <algorithm>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>


wxString DefaultPluginFolder() {
  wxFileName program(wxStandardPaths::Get().GetExecutablePath());
  program.AppendDir("Plugins");
  return program.GetPath();
}

std::vector<wxString> ListPluginFiles(const wxString& folder) {
  std::vector<wxString> paths;
  if (!wxDirExists(folder)) return paths;
  // Silences wxWidgets' own message when the folder cannot be opened.
  wxLogNull quiet;
  wxDir dir(folder);
  if (!dir.IsOpened()) return paths;
  wxString name;
  for (bool more = dir.GetFirst(&name, "*.qv?", wxDIR_FILES); more; more = dir.GetNext(&name))
    paths.push_back(wxFileName(folder, name).GetFullPath());
  // The directory gives no dependable order, and the manager loads in this one.
  std::sort(paths.begin(), paths.end());
  return paths;
}

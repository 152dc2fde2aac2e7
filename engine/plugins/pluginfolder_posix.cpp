#include "engine/plugins/pluginfolder.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>

namespace {

wxString OwnerAndModeFault(const struct stat& info, const wxString& what) {
  if (info.st_uid != geteuid() && info.st_uid != 0) return what + " belongs to another user";
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return what + " is writable by others";
  return wxString();
}

}  // namespace

wxString DefaultPluginFolder() {
  wxFileName program(wxStandardPaths::Get().GetExecutablePath());
  program.AppendDir("Plugins");
  return program.GetPath();
}

std::vector<wxString> ListPluginFiles(const wxString& folder) {
  std::vector<wxString> paths;
  if (!wxDirExists(folder)) return paths;
  wxLogNull quiet;
  wxDir dir(folder);
  if (!dir.IsOpened()) return paths;
  wxString name;
  for (bool more = dir.GetFirst(&name, "*.qv?", wxDIR_FILES); more; more = dir.GetNext(&name))
    paths.push_back(wxFileName(folder, name).GetFullPath());
  std::sort(paths.begin(), paths.end());
  return paths;
}

wxString UnsafePluginReason(const wxString& path) {
  struct stat file;
  if (stat(path.fn_str(), &file) != 0) return "the file cannot be examined";
  if (!S_ISREG(file.st_mode)) return "it is no plain file";
  const wxString folderPath = wxFileName(path).GetPath();
  struct stat folder;
  if (stat(folderPath.fn_str(), &folder) != 0) return "its folder cannot be examined";
  const wxString fault = OwnerAndModeFault(file, "the file");
  return fault.empty() ? OwnerAndModeFault(folder, "its folder") : fault;
}

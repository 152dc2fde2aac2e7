#include "app/autostartbatch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

namespace {

const char* const kAutostartName = "autostart.qvb";
const char* const kCommand = "BatchAutoStart ";

wxString WhyNotOwn(const wxString& path, const char* what) {
  struct stat st {};
  if (stat(path.fn_str(), &st) != 0) return wxString(what) + " cannot be read";
  if (st.st_uid != getuid()) return wxString(what) + " belongs to another user";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return wxString(what) + " can be written by other users";
  return {};
}

}  // namespace

wxString WhyNotPrivate(const wxString& path) {
  const wxString file = WhyNotOwn(path, "the file");
  if (!file.empty()) return file;
  return WhyNotOwn(wxFileName(path).GetPath().empty() ? wxString(".") : wxFileName(path).GetPath(), "its folder");
}

wxString AutostartCommand(const wxString& commandLineFile, const wxString& workingFolder, const wxString& userFolder,
                          const std::function<void(const wxString&)>& warn) {
  if (!commandLineFile.empty()) return kCommand + commandLineFile;
  struct cCandidate {
    wxString path;     // where the file is looked for
    wxString command;  // what the command names
  };
  const cCandidate candidates[] = {
      {wxFileName(workingFolder, kAutostartName).GetFullPath(), kAutostartName},
      {wxFileName(userFolder, kAutostartName).GetFullPath(), wxFileName(userFolder, kAutostartName).GetFullPath()},
  };
  for (const cCandidate& c : candidates) {
    if (!wxFileName::FileExists(c.path)) continue;
    const wxString why = WhyNotPrivate(c.path);
    if (why.empty()) return kCommand + c.command;
    if (warn) warn("The batch file " + c.path + " is not started: " + why);
  }
  return {};
}

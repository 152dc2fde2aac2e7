#include "engine/run/trustedfile.h"

#include <sys/stat.h>
#include <unistd.h>
#include <wx/filename.h>

namespace {

wxString OwnerAndModeFault(const struct stat& info, const wxString& what) {
  if (info.st_uid != geteuid() && info.st_uid != 0) return what + " belongs to another user";
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return what + " is writable by others";
  return wxString();
}

}  // namespace

wxString UntrustedFileReason(const wxString& path) {
  struct stat file;
  if (stat(path.fn_str(), &file) != 0) return "the file cannot be examined";
  if (!S_ISREG(file.st_mode)) return "it is no plain file";
  wxString folderPath = wxFileName(path).GetPath();
  if (folderPath.empty()) folderPath = ".";
  struct stat folder;
  if (stat(folderPath.fn_str(), &folder) != 0) return "its folder cannot be examined";
  const wxString fault = OwnerAndModeFault(file, "the file");
  return fault.empty() ? OwnerAndModeFault(folder, "its folder") : fault;
}

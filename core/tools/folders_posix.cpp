#include "core/tools/folders.h"

#include <cstdio>
#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace {

wxString WithoutTrailingSeparator(wxString path) {
  while (path.length() > 1 && wxFileName::IsPathSeparator(path.Last())) path.RemoveLast();
  return path;
}

wxString HomeFolder() {
  wxString home = WithoutTrailingSeparator(wxFileName::GetHomeDir());
  return home.empty() ? wxString("/") : home;
}

void Trace(const wxString& line) {
  std::fputs((line + "\n").utf8_str(), stdout);
  std::fflush(stdout);
}

// The folder that the platform names, created when missing; the home folder when it names none or the
// folder cannot be made. What was done is said once, not on every call.
wxString ExistingFolder(const wxString& named, const char* what, wxString& told) {
  wxString folder = WithoutTrailingSeparator(named);
  wxString note;
  if (folder.empty()) {
    folder = HomeFolder();
    note = wxString::Format("No %s folder is set; using the home folder %s", what, folder);
  }
  if (!wxFileName::DirExists(folder)) {
    if (wxFileName::Mkdir(folder, wxS_IRUSR | wxS_IWUSR | wxS_IXUSR, wxPATH_MKDIR_FULL)) {
      note = wxString::Format("Created the %s folder %s", what, folder);
    } else {
      note = wxString::Format("Cannot create the %s folder %s; using the home folder", what, folder);
      folder = HomeFolder();
    }
  }
  if (!note.empty() && note != told) {
    told = note;
    Trace(note);
  }
  return folder;
}

// The XDG names of the folders, without leaving the XDG layout switched on for other callers.
wxString XdgFolder(bool config) {
  wxStandardPaths& paths = wxStandardPaths::Get();
  wxStandardPaths::FileLayout layout = paths.GetFileLayout();
  paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
  wxString folder = config ? paths.GetUserConfigDir() : paths.GetDocumentsDir();
  paths.SetFileLayout(layout);
  return folder;
}

}  // namespace

wxString GetAppDataFolder() {
  static wxString told;
  return ExistingFolder(XdgFolder(true), "application-data", told);
}

wxString GetDocumentsFolder() {
  static wxString told;
  wxString named = XdgFolder(false);
  // wxWidgets answers with the home folder itself when the user's directory settings name no documents folder.
  if (WithoutTrailingSeparator(named) == HomeFolder()) named.clear();
  return ExistingFolder(named, "documents", told);
}

std::string PathSeparator() { return std::string(1, char(wxFileName::GetPathSeparator())); }

#include "app/appdatafolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <wx/filename.h>

#include "core/tools/folders.h"
#include "core/tools/ipcsocketpath.h"
#include "core/tools/texttools.h"

wxString AppDataFolder() { return GetAppDataFolder() + wxFileName::GetPathSeparator() + "Quorvantel-3"; }

wxString AppDataFolderRefusal() {
  const wxString folder = AppDataFolder();
  // Made here and not through the toolkit, which would take a folder of that name that is already there.
  if (mkdir(folder.fn_str(), 0700) != 0 && errno != EEXIST)
    return "The application-data folder " + BoundOutsideText(folder) + " cannot be created. Autosave is disabled!";
  if (!IsPrivateFolder(folder))
    return "The application-data folder " + BoundOutsideText(folder) +
           " is not a folder of this user's alone (mode 0700, and no other user may change a folder above it). "
           "Autosave is disabled!";
  return {};
}

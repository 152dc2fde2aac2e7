#include "updater/instancelock.h"

#include <wx/filename.h>

#include "core/tools/ipcsocketpath.h"
#include "core/tools/traceline.h"
#include "updater/programtexts.h"

namespace fwupdate {

wxString cInstanceLock::Path() {
  const wxString socket = IpcSocketPath(kOwnService);
  if (socket.empty()) return {};
  return wxFileName(socket).GetPath() + "/" + kApplicationName + ".lock";
}

bool cInstanceLock::Take() {
  if (file.Held()) return true;
  const wxString path = Path();
  if (path.empty()) {
    WriteTraceLine("no private runtime folder: the update program runs without its lock");
    return true;
  }
  // A lock that cannot be opened is taken for one of another copy.
  return file.Take(path) == cInstanceLockFile::eTake::taken;
}

}  // namespace fwupdate

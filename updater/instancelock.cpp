#include "updater/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <wx/filename.h>

#include "core/tools/ipcsocketpath.h"
#include "core/tools/traceline.h"
#include "updater/programtexts.h"

namespace fwupdate {

cInstanceLock::~cInstanceLock() {
  if (fd >= 0) ::close(fd);
}

wxString cInstanceLock::Path() {
  const wxString socket = IpcSocketPath(kOwnService);
  if (socket.empty()) return {};
  return wxFileName(socket).GetPath() + "/" + kApplicationName + ".lock";
}

bool cInstanceLock::Take() {
  if (fd >= 0) return true;
  const wxString path = Path();
  if (path.empty()) {
    WriteTraceLine("no private runtime folder: the update program runs without its lock");
    return true;
  }
  const int file = ::open(path.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) {
    WriteTraceLine("cannot open the lock " + path.utf8_string() + ": taken for another copy");
    return false;
  }
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    ::close(file);
    return false;
  }
  fd = file;
  return true;
}

}  // namespace fwupdate

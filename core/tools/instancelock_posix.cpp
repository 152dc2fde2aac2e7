#include "core/tools/instancelock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/tools/ipcsocketpath.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"

namespace {

// The whole file, as a lock of the open file itself (not of the process): like a lock of flock it stays with
// the descriptor and goes with the last one, and unlike one it can be asked about without being taken.
struct flock WholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return range;
}

// The lock file at path, opened as a plain file of the user's with one name; -1 otherwise, with the reason in
// the trace when one is asked for. A file with a second name may be another file of the user's that somebody
// linked here: not the lock's own.
int OpenLockFile(const wxString& path, bool create, bool tell) {
  const int file =
      ::open(path.fn_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | (create ? O_CREAT : 0), 0600);
  struct stat info {};
  if (file >= 0 && ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      info.st_nlink == 1)
    return file;
  if (file >= 0) ::close(file);
  if (tell) WriteTraceLine("cannot open the lock " + BoundOutsideText(path).utf8_string() + " as a file of this user's");
  return -1;
}

}  // namespace

cInstanceLockFile::~cInstanceLockFile() {
  if (fd >= 0) ::close(fd);
}

cInstanceLockFile::eTake cInstanceLockFile::Take(const wxString& path, eKind kind) {
  if (fd >= 0) return eTake::taken;
  const int file = OpenLockFile(path, true, true);
  if (file < 0) return eTake::failed;
  struct flock range = WholeFile(kind == eKind::shared ? F_RDLCK : F_WRLCK);
  if (::fcntl(file, F_OFD_SETLK, &range) != 0) {
    const int error = errno;
    ::close(file);
    if (error == EAGAIN || error == EACCES) return eTake::heldByAnother;
    if (error == ENOLCK) {
      WriteTraceLine("the file system of the lock " + BoundOutsideText(path).utf8_string() +
                     " keeps no locks (ENOLCK)");
      return eTake::noLocks;
    }
    WriteTraceLine("cannot lock " + BoundOutsideText(path).utf8_string() + ": " + std::strerror(error));
    return eTake::failed;
  }
  fd = file;
  return eTake::taken;
}

bool LockHeldAt(const wxString& path) {
  const int file = OpenLockFile(path, false, false);
  if (file < 0) return false;
  struct flock range = WholeFile(F_WRLCK);
  const bool held = ::fcntl(file, F_OFD_GETLK, &range) == 0 && range.l_type != F_UNLCK;
  ::close(file);
  return held;
}

cInstanceLockFile::eTake cUserInstanceLock::Take(const wxString& name, cInstanceLockFile::eKind kind) {
  using eTake = cInstanceLockFile::eTake;
  if (Held()) return eTake::taken;
  std::vector<std::unique_ptr<cInstanceLockFile>> taken;
  std::vector<wxString> takenPaths;
  for (const wxString& place : InstanceLockPaths(name)) {
    auto file = std::make_unique<cInstanceLockFile>();
    const eTake got = file->Take(place, kind);
    if (got == eTake::heldByAnother) return got;
    if (got != eTake::taken) {
      // Another user's file that came to the name after the look, or one that went: a place not had, like
      // one whose file system keeps no locks. A lock of another run of the user's is never that.
      WriteTraceLine("Instance lock: " + BoundOutsideText(place).utf8_string() + " passed over");
      continue;
    }
    taken.push_back(std::move(file));
    takenPaths.push_back(place);
  }
  if (taken.empty()) return eTake::nowhere;
  files = std::move(taken);
  paths = std::move(takenPaths);
  return eTake::taken;
}

bool cUserInstanceLock::HeldByARun(const wxString& name) {
  for (const wxString& place : InstanceLockPaths(name))
    if (LockHeldAt(place)) return true;
  return false;
}

#include "core/tools/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tools/ipcsocketpath.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"

cInstanceLockFile::~cInstanceLockFile() {
  if (fd >= 0) ::close(fd);
}

cInstanceLockFile::eTake cInstanceLockFile::Take(const wxString& path) {
  if (fd >= 0) return eTake::taken;
  const int file = ::open(path.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat info {};
  // A file with a second name may be another file of the user's that somebody linked here: not the lock's own.
  if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
      info.st_nlink != 1) {
    if (file >= 0) ::close(file);
    WriteTraceLine("cannot open the lock " + BoundOutsideText(path).utf8_string() + " as a file of this user's");
    return eTake::failed;
  }
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    ::close(file);
    return eTake::heldByAnother;
  }
  fd = file;
  return eTake::taken;
}

cInstanceLockFile::eTake cUserInstanceLock::Take(const wxString& name) {
  if (Held()) return cInstanceLockFile::eTake::taken;
  const std::vector<wxString> places = InstanceLockPaths(name);
  if (places.empty()) return cInstanceLockFile::eTake::nowhere;
  std::vector<std::unique_ptr<cInstanceLockFile>> taken;
  for (const wxString& place : places) {
    auto file = std::make_unique<cInstanceLockFile>();
    if (const auto got = file->Take(place); got != cInstanceLockFile::eTake::taken) return got;
    taken.push_back(std::move(file));
  }
  files = std::move(taken);
  paths = places;
  return cInstanceLockFile::eTake::taken;
}

#include "core/tools/instancelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tools/traceline.h"

cInstanceLockFile::~cInstanceLockFile() {
  if (fd >= 0) ::close(fd);
}

cInstanceLockFile::eTake cInstanceLockFile::Take(const wxString& path) {
  if (fd >= 0) return eTake::taken;
  const int file = ::open(path.fn_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  struct stat info {};
  if (file < 0 || ::fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    if (file >= 0) ::close(file);
    WriteTraceLine("cannot open the lock " + path.utf8_string() + " as a file of this user's");
    return eTake::failed;
  }
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    ::close(file);
    return eTake::heldByAnother;
  }
  fd = file;
  return eTake::taken;
}

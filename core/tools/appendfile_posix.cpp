#include "core/tools/appendfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int OpenForAppending(const std::string& path, bool ownerOnly) {
  constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC;
  int fd = open(path.c_str(), kFlags);
  if (fd >= 0 || errno != ENOENT) return fd;
  // O_EXCL tells a file created here from one that another writer created in between, which keeps its mode.
  const mode_t mode = ownerOnly ? S_IRUSR | S_IWUSR : 0666;
  fd = open(path.c_str(), kFlags | O_CREAT | O_EXCL, mode);
  if (fd < 0) return errno == EEXIST ? open(path.c_str(), kFlags) : -1;
  // The umask may have taken away the owner's bits; give them back.
  if (ownerOnly && fchmod(fd, mode) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool AppendToFile(const std::string& path, const std::string& bytes, bool ownerOnly) {
  int fd = OpenForAppending(path, ownerOnly);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  bool closed = close(fd) == 0;
  return done == bytes.size() && closed;
}

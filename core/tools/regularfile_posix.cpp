#include "core/tools/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor on every way out.
struct cOpenFile {
  int fd;
  ~cOpenFile() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& bytes) {
  // Without O_NONBLOCK a FIFO with no writer would hold the open for ever.
  const cOpenFile file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return false;
  struct stat st {};
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  bytes.clear();
  bytes.reserve(size_t(st.st_size));
  return ReadOpenFile(file.fd, bytes);
}

bool ReadOpenFile(int fd, std::string& bytes) {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, size_t(n));
  }
}

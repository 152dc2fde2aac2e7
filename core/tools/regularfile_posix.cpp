#include "core/tools/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "core/tools/presentmemory.h"

namespace {

// Closes the descriptor on every way out.
struct cOpenFile {
  int fd;
  ~cOpenFile() {
    if (fd >= 0) close(fd);
  }
};

// A buffer of a large file in pages of 2 MiB where the system offers them: a first read in a fresh process
// otherwise takes a fault (and a page of the kernel's bookkeeping) for every 4 KiB. Only the aligned whole
// large pages inside it are advised; the rest stays as it is.
void AdviseLargePages(char* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr uintptr_t kLarge = uintptr_t(2) << 20;
  const uintptr_t first = (uintptr_t(data) + kLarge - 1) & ~(kLarge - 1);
  const uintptr_t last = (uintptr_t(data) + bytes) & ~(kLarge - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::string& bytes) {
  // Without O_NONBLOCK a FIFO with no writer would hold the open for ever.
  const cOpenFile file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) return false;
  struct stat st {};
  if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const auto size = size_t(st.st_size);
  bytes.clear();
  bytes.reserve(size);
  AdviseLargePages(bytes.data(), bytes.capacity());
  // Straight into the string: the size that fstat gave first, then whatever the file has grown by. A stretch's
  // pages are made present, the string grows (and so zeroes) it and a read fills it, one stretch after the
  // other while the stretch is in the cache: zeroing the whole buffer first, in the system and then in the
  // string, sent every byte out to memory and back twice more. Each stretch ends on a page boundary, so that
  // its pages are made present whole.
  constexpr size_t kStretch = size_t(256) << 10;
  static const auto page = uintptr_t(std::max(sysconf(_SC_PAGESIZE), 1L));
  const auto base = reinterpret_cast<uintptr_t>(bytes.data());
  size_t filled = 0;
  while (filled < size) {
    size_t to = size_t(((base + filled + kStretch) & ~(page - 1)) - base);
    if (to <= filled) to = filled + kStretch;
    to = std::min(size, to);
    MakePagesPresent(bytes.data() + filled, to - filled);
    bytes.resize(to);
    const ssize_t n = read(file.fd, bytes.data() + filled, bytes.size() - filled);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += size_t(n);
  }
  bytes.resize(filled);
  if (filled < size) return true;
  std::string rest;
  if (!ReadOpenFile(file.fd, rest)) return false;
  bytes += rest;
  return true;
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

#include "core/tools/appendfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/tools/filesizesignal.h"

namespace {

// O_NONBLOCK keeps a FIFO put at the path from holding the writer; plain files ignore it.
constexpr int kAppendFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// What the path holds when open refused it: a link (ELOOP), a FIFO or device without its other end (ENXIO) or
// a folder is no file to append to.
int NotAPlainFile(int fd) { return fd < 0 && (errno == ELOOP || errno == ENXIO || errno == EISDIR) ? -2 : fd; }

// The descriptor, -1 when the path could not be opened, or -2 when something other than a plain file stands at
// the path. created tells a file made here, which is ours whatever stood at the path before.
int OpenForAppending(const std::string& path, bool ownerOnly, bool& created) {
  created = false;
  int fd = open(path.c_str(), kAppendFlags);
  if (fd >= 0 || errno != ENOENT) return NotAPlainFile(fd);
  // O_EXCL tells a file created here from one that another writer created in between, which keeps its mode.
  const mode_t mode = ownerOnly ? S_IRUSR | S_IWUSR : 0666;
  fd = open(path.c_str(), kAppendFlags | O_CREAT | O_EXCL, mode);
  if (fd < 0) {
    if (errno != EEXIST) return -1;
    return NotAPlainFile(open(path.c_str(), kAppendFlags));
  }
  created = true;
  // The umask may have taken away the owner's bits; give them back.
  if (ownerOnly && fchmod(fd, mode) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool WriteWhole(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

cFileIdentity::cFileIdentity(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  known = true;
  deviceId = uint64_t(st.st_dev);
  inodeId = uint64_t(st.st_ino);
  size = int64_t(st.st_size);
  modifiedSeconds = int64_t(st.st_mtim.tv_sec);
  modifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
}

bool cFileIdentity::Is(const struct stat& st) const {
  return known && uint64_t(st.st_dev) == deviceId && uint64_t(st.st_ino) == inodeId && int64_t(st.st_size) == size &&
         int64_t(st.st_mtim.tv_sec) == modifiedSeconds && int64_t(st.st_mtim.tv_nsec) == modifiedNanoseconds;
}

eAppend AppendToFile(const std::string& path, const std::string& bytes, bool ownerOnly, cFileIdentity& identity) {
  IgnoreFileSizeSignal();
  bool created = false;
  const int fd = OpenForAppending(path, ownerOnly, created);
  if (fd == -2) return ap_Replaced;
  if (fd < 0) return ap_Failed;
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    close(fd);
    return ap_Failed;
  }
  if (!S_ISREG(st.st_mode) || (identity.Known() && !created && !identity.Is(st))) {
    close(fd);
    return ap_Replaced;
  }
  const off_t before = st.st_size;
  bool written = WriteWhole(fd, bytes);
  // A partial line would stand torn before the whole bytes that the next call sends.
  if (!written && ftruncate(fd, before) != 0) written = false;
  identity = cFileIdentity(fd);
  const bool closed = close(fd) == 0;
  return written && closed ? ap_Ok : ap_Failed;
}

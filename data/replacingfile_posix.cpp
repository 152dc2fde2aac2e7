#include "data/replacingfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

namespace {

// Read once before any thread starts: setting the umask to read it would give another thread's new file the
// mode 0666 for that moment.
const mode_t gUmask = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

// A link is saved through: its target is the file that the user sees under the name, so it takes the bytes and
// the link stays. A dangling link gives the empty path.
std::string FileBehind(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* real = realpath(path.c_str(), nullptr);
  if (!real) return std::string();
  std::string target(real);
  free(real);
  return target;
}

// A save killed between writing and renaming leaves the hidden copy ".name.XXXXXX" of mkstemp; the next save
// of the same name removes those that are this user's plain files.
void RemoveLeftoverCopies(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + name + ".";
  while (const dirent* entry = readdir(dir)) {
    const std::string found = entry->d_name;
    if (found.size() != prefix.size() + 6 || found.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), found.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        st.st_uid == geteuid())
      unlinkat(dirfd(dir), found.c_str(), 0);
  }
  closedir(dir);
}

// A FIFO or device that another user owns may be read by that user: only the user's own nodes and the
// system's take a save's bytes.
bool NodeOwnerMayTake(const struct stat& st) { return st.st_uid == geteuid() || st.st_uid == 0; }

// The node open at fd is still the one that stood at the path when the save began, not a file put there since.
bool IsSameFile(int fd, unsigned long long device, unsigned long long inode) {
  struct stat st {};
  return fstat(fd, &st) == 0 && (unsigned long long)st.st_dev == device && (unsigned long long)st.st_ino == inode &&
         NodeOwnerMayTake(st);
}

// The finished copy's bytes from its start, piece by piece, into write; false when a read or write failed.
template <typename Write>
bool CopyFrom(int from, Write write) {
  if (lseek(from, 0, SEEK_SET) != 0) return false;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    if (!write(buffer, size_t(n))) return false;
  }
}

// The finished copy's bytes from offset to end at the same places in to; false when a read or write failed.
bool CopyRange(int from, int to, off_t offset, off_t end) {
  char buffer[65536];
  while (offset < end) {
    const ssize_t n = pread(from, buffer, size_t(std::min<off_t>(end - offset, off_t(sizeof buffer))), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (ssize_t done = 0; done < n;) {
      const ssize_t put = pwrite(to, buffer + done, size_t(n - done), offset + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
    offset += n;
  }
  return true;
}

// The old bytes are given up only once the new ones are sure to fit: the blocks for the new size are taken
// first where the file system can (without changing the size), and the part past the old end is written
// there and flushed, which also takes the room where it cannot. A refusal (a full disk, a quota, a size
// limit) cuts the file back to its old length with its old bytes.
bool MakeRoom(int from, int to, off_t oldSize, off_t newSize) {
  const bool taken = newSize == 0 || fallocate(to, FALLOC_FL_KEEP_SIZE, 0, newSize) == 0 || errno == EOPNOTSUPP ||
                     errno == ENOSYS || errno == EINVAL;
  const bool grown = taken && (newSize <= oldSize || (CopyRange(from, to, oldSize, newSize) && fsync(to) == 0));
  if (!grown) (void)ftruncate(to, oldSize);
  return grown;
}

// Writes the finished copy into a file that has other names too, which a rename would part from the new bytes;
// identity then names that file. A FIFO put in its place meanwhile does not hold the save.
bool CopyInPlace(int from, const std::string& path, cFileIdentity& identity) {
  const int to = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (to < 0) return false;
  struct stat old {};
  struct stat copy {};
  bool ok = fstat(to, &old) == 0 && S_ISREG(old.st_mode) && fstat(from, &copy) == 0 &&
            MakeRoom(from, to, old.st_size, copy.st_size);
  ok = ok && CopyRange(from, to, 0, std::min(old.st_size, copy.st_size)) && ftruncate(to, copy.st_size) == 0 &&
       fsync(to) == 0;
  identity = cFileIdentity(to);
  return close(to) == 0 && ok;
}

// All the time a FIFO or device gets to take the whole save, a slow reader's pauses together: the window and
// the IPC service stand still meanwhile (serving them from inside a save would run other commands in the
// middle of it), so the bound is kept short and the save fails rather than hold them.
constexpr auto kNodeWriteTime = std::chrono::seconds(3);

// A FIFO whose reader goes away raises SIGPIPE, which would end the program: held back while the bytes go
// out, and one that came meanwhile is taken away unseen.
class cPipeSignalHeld {
 public:
  cPipeSignalHeld() {
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    pendingBefore = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
  }
  ~cPipeSignalHeld() {
    const timespec none{};
    if (!pendingBefore)
      while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {
      }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  cPipeSignalHeld(const cPipeSignalHeld&) = delete;
  cPipeSignalHeld& operator=(const cPipeSignalHeld&) = delete;

 private:
  sigset_t pipeOnly{};
  sigset_t before{};
  bool pendingBefore = false;
};

// Writes every byte to a descriptor opened without blocking, waiting for room until the deadline.
bool WriteWithoutHanging(int to, const char* bytes, size_t size, std::chrono::steady_clock::time_point deadline) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = write(to, bytes + done, size - done);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
    pollfd room{to, POLLOUT, 0};
    int ready;
    do {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      ready = left.count() > 0 ? poll(&room, 1, int(left.count())) : 0;
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
  }
  return true;
}

// Sends the finished copy into the FIFO or device at path as it stands, which a rename would replace with a
// plain file. A FIFO that nobody reads refuses the open (ENXIO) instead of waiting for a reader.
bool WriteIntoNode(int from, const std::string& path, unsigned long long device, unsigned long long inode) {
  const int to = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (to < 0) return false;
  bool ok = IsSameFile(to, device, inode);
  if (ok) {
    const cPipeSignalHeld quiet;
    const auto deadline = std::chrono::steady_clock::now() + kNodeWriteTime;
    ok = CopyFrom(from, [to, deadline](const char* bytes, size_t size) {
      return WriteWithoutHanging(to, bytes, size, deadline);
    });
  }
  return close(to) == 0 && ok;
}

}  // namespace

cReplacingFile::cReplacingFile(const std::string& path, eReplaceTarget whose)
    : target(whose == rt_OwnFile ? path : FileBehind(path)) {
  if (target.empty()) return;
  const std::string::size_type slash = target.rfind('/');
  folder = slash == std::string::npos ? "." : target.substr(0, slash + (slash == 0));
  const std::string fullName = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat old {};
  // The program's own file is never looked for behind a link: another user may have put the link there. What
  // its rename replaces is only ever a name in that folder, whoever swapped what in meanwhile.
  exists = (whose == rt_OwnFile ? lstat(target.c_str(), &old) : stat(target.c_str(), &old)) == 0;
  const bool notOurs = exists && whose == rt_OwnFile && !S_ISREG(old.st_mode);
  // A file without write permission is one the user means to keep; a rename would replace it all the same.
  // A block device is a disk, no place for a save; a socket takes no bytes from open.
  if (notOurs || (exists && (access(target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) ||
      (exists && (S_ISBLK(old.st_mode) || S_ISSOCK(old.st_mode)))) {
    status = fw_CannotWrite;
    return;
  }
  node = exists && (S_ISFIFO(old.st_mode) || S_ISCHR(old.st_mode));
  if (node && !NodeOwnerMayTake(old)) {
    status = fw_CannotWrite;
    return;
  }
  if (node) {
    folder = std::string(wxFileName::GetTempDir().fn_str());
  } else {
    RemoveLeftoverCopies(folder, fullName);
  }
  std::string name = folder + "/." + fullName + ".XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return;
  temporary = name;
  note.Open(fd, temporary);
  // Set-id bits are not carried over to a file that this program wrote, nor the mode of another user's file
  // in the place of the program's own.
  const bool keepMode = exists && (whose == rt_UsersFile || old.st_uid == geteuid());
  mode = keepMode ? (old.st_mode & 0777) : (0666 & ~gUmask);
  // The program's own file is only ever renamed into place: a second name that someone gave it keeps the old
  // bytes.
  links = exists && whose == rt_UsersFile ? old.st_nlink : 0;
  device = (unsigned long long)old.st_dev;
  inode = (unsigned long long)old.st_ino;
  status = fw_Ok;
}

cReplacingFile::~cReplacingFile() {
  if (fd >= 0) close(fd);
  if (!temporary.empty()) unlink(temporary.c_str());
  note.Close();
}

bool cReplacingFile::Write(const std::string& bytes) { return fd >= 0 && WriteWhole(fd, bytes); }

bool cReplacingFile::Commit(cFileIdentity& identity) {
  if (fd < 0) return false;
  if (node) {
    const bool sent = WriteIntoNode(fd, target, device, inode);
    close(fd);
    fd = -1;
    return sent;
  }
  bool written = fchmod(fd, mode_t(mode)) == 0 && fsync(fd) == 0;
  const bool inPlace = exists && links > 1;
  identity = cFileIdentity(fd);
  if (written && inPlace) written = CopyInPlace(fd, target, identity);
  written = close(fd) == 0 && written;
  fd = -1;
  // Written in place, the copy has done its work and goes with the destructor.
  if (!written || inPlace) return written;
  if (std::rename(temporary.c_str(), target.c_str()) != 0) return false;
  temporary.clear();
  note.Close();
  return true;
}

#include "data/replacingfile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "core/tools/filesizesignal.h"

namespace {

// Read once before any thread starts: setting the umask to read it would give another thread's new file the
// mode 0666 for that moment.
const mode_t gUmask = [] {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}();

// A link in a folder that others may write to (sticky and writable by all) may be another user's, put at the
// name the user chose: as the system's own rule has it, it is followed only when it is the user's or the
// folder owner's. Checked here because the link is looked up before the file is opened, and whether the
// system's check is on or not.
bool MayFollowLink(const std::string& link, const struct stat& st) {
  if (st.st_uid == geteuid()) return true;
  const std::string::size_type slash = link.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : link.substr(0, slash + (slash == 0));
  struct stat in {};
  if (stat(folder.c_str(), &in) != 0) return false;
  return (in.st_mode & S_ISVTX) == 0 || (in.st_mode & S_IWOTH) == 0 || in.st_uid == st.st_uid;
}

// Links between a name and the file are followed a few at most, as the system does.
constexpr int kLinkHops = 40;

// A link is saved through: its target is the file that the user sees under the name, so it takes the bytes and
// the link stays. A dangling link gives the empty path, and so does a link that may not be followed (refused).
std::string FileBehind(const std::string& path, bool& refused) {
  std::string at = path;
  for (int hop = 0;; ++hop) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0) return hop == 0 ? path : std::string();
    if (!S_ISLNK(st.st_mode)) break;
    if (hop == kLinkHops) return std::string();
    if (!MayFollowLink(at, st)) {
      refused = true;
      return std::string();
    }
    std::string next(size_t(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
    const ssize_t n = readlink(at.c_str(), next.data(), next.size());
    if (n <= 0 || size_t(n) >= next.size()) return std::string();
    next.resize(size_t(n));
    const std::string::size_type slash = at.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = at.substr(0, slash + 1) + next;
    at = next;
  }
  if (at == path) return path;
  char* real = realpath(at.c_str(), nullptr);
  if (!real) return std::string();
  std::string target(real);
  free(real);
  return target;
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

// Where the file system cannot take blocks ahead (no fallocate), the holes of a sparse file would get theirs
// only as the copy overwrites them, too late to refuse with the old bytes whole: they are filled first with the
// zeros they read as, which changes no byte of the file whether it succeeds or not.
bool FillHoles(int to, off_t end) {
  static const std::string zeros(65536, '\0');
  off_t at = 0;
  while (at < end) {
    off_t hole = lseek(to, at, SEEK_HOLE);
    // A file system that cannot tell holes reports none.
    if (hole < 0) return errno == EINVAL || errno == ENXIO;
    if (hole >= end) return true;
    off_t data = lseek(to, hole, SEEK_DATA);
    if (data < 0 || data > end) data = end;
    while (hole < data) {
      const ssize_t put = pwrite(to, zeros.data(), size_t(std::min<off_t>(data - hole, off_t(zeros.size()))), hole);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      hole += put;
    }
    at = data;
  }
  return true;
}

// The old bytes are given up only once the new ones are sure to fit: the blocks for the new size are taken
// first where the file system can (without changing the size); where it cannot, the holes are filled and the
// part past the old end is written there, both flushed. A refusal (a full disk, a quota, a size limit) cuts
// the file back to its old length with its old bytes.
bool MakeRoom(int from, int to, off_t oldSize, off_t newSize) {
  bool taken = newSize == 0 || fallocate(to, FALLOC_FL_KEEP_SIZE, 0, newSize) == 0;
  if (!taken && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL))
    taken = FillHoles(to, std::min(oldSize, newSize)) && fsync(to) == 0;
  const bool grown = taken && (newSize <= oldSize || (CopyRange(from, to, oldSize, newSize) && fsync(to) == 0));
  if (!grown) (void)ftruncate(to, oldSize);
  return grown;
}

// Writes the finished copy into the file at path, when that is still the file the save began with (device and
// inode): one that has other names too, which a rename would part from the new bytes, or another user's, which
// a rename would make the user's. identity then names that file. A FIFO put in its place meanwhile does not
// hold the save.
bool CopyInPlace(int from, const std::string& path, unsigned long long device, unsigned long long inode,
                 cFileIdentity& identity) {
  const int to = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (to < 0) return false;
  struct stat old {};
  struct stat copy {};
  bool ok = fstat(to, &old) == 0 && S_ISREG(old.st_mode) && (unsigned long long)old.st_dev == device &&
            (unsigned long long)old.st_ino == inode && fstat(from, &copy) == 0 &&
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

// A hidden copy ".<name>.XXXXXX" in folder, readable by the user alone until it is whole; -1 when the folder
// takes no new file.
int MakeCopy(const std::string& folder, const std::string& name, std::string& copy) {
  std::string made = folder + "/." + name + ".XXXXXX";
  const int fd = mkostemp(made.data(), O_CLOEXEC);
  if (fd >= 0) copy = made;
  return fd;
}

}  // namespace

cReplacingFile::cReplacingFile(const std::string& path, eReplaceTarget whose) {
  IgnoreFileSizeSignal();
  bool refused = false;
  target = whose == rt_OwnFile ? path : FileBehind(path, refused);
  if (refused) status = fw_CannotWrite;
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
  // The user's file stays the file it is: one with other names, or another user's that the user may write (a
  // group's project file), is written in place, where a rename would part it from its other names or make it
  // the user's, with the user's group and mode. The program's own file is only ever renamed into place: a
  // second name that someone gave it keeps the old bytes.
  const bool usersPlainFile = exists && S_ISREG(old.st_mode) && whose == rt_UsersFile;
  inPlace = usersPlainFile && (old.st_nlink > 1 || old.st_uid != geteuid());
  if (node) folder = std::string(wxFileName::GetTempDir().fn_str());
  fd = MakeCopy(folder, fullName, temporary);
  // A file written in place needs no new file in its own folder (another user's, or one that the user may
  // not write).
  if (fd < 0 && usersPlainFile) {
    folder = std::string(wxFileName::GetTempDir().fn_str());
    inPlace = true;
    fd = MakeCopy(folder, fullName, temporary);
  }
  if (fd < 0) return;
  note.Open(fd, temporary);
  // Set-id bits are not carried over to a file that this program wrote, nor the mode of another user's file
  // in the place of the program's own.
  const bool keepMode = exists && (whose == rt_UsersFile || old.st_uid == geteuid());
  mode = keepMode ? (old.st_mode & 0777) : (0666 & ~gUmask);
  // The user's own file keeps its group as well (a project's, not the user's own), where the user may give
  // that group to the copy; else it is written in place.
  struct stat copy {};
  if (usersPlainFile && !inPlace &&
      (fstat(fd, &copy) != 0 || (copy.st_gid != old.st_gid && fchown(fd, uid_t(-1), old.st_gid) != 0)))
    inPlace = true;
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
  bool written = (inPlace || fchmod(fd, mode_t(mode)) == 0) && fsync(fd) == 0;
  identity = cFileIdentity(fd);
  if (written && inPlace) written = CopyInPlace(fd, target, device, inode, identity);
  written = close(fd) == 0 && written;
  fd = -1;
  // Written in place, the copy has done its work and goes with the destructor.
  if (!written || inPlace) return written;
  if (std::rename(temporary.c_str(), target.c_str()) != 0) return false;
  temporary.clear();
  note.Close();
  return true;
}

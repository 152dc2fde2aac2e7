#include "data/replacingfile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Writes the finished copy into a file that has other names too, which a rename would part from the new bytes;
// identity then names that file.
bool CopyInPlace(int from, const std::string& path, cFileIdentity& identity) {
  const int to = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (to < 0) return false;
  bool ok = lseek(from, 0, SEEK_SET) == 0;
  char buffer[65536];
  while (ok) {
    const ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteWhole(to, std::string(buffer, size_t(n)));
  }
  ok = ok && fsync(to) == 0;
  identity = cFileIdentity(to);
  return close(to) == 0 && ok;
}

}  // namespace

cReplacingFile::cReplacingFile(const std::string& path) : target(FileBehind(path)) {
  if (target.empty()) return;
  const std::string::size_type slash = target.rfind('/');
  folder = slash == std::string::npos ? "." : target.substr(0, slash + (slash == 0));
  const std::string fullName = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat old {};
  exists = stat(target.c_str(), &old) == 0;
  // A file without write permission is one the user means to keep; a rename would replace it all the same.
  if (exists && (access(target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) {
    status = fw_CannotWrite;
    return;
  }
  RemoveLeftoverCopies(folder, fullName);
  std::string name = folder + "/." + fullName + ".XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return;
  temporary = name;
  // Set-id bits are not carried over to a file that this program wrote.
  mode = exists ? (old.st_mode & 0777) : (0666 & ~gUmask);
  links = exists ? old.st_nlink : 0;
  status = fw_Ok;
}

cReplacingFile::~cReplacingFile() {
  if (fd >= 0) close(fd);
  if (!temporary.empty()) unlink(temporary.c_str());
}

bool cReplacingFile::Write(const std::string& bytes) { return fd >= 0 && WriteWhole(fd, bytes); }

bool cReplacingFile::Commit(cFileIdentity& identity) {
  if (fd < 0) return false;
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
  return true;
}

#include "data/datafilesystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/filename.h>

#include "core/tools/appendfile.h"

namespace {

std::string Native(const wxString& path) { return std::string(path.fn_str()); }

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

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
    ok = WriteAll(to, std::string(buffer, size_t(n)));
  }
  ok = ok && fsync(to) == 0;
  identity = cFileIdentity(to);
  return close(to) == 0 && ok;
}

}  // namespace

eFileWrite cDataFileSystem::WriteReplacing(const wxString& path, const cByteSource& source) {
  const std::string target = FileBehind(Native(path));
  if (target.empty()) return fw_CannotCreate;
  const std::string::size_type slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + (slash == 0));
  const std::string fullName = slash == std::string::npos ? target : target.substr(slash + 1);
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  // A file without write permission is one the user means to keep; a rename would replace it all the same.
  if (exists && (access(target.c_str(), W_OK) != 0 || (old.st_mode & 0222) == 0)) return fw_CannotWrite;
  RemoveLeftoverCopies(folder, fullName);
  std::string temp = folder + "/." + fullName + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fw_CannotCreate;
  // Set-id bits are not carried over to a file that this program wrote.
  const mode_t mode = exists ? (old.st_mode & 0777) : (0666 & ~gUmask);
  bool written =
      source([fd](const std::string& piece) { return WriteAll(fd, piece); }) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  if (written) OnTemporaryWritten(path);
  const bool inPlace = exists && old.st_nlink > 1;
  cFileIdentity identity(fd);
  if (written && inPlace) written = CopyInPlace(fd, target, identity);
  written = close(fd) == 0 && written;
  if (!written || inPlace || std::rename(temp.c_str(), target.c_str()) != 0) {
    unlink(temp.c_str());
    if (!written || !inPlace) return fw_CannotWrite;
  }
  writtenFiles[Native(path)] = std::move(identity);
  return fw_Ok;
}

eAppend cDataFileSystem::Append(const wxString& path, const std::string& bytes) {
  return AppendToFile(Native(path), bytes, false, writtenFiles[Native(path)]);
}

bool cDataFileSystem::Rename(const wxString& from, const wxString& to) {
  writtenFiles.erase(Native(from));
  writtenFiles.erase(Native(to));
  return std::rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

bool cDataFileSystem::Remove(const wxString& path) {
  writtenFiles.erase(Native(path));
  return unlink(Native(path).c_str()) == 0;
}

bool cDataFileSystem::Exists(const wxString& path) {
  struct stat st {};
  return stat(Native(path).c_str(), &st) == 0;
}

bool cDataFileSystem::CreateExclusive(const wxString& path) {
  const int fd = open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  writtenFiles[Native(path)] = cFileIdentity(fd);
  close(fd);
  return true;
}

bool cDataFileSystem::CanRead(const wxString& path) {
  const int fd = open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return regular;
}

bool cDataFileSystem::IsWritableDirectory(const wxString& path) {
  struct stat st {};
  return stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(Native(path).c_str(), W_OK | X_OK) == 0;
}

cDataFileSystem& DefaultDataFileSystem() {
  static cDataFileSystem fileSystem;
  return fileSystem;
}

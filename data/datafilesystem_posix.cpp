#include "data/datafilesystem.h"

#include <cstdio>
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

mode_t DefaultMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

eFileWrite cDataFileSystem::WriteReplacing(const wxString& path, const cByteSource& source) {
  const wxFileName name(path);
  std::string temp = Native(wxFileName(name.GetPath(), "." + name.GetFullName() + ".XXXXXX").GetFullPath());
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fw_CannotCreate;
  struct stat old{};
  const mode_t mode = stat(Native(path).c_str(), &old) == 0 ? (old.st_mode & 07777) : DefaultMode();
  bool written = source([fd](const std::string& piece) { return WriteAll(fd, piece); }) && fchmod(fd, mode) == 0 &&
                 fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (written) OnTemporaryWritten(path);
  if (!written || std::rename(temp.c_str(), Native(path).c_str()) != 0) {
    unlink(temp.c_str());
    return fw_CannotWrite;
  }
  return fw_Ok;
}

bool cDataFileSystem::Append(const wxString& path, const std::string& bytes) {
  return AppendToFile(Native(path), bytes, false);
}

bool cDataFileSystem::Rename(const wxString& from, const wxString& to) {
  return std::rename(Native(from).c_str(), Native(to).c_str()) == 0;
}

bool cDataFileSystem::Remove(const wxString& path) { return unlink(Native(path).c_str()) == 0; }

bool cDataFileSystem::Exists(const wxString& path) {
  struct stat st{};
  return stat(Native(path).c_str(), &st) == 0;
}

bool cDataFileSystem::CreateExclusive(const wxString& path) {
  const int fd = open(Native(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool cDataFileSystem::CanRead(const wxString& path) {
  const int fd = open(Native(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st{};
  const bool regular = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
  close(fd);
  return regular;
}

bool cDataFileSystem::IsWritableDirectory(const wxString& path) {
  struct stat st{};
  return stat(Native(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(Native(path).c_str(), W_OK | X_OK) == 0;
}

cDataFileSystem& DefaultDataFileSystem() {
  static cDataFileSystem fileSystem;
  return fileSystem;
}

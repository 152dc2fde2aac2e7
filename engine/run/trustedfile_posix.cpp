#include "engine/run/trustedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "core/tools/regularfile.h"

namespace {

struct cDescriptor {
  int fd;
  ~cDescriptor() {
    if (fd >= 0) close(fd);
  }
};

wxString OwnerAndModeFault(const struct stat& info, const wxString& what) {
  if (info.st_uid != geteuid() && info.st_uid != 0) return what + " belongs to another user";
  if (info.st_mode & (S_IWGRP | S_IWOTH)) return what + " is writable by others";
  return wxString();
}

// The folder part and the last name of a path; "." for a bare name.
void SplitPath(const std::string& path, std::string& folder, std::string& name) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    folder = ".";
    name = path;
  } else {
    folder = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

// Opens the folder of path, checks the folder that was opened, then opens the last name in it without
// following a link and checks that. linked is set when the name is a link; fd stays -1 then and when the
// file passes its check but cannot be opened.
wxString OpenInCheckedFolder(const std::string& path, cDescriptor& file, bool& linked) {
  linked = false;
  std::string folderPath, name;
  SplitPath(path, folderPath, name);
  const cDescriptor folder{open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  struct stat folderInfo {};
  if (folder.fd < 0 || fstat(folder.fd, &folderInfo) != 0) return "its folder cannot be examined";
  const wxString fault = OwnerAndModeFault(folderInfo, "its folder");
  if (!fault.empty()) return fault;
  // Without O_NONBLOCK a FIFO with no writer would hold the open for ever.
  file.fd = openat(folder.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat info {};
  const bool opened = file.fd >= 0;
  if (!opened && fstatat(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return "the file cannot be examined";
  if (opened && fstat(file.fd, &info) != 0) return "the file cannot be examined";
  if (S_ISLNK(info.st_mode)) {
    linked = true;
    return {};
  }
  if (!S_ISREG(info.st_mode)) return "it is no plain file";
  return OwnerAndModeFault(info, "the file");
}

}  // namespace

cTrustedFile ReadTrustedFile(const wxString& path) {
  cTrustedFile result;
  const std::string given(path.fn_str());
  cDescriptor file{-1};
  bool linked = false;
  result.untrusted = OpenInCheckedFolder(given, file, linked);
  if (result.untrusted.empty() && linked) {
    // The link's folder has passed; the file it names is judged by the folder that really holds it.
    char resolved[PATH_MAX];
    if (realpath(given.c_str(), resolved) == nullptr) {
      result.untrusted = "the file cannot be examined";
    } else {
      result.untrusted = OpenInCheckedFolder(resolved, file, linked);
      if (result.untrusted.empty() && linked) result.untrusted = "the file cannot be examined";
    }
  }
  if (result.untrusted.empty() && file.fd >= 0) result.read = ReadOpenFile(file.fd, result.bytes);
  if (!result.read) result.bytes.clear();
  return result;
}

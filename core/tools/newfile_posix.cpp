#include "core/tools/newfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string NumberedName(const std::string& wished, int counter) {
  if (counter <= 1) return wished;
  const std::string::size_type slash = wished.rfind('/');
  const std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
  std::string::size_type dot = wished.rfind('.');
  // A leading dot starts a hidden name, not an extension.
  if (dot == std::string::npos || dot <= start) dot = wished.size();
  return wished.substr(0, dot) + "-" + std::to_string(counter) + wished.substr(dot);
}

int CreateNewFile(const std::string& wished, mode_t mode, std::string& chosen) {
  for (int counter = 1; counter <= kNewFileNames; ++counter) {
    const std::string name = NumberedName(wished, counter);
    // O_EXCL fails on any name that stands, a link included, whatever it points at.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
    if (fd >= 0) {
      chosen = name;
      return fd;
    }
    if (errno != EEXIST) break;
  }
  chosen.clear();
  return -1;
}

bool RemoveIfSameFile(const std::string& path, const cFileIdentity& identity) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && identity.Is(st) && unlink(path.c_str()) == 0;
}

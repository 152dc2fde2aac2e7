// A small file system of a test's own, to fill up.
#pragma once
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

namespace datatest {

// Mounts a file system of its own of the given size at folder, for a test that fills it; false when this user
// may not (only root may, and not in every container).
inline bool MountSmallFileSystem(const std::string& folder, const char* size) {
  return geteuid() == 0 && mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                                 (std::string("mode=0700,size=") + size).c_str()) == 0;
}

// Fills the file system of folder until a write fails, then gives back free bytes: less than a save needs.
inline void FillUpLeaving(const std::string& folder, off_t free) {
  const std::string filler = folder + "/filler";
  const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  const std::string block(65536, 'f');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  const off_t size = lseek(fd, 0, SEEK_END);
  ASSERT_EQ(ftruncate(fd, size > free ? size - free : 0), 0);
  close(fd);
}

}  // namespace datatest

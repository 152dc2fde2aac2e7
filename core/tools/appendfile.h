// Appending to a file that is opened and closed for each write.
#pragma once
#include <cstdint>
#include <string>
#include <sys/stat.h>

// Which file a path named when this process last wrote it, so that an append can tell that file from another
// one put in its place (a link, or a file of someone else's, in a folder that others may write to). The file
// is told by what it is: its device and inode, and its size and modification time as this process left them,
// since a file created after ours was removed may be given the same inode number. No descriptor is kept, so
// a file the user deletes gives its space back and a program that writes many files holds none of them.
class cFileIdentity {
 public:
  cFileIdentity() = default;
  // The file open at fd as it stands now, when it is a plain file; else nothing is known.
  explicit cFileIdentity(int fd);

  bool Known() const { return known; }
  // The file described by st is this one, unchanged since this process last wrote it.
  bool Is(const struct stat& st) const;

 private:
  bool known = false;
  uint64_t deviceId = 0;
  uint64_t inodeId = 0;
  int64_t size = 0;
  int64_t modifiedSeconds = 0;
  int64_t modifiedNanoseconds = 0;
};

enum eAppend {
  ap_Ok,
  ap_Failed,    // not opened, or not all bytes written: the file is as it was before the call
  ap_Replaced,  // the path names a link, something other than a plain file, or another file than identity
};

// Appends bytes to the file at path, creating it when missing. With ownerOnly a created file is readable and
// writable by its owner only, whatever the umask; an existing file keeps its mode. A link at path is never
// followed. When identity is known, only that file is appended to (or a missing one created anew); identity
// then names the file as the call left it. A write cut short (a full disk) is cut back off the file, so that a later
// call can send the same bytes again without leaving any of them twice.
eAppend AppendToFile(const std::string& path, const std::string& bytes, bool ownerOnly, cFileIdentity& identity);

// Writes every byte to the open descriptor, going on after an interrupted or partial write; false on an error.
bool WriteWhole(int fd, const std::string& bytes);

// Appending to a file that is opened and closed for each write.
#pragma once
#include <cstdint>
#include <string>

// Which file a path named when this process last wrote it, so that an append can tell that file from another
// one put in its place (a link, or a file of someone else's, in a folder that others may write to). It keeps a
// descriptor of the file open: while it is held, no new file can come to carry the same inode number.
class cFileIdentity {
 public:
  cFileIdentity() = default;
  // The file open at fd, when it is a plain file; else nothing is known.
  explicit cFileIdentity(int fd);
  cFileIdentity(cFileIdentity&& other) noexcept;
  cFileIdentity& operator=(cFileIdentity&& other) noexcept;
  ~cFileIdentity();

  bool Known() const { return held >= 0; }
  bool Is(uint64_t device, uint64_t inode) const { return Known() && device == deviceId && inode == inodeId; }

 private:
  int held = -1;
  uint64_t deviceId = 0;
  uint64_t inodeId = 0;
};

enum eAppend {
  ap_Ok,
  ap_Failed,    // not opened, or not all bytes written: the file is as it was before the call
  ap_Replaced,  // the path names a link, something other than a plain file, or another file than identity
};

// Appends bytes to the file at path, creating it when missing. With ownerOnly a created file is readable and
// writable by its owner only, whatever the umask; an existing file keeps its mode. A link at path is never
// followed. When identity is known, only that file is appended to (or a missing one created anew); identity
// then names the file written. A write cut short (a full disk) is cut back off the file, so that a later call
// can send the same bytes again without leaving any of them twice.
eAppend AppendToFile(const std::string& path, const std::string& bytes, bool ownerOnly, cFileIdentity& identity);

// Writes every byte to the open descriptor, going on after an interrupted or partial write; false on an error.
bool WriteWhole(int fd, const std::string& bytes);

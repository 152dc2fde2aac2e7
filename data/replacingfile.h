// A file that takes the place of the one at a path only once it is whole: its bytes go into a hidden
// temporary file in the same folder, which replaces the file at Commit. Dropped before that, it leaves the
// path as it was. The data file's save and the report's exports write through it.
#pragma once
#include <string>

#include "core/tools/appendfile.h"
#include "data/unfinishedsaves.h"

enum eFileWrite { fw_Ok, fw_CannotCreate, fw_CannotWrite };

// Whose file the path names. The user's: a link is saved through to its target (not another user's link in a
// folder that others may write to), a file with other hard links or of another owner is written in place, so
// that it keeps its names, owner, group and mode, a FIFO or character device of the user's own or the
// system's takes the bytes as it stands (within a few seconds in all). The program's own (the autosave file, and the files whose names it
// makes up and reserves by creating them, which may lie in a folder that others can write to): only a plain
// file at the path itself, or none, is replaced, always by a rename, so that no link or second name that
// another user put there leads the bytes into someone's file.
enum eReplaceTarget { rt_UsersFile, rt_OwnFile };

class cReplacingFile {
 public:
  // A file without write permission is refused (fw_CannotWrite), and so are a block device, a socket, a FIFO
  // or device of another user, another user's link in a sticky folder that all may write to and, for the
  // program's own file, anything but a plain file at the path; one that could not be made gives
  // fw_CannotCreate.
  explicit cReplacingFile(const std::string& path, eReplaceTarget whose = rt_UsersFile);
  cReplacingFile(const cReplacingFile&) = delete;
  cReplacingFile& operator=(const cReplacingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~cReplacingFile();

  eFileWrite Status() const { return status; }
  // The temporary file, for a writer that opens a file by name itself; written in place, it keeps the name.
  const std::string& TemporaryPath() const { return temporary; }
  // The folder where the temporary file lies: that of the file that the path names, or the temporary folder
  // for a FIFO or a device, whose own folder need not take files, and for a file written in place whose
  // folder takes no new file.
  const std::string& Folder() const { return folder; }
  bool Write(const std::string& bytes);
  // Makes the temporary file the file at the path: the mode and group of an existing file without its set-id
  // and sticky bits, its bytes on the disk. A file with other hard links or of another owner (or whose group the
  // user cannot give) is written in place once the temporary copy is whole and the room for it is taken, and
  // so are a FIFO and a device, without waiting on a FIFO nobody reads
  // or a device that stops taking bytes, and for a few seconds at most in all. identity then names the file
  // written; false leaves the file at the path as it was (a FIFO or device keeps what it already took).
  bool Commit(cFileIdentity& identity);

 private:
  eFileWrite status = fw_CannotCreate;
  std::string target;
  std::string folder;
  std::string temporary;
  int fd = -1;
  bool exists = false;
  bool node = false;  // a FIFO or a character device: written into, never replaced
  unsigned mode = 0;
  bool inPlace = false;  // the file at the path takes the bytes itself, not replaced by a rename
  unsigned long long device = 0;  // of the existing node, which must still be the one written into
  unsigned long long inode = 0;
  cUnfinishedSaveNote note;  // while the temporary file lives
};

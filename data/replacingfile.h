// A file that takes the place of the one at a path only once it is whole: its bytes go into a hidden
// temporary file in the same folder, which replaces the file at Commit. Dropped before that, it leaves the
// path as it was. The data file's save and the report's exports write through it.
#pragma once
#include <string>

#include "core/tools/appendfile.h"

enum eFileWrite { fw_Ok, fw_CannotCreate, fw_CannotWrite };

class cReplacingFile {
 public:
  // A link at path is written through to its target; a file without write permission is refused
  // (fw_CannotWrite) and one that could not be made gives fw_CannotCreate.
  explicit cReplacingFile(const std::string& path);
  cReplacingFile(const cReplacingFile&) = delete;
  cReplacingFile& operator=(const cReplacingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~cReplacingFile();

  eFileWrite Status() const { return status; }
  // The temporary file, for a writer that opens a file by name itself; written in place, it keeps the name.
  const std::string& TemporaryPath() const { return temporary; }
  // The folder of the file that the path names, where the temporary file lies.
  const std::string& Folder() const { return folder; }
  bool Write(const std::string& bytes);
  // Makes the temporary file the file at the path: the mode of an existing file without its set-id and sticky
  // bits, its bytes on the disk. A file with other hard links is written in place once the temporary copy is
  // whole. identity then names the file written; false leaves the file at the path as it was.
  bool Commit(cFileIdentity& identity);

 private:
  eFileWrite status = fw_CannotCreate;
  std::string target;
  std::string folder;
  std::string temporary;
  int fd = -1;
  bool exists = false;
  unsigned mode = 0;
  unsigned long links = 0;
};

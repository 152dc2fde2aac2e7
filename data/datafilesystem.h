// The few file operations of the data-file, autosave and record-file writers, behind one interface so that
// tests can make any of them fail.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <wx/string.h>

#include "core/tools/appendfile.h"
#include "data/replacingfile.h"

// Takes the next piece of a file's bytes; false when it could not be written.
using cByteSink = std::function<bool(const std::string& piece)>;
// Hands a file's bytes to the sink piece by piece, so that a large file never stands in memory whole; false
// when the sink refused a piece.
using cByteSource = std::function<bool(const cByteSink& write)>;

class cDataFileSystem {
 public:
  virtual ~cDataFileSystem() = default;

  // Replaces (or creates) the file with bytes through a temporary file in the same folder: a failure leaves
  // an existing file as it was. fw_CannotCreate when the temporary file could not be made. For the user's file
  // a link at path is written through to its target (not another user's link in a sticky folder that all may
  // write to), and a file with other hard links or of another owner (once the room for the new bytes is taken), a FIFO or a character device of the user or of root (within a few seconds in all) is
  // written in place once the temporary copy is whole; a file without write permission, a block device, a
  // socket or another user's node is refused (fw_CannotWrite). The program's own file is never followed through a link
  // and replaced only where a plain file or nothing stands at path. The mode of an existing file is kept
  // without its set-id and sticky bits (for the program's own file only when it is the user's).
  virtual eFileWrite WriteReplacing(const wxString& path, const cByteSource& source, eReplaceTarget whose);
  // Appends bytes, creating the file when missing; opened and closed for this call. Once this object has
  // written the path, only that file takes the bytes: ap_Replaced when another file or a link stands there.
  // A failed append leaves the file as it was.
  virtual eAppend Append(const wxString& path, const std::string& bytes);
  // Replaces to with from.
  virtual bool Rename(const wxString& from, const wxString& to);
  // Once this object has written or created the path, only that file is removed, never another one or a link
  // that stands there since.
  virtual bool Remove(const wxString& path);
  virtual bool Exists(const wxString& path);
  // Creates an empty file at the first free name for wished (NumberedName), never taking over anything that
  // stands at a name, a link or a FIFO included; the name it got, or empty when none was free or the folder
  // takes no file.
  virtual wxString CreateNew(const wxString& wished);
  // The file exists and can be opened for reading, without waiting for a FIFO's writer.
  virtual bool CanRead(const wxString& path);
  // An existing directory that this process may create files in.
  virtual bool IsWritableDirectory(const wxString& path);

 private:
  // The file that each path named when this object last wrote or created it.
  std::map<std::string, cFileIdentity> writtenFiles;

 protected:
  // Runs when the temporary file holds everything, before it replaces the file at path; a test can hold
  // the writer there.
  virtual void OnTemporaryWritten(const wxString& path) { (void)path; }
};

// The real file system.
cDataFileSystem& DefaultDataFileSystem();

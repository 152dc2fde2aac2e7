// A lock of the user's that one process holds at a time: a file in the user's runtime folder, locked for as
// long as the object lives. The kernel lets the lock go with its process, also after a crash, so that no stale
// lock is ever guessed at, and the file is never removed: a holder that ends (or one that was stopped and goes
// on later) can never take away the lock of a run started meanwhile.
#pragma once
#include <wx/string.h>

class cInstanceLockFile {
 public:
  enum class eTake {
    taken,          // this object holds the lock
    heldByAnother,  // another holder has it, a stopped process as well
    failed,         // the file cannot be opened as a plain file of the user's; the reason is in the trace
  };

  cInstanceLockFile() = default;
  ~cInstanceLockFile();
  cInstanceLockFile(const cInstanceLockFile&) = delete;
  cInstanceLockFile& operator=(const cInstanceLockFile&) = delete;

  // Takes the lock at path (made with mode 0600 when missing); taken again at once when already held here.
  eTake Take(const wxString& path);
  bool Held() const { return fd >= 0; }

 private:
  int fd = -1;
};

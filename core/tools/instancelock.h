// A lock of the user's that one process holds at a time: a file in a folder of the user's, locked for as
// long as the object lives. The kernel lets the lock go with its process, also after a crash, so that no stale
// lock is ever guessed at, and the file is never removed: a holder that ends (or one that was stopped and goes
// on later) can never take away the lock of a run started meanwhile.
#pragma once
#include <memory>
#include <vector>
#include <wx/string.h>

class cInstanceLockFile {
 public:
  enum class eTake {
    taken,          // this object holds the lock
    heldByAnother,  // another holder has it, a stopped process as well
    failed,         // the file cannot be opened as a plain file of the user's with one name; the reason is in the
                    // trace
    nowhere,        // (cUserInstanceLock) no place for the lock can be had; the reasons are in the trace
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

// The user's lock of a name ("Quorvantel-3.lock"), held in every place that InstanceLockPaths gives
// (core/tools/ipcsocketpath.h), so that no other user can leave two runs of the user each holding a lock of
// its own, nor a run without one: taken only when each of them is, and when none can be had the caller is
// told so instead of running unguarded.
class cUserInstanceLock {
 public:
  // taken, heldByAnother (another run holds one of the places), failed or nowhere; taken again at once when
  // already held here. Nothing stays held unless all is taken.
  cInstanceLockFile::eTake Take(const wxString& name);
  bool Held() const { return !files.empty(); }
  // The lock files held, in the order taken.
  const std::vector<wxString>& Paths() const { return paths; }

 private:
  std::vector<std::unique_ptr<cInstanceLockFile>> files;
  std::vector<wxString> paths;
};

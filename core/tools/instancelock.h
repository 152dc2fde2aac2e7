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
    noLocks,        // the file system refuses locks there (ENOLCK: a home on a network file system without its
                    // lock service); the reason is in the trace
    nowhere,        // (cUserInstanceLock) no place for the lock can be had; the reasons are in the trace
  };
  // sole: one holder at a time; shared: any number of holders of this kind, none beside a sole one.
  enum class eKind { sole, shared };

  cInstanceLockFile() = default;
  ~cInstanceLockFile();
  cInstanceLockFile(const cInstanceLockFile&) = delete;
  cInstanceLockFile& operator=(const cInstanceLockFile&) = delete;

  // Takes the lock at path (made with mode 0600 when missing); taken again at once when already held here.
  eTake Take(const wxString& path, eKind kind = eKind::sole);
  bool Held() const { return fd >= 0; }

 private:
  int fd = -1;
};

// True when some process holds a lock of either kind at path. Only asks: nothing is taken, so that a run that
// starts meanwhile is never refused, and no file is made. False for a missing file or anything but a plain file
// of the user's.
bool LockHeldAt(const wxString& path);

// The user's lock of a name ("Quorvantel-3.lock"), held in every place that InstanceLockPaths gives
// (core/tools/ipcsocketpath.h), so that no other user can leave two runs of the user each holding a lock of
// its own, nor a run without one. A place that cannot be had (another user's file at the name, a file system
// that keeps no locks) is passed over, with the reason in the trace: it is never taken for another run. Taken
// when every other place is; when none is left the caller is told so instead of running unguarded.
class cUserInstanceLock {
 public:
  // taken, heldByAnother (another run holds one of the places) or nowhere; taken again at once when already
  // held here. Nothing stays held unless all is taken.
  cInstanceLockFile::eTake Take(const wxString& name, cInstanceLockFile::eKind kind = cInstanceLockFile::eKind::sole);
  bool Held() const { return !files.empty(); }
  // The lock files held, in the order taken.
  const std::vector<wxString>& Paths() const { return paths; }

  // True when a run holds the lock of the name, of either kind, in one of its places.
  static bool HeldByARun(const wxString& name);

 private:
  std::vector<std::unique_ptr<cInstanceLockFile>> files;
  std::vector<wxString> paths;
};

// The update program's own lock, taken before any port is opened: two copies started together both pass the
// probes of each other (neither serves yet), and as root an exclusive open does not keep a second writer off
// a port. The lock is the user's lock of the program's name (cUserInstanceLock, the main program's rule),
// held for as long as the object lives.
#pragma once
#include <vector>
#include <wx/string.h>

#include "core/tools/instancelock.h"

namespace fwupdate {

class cInstanceLock {
 public:
  // taken, or why not: heldByAnother, nowhere (no place for a lock that other users cannot take or replace
  // and whose file system keeps locks: the program must not run).
  cInstanceLockFile::eTake Take();
  // The lock files held.
  const std::vector<wxString>& Paths() const { return lock.Paths(); }

 private:
  cUserInstanceLock lock;
};

}  // namespace fwupdate

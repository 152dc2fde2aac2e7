// The update program's own lock, taken before any port is opened: two copies started together both pass the
// probes of each other (neither serves yet), and as root an exclusive open does not keep a second writer off
// a port. The lock is a file in the user's runtime folder, beside the program's own service socket, held for
// as long as the object lives.
#pragma once
#include <wx/string.h>

#include "core/tools/instancelock.h"

namespace fwupdate {

class cInstanceLock {
 public:
  // False when another copy holds it. Without a runtime folder there is nowhere to keep it: that goes to the
  // trace and counts as taken.
  bool Take();
  // The lock file, in the folder of the program's own service socket.
  static wxString Path();

 private:
  cInstanceLockFile file;
};

}  // namespace fwupdate

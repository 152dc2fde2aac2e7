// The update program's own lock, taken before any port is opened: two copies started together both pass the
// probes of each other (neither serves yet), and as root an exclusive open does not keep a second writer off
// a port. The lock is a file in the user's private runtime folder, held for as long as the object lives.
#pragma once
#include <wx/string.h>

namespace fwupdate {

class cInstanceLock {
 public:
  cInstanceLock() = default;
  ~cInstanceLock();
  cInstanceLock(const cInstanceLock&) = delete;
  cInstanceLock& operator=(const cInstanceLock&) = delete;

  // False when another copy holds it. Without a private runtime folder there is nowhere to keep it: that
  // goes to the trace and counts as taken.
  bool Take();
  // The lock file, beside the program's own service socket.
  static wxString Path();

 private:
  int fd = -1;
};

}  // namespace fwupdate

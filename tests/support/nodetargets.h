// Saves whose target is no plain file: devices, FIFOs with a reader and without, a socket, and a link to each.
// Every writer that replaces a file runs its own save over the one table of kinds.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qvtest {

struct cNodeSaver {
  // Saves to path and gives what the user was told: empty when the save reported success.
  std::function<std::string(const std::string& path)> save;
  // What the user may be told when the save of path fails or is refused.
  std::function<std::vector<std::string>(const std::string& path)> failures;
  // The program's own file (autosave, record file): refused wherever anything but a plain file stands, a link
  // included. Else the user's file: a FIFO with a reader and a device that takes the bytes get them.
  bool ownFile = false;
  // The saved bytes differ from one save to the next (a workbook's time stamps): a FIFO's reader is checked
  // for about as many bytes as a plain file took.
  bool bytesVary = false;
};

// Runs the save over each kind in a fresh folder of its own below parent: first into a plain file, whose
// bytes a FIFO's reader must receive, then once per kind. After each it checks that the node is still what
// it was (a link still the link), the save's outcome and message, the reader's bytes, and that the save
// returned within a few seconds instead of waiting: a FIFO read slowly fails a save too large to get through
// in that time. Another user's node takes nothing. The device rows and those of another user's nodes need
// root (mknod, chown); without it, or where a container forbids the device, they are left out and the test is
// marked skipped with the rows it did not check and why.
void SaveOverEveryNodeKind(const std::string& parent, const cNodeSaver& saver);

}  // namespace qvtest

// Serial index n names entry n of an ordered list of serial device nodes (ttyS, then ttyUSB, then ttyACM,
// each by number). Nodes keep their index for the life of the process; nodes that appear later are appended.
#pragma once
#include <string>
#include <vector>

// The node for serial index n, empty when there is none. Looks for new nodes at most twice a second.
std::string SerialDeviceNode(int n);

// Fixes the list and stops looking for nodes: tests give their own ptys, so they never open the machine's
// ports.
void SetSerialDeviceNodes(std::vector<std::string> nodes);

// The serial nodes of devDir in index order. A ttyS node counts only when it has a UART: sysDir/<name>/type
// (as in /sys/class/tty) is not 0, or, without that file, TIOCGSERIAL reports a type other than 0.
std::vector<std::string> FindSerialDeviceNodes(const std::string& devDir = "/dev",
                                               const std::string& sysDir = "/sys/class/tty");

// The USB facts of a serial node that a kernel driver serves (ttyUSB, ttyACM), the same that /dev/serial/by-id
// shows: vendor and product id as sysfs writes them ("0403", "6001") and the product string, which for an
// adapter is the description its vendor's library reports. All empty for a node that is no USB device.
struct cUsbSerialFacts {
  std::string vendorId;
  std::string productId;
  std::string product;
};
// Looks in sysDir/<name of the node>/device and the folders above it for the USB device.
cUsbSerialFacts ReadUsbSerialFacts(const std::string& node, const std::string& sysDir = "/sys/class/tty");

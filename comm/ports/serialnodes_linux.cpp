/*
 * Finds serial device nodes by scanning a device directory and keeps them in a process-wide list
 * whose positions are the serial indexes. A lookup past the end of the list may start a rescan,
 * which appends unknown nodes and leaves the known ones in place; a list set by the caller turns
 * scanning off. Apart from that list, the USB facts of a node are read by climbing the sysfs
 * folders above its device.
 */
#include "comm/ports/serialnodes.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

constexpr const char* families[] = {"ttyS", "ttyUSB", "ttyACM"};  // index order

constexpr auto rescanInterval = std::chrono::milliseconds(500);

struct NodeList {
  std::vector<std::string> nodes;
  // Once true, a lookup past the end gives an empty name without scanning.
  bool fixed = false;
  std::optional<std::chrono::steady_clock::time_point> lastScan;
};

NodeList& List() {
  static NodeList list;
  return list;
}

// The number after the family prefix, when the rest of the name is all digits.
std::optional<int> NodeNumber(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  int n = 0;
  const char* first = name.data() + prefix.size();
  const char* last = name.data() + name.size();
  auto [end, ec] = std::from_chars(first, last, n);
  // Trailing characters and numbers too large for int are both refused: "ttyS4" gives 4, "ttyS4x"
  // gives none.
  if (ec != std::errc() || end != last) return std::nullopt;
  return n;
}

std::optional<int> SysfsUartType(const std::string& sysDir, const std::string& name) {
  std::ifstream in(sysDir + "/" + name + "/type");
  int type = 0;
  if (in >> type) return type;
  return std::nullopt;
}

bool IoctlReportsUart(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a carrier signal, and O_NOCTTY keeps the probed
  // line from becoming the controlling terminal.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct info{};
  const bool uart = ::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  ::close(fd);
  return uart;
}

bool HasUart(const std::string& devDir, const std::string& sysDir, const std::string& name) {
  // Sysfs is asked first because it answers without opening the device; the ioctl serves only when
  // the file gives no number.
  if (std::optional<int> type = SysfsUartType(sysDir, name)) return *type != PORT_UNKNOWN;
  return IoctlReportsUart(devDir + "/" + name);
}

// The first line of a sysfs attribute, without the line end; empty when it cannot be read.
std::string SysfsLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

// The tty's device is the USB interface (ttyACM) or a port below it (ttyUSB); the USB device with its ids
// sits one or two folders further up.
constexpr int usbDeviceLevels = 3;

void Rescan(NodeList& list) {
  const auto now = std::chrono::steady_clock::now();
  // Before the first scan lastScan is empty, so that scan is never held back.
  if (list.lastScan && now - *list.lastScan < rescanInterval) return;
  list.lastScan = now;
  // A late node goes to the end even if its family sorts earlier: with ttyS0 and ttyACM0 listed, a
  // new ttyUSB0 gets index 2.
  for (std::string& node : FindSerialDeviceNodes())
    if (std::find(list.nodes.begin(), list.nodes.end(), node) == list.nodes.end())
      list.nodes.push_back(std::move(node));
}

}  // namespace

std::vector<std::string> FindSerialDeviceNodes(const std::string& devDir, const std::string& sysDir) {
  // One bucket per family makes the family decide the order first. Sorting on the parsed number
  // then puts ttyUSB2 before ttyUSB10, which sorting by name would not.
  std::vector<std::pair<int, std::string>> found[std::size(families)];
  if (DIR* dir = ::opendir(devDir.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      for (std::size_t f = 0; f < std::size(families); ++f) {
        std::optional<int> number = NodeNumber(name, families[f]);
        if (!number) continue;
        if (f == 0 && !HasUart(devDir, sysDir, name)) break;
        found[f].emplace_back(*number, devDir + "/" + name);
        break;
      }
    }
    ::closedir(dir);
  }
  std::vector<std::string> nodes;
  for (auto& family : found) {
    std::sort(family.begin(), family.end());
    for (auto& [number, path] : family) nodes.push_back(std::move(path));
  }
  return nodes;
}

std::string SerialDeviceNode(int n) {
  NodeList& list = List();
  if (n < 0) return {};
  // A known index is answered without a scan and without checking that its node still exists.
  if (!list.fixed && static_cast<std::size_t>(n) >= list.nodes.size()) Rescan(list);
  return static_cast<std::size_t>(n) < list.nodes.size() ? list.nodes[n] : std::string();
}

void SetSerialDeviceNodes(std::vector<std::string> nodes) {
  NodeList& list = List();
  list.nodes = std::move(nodes);
  list.fixed = true;
}

cUsbSerialFacts ReadUsbSerialFacts(const std::string& node, const std::string& sysDir) {
  namespace fs = std::filesystem;
  std::error_code error;
  // Resolving the symbolic links first makes parent_path climb the real device tree instead of the
  // class folder.
  fs::path dir = fs::canonical(fs::path(sysDir) / fs::path(node).filename() / "device", error);
  if (error) return {};
  // At most four folders are tried: the device folder itself at level 0 and three parents above
  // it.
  for (int level = 0; level <= usbDeviceLevels && !dir.empty(); ++level, dir = dir.parent_path()) {
    if (!fs::is_regular_file(dir / "idVendor", error)) continue;
    return {SysfsLine(dir / "idVendor"), SysfsLine(dir / "idProduct"), SysfsLine(dir / "product")};
  }
  return {};
}

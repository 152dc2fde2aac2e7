/*
 * Checks how serial device nodes are found, ordered and looked up by index, and how USB ids are
 * read for a tty. The tests lay out files and links below a scratch root and pass its directories
 * to the finder or the reader, so the results do not depend on the machine. One test sets the node
 * list itself, which is held outside the fixture.
 */
#include "comm/ports/serialnodes.h"

#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace serialnodes_test {

namespace fs = std::filesystem;

// A fake /dev and /sys/class/tty: plain files stand for the device nodes.
class SerialNodes : public testing::Test {
 protected:
  void SetUp() override {
    root = fs::path(qvtest::TestHome()) / "serialnodes";
    // Removed first, because nodes left by an earlier test would turn up in the next result.
    fs::remove_all(root);
    fs::create_directories(root / "dev");
    fs::create_directories(root / "sys");
  }
  void Node(const std::string& name) { std::ofstream(root / "dev" / name).put('\n'); }
  void UartType(const std::string& name, int type) {
    fs::create_directories(root / "sys" / name);
    std::ofstream(root / "sys" / name / "type") << type << "\n";
  }
  std::string Dev(const std::string& name) const { return (root / "dev" / name).string(); }
  std::vector<std::string> Find() const {
    return FindSerialDeviceNodes((root / "dev").string(), (root / "sys").string());
  }

  fs::path root;
};

TEST_F(SerialNodes, OrderedByFamilyThenNumber) {
  // The order is mixed on purpose: ttyS2 must come before ttyS10, which a plain text sort would
  // reverse. tty0, ttyUSB, ttySx and ttyprintk lack a known family name followed by a number and
  // must be left out.
  for (const char* name : {"ttyACM0", "ttyUSB10", "ttyS1", "ttyUSB2", "ttyS10", "ttyS2", "tty0", "ttyUSB", "ttySx",
                           "ttyprintk", "ttyUSB0"})
    Node(name);
  // Only the ttyS nodes get a UART type; the ttyUSB and ttyACM nodes are expected without one.
  for (const char* name : {"ttyS1", "ttyS2", "ttyS10"}) UartType(name, 4);
  EXPECT_EQ(Find(), (std::vector<std::string>{Dev("ttyS1"), Dev("ttyS2"), Dev("ttyS10"), Dev("ttyUSB0"), Dev("ttyUSB2"),
                                              Dev("ttyUSB10"), Dev("ttyACM0")}));
}

TEST_F(SerialNodes, SerialNodesWithoutAUartStayOut) {
  for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyUSB0"}) Node(name);
  UartType("ttyS0", 4);
  UartType("ttyS1", 0);
  // ttyS2 has no type file, and a plain file answers no TIOCGSERIAL: no UART either
  EXPECT_EQ(Find(), (std::vector<std::string>{Dev("ttyS0"), Dev("ttyUSB0")}));
}

TEST_F(SerialNodes, GivenListNamesTheIndexes) {
  SetSerialDeviceNodes({"/dev/pts/7", "/dev/pts/9"});
  EXPECT_EQ(SerialDeviceNode(0), "/dev/pts/7");
  EXPECT_EQ(SerialDeviceNode(1), "/dev/pts/9");
  // One past the end and a negative index both give an empty name instead of reading outside the
  // list.
  EXPECT_EQ(SerialDeviceNode(2), "");
  EXPECT_EQ(SerialDeviceNode(-1), "");
}

// A fake sysfs as the kernel lays it out: the tty's device link points at the USB interface (ttyACM) or at a
// port below it (ttyUSB); the USB device with idVendor, idProduct and product sits above.
TEST_F(SerialNodes, UsbFactsOfKernelDrivenAdaptersFromSysfs) {
  const fs::path devices = root / "devices";
  // Returns the device's directory so that the caller can append the interface below it. A null
  // text writes no product file at all.
  auto usbDevice = [&](const std::string& name, const char* vendor, const char* product, const char* text) {
    const fs::path dir = devices / "usb1" / name;
    fs::create_directories(dir);
    std::ofstream(dir / "idVendor") << vendor << "\n";
    std::ofstream(dir / "idProduct") << product << "\n";
    if (text) std::ofstream(dir / "product") << text << "\n";
    return dir;
  };
  // The link's target sits one level below the ids for ttyACM0 and two levels below for ttyUSB0,
  // so the reader has to climb from it.
  auto tty = [&](const std::string& name, const fs::path& device) {
    fs::create_directories(device);
    fs::create_directories(root / "sys" / name);
    fs::create_directory_symlink(device, root / "sys" / name / "device");
  };
  tty("ttyUSB0", usbDevice("1-1", "0403", "6001", "Vell-TOV/II") / "1-1:1.0" / "ttyUSB0");
  tty("ttyACM0", usbDevice("1-2", "2341", "0043", "Light-Meter") / "1-2:1.0");
  tty("ttyUSB1", usbDevice("1-3", "0403", "6015", nullptr) / "1-3:1.0" / "ttyUSB1");
  // This tty has a device link but no ids above it, while ttyS1 has a directory and no link; both
  // must end in empty facts.
  tty("ttyS0", devices / "platform" / "serial8250");
  UartType("ttyS1", 4);

  const struct {
    const char* name;
    const char* node;
    cUsbSerialFacts facts;
  } kRows[] = {
      // clang-format off
      {"FTDI adapter on ftdi_sio",             "/dev/ttyUSB0", {"0403", "6001", "Vell-TOV/II"}},
      {"CDC-ACM device",                       "/dev/ttyACM0", {"2341", "0043", "Light-Meter"}},
      {"adapter without a product string",     "/dev/ttyUSB1", {"0403", "6015", ""}},
      {"a UART on the board is no USB device", "/dev/ttyS0",   {}},
      {"no device link",                       "/dev/ttyS1",   {}},
      {"no sysfs entry at all",                "/dev/pts/7",   {}},
      // clang-format on
  };
  for (const auto& row : kRows) {
    const cUsbSerialFacts got = ReadUsbSerialFacts(row.node, (root / "sys").string());
    EXPECT_EQ(got.vendorId, row.facts.vendorId) << row.name;
    EXPECT_EQ(got.productId, row.facts.productId) << row.name;
    EXPECT_EQ(got.product, row.facts.product) << row.name;
  }
}

}  // namespace serialnodes_test

// USB adapters through the FTDI stand-in: the baud rate each description gets, the adapters that are closed
// at once, and the scan of a single-device port and of a bus interface.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <cstdlib>

#include "tests/updater/engine/fwtestbed.h"

namespace usbport_test {

using namespace fwupdate;

// Loaded before any test opens a port: the port layer looks for the FTDI library once per process.
void* const shim = dlopen(QV_FTDI_SHIM_FULL, RTLD_NOW | RTLD_GLOBAL);

// Gives the output speed of the terminal at the path as a plain number, since termios holds it as
// a symbolic constant. The result is -1 when the path cannot be opened and 0 for a speed outside
// the three cases. A failed tcgetattr leaves the zeroed struct and so gives 0 as well.
long LineSpeed(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  termios t{};
  ::tcgetattr(fd, &t);
  ::close(fd);
  switch (cfgetospeed(&t)) {
    case B19200: return 19200;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
  }
}

struct Row {
  const char* description;
  std::vector<std::string> instruments;
  // Whether the port is listed after Rescan, before the scan. The speed is compared only where
  // this is true.
  bool kept;
  long speed;
  std::vector<std::string> listed;
  bool open;  // after the scan
};

TEST(UpdaterUsbPorts, DescriptionsAndScan) {
  ASSERT_NE(shim, nullptr);
  fwtestbed::ShortWaits waits;
  fwtestbed::InstallImages();
  const std::vector<Row> rows{
      {"Tov Bus Interface",
       {fwtestbed::Device("a", 5, "41", 70, 1, "type02"), fwtestbed::Device("b", 17, "0d", 80, 14, "type17")},
       true,
       19200,
       {"SARN-HEAD-II (USB, Adr: 5)", "SARN-HEAD-III (USB, Adr: 17)"},
       true},
      {"VELL-TOV-II",
       {fwtestbed::Device("v", 3, "05", 173, 12, "type15")},
       true,
       230400,
       {"VELL-TOV-II (USB, Adr: 3)"},
       true},
      {"Light-Meter", {}, true, 115200, {}, false},
      {"", {fwtestbed::Device("a", 5, "41", 70, 1, "type02")}, true, 19200, {}, false},
      {"FT232R USB UART", {}, false, 0, {}, false},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.description);
    fwtestbed::Bench bench({{"usb", row.instruments}}, "usb" + std::to_string(n++));
    ASSERT_TRUE(bench.Ready());
    // With no serial nodes, the lists compared below can hold the USB port alone.
    SetSerialDeviceNodes({});
    setenv("QV_FTDI_SHIM_PTY", bench.Path("usb").c_str(), 1);
    setenv("QV_FTDI_SHIM_DESCRIPTION", row.description, 1);
    PortManager& manager = GetPortManager();
    manager.Rescan();
    EXPECT_EQ(manager.ListPorts(), row.kept ? std::vector<int>{cComPort::firstUsb} : std::vector<int>{});
    if (row.kept) {
      EXPECT_EQ(manager.ListUsbPorts(), std::vector<int>{cComPort::firstUsb});
      EXPECT_EQ(manager.PortName(cComPort::firstUsb), "USB");
      EXPECT_EQ(manager.GetDescription(cComPort::firstUsb), row.description);
      // Read before ScanPorts, because the scan closes the port in some rows. "Light-Meter", for
      // one, is opened at 115200 and gone afterwards.
      EXPECT_EQ(LineSpeed(bench.Path("usb")), row.speed);
    }
    GetDevices().ScanPorts();
    std::vector<std::string> listed;
    for (int i = 0; i < GetDevices().Count(); ++i)
      listed.push_back(GetDevices().GetDevice(i)->Describe().ToStdString());
    EXPECT_EQ(listed, row.listed);
    EXPECT_EQ(!manager.ListPorts().empty(), row.open);
    // Only a port that was opened and then closed by the scan owes this message. The FT232R row
    // never gets that far.
    if (row.kept && !row.open) {
      EXPECT_TRUE(bench.recorder.Has("M No Devices found on port 200"));
    }
    // The port is closed while its bench still exists, and the next row starts with none open.
    manager.CloseAll();
    unsetenv("QV_FTDI_SHIM_PTY");
  }
}

}  // namespace usbport_test

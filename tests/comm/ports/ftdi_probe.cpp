// Runs in a process of its own, so that each test starts with the FTDI library not yet loaded. Opens every
// USB index and lists those that opened, then reports on the first line by line: what it read, its
// description, the pty's speed, and it writes what the test asks for.
#include "comm/ports/comport.h"

#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

long LineSpeed() {
  const char* path = std::getenv("QV_FTDI_SHIM_PTY");
  const int fd = path ? ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK) : -1;
  if (fd < 0) return -1;
  termios t{};
  ::tcgetattr(fd, &t);
  ::close(fd);
  switch (cfgetospeed(&t)) {
    case B9600: return 9600;
    case B19200: return 19200;
    case B115200: return 115200;
    default: return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer wx;
  int first = -1;
  std::string opened;
  for (int index = cComPort::firstUsb; index < cComPort::firstNetwork; ++index) {
    cComPort probe;
    if (!probe.Open(index)) continue;
    opened += " " + std::to_string(index);
    if (first < 0) first = index;
  }
  std::printf("opened%s\n", opened.c_str());
  if (first < 0) return 0;
  cComPort port;
  port.Open(first);
  std::printf("name %s\nusb %d\n", port.Name().c_str(), port.IsUsb() ? 1 : 0);
  std::printf("description %s\n", port.Description().c_str());
  std::printf("speed %ld\n", LineSpeed());
  std::printf("read %s\n", BytesToHexRaw(port.Read()).c_str());
  if (argc > 1) {
    port.Write(HexToBytesRaw(argv[1]));
    std::printf("pending %d\n", port.PendingWrite() > 0 ? 1 : 0);
    for (int tick = 0; tick < 1000 && port.PendingWrite() > 0; ++tick) port.Read();
    std::printf("left %zu\n", port.PendingWrite());
  }
  port.SetBaudRate(115200);
  std::printf("speed %ld\n", LineSpeed());
  return 0;
}

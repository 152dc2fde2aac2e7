/*
 * Drives one serial line through a non-blocking descriptor held in Line, where an fd of -1 means
 * closed. The constructor finds, opens and sets up the node; after that, reads go through
 * DrainChunks and writes through the backlog on the same descriptor. A refused setting closes the
 * line but leaves the open flag set, so HasLine, not IsOpen, tells whether bytes can still flow.
 */
#include "comm/ports/uartcomport.h"

#include "comm/ports/nonblockingio.h"
#include "comm/ports/serialline_posix.h"
#include "comm/ports/serialnodes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

struct cUartComPort::Line {
  int fd = -1;
  std::string node;
  std::string usbProduct;
  // Replaced only after the line has taken new settings, so a refusal leaves the last accepted
  // ones here.
  termios applied{};
  cWriteBacklog backlog;

  // Applies t and checks that the line took the rate; false when it refused.
  bool Apply(const termios& t) {
    if (::tcsetattr(fd, TCSANOW, &t) != 0) return false;
    termios now{};
    // tcsetattr may report success when it made only some of the changes, so the speed is read
    // back and compared.
    if (::tcgetattr(fd, &now) != 0 || cfgetospeed(&now) != cfgetospeed(&t)) return false;
    applied = t;
    return true;
  }

  void Close() {
    // The early return lets the destructor call this after a refused setting has already closed
    // the line.
    if (fd < 0) return;
    ::tcflush(fd, TCIOFLUSH);  // unsent output would make close wait for the line to drain
    ::close(fd);
    fd = -1;
  }

  long WriteSome(const char* data, std::size_t size) {
    // The negative result makes the backlog drop its bytes, so PendingWrite falls to 0 after a
    // write to a closed line.
    if (fd < 0) return -1;
    const ssize_t n = ::write(fd, data, size);
    if (n >= 0) return n;
    // A full output buffer or an interrupted call counts as nothing taken, so the bytes are kept;
    // other errors count as a dead stream.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
  }
};

cUartComPort::cUartComPort(int index) : cPhysicalComPort(index), line(std::make_unique<Line>()) {
  if (index < 0 || index > 199) return;
  line->node = SerialDeviceNode(index);
  if (line->node.empty()) return;
  line->usbProduct = ReadUsbSerialFacts(line->node).product;
  line->fd = ::open(line->node.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line->fd < 0) return;
  termios t{};
  // The checks run left to right and stop at the first failure, so exclusive use is claimed before
  // any setting is changed.
  if (::ioctl(line->fd, TIOCEXCL) != 0 || ::tcgetattr(line->fd, &t) != 0 || !MakeRaw8N1(t, 19200) || !line->Apply(t)) {
    line->Close();
    return;
  }
  open = true;
}

cUartComPort::~cUartComPort() { line->Close(); }

void cUartComPort::SetBaudRate(std::uint32_t baud) {
  if (line->fd < 0) return;
  termios t{};
  // Starting from the line's current termios keeps the fields that MakeRaw8N1 does not set.
  if (::tcgetattr(line->fd, &t) != 0 || !MakeRaw8N1(t, baud) || !line->Apply(t)) line->Close();
}

void cUartComPort::SetEvenParity() {
  if (line->fd < 0) return;
  termios t{};
  if (::tcgetattr(line->fd, &t) != 0) {
    line->Close();
    return;
  }
  AddEvenParity(t);
  if (!line->Apply(t)) line->Close();
}

std::string cUartComPort::Read() {
  if (line->fd < 0) return {};
  // A failed read is negative and only ends the drain; chunks read before it are still returned.
  return DrainChunks([fd = line->fd](char* buffer, std::size_t size) -> long { return ::read(fd, buffer, size); });
}

void cUartComPort::WaitReadable(std::chrono::microseconds timeout) {
  // Bytes still to be written must not wait for the reader: they are pushed on at least every millisecond.
  if (PendingWrite() > 0) timeout = std::min(timeout, std::chrono::microseconds{1000});
  if (line->fd < 0) {
    // Without this sleep, an owner that loops on a closed line would spin.
    std::this_thread::sleep_for(timeout);
    return;
  }
  pollfd watched{line->fd, POLLIN, 0};
  // Rounded up because poll takes whole milliseconds: 300 microseconds become 1 ms, where 0 would
  // return at once.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  const int ready = ::poll(&watched, 1, static_cast<int>(ms));
  // A line whose far end hung up stays "ready" without bytes: sleep instead of spinning on it.
  if (ready > 0 && (watched.revents & POLLIN) == 0) std::this_thread::sleep_for(timeout);
}

void cUartComPort::Write(const std::string& bytes) {
  line->backlog.Write(bytes, [l = line.get()](const char* d, std::size_t n) { return l->WriteSome(d, n); });
}

void cUartComPort::Flush() {
  line->backlog.Flush([l = line.get()](const char* d, std::size_t n) { return l->WriteSome(d, n); });
}

std::size_t cUartComPort::PendingWrite() const { return line->backlog.Size(); }

std::string cUartComPort::Location() const { return line->node; }

std::string cUartComPort::Description() const { return line->usbProduct; }

bool cUartComPort::HasLine() const { return line->fd >= 0; }

cSerialLineSettings cUartComPort::LineSettings() const { return DescribeTermios(line->applied); }

/*
 * Drives a serial port through cComPort over a pseudo-terminal and checks from the far side what
 * reaches the line. The fixture makes the pair, keeps the master and registers the slave's path as
 * serial index 0, so that Open(0) finds it. The tests then write and read on the master, or read
 * its terminal settings, and compare them with what the port reports. The node list has to be set
 * before the port opens. A last test leaves the far side to the simulator process and reads the
 * rates from its log.
 */
#include "comm/ports/uartcomport.h"

#include "comm/ports/comport.h"
#include "comm/ports/serialnodes.h"
#include "support/simprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace uartcomport_test {

// Serial index 0 is a pty whose master side the test holds, as an instrument would.
class UartOnPty : public testing::Test {
 protected:
  void SetUp() override {
    int slave = -1;
    char name[128] = {};
    // The slave's descriptor is closed again at once, because the port has to open the node itself
    // by its path. The master is made non-blocking.
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    slavePath = name;
    SetSerialDeviceNodes({slavePath});
  }
  void TearDown() override {
    // TearDown runs even when an assertion in SetUp failed, and master may then still be -1.
    if (master >= 0) ::close(master);
  }

  // On Linux both sides of a pty share the slave's terminal settings, so a rate set by the port
  // can be read here.
  speed_t MasterSpeed() const {
    termios t{};
    ::tcgetattr(master, &t);
    return cfgetospeed(&t);
  }
  // Polls in slices of 20 ms so that the deadline is looked at again even when nothing comes. On a
  // timeout the short result is returned and the caller's comparison fails.
  std::string DrainMaster(std::size_t expected, int timeoutMs = 2000) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < expected && std::chrono::steady_clock::now() < end) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) got.append(buffer, n);
    }
    return got;
  }
  // The port's read does not wait for data, hence the 2 ms pause between tries and the deadline of
  // two seconds.
  static std::string ReadPort(cComPort& port, std::size_t expected) {
    std::string got;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < expected && std::chrono::steady_clock::now() < end) {
      got += port.Read();
      if (got.size() < expected) ::usleep(2000);
    }
    return got;
  }
  // True only when poll runs into its timeout; an error or a hang-up does not count as nothing.
  bool MasterHasNothing(int waitMs = 50) {
    pollfd p{master, POLLIN, 0};
    return ::poll(&p, 1, waitMs) == 0;
  }
  static std::string AwkwardBytes() {
    // These are the bytes a terminal not in raw mode would translate, act on or swallow: CR and
    // LF, XON and XOFF, and the interrupt, suspend, end-of-file and erase characters. The upper
    // half added below shows up any stripping to seven bits, which makes 137 bytes in all.
    std::string bytes = {'\x00', '\x0D', '\x0A', '\x11', '\x13', '\x7F', '\x03', '\x1A', '\x04'};
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
  }

  int master = -1;
  std::string slavePath;
};

TEST_F(UartOnPty, OpensRawAt19200AndNamesItsNode) {
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  EXPECT_EQ(port.Name(), "COM1");
  EXPECT_EQ(port.Location(), slavePath);
  EXPECT_FALSE(port.IsUsb());
  EXPECT_EQ(port.Description(), "");
  EXPECT_EQ(port.TimeoutFactor(), 1);
  EXPECT_EQ(MasterSpeed(), B19200);
  // The cast holds because index 0 is a serial port and the fixture installs no other transport.
  const cSerialLineSettings s = static_cast<cUartComPort*>(port.Transport())->LineSettings();
  EXPECT_EQ(s.baud, 19200u);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.parity, 'N');
  EXPECT_EQ(s.stopBits, 1);
  EXPECT_TRUE(s.raw && s.ignoresModemLines && s.receiverOn);
  EXPECT_FALSE(s.hardwareFlow || s.softwareFlow);
  EXPECT_EQ(port.Read(), "");  // nothing received: at once, empty
}

TEST_F(UartOnPty, OpensExclusively) {
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  // O_NOCTTY keeps the pty from becoming the test's controlling terminal.
  const int other = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (other < 0) {
    EXPECT_EQ(errno, EBUSY);
    return;
  }
  int exclusive = 0;  // a privileged process may open it all the same, but the flag is set
  EXPECT_EQ(::ioctl(other, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  ::close(other);
}

TEST_F(UartOnPty, EveryByteValuePassesBothWaysUnchangedAndNothingEchoes) {
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  const std::string bytes = AwkwardBytes();
  ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(ReadPort(port, bytes.size()), bytes);
  // With echo left on, the line would have sent the received bytes straight back to the master.
  EXPECT_TRUE(MasterHasNothing());
  port.Write(bytes);
  EXPECT_EQ(DrainMaster(bytes.size()), bytes);
  EXPECT_EQ(port.Read(), "");
}

TEST_F(UartOnPty, SetBaudRateReachesTheLine) {
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  const struct {
    std::uint32_t baud;
    // The last row goes back to the rate the port opened with, so a return to it must reach the
    // line too.
    speed_t speed;
  } cases[] = {{9600, B9600}, {115200, B115200}, {230400, B230400}, {19200, B19200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    port.SetBaudRate(c.baud);
    EXPECT_EQ(MasterSpeed(), c.speed);
  }
}

TEST_F(UartOnPty, EvenParityIsAppliedAndALaterRateResetsIt) {
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  auto* uart = static_cast<cUartComPort*>(port.Transport());
  uart->SetEvenParity();
  ASSERT_TRUE(uart->HasLine());
  EXPECT_EQ(uart->LineSettings().parity, 'E');
  EXPECT_TRUE(uart->LineSettings().parityCheck);
  EXPECT_EQ(uart->LineSettings().baud, 19200u);
  // A new rate sets the line up afresh without parity, so even parity has to be requested after
  // the rate, not before it.
  port.SetBaudRate(9600);
  EXPECT_EQ(uart->LineSettings().parity, 'N');
  EXPECT_FALSE(uart->LineSettings().parityCheck);
  EXPECT_EQ(uart->LineSettings().baud, 9600u);
}

TEST_F(UartOnPty, RefusedRateClosesTheLineButKeepsThePort) {
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  // 12345 is none of the standard terminal speeds. The transport object survives the refusal, but
  // a byte waiting on the line is not delivered and a write is dropped instead of queued.
  port.SetBaudRate(12345);
  auto* uart = static_cast<cUartComPort*>(port.Transport());
  EXPECT_FALSE(uart->HasLine());
  EXPECT_TRUE(port.HasTransport());
  ASSERT_EQ(::write(master, "x", 1), 1);
  EXPECT_EQ(port.Read(), "");
  port.Write("goes nowhere");
  EXPECT_EQ(port.PendingWrite(), 0u);
}

TEST_F(UartOnPty, WriteTheLineCannotTakeIsKeptAndFollowsInOrder) {
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  std::string big(300000, '\0');
  // 13 is odd, so the pattern runs through all 256 values before it repeats (0, 13, 26, and 4 at
  // index 20), and a lost or swapped piece shows in the comparison.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 13) % 256);
  port.Write(big);
  ASSERT_GT(port.PendingWrite(), 0u) << "the pty took everything; the test shows nothing";
  // Written while a tail is still pending, so it must queue behind that tail and not overtake it.
  port.Write("\rEND\r");
  const std::string expected = big + "\rEND\r";
  std::string got;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (got.size() < expected.size() && std::chrono::steady_clock::now() < end) {
    // Draining and reading take turns: the pty accepts more only once the master has been emptied,
    // and the port sends more only when it is called.
    got += DrainMaster(expected.size() - got.size(), 10);
    port.Read();  // each tick's read pushes the kept tail on
  }
  EXPECT_EQ(got.size(), expected.size());
  // Compared as a bool so that a failure does not print 300000 bytes.
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(port.PendingWrite(), 0u);
}

TEST_F(UartOnPty, LastSerialIndexIsTheLastNodeAndNamedCom200) {
  // 200 entries fill the indexes 0 to 199, and the name counts from one, so 199 becomes COM200.
  // The other entries name no existing node, so opening index 0 must fail.
  std::vector<std::string> nodes(200, "/nonexistent/tty");
  nodes[199] = slavePath;
  SetSerialDeviceNodes(nodes);
  cComPort last, first;
  ASSERT_TRUE(last.Open(199));
  EXPECT_EQ(last.Name(), "COM200");
  EXPECT_EQ(last.Location(), slavePath);
  EXPECT_FALSE(first.Open(0));
}

TEST_F(UartOnPty, IndexBeyondTheNodeListStaysClosed) {
  cComPort port;
  // The fixture's list has one node. The failed open still records the number but gives no name.
  EXPECT_FALSE(port.Open(1));
  EXPECT_EQ(port.PortNumber(), 1);
  EXPECT_EQ(port.Name(), "");
}

}  // namespace uartcomport_test

namespace uartcomport_test {

// The device simulator, on the far side of the pty, sees the rate the port sets (tcgetattr on its side).
TEST(UartWithSimulator, SimulatorSeesTheRateAfterOpenAndAfterEachChange) {
  qvtest::SimProcess sim({"--pty", "--report-baud"});
  ASSERT_TRUE(sim.Ready());
  SetSerialDeviceNodes({sim.PtyPath()});
  std::string line;
  // Taken out of the log here so that the line read after Open is the one Open caused.
  ASSERT_TRUE(sim.ReadLogLine(line, 2000));  // the pty's speed before the port opens
  cComPort port;
  ASSERT_TRUE(port.Open(0));
  ASSERT_TRUE(sim.ReadLogLine(line, 2000));
  EXPECT_EQ(line, "BAUD 19200");
  // Each rate differs from the one before it, starting from 19200, so each call is a real change
  // with a log line of its own.
  for (std::uint32_t baud : {9600u, 115200u, 230400u, 19200u}) {
    port.SetBaudRate(baud);
    ASSERT_TRUE(sim.ReadLogLine(line, 2000)) << baud;
    EXPECT_EQ(line, "BAUD " + std::to_string(baud));
  }
}

}  // namespace uartcomport_test

/*
 * Tests cComPort first against a recording transport, then against the real transport kinds. The
 * fixture installs a factory that logs each requested index in `built` and hands out a transport
 * that writes its calls into `calls`. A test opens a port, drives it and compares those lists. The
 * last test goes to MakeTransport directly, without the fixture's factory.
 */
#include "comm/ports/comport.h"

#include "comm/ports/serialnodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace comport_test {

// A transport that records what the port asks of it.
class cFakeTransport : public cPhysicalComPort {
 public:
  cFakeTransport(int index, bool opens, std::vector<std::string>& calls) : cPhysicalComPort(index), calls(calls) {
    open = opens;
  }
  void SetBaudRate(std::uint32_t baud) override { calls.push_back("baud " + std::to_string(baud)); }
  std::string Read() override {
    calls.push_back("read");
    return "in";
  }
  void Write(const std::string& bytes) override { calls.push_back("write " + bytes); }
  void Flush() override { calls.push_back("flush"); }
  std::string Description() const override { return "fake"; }
  int TimeoutFactor() const override { return 3; }

 private:
  // Belongs to the fixture, so the calls can still be checked after the port has dropped its
  // transport.
  std::vector<std::string>& calls;
};

class ComPort : public testing::Test {
 protected:
  void SetUp() override {
    cComPort::SetTransportFactory([this](int index) {
      built.push_back(index);
      return std::make_unique<cFakeTransport>(index, opens, calls);
    });
  }
  // The installed lambda holds this fixture's address, so it must be replaced before the fixture
  // is destroyed.
  void TearDown() override { cComPort::SetTransportFactory({}); }

  // Looked up when the port opens, so a test has to change it before calling Open.
  bool opens = true;
  std::vector<int> built;
  std::vector<std::string> calls;
};

TEST_F(ComPort, IndexRangesNameThePort) {
  const struct {
    int index;
    const char* name;
  } cases[] = {
      {0, "COM1"}, {1, "COM2"}, {199, "COM200"}, {200, "USB"}, {299, "USB"}, {300, "NET"}, {399, "NET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    cComPort port;
    ASSERT_TRUE(port.Open(c.index));
    EXPECT_EQ(port.Name(), c.name);
    EXPECT_EQ(port.PortNumber(), c.index);
  }
}

TEST_F(ComPort, IndexOutsideEveryRangeBuildsNothing) {
  for (int index : {400, -5, -1, 100000}) {
    SCOPED_TRACE(index);
    cComPort port;
    EXPECT_FALSE(port.Open(index));
    EXPECT_EQ(port.PortNumber(), -1);
    EXPECT_FALSE(port.HasTransport());
  }
  EXPECT_TRUE(built.empty());
}

TEST_F(ComPort, TransportThatDidNotOpenIsDropped) {
  opens = false;
  cComPort port;
  EXPECT_FALSE(port.Open(5));
  // The index is kept although opening failed; an index outside the ranges leaves -1 instead.
  EXPECT_EQ(port.PortNumber(), 5);
  EXPECT_FALSE(port.HasTransport());
  EXPECT_EQ(port.Name(), "");
  EXPECT_EQ(port.Description(), "");
  EXPECT_FALSE(port.IsUsb());
  EXPECT_EQ(port.Read(), "");
  EXPECT_EQ(port.TimeoutFactor(), 1);
  port.Write("x");
  port.SetBaudRate(9600);
  EXPECT_TRUE(calls.empty());
}

TEST_F(ComPort, OperationsReachTheTransportAndReadPushesKeptWritesFirst) {
  cComPort port;
  ASSERT_TRUE(port.Open(300));
  port.Write("abc");
  port.SetBaudRate(115200);
  EXPECT_EQ(port.Read(), "in");
  EXPECT_EQ(port.Description(), "fake");
  EXPECT_EQ(port.TimeoutFactor(), 3);
  // The single Read accounts for both "flush" and "read", in that order, so older output leaves
  // before new input is taken.
  EXPECT_EQ(calls, (std::vector<std::string>{"write abc", "baud 115200", "flush", "read"}));
}

TEST(ComPortReal, RealKindsFollowTheIndexRanges) {
  SetSerialDeviceNodes({});  // never the machine's own ports
  EXPECT_EQ(cComPort::MakeTransport(400), nullptr);
  EXPECT_EQ(cComPort::MakeTransport(-5), nullptr);
  // The result is used without a null check: an index in range yields a transport object even if
  // no device opens behind it.
  EXPECT_TRUE(cComPort::MakeTransport(250)->IsUsb());
  EXPECT_EQ(cComPort::MakeTransport(350)->TimeoutFactor(), 2);
  EXPECT_EQ(cComPort::MakeTransport(10)->TimeoutFactor(), 1);
}

}  // namespace comport_test

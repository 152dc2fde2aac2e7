/*
 * Tests network ports over real loopback TCP connections, and the table that turns an index into a
 * host and port. A cLoopbackPeer listens on a free port and adds itself to the table, so opening
 * its index connects to it; Accept then gives the far end for sending, receiving or closing. Bytes
 * take time to cross, so the tests poll up to a deadline. The table is shared by the whole
 * process, so tests count from its present size instead of assuming it is empty.
 */
#include "comm/ports/netcomport.h"

#include "comm/ports/comport.h"
#include "comm/ports/networkporttable.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace netcomport_test {

using Clock = std::chrono::steady_clock;

long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A listening socket on 127.0.0.1 and the network port index that names it.
class cLoopbackPeer {
 public:
  explicit cLoopbackPeer(int backlog = 4) {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener, backlog);
    // The address was bound with port 0, which lets the system choose a free port; the choice has
    // to be read back.
    socklen_t size = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
    // Computed before adding, because the new entry's place is the current count: with two entries
    // present, the index is 302.
    index = cComPort::firstNetwork + NetworkPortCount();
    AddNetworkPort("127.0.0.1", port);
  }
  ~cLoopbackPeer() {
    if (conn >= 0) ::close(conn);
    ::close(listener);
  }
  bool Accept() {
    // The wait is bounded, so a connection that never comes fails the test instead of hanging it
    // in accept.
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 2000) != 1) return false;
    conn = ::accept(listener, nullptr, nullptr);
    return conn >= 0;
  }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(::send(conn, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  }
  void CloseConnection() {
    ::close(conn);
    // Keeps the destructor from closing the same descriptor number again.
    conn = -1;
  }

  int listener = -1;
  int conn = -1;
  std::uint16_t port = 0;
  int index = 0;
};

// Waits until the port has read `expected` bytes, as the scheduler's ticks would.
std::string ReadPort(cComPort& port, std::size_t expected) {
  std::string got;
  const auto start = Clock::now();
  // On timeout the bytes read so far are returned, and the caller's comparison fails on the short
  // string.
  while (got.size() < expected && MsSince(start) < 2000) {
    got += port.Read();
    if (got.size() < expected) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return got;
}

TEST(NetPort, ConnectsToItsTableEntry) {
  cLoopbackPeer peer;
  cComPort port;
  ASSERT_TRUE(port.Open(peer.index));
  ASSERT_TRUE(peer.Accept());
  EXPECT_EQ(port.Name(), "NET");
  EXPECT_EQ(port.TimeoutFactor(), 2);
  EXPECT_EQ(port.Description(), "");
  EXPECT_FALSE(port.IsUsb());
  EXPECT_EQ(port.Location(), "127.0.0.1:" + std::to_string(peer.port));
  port.SetBaudRate(9600);  // no effect: nothing reaches the peer
  EXPECT_EQ(port.Read(), "");
  port.Write("01O7a\r");
  char buffer[16];
  // The first bytes to arrive are the six of the command, so the baud change sent nothing ahead of
  // them.
  EXPECT_EQ(::recv(peer.conn, buffer, sizeof buffer, 0), 6);
}

TEST(NetPort, EveryWaitingByteIsRead) {
  cLoopbackPeer peer;
  cComPort port;
  ASSERT_TRUE(port.Open(peer.index));
  ASSERT_TRUE(peer.Accept());
  // 127, 128 and 129 surround the size at which the DrainChunks tests see another read become
  // necessary.
  for (std::size_t waiting : {128u, 127u, 129u, 1000u}) {
    SCOPED_TRACE(waiting);
    std::string bytes(waiting, '\0');
    // Counts down from 255, so high values come first, and the longest case covers all 256 values,
    // zero included.
    for (std::size_t i = 0; i < waiting; ++i) bytes[i] = static_cast<char>(255 - i % 256);
    peer.Send(bytes);
    EXPECT_EQ(ReadPort(port, waiting), bytes);
    EXPECT_EQ(port.Read(), "");
  }
}

TEST(NetPort, EntryMissingFromTheTableMakesNoConnection) {
  cLoopbackPeer peer;
  cComPort port;
  // The peer has just added the last entry, so the next index is still in the network range but
  // has no entry.
  EXPECT_FALSE(port.Open(peer.index + 1));
  EXPECT_EQ(port.PortNumber(), peer.index + 1);
  pollfd p{peer.listener, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 50), 0);
}

TEST(NetPort, RefusedConnectFailsAtOnce) {
  int index;
  {
    cLoopbackPeer gone;  // its port number is free again once it closes
    // The table entry outlives the peer, so Open still finds an address, one where nobody listens
    // any more.
    index = gone.index;
  }
  const auto start = Clock::now();
  cComPort port;
  EXPECT_FALSE(port.Open(index));
  EXPECT_LT(MsSince(start), 500);
}

TEST(NetPort, PeerThatNeverCompletesTheHandshakeFailsWithinTheBound) {
  // Even with a backlog of 0, Linux lets a connection into the queue, so the queue has to be
  // filled by hand.
  cLoopbackPeer peer(0);
  // Fill the accept queue; from then on the listener drops every new handshake.
  std::vector<int> fillers;
  for (int i = 0; i < 8; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(peer.port);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.push_back(fd);
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 100) == 0) break;  // this one hangs: the queue is full
  }
  const auto start = Clock::now();
  cComPort port;
  EXPECT_FALSE(port.Open(peer.index));
  const long took = MsSince(start);
  // The lower bound shows that the port really waited and was not refused; both bounds leave slack
  // for timing.
  EXPECT_GE(took, cNetComPort::connectTimeoutMs - 100);
  EXPECT_LE(took, cNetComPort::connectTimeoutMs + 500);
  for (int fd : fillers) ::close(fd);
}

TEST(NetPort, WriteLargerThanTheSocketBufferArrivesWhole) {
  cLoopbackPeer peer;
  cComPort port;
  ASSERT_TRUE(port.Open(peer.index));
  ASSERT_TRUE(peer.Accept());
  std::string big(16 * 1024 * 1024, '\0');
  // This pattern repeats only every 2048 bytes, so a piece lost or moved by another distance
  // changes the result.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 31) >> 3);
  port.Write(big);
  ASSERT_GT(port.PendingWrite(), 0u) << "the socket took everything; the test shows nothing";
  // Written while older bytes are still kept, so it must queue behind them and arrive last.
  port.Write("tail");
  const std::string expected = big + "tail";
  std::string got;
  const auto start = Clock::now();
  // One thread plays both sides: recv makes room and Read refills it. A blocking recv could stop
  // the very reads it waits for.
  while (got.size() < expected.size() && MsSince(start) < 10000) {
    char buffer[65536];
    const ssize_t n = ::recv(peer.conn, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) got.append(buffer, n);
    port.Read();  // each tick's read pushes the kept tail on
  }
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(port.PendingWrite(), 0u);
}

TEST(NetPort, ClosedPeerLeavesAPortThatReadsNothingAndStaysOpen) {
  cLoopbackPeer peer;
  cComPort port;
  ASSERT_TRUE(port.Open(peer.index));
  ASSERT_TRUE(peer.Accept());
  peer.Send("last");
  peer.CloseConnection();
  // Bytes sent before the close must still be delivered.
  EXPECT_EQ(ReadPort(port, 4), "last");
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_EQ(port.Read(), "");
    port.Write("into the void\r");  // no SIGPIPE, nothing piles up
  }
  // Losing the peer does not close the port; the caller sees only empty reads.
  EXPECT_TRUE(port.HasTransport());
  EXPECT_EQ(port.Name(), "NET");
}

TEST(NetworkPortTable, KeepsTheLow16BitsOfTheTcpPort) {
  const cNetworkPortScope ports;
  const int n = NetworkPortCount();
  // 0x12345 is 65536 + 0x2345, so dropping everything above the low 16 bits leaves 0x2345.
  AddNetworkPort("box.local", 0x12345);
  const std::optional<cNetworkPortEntry> entry = NetworkPortEntry(n);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->host, "box.local");
  EXPECT_EQ(entry->tcpPort, 0x2345);
  EXPECT_FALSE(NetworkPortEntry(n + 1));
}

// A scope takes back what was added while it lived, and only that: the entries before it keep their indices.
TEST(NetworkPortTable, AScopeTakesBackItsEntriesOnly) {
  const cNetworkPortScope outer;
  const int n = NetworkPortCount();
  AddNetworkPort("kept", 1);
  {
    const cNetworkPortScope inner;
    AddNetworkPort("a", 2);
    AddNetworkPort("b", 3);
    EXPECT_EQ(NetworkPortCount(), n + 3);
  }
  // The inner scope took back "a" and "b"; "kept" was there before it and remains.
  ASSERT_EQ(NetworkPortCount(), n + 1);
  EXPECT_EQ(NetworkPortEntry(n)->host, "kept");
  AddNetworkPort("next", 4);
  EXPECT_EQ(NetworkPortEntry(n + 1)->host, "next") << "a new entry takes the freed index";
  RemoveNetworkPortsFrom(n + 5);
  EXPECT_EQ(NetworkPortCount(), n + 2) << "nothing beyond the end to drop";
}

}  // namespace netcomport_test

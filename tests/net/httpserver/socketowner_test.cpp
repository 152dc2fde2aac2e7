// The owner of a loopback connection's other end, as the kernel's socket diagnostics tell it and, where they
// cannot be asked, as the socket table tells it: live connections of this process, of a child dropped to
// "nobody", and the ends of clients that are gone, each the same either way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "net/httpserver/socketowner.h"
#include "support/testsupport.h"

namespace socketowner_test {

constexpr uid_t nobody = 65534;

cTcpEndpoint Loopback(std::uint16_t port) { return {htonl(INADDR_LOOPBACK), port}; }

// The ways to the owner: the diagnostics, and the table where opening a netlink socket is refused as a
// container's rules refuse it, or fails as on a kernel without the diagnostics.
struct Way {
  const char* name;
  int refusal;  // 0: the diagnostics are asked
} const ways[] = {{"diagnostics", 0}, {"table, netlink refused", EPERM},
                  {"table, no diagnostics in the kernel", EPROTONOSUPPORT}};

// A listener on 127.0.0.1 and the ends of the connections made to it.
class LoopbackConnection : public ::testing::Test {
 protected:
  void SetUp() override {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port = ntohs(address.sin_port);
  }
  void TearDown() override { close(listener); }

  // A client socket connected from this process, on IPv4 or from an IPv6 socket to the mapped address.
  int Connect(bool mapped = false) const {
    if (mapped) {
      const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in6 address{};
      address.sin6_family = AF_INET6;
      address.sin6_port = htons(port);
      inet_pton(AF_INET6, "::ffff:127.0.0.1", &address.sin6_addr);
      return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 ? fd : -1;
  }
  int Accept() const { return accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }

  // The peer's end of an accepted connection, then its own.
  static std::pair<cTcpEndpoint, cTcpEndpoint> Ends(int accepted) {
    sockaddr_in own{};
    sockaddr_in peer{};
    socklen_t size = sizeof own;
    getsockname(accepted, reinterpret_cast<sockaddr*>(&own), &size);
    size = sizeof peer;
    getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &size);
    return {{peer.sin_addr.s_addr, ntohs(peer.sin_port)}, {own.sin_addr.s_addr, ntohs(own.sin_port)}};
  }

  // The way to the owners as a server on this listener would choose it.
  std::unique_ptr<cSocketOwners> Owners(const Way& way) const {
    const cSocketDiagnosticsRefusal refusal(way.refusal);
    auto owners = std::make_unique<cSocketOwners>(port);
    EXPECT_EQ(owners->AsksDiagnostics(), way.refusal == 0) << way.name << ": " << owners->Way();
    return owners;
  }

  // The owner of the accepted end's peer, asked through the accepted socket and by the ends in each way,
  // which must all agree.
  void ExpectOwner(int accepted, const cPeerOwner& expected, const std::string& name) const {
    for (const Way& way : ways) {
      const std::unique_ptr<cSocketOwners> owners = Owners(way);
      const cPeerOwner owner = owners->PeerOwner(accepted, false);
      EXPECT_EQ(owner.state, expected.state) << name << ", " << way.name << ": " << owner.why;
      if (expected.state == ePeerState::Owned) EXPECT_EQ(owner.uid, expected.uid) << name << ", " << way.name;
    }
    const auto [peerEnd, ownEnd] = Ends(accepted);
    for (const cPeerOwner& owner : {SocketOwnerByDiagnostics(peerEnd, ownEnd),
                                    SocketOwnerInTable(peerEnd, ownEnd, cSocketOwners::tableLines)}) {
      EXPECT_EQ(owner.state, expected.state) << name;
      if (expected.state == ePeerState::Owned) EXPECT_EQ(owner.uid, expected.uid) << name;
    }
  }

  int listener = -1;
  std::uint16_t port = 0;
};

TEST_F(LoopbackConnection, OwnClientsAreThisUsersWhicheverFamilyTheyUse) {
  for (bool mapped : {false, true}) {
    const int client = Connect(mapped);
    ASSERT_GE(client, 0) << mapped;
    const int accepted = Accept();
    ExpectOwner(accepted, {ePeerState::Owned, geteuid(), {}}, mapped ? "mapped" : "IPv4");
    close(client);
    close(accepted);
  }
}

// A client that sent and closed leaves an end that no process holds: whoever it was, it is gone and needs no
// answer.
TEST_F(LoopbackConnection, AClosedClientIsGone) {
  const int client = Connect();
  ASSERT_GE(client, 0);
  const int accepted = Accept();
  ASSERT_EQ(write(client, "x", 1), 1);
  close(client);
  char byte = 0;
  ASSERT_EQ(read(accepted, &byte, 1), 1);
  ExpectOwner(accepted, {ePeerState::Gone, 0, {}}, "closed");
  close(accepted);
}

// The ends of no connection at all: nothing is found, and the kernel's "no such socket" reads as gone.
TEST(SocketOwner, EndsOfNoConnectionAreGone) {
  const cTcpEndpoint nowhere{htonl(INADDR_LOOPBACK), 1};
  const cTcpEndpoint other{htonl(INADDR_LOOPBACK), 2};
  EXPECT_EQ(SocketOwnerByDiagnostics(nowhere, other).state, ePeerState::Gone);
  EXPECT_EQ(SocketOwnerInTable(nowhere, other, cSocketOwners::tableLines).state, ePeerState::Gone);
}

// Without the diagnostics the owner costs a read of the table, which is made only where asked for, stops
// after its bound of lines, and is not made past the share of the time the reads may take: each says what was
// not known, and the time comes back.
TEST_F(LoopbackConnection, WithoutTheDiagnosticsWhatIsNotReadSaysWhy) {
  const int client = Connect();
  ASSERT_GE(client, 0);
  const int accepted = Accept();
  const std::unique_ptr<cSocketOwners> owners = Owners(ways[1]);
  EXPECT_THAT(owners->Way(), ::testing::HasSubstr("socket diagnostics cannot be asked here (Operation not permitted)"));
  EXPECT_THAT(owners->Way(), ::testing::HasSubstr("read from its line of the socket table"));

  const cPeerOwner quick = owners->PeerOwner(accepted, true);
  EXPECT_EQ(quick.state, ePeerState::Unknown);
  EXPECT_EQ(quick.why, "the kernel's socket diagnostics cannot be asked here (Operation not permitted)");

  // The table's first line is its head: one line read finds nothing.
  const auto [peerEnd, ownEnd] = Ends(accepted);
  const cPeerOwner cut = SocketOwnerInTable(peerEnd, ownEnd, 1);
  EXPECT_EQ(cut.state, ePeerState::Unknown);
  EXPECT_EQ(cut.why, "the socket table holds more than 1 sockets, more than are read for one connection");

  // Asked without pause, the reads reach their share of the time within a few seconds at most.
  const qvtest::Deadline spent(20000);
  cPeerOwner owner = owners->PeerOwner(accepted, false);
  while (owner.state == ePeerState::Owned && !spent.Passed()) owner = owners->PeerOwner(accepted, false);
  EXPECT_EQ(owner.state, ePeerState::Unknown);
  EXPECT_EQ(owner.why, "the kernel's socket diagnostics cannot be asked here (Operation not permitted), and the "
                       "socket table was read as often as it may be just now");
  const qvtest::Deadline back(5000);
  while (owner.state != ePeerState::Owned && !back.Passed()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    owner = owners->PeerOwner(accepted, false);
  }
  EXPECT_EQ(owner.state, ePeerState::Owned);
  close(client);
  close(accepted);
}

TEST_F(LoopbackConnection, AClientOfAnotherUserIsThatUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a client as another user";
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0) _exit(3);
    if (Connect() < 0) _exit(4);
    char byte = 1;
    if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) _exit(5);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  const int accepted = Accept();
  ExpectOwner(accepted, {ePeerState::Owned, nobody, {}}, "nobody");
  EXPECT_EQ(write(done[1], &byte, 1), 1);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(accepted);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace socketowner_test

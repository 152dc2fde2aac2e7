// The owner of a loopback connection's other end: lines of the kernel's socket tables, and live connections
// of this process, of a child dropped to "nobody" and of a client that already closed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "net/httpserver/socketowner.h"

namespace socketowner_test {

constexpr uid_t nobody = 65534;

cTcpEndpoint Loopback(std::uint16_t port) { return {htonl(INADDR_LOOPBACK), port}; }

TEST(SocketOwner, TableLinesOfTheVeryConnection) {
  // 3803 is 0EDB, 40000 9C40; the second table holds IPv4 ends of IPv6 sockets.
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0100007F:0EDB 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 1001 1 0 100 0 0 10 0\n"
      "   1: 0100007F:9C40 0100007F:0EDB 01 00000000:00000000 00:00000000 00000000 65534        0 1002 1 0 20 4 30 10 -1\n"
      "   2: 0100007F:9C41 0100007F:0EDB 06 00000000:00000000 03:00000F9D 00000000     0        0 0 3 0\n"
      "   3: 0100007F:0EDB 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        0 1003 1 0 20 4 30 10 -1\n";
  const std::string table6 =
      "  sl  local_address                         remote_address                        st tx_queue rx_queue tr "
      "tm->when retrnsmt   uid  timeout inode\n"
      "   0: 0000000000000000FFFF00000100007F:9C42 0000000000000000FFFF00000100007F:0EDB 01 00000000:00000000 "
      "00:00000000 00000000   500        0 1004 1 0 20 4 30 10 -1\n";
  struct Row {
    const char* name;
    const std::string& table;
    std::uint16_t local, remote;
    std::optional<uid_t> owner;
  } rows[] = {
      {"a client's end", table, 40000, 3803, nobody},
      {"the server's end of the same connection", table, 3803, 40000, 1000},
      {"an end that waits out its close has no owner", table, 40001, 3803, std::nullopt},
      {"the listener is no connection", table, 3803, 0, std::nullopt},
      {"no such connection", table, 40005, 3803, std::nullopt},
      {"an IPv6 socket on mapped addresses", table6, 40002, 3803, 500},
      {"a mapped end is not looked for in the IPv4 lines", table, 40002, 3803, std::nullopt},
  };
  for (const Row& row : rows) {
    const cTcpEndpoint remote = row.remote == 0 ? cTcpEndpoint{} : Loopback(row.remote);
    EXPECT_EQ(FindSocketOwnerInTable(row.table, Loopback(row.local), remote), row.owner) << row.name;
  }
}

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

  // The owner of the accepted end's peer by each way of asking, which must agree.
  struct Owners {
    std::optional<uid_t> peer, diagnostics, tables;
  };
  static Owners Ask(int accepted) {
    sockaddr_in own{};
    sockaddr_in peer{};
    socklen_t size = sizeof own;
    getsockname(accepted, reinterpret_cast<sockaddr*>(&own), &size);
    size = sizeof peer;
    getpeername(accepted, reinterpret_cast<sockaddr*>(&peer), &size);
    const cTcpEndpoint peerEnd{peer.sin_addr.s_addr, ntohs(peer.sin_port)};
    const cTcpEndpoint ownEnd{own.sin_addr.s_addr, ntohs(own.sin_port)};
    return {PeerSocketOwner(accepted), SocketOwnerByDiagnostics(peerEnd, ownEnd), SocketOwnerInTables(peerEnd, ownEnd)};
  }
  static void ExpectOwner(int accepted, std::optional<uid_t> owner, const std::string& name) {
    const Owners owners = Ask(accepted);
    EXPECT_EQ(owners.peer, owner) << name;
    EXPECT_EQ(owners.diagnostics, owner) << name;
    EXPECT_EQ(owners.tables, owner) << name;
  }

  int listener = -1;
  std::uint16_t port = 0;
};

TEST_F(LoopbackConnection, OwnClientsAreThisUsersWhicheverFamilyTheyUse) {
  for (bool mapped : {false, true}) {
    const int client = Connect(mapped);
    ASSERT_GE(client, 0) << mapped;
    const int accepted = Accept();
    ExpectOwner(accepted, geteuid(), mapped ? "mapped" : "IPv4");
    close(client);
    close(accepted);
  }
}

// A client that sent and closed leaves an end that no process holds: whoever it was, it can no longer be told.
TEST_F(LoopbackConnection, AClosedClientHasNoOwner) {
  const int client = Connect();
  ASSERT_GE(client, 0);
  const int accepted = Accept();
  ASSERT_EQ(write(client, "x", 1), 1);
  close(client);
  char byte = 0;
  ASSERT_EQ(read(accepted, &byte, 1), 1);
  ExpectOwner(accepted, std::nullopt, "closed");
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
  ExpectOwner(accepted, nobody, "nobody");
  EXPECT_EQ(write(done[1], &byte, 1), 1);
  int status = -1;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  close(accepted);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

}  // namespace socketowner_test

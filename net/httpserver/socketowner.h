// Who holds the other end of a TCP connection on the loopback: the kernel keeps the owner of every socket,
// and the peer of a connection to 127.0.0.1 is a socket of this machine. It is asked through netlink's
// socket diagnostics, one socket by its exact ends: a lookup in the kernel's hash of connections, whose
// cost does not grow with the number of sockets on the machine, answered within the call.
//
// Where the diagnostics cannot be asked (a container's rules refuse netlink sockets, a kernel built without
// them), the kernel has no other question by the ends of one socket: the owner of a TCP peer shows only in
// the socket table, /proc/net/tcp and tcp6, which holds every socket of the machine (SO_PEERCRED tells
// nothing on TCP). Its line is then read, and only where an answer needs the owner: a command, and a
// connection past the others' share that would stay open. Each read stops at the line sought and after a
// bounded number of lines, and the reads together take a bounded share of the time, so that another
// user's churn, which grows the table, costs the program a bounded amount. Nothing here changes what a
// client has to send.
#pragma once
#include <netinet/in.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

// One end of an IPv4 connection: the address as the socket calls give it (network order), the port in host
// order.
struct cTcpEndpoint {
  in_addr_t address = 0;
  std::uint16_t port = 0;
};

enum class ePeerState {
  Owned,    // a process holds the peer socket: uid says whose
  Gone,     // no process holds it any more (it closed and waits out the close, or is no more)
  Unknown,  // it could not be told: why says what was not known
};

struct cPeerOwner {
  ePeerState state = ePeerState::Unknown;
  uid_t uid = 0;    // when Owned
  std::string why;  // when Unknown: what could not be asked or read, as a refusal tells it
};

// The owner of the socket whose own end is `local` and whose other end is `remote`, asked of the
// diagnostics.
cPeerOwner SocketOwnerByDiagnostics(const cTcpEndpoint& local, const cTcpEndpoint& remote);
// The same, read from the socket tables: at most maxLines lines are read, the IPv4 table first.
cPeerOwner SocketOwnerInTable(const cTcpEndpoint& local, const cTcpEndpoint& remote, std::size_t maxLines);

// The way a server finds the owners of its connections' peers, chosen once when it starts.
class cSocketOwners {
 public:
  // Lines of the socket tables one read looks through at most: a machine in ordinary use has a few hundred
  // sockets, a busy one some thousands. Each line costs about a microsecond and a half.
  static constexpr std::size_t tableLines = 8192;
  // Of every second, the time the reads of the table may take together; a read beyond it is not made.
  static constexpr std::chrono::milliseconds tableTimePerSecond{200};

  // Asks the diagnostics for the listening socket on 127.0.0.1:listenerPort: where they answer, they are
  // asked for every owner; else the table is read.
  explicit cSocketOwners(std::uint16_t listenerPort);
  // The diagnostics alone, unchecked: for a connection that no server started.
  cSocketOwners();

  // The way used, in a line of trace.
  const std::string& Way() const { return way; }
  bool AsksDiagnostics() const { return diagnostics; }

  // The owner of the peer socket of the connected socket fd. quick: only where it costs no more than the
  // diagnostics' question; without them that is Unknown at once.
  cPeerOwner PeerOwner(int fd, bool quick);

 private:
  using Clock = std::chrono::steady_clock;
  cPeerOwner ReadTable(const cTcpEndpoint& local, const cTcpEndpoint& remote);

  bool diagnostics = true;
  bool tableReadable = false;
  std::string way;
  std::string unknownWhy;  // the part of a refusal's reason that says why the table is read
  Clock::duration timeLeft = tableTimePerSecond;
  Clock::time_point lastRefill = Clock::now();
};

// For tests: while one lives, opening a socket of the diagnostics fails with the error, as where a
// container's rules refuse netlink sockets (EPERM) or the kernel has none (EPROTONOSUPPORT).
class cSocketDiagnosticsRefusal {
 public:
  explicit cSocketDiagnosticsRefusal(int error);
  ~cSocketDiagnosticsRefusal();
  cSocketDiagnosticsRefusal(const cSocketDiagnosticsRefusal&) = delete;
  cSocketDiagnosticsRefusal& operator=(const cSocketDiagnosticsRefusal&) = delete;

 private:
  int before;
};

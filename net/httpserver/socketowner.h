// Who holds the other end of a TCP connection on the loopback: the kernel keeps the owner of every socket,
// and the peer of a connection to 127.0.0.1 is a socket of this machine. It is asked through netlink's
// socket diagnostics, one socket by its exact ends: a lookup in the kernel's hash of connections, whose
// cost does not grow with the number of sockets on the machine, answered within the call. The socket tables
// under /proc/net are never read: they hold every socket of the machine, and another user's churn grows them
// without bound. Nothing here changes what a client has to send.
#pragma once
#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>

// One end of an IPv4 connection: the address as the socket calls give it (network order), the port in host
// order.
struct cTcpEndpoint {
  in_addr_t address = 0;
  std::uint16_t port = 0;
};

enum class ePeerState {
  Owned,    // a process holds the peer socket: uid says whose
  Gone,     // no process holds it any more (it closed and waits out the close, or is no more)
  Unknown,  // the diagnostics could not be asked, or the connection is not from this machine
};

struct cPeerOwner {
  ePeerState state = ePeerState::Unknown;
  uid_t uid = 0;  // when Owned
};

// The owner of the peer socket of the connected socket fd.
cPeerOwner PeerSocketOwner(int fd);

// The owner of the socket whose own end is `local` and whose other end is `remote`, with the rules above.
cPeerOwner SocketOwnerByDiagnostics(const cTcpEndpoint& local, const cTcpEndpoint& remote);

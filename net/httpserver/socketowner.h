// Who holds the other end of a TCP connection on the loopback: the kernel keeps the owner of every socket,
// and the peer of a connection to 127.0.0.1 is a socket of this machine. It is asked through netlink's
// socket diagnostics, or, where those cannot be asked, read from the socket tables under /proc/net. Nothing
// here changes what a client has to send.
#pragma once
#include <netinet/in.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

// One end of an IPv4 connection: the address as the socket calls give it (network order), the port in host
// order.
struct cTcpEndpoint {
  in_addr_t address = 0;
  std::uint16_t port = 0;
};

// The user owning the peer socket of the connected socket fd. nullopt unless the peer is a socket of this
// machine that a process still holds: a peer that already closed (its end waits out the close without an
// owner) or a connection from elsewhere has no owner to tell. The diagnostics first, the tables where they
// find nothing.
std::optional<uid_t> PeerSocketOwner(int fd);

// The owner of the socket whose own end is `local` and whose other end is `remote`, with the rules above:
// asked of the socket diagnostics (nullopt too when they cannot be asked), or read from both tables.
std::optional<uid_t> SocketOwnerByDiagnostics(const cTcpEndpoint& local, const cTcpEndpoint& remote);
std::optional<uid_t> SocketOwnerInTables(const cTcpEndpoint& local, const cTcpEndpoint& remote);

// The same, read from the text of
// /proc/net/tcp or /proc/net/tcp6 (whose IPv4 sockets of the IPv6 family stand there with mapped
// addresses). nullopt when no such socket is there, when it is listening, or when no process holds it.
std::optional<uid_t> FindSocketOwnerInTable(const std::string& table, const cTcpEndpoint& local,
                                            const cTcpEndpoint& remote);

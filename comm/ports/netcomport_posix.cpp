/*
 * Opens a non-blocking TCP connection for a network port and moves bytes over it. The constructor
 * looks up the table entry, resolves the host, starts the connect and waits for it; failing at any
 * step leaves fd at -1, on which reads return nothing and WriteSome reports failure. Outgoing
 * bytes pass through backlog, which calls WriteSome to hand them to the socket.
 */
#include "comm/ports/netcomport.h"

#include "comm/ports/networkporttable.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// One IPv4 address of the host, as the socket library resolves it.
bool Resolve(const std::string& host, std::uint16_t port, sockaddr_in& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
  // The first result is taken; the AF_INET hint makes the cast to an IPv4 address valid.
  address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  address.sin_port = htons(port);
  ::freeaddrinfo(found);
  return true;
}

// Waits for a started connect, at most timeoutMs in all; true once it is made.
bool AwaitConnect(int fd, int timeoutMs) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Measured against a fixed deadline, so signals do not lengthen the wait: interrupted after
    // 1000 of 3000 ms, poll gets the remaining 2000.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    // A refused connect ends the poll too; only SO_ERROR tells it from success.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
}

}  // namespace

cNetComPort::cNetComPort(int index) : cPhysicalComPort(index) {
  const int n = index - 300;
  if (n < 0 || n > 99) return;
  const std::optional<cNetworkPortEntry> entry = NetworkPortEntry(n);
  if (!entry) return;
  const std::string host(entry->host.utf8_str());
  location = host + ":" + std::to_string(entry->tcpPort);
  sockaddr_in address{};
  if (!Resolve(host, entry->tcpPort, address)) return;
  fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const int started = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (started == 0 || (errno == EINPROGRESS && AwaitConnect(fd, connectTimeoutMs))) {
    open = true;
    return;
  }
  ::close(fd);
  // Keeps the destructor from closing a descriptor number that may belong to something else by
  // then.
  fd = -1;
}

cNetComPort::~cNetComPort() {
  if (fd >= 0) ::close(fd);
}

std::string cNetComPort::Read() {
  if (fd < 0) return {};
  return DrainChunks([this](char* buffer, std::size_t size) -> long { return ::recv(fd, buffer, size, 0); });
}

// A reset or closed connection cannot take anything again: what is kept is dropped.
long cNetComPort::WriteSome(const char* data, std::size_t size) {
  if (fd < 0) return -1;
  // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which ends the
  // process by default.
  const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  if (n >= 0) return n;
  // Zero means nothing was taken this time and a later flush may succeed; -1 gives up on the
  // connection for writing.
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
}

void cNetComPort::Write(const std::string& bytes) {
  backlog.Write(bytes, [this](const char* d, std::size_t n) { return WriteSome(d, n); });
}

void cNetComPort::Flush() {
  backlog.Flush([this](const char* d, std::size_t n) { return WriteSome(d, n); });
}

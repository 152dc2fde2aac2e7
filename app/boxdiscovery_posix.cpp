/*
 * Sends one fixed query as a UDP datagram, reads at most one datagram back and turns its sender's
 * address into text. A failed socket, address, send or read, or an answer that does not pass the
 * check, gives an empty string.
 */
#include "app/boxdiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace {

constexpr std::array<unsigned char, 4> kQuery = {0x00, 0x00, 0x00, 0xF6};
constexpr std::size_t kAnswerLength = 30;
constexpr std::size_t kPrefixAt = 24;
constexpr unsigned char kPrefixes[][3] = {{0x00, 0x80, 0xA3}, {0x00, 0x20, 0x4A}};

// Closes the socket on every way out.
struct cSocket {
  int fd = -1;
  ~cSocket() {
    if (fd >= 0) close(fd);
  }
};

}  // namespace

bool IsBoxAnswer(const unsigned char* bytes, std::size_t length) {
  // The exact length comes first, so that the compare of bytes 24 to 26 stays inside the datagram.
  if (length != kAnswerLength) return false;
  for (const auto& prefix : kPrefixes) {
    if (std::memcmp(bytes + kPrefixAt, prefix, sizeof prefix) == 0) return true;
  }
  return false;
}

wxString DetectInterfaceBox(const cBoxDiscoveryTarget& target) {
  cSocket s;
  s.fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s.fd < 0) return {};
  const int on = 1;
  timeval wait{};
  wait.tv_sec = target.waitMs / 1000;
  // 1500 ms becomes 1 s and 500000 µs. waitMs must be above 0, since a zero timeout means waiting
  // without end.
  wait.tv_usec = (target.waitMs % 1000) * 1000;
  setsockopt(s.fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  // Without this option the system refuses to send to a broadcast address.
  setsockopt(s.fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(target.port);
  if (inet_pton(AF_INET, target.address, &to.sin_addr) != 1) return {};
  // No route to the link-local net means there is no box to find.
  if (sendto(s.fd, kQuery.data(), kQuery.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) return {};
  // Larger than an answer on purpose: a 30-byte buffer would cut a longer datagram to 30 bytes and
  // let it pass the length check.
  std::array<unsigned char, 1000> answer{};
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  const ssize_t got = recvfrom(s.fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
  if (got < 0 || !IsBoxAnswer(answer.data(), std::size_t(got))) return {};
  const std::uint32_t a = ntohl(from.sin_addr.s_addr);
  return wxString::Format("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
}

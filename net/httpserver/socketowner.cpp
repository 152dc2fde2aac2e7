#include "net/httpserver/socketowner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The kernel's number of the listening state, as the tables and the diagnostics give it.
constexpr unsigned listeningState = 0x0A;

// An end as the tables print it: the address word as it lies in memory, then the port.
std::string TableEnd(const cTcpEndpoint& end, bool mapped) {
  char text[48];
  if (mapped)
    std::snprintf(text, sizeof text, "0000000000000000%08X%08X:%04X", htonl(0xFFFFu), end.address, end.port);
  else
    std::snprintf(text, sizeof text, "%08X:%04X", end.address, end.port);
  return text;
}

// The diagnostics give an IPv6 socket's ends as IPv6 addresses, an IPv4 one in the first word alone.
bool SameAddress(const __be32 (&words)[4], bool mapped, in_addr_t address) {
  if (!mapped) return words[0] == address;
  return words[0] == 0 && words[1] == 0 && words[2] == htonl(0xFFFFu) && words[3] == address;
}

bool SameConnection(const inet_diag_msg& found, const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  const bool mapped = found.idiag_family == AF_INET6;
  return SameAddress(found.id.idiag_src, mapped, local.address) && ntohs(found.id.idiag_sport) == local.port &&
         SameAddress(found.id.idiag_dst, mapped, remote.address) && ntohs(found.id.idiag_dport) == remote.port;
}

}  // namespace

std::optional<uid_t> SocketOwnerByDiagnostics(const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  const int link = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (link < 0) return std::nullopt;
  struct {
    nlmsghdr head;
    inet_diag_req_v2 request;
  } question{};
  question.head.nlmsg_len = sizeof question;
  question.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  question.head.nlmsg_flags = NLM_F_REQUEST;  // one socket by its four-tuple, not a dump of them all
  // An IPv6 socket on a mapped address is found by its IPv4 ends too.
  question.request.sdiag_family = AF_INET;
  question.request.sdiag_protocol = IPPROTO_TCP;
  question.request.idiag_states = ~0u;
  question.request.id.idiag_src[0] = local.address;
  question.request.id.idiag_sport = htons(local.port);
  question.request.id.idiag_dst[0] = remote.address;
  question.request.id.idiag_dport = htons(remote.port);
  question.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  question.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  sockaddr_nl kernel{};
  kernel.nl_family = AF_NETLINK;
  std::optional<uid_t> owner;
  if (sendto(link, &question, sizeof question, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof question)) {
    alignas(nlmsghdr) char answer[8192];
    // The kernel answers within the send: nothing is waited for on the GUI thread.
    const ssize_t n = recv(link, answer, sizeof answer, MSG_DONTWAIT);
    const auto* head = reinterpret_cast<const nlmsghdr*>(answer);
    if (n > 0 && NLMSG_OK(head, static_cast<unsigned>(n)) && head->nlmsg_type == SOCK_DIAG_BY_FAMILY &&
        head->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg))) {
      const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(head));
      // The lookup falls back on listeners: only the very connection counts.
      if (found->idiag_state != listeningState && SameConnection(*found, local, remote) && found->idiag_inode != 0)
        owner = found->idiag_uid;
    }
  }
  close(link);
  return owner;
}

std::optional<uid_t> SocketOwnerInTables(const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    if (std::optional<uid_t> owner = FindSocketOwnerInTable(text.str(), local, remote)) return owner;
  }
  return std::nullopt;
}

std::optional<uid_t> FindSocketOwnerInTable(const std::string& table, const cTcpEndpoint& local,
                                            const cTcpEndpoint& remote) {
  std::istringstream lines(table);
  std::string line;
  std::getline(lines, line);  // the column titles
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::vector<std::string> field;
    for (std::string word; field.size() < 10 && fields >> word;) field.push_back(word);
    // sl, local, remote, state, queues, timer, retransmits, uid, time-outs, inode
    if (field.size() < 10) continue;
    const bool mapped = field[1].size() > 13;
    if (field[1] != TableEnd(local, mapped) || field[2] != TableEnd(remote, mapped)) continue;
    if (std::strtoul(field[3].c_str(), nullptr, 16) == listeningState || field[9] == "0") return std::nullopt;
    return static_cast<uid_t>(std::strtoul(field[7].c_str(), nullptr, 10));
  }
  return std::nullopt;
}

std::optional<uid_t> PeerSocketOwner(int fd) {
  sockaddr_in own{};
  sockaddr_in peer{};
  socklen_t ownSize = sizeof own;
  socklen_t peerSize = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || own.sin_family != AF_INET ||
      peer.sin_family != AF_INET)
    return std::nullopt;
  // The peer's own end is this connection's other end.
  const cTcpEndpoint peerEnd{peer.sin_addr.s_addr, ntohs(peer.sin_port)};
  const cTcpEndpoint ownEnd{own.sin_addr.s_addr, ntohs(own.sin_port)};
  if (std::optional<uid_t> owner = SocketOwnerByDiagnostics(peerEnd, ownEnd)) return owner;
  return SocketOwnerInTables(peerEnd, ownEnd);
}

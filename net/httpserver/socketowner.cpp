#include "net/httpserver/socketowner.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The kernel's number of the listening state, as the diagnostics give it.
constexpr unsigned listeningState = 0x0A;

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

// What one answer of the diagnostics says. The kernel tells "no such socket" as an error: a connection's
// peer that no longer exists, at all or in any state, is gone.
cPeerOwner Told(const nlmsghdr& head, const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  if (head.nlmsg_type == NLMSG_ERROR && head.nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr))) {
    const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(&head));
    if (error->error == -ENOENT) return {ePeerState::Gone};
    return {};
  }
  if (head.nlmsg_type != SOCK_DIAG_BY_FAMILY || head.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return {};
  const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(&head));
  // The lookup falls back on listeners: only the very connection counts. An end that waits out its close
  // has no inode: no process holds it.
  if (found->idiag_state == listeningState || !SameConnection(*found, local, remote) || found->idiag_inode == 0)
    return {ePeerState::Gone};
  return {ePeerState::Owned, found->idiag_uid};
}

}  // namespace

cPeerOwner SocketOwnerByDiagnostics(const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  const int link = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (link < 0) return {};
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
  cPeerOwner owner;
  if (sendto(link, &question, sizeof question, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof question)) {
    alignas(nlmsghdr) char answer[8192];
    // The kernel answers within the send: nothing is waited for on the GUI thread.
    const ssize_t n = recv(link, answer, sizeof answer, MSG_DONTWAIT);
    const auto* head = reinterpret_cast<const nlmsghdr*>(answer);
    if (n > 0 && NLMSG_OK(head, static_cast<unsigned>(n))) owner = Told(*head, local, remote);
  }
  close(link);
  return owner;
}

cPeerOwner PeerSocketOwner(int fd) {
  sockaddr_in own{};
  sockaddr_in peer{};
  socklen_t ownSize = sizeof own;
  socklen_t peerSize = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || own.sin_family != AF_INET ||
      peer.sin_family != AF_INET)
    return {};
  // The peer's own end is this connection's other end.
  const cTcpEndpoint peerEnd{peer.sin_addr.s_addr, ntohs(peer.sin_port)};
  const cTcpEndpoint ownEnd{own.sin_addr.s_addr, ntohs(own.sin_port)};
  const cPeerOwner owner = SocketOwnerByDiagnostics(peerEnd, ownEnd);
  // "No such socket" is the answer of a kernel without the diagnostics of TCP too: the peer is gone only
  // where this end, which is certainly there, is found.
  if (owner.state == ePeerState::Gone && SocketOwnerByDiagnostics(ownEnd, peerEnd).state != ePeerState::Owned)
    return {};
  return owner;
}

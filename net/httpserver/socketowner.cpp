#include "net/httpserver/socketowner.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The kernel's number of the listening state, as the diagnostics and the tables give it.
constexpr unsigned listeningState = 0x0A;

// The error that opening a socket of the diagnostics fails with, 0 while they are asked as they are.
int refusedWith = 0;

int OpenDiagnostics() {
  if (refusedWith != 0) {
    errno = refusedWith;
    return -1;
  }
  return socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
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

// One answer of the diagnostics: the socket found, or the error of the question (the kernel's "no such
// socket" included).
struct cDiagnosticsAnswer {
  int error = 0;
  inet_diag_msg found{};
};

cDiagnosticsAnswer AskDiagnostics(const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  const int link = OpenDiagnostics();
  if (link < 0) return {errno != 0 ? errno : EPROTONOSUPPORT};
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
  cDiagnosticsAnswer answer{EIO};
  if (sendto(link, &question, sizeof question, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
      static_cast<ssize_t>(sizeof question)) {
    alignas(nlmsghdr) char bytes[8192];
    // The kernel answers within the send: nothing is waited for on the GUI thread.
    const ssize_t n = recv(link, bytes, sizeof bytes, MSG_DONTWAIT);
    const auto* head = reinterpret_cast<const nlmsghdr*>(bytes);
    if (n > 0 && NLMSG_OK(head, static_cast<unsigned>(n))) {
      if (head->nlmsg_type == NLMSG_ERROR && head->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)))
        answer.error = -static_cast<const nlmsgerr*>(NLMSG_DATA(head))->error;
      else if (head->nlmsg_type == SOCK_DIAG_BY_FAMILY && head->nlmsg_len >= NLMSG_LENGTH(sizeof(inet_diag_msg)))
        answer = {0, *static_cast<const inet_diag_msg*>(NLMSG_DATA(head))};
    }
  } else {
    answer.error = errno;
  }
  close(link);
  return answer;
}

// An owner that cannot be told, and why.
cPeerOwner NotKnown(std::string why) { return {ePeerState::Unknown, 0, std::move(why)}; }
cPeerOwner Gone() { return {ePeerState::Gone, 0, {}}; }
cPeerOwner OwnedBy(uid_t uid) { return {ePeerState::Owned, uid, {}}; }

// One line of a socket table, from the kernel's format: "sl: local:port remote:port state ... uid timeout
// inode ...", addresses as the hexadecimal words of the address as it lies in memory, ports in hexadecimal.
// Ends that wait out their close show uid 0 and inode 0.
struct cTableLine {
  unsigned state = 0;
  unsigned long uid = 0;
  unsigned long inode = 0;
};

// The ends as the table writes them at the start of a line, after its number.
std::string TableEnds(const cTcpEndpoint& local, const cTcpEndpoint& remote, bool mapped) {
  char text[128];
  const unsigned mark = htonl(0xFFFFu);
  if (mapped)
    std::snprintf(text, sizeof text, "0000000000000000%08X%08X:%04X 0000000000000000%08X%08X:%04X ",
                  mark, static_cast<unsigned>(local.address), local.port, mark, static_cast<unsigned>(remote.address),
                  remote.port);
  else
    std::snprintf(text, sizeof text, "%08X:%04X %08X:%04X ", static_cast<unsigned>(local.address), local.port,
                  static_cast<unsigned>(remote.address), remote.port);
  return text;
}

// The fields after the ends: the state, then tx:rx, tr:when and retransmits, then uid, time-out and inode.
bool ReadTableFields(std::string_view rest, cTableLine& line) {
  const std::string fields(rest.substr(0, 160));
  unsigned long skipped = 0;
  unsigned state = 0;
  unsigned long uid = 0, inode = 0;
  long timeout = 0;
  if (std::sscanf(fields.c_str(), "%X %lX:%lX %lX:%lX %lX %lu %ld %lu", &state, &skipped, &skipped, &skipped,
                  &skipped, &skipped, &uid, &timeout, &inode) != 9)
    return false;
  line = {state, uid, inode};
  return true;
}

enum class eScan { Found, NotThere, TooLong, Unreadable };

// Reads the table up to the line of the ends, within the lines left (the count goes down by those read).
eScan ScanTable(const char* path, const std::string& ends, std::size_t& linesLeft, cTableLine& found, int& error) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    // A machine without IPv6 has no table of it, and then no such sockets.
    return error == ENOENT && std::strstr(path, "tcp6") != nullptr ? eScan::NotThere : eScan::Unreadable;
  }
  static thread_local char chunk[64 * 1024];
  std::size_t kept = 0;  // the start of a line the last read cut
  eScan result = eScan::NotThere;
  for (;;) {
    const ssize_t n = read(fd, chunk + kept, sizeof chunk - kept);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) {
        error = errno;
        result = eScan::Unreadable;
      }
      break;
    }
    const std::size_t size = kept + static_cast<std::size_t>(n);
    std::size_t at = 0;
    bool done = false;
    while (!done) {
      const void* end = std::memchr(chunk + at, '\n', size - at);
      if (end == nullptr) break;
      const std::size_t lineEnd = static_cast<const char*>(end) - chunk;
      const std::string_view line(chunk + at, lineEnd - at);
      at = lineEnd + 1;
      if (linesLeft == 0) {
        result = eScan::TooLong;
        done = true;
        break;
      }
      --linesLeft;
      const std::size_t colon = line.find(": ");
      if (colon == std::string_view::npos) continue;
      const std::string_view rest = line.substr(colon + 2);
      if (rest.substr(0, ends.size()) != ends) continue;
      result = ReadTableFields(rest.substr(ends.size()), found) ? eScan::Found : eScan::Unreadable;
      if (result == eScan::Unreadable) error = EBADMSG;
      done = true;
    }
    if (done) break;
    kept = size - at;
    // A line longer than the chunk is no line of this table.
    if (kept == sizeof chunk) {
      error = EBADMSG;
      result = eScan::Unreadable;
      break;
    }
    std::memmove(chunk, chunk + at, kept);
  }
  close(fd);
  return result;
}

}  // namespace

cPeerOwner SocketOwnerByDiagnostics(const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  const cDiagnosticsAnswer answer = AskDiagnostics(local, remote);
  // The kernel tells "no such socket" as an error: a connection's peer that no longer exists, at all or in
  // any state, is gone.
  if (answer.error == ENOENT) return Gone();
  if (answer.error != 0)
    return NotKnown(std::string("the kernel's socket diagnostics gave no answer (") + std::strerror(answer.error) +
                    ")");
  const inet_diag_msg& found = answer.found;
  // The lookup falls back on listeners: only the very connection counts. An end that waits out its close
  // has no inode: no process holds it.
  if (found.idiag_state == listeningState || !SameConnection(found, local, remote) || found.idiag_inode == 0)
    return Gone();
  return OwnedBy(found.idiag_uid);
}

cPeerOwner SocketOwnerInTable(const cTcpEndpoint& local, const cTcpEndpoint& remote, std::size_t maxLines) {
  std::size_t linesLeft = maxLines;
  for (const bool mapped : {false, true}) {
    const char* path = mapped ? "/proc/net/tcp6" : "/proc/net/tcp";
    cTableLine line;
    int error = 0;
    switch (ScanTable(path, TableEnds(local, remote, mapped), linesLeft, line, error)) {
      case eScan::Found:
        // An end that waits out its close, or that no process holds any more, has no inode.
        if (line.inode == 0) return Gone();
        return OwnedBy(static_cast<uid_t>(line.uid));
      case eScan::NotThere: break;
      case eScan::TooLong:
        return NotKnown("the socket table holds more than " + std::to_string(maxLines) +
                        " sockets, more than are read for one connection");
      case eScan::Unreadable:
        return NotKnown(std::string("the socket table cannot be read (") + path + ": " + std::strerror(error) + ")");
    }
  }
  // Neither table has it: a socket closed and freed, as the diagnostics' "no such socket".
  return Gone();
}

cSocketOwners::cSocketOwners() : way("the owners of connections are asked of the kernel's socket diagnostics") {}

cSocketOwners::cSocketOwners(std::uint16_t listenerPort) : cSocketOwners() {
  // The listener itself, which is certainly there, is the question that shows whether the diagnostics can
  // be asked and know TCP sockets.
  const cTcpEndpoint listener{htonl(INADDR_LOOPBACK), listenerPort};
  const cDiagnosticsAnswer answer = AskDiagnostics(listener, {});
  if (answer.error == 0 && answer.found.idiag_state == listeningState) return;
  diagnostics = false;
  const std::string failure =
      answer.error == ENOENT ? std::string("they do not know TCP sockets")
                             : std::string(std::strerror(answer.error != 0 ? answer.error : EPROTO));
  const cPeerOwner own = SocketOwnerInTable(listener, {}, tableLines);
  tableReadable = own.state == ePeerState::Owned;
  unknownWhy = "the kernel's socket diagnostics cannot be asked here (" + failure + ")";
  if (tableReadable) {
    way = unknownWhy + "; the owner of a connection is read from its line of the socket table (/proc/net/tcp), "
                       "for commands and for connections past other users' share that would stay open";
  } else {
    unknownWhy += ", nor can the socket table be read";
    way = unknownWhy + " (" + (own.why.empty() ? std::string("the listener is not in it") : own.why) +
          "); the owners of connections are not known: no command is taken, and past other users' share only "
          "requests answered at once are served";
  }
}

cPeerOwner cSocketOwners::ReadTable(const cTcpEndpoint& local, const cTcpEndpoint& remote) {
  if (!tableReadable) return NotKnown(unknownWhy);
  const Clock::time_point start = Clock::now();
  // The time of the reads comes back at its share of the clock, up to a second's worth.
  const Clock::duration since = std::min<Clock::duration>(start - lastRefill, std::chrono::seconds(1));
  timeLeft = std::min<Clock::duration>(tableTimePerSecond, timeLeft + since * tableTimePerSecond.count() / 1000);
  lastRefill = start;
  if (timeLeft <= Clock::duration::zero())
    return NotKnown(unknownWhy + ", and the socket table was read as often as it may be just now");
  cPeerOwner owner = SocketOwnerInTable(local, remote, tableLines);
  timeLeft -= Clock::now() - start;
  if (owner.state == ePeerState::Unknown) owner.why = unknownWhy + ", and " + owner.why;
  return owner;
}

cPeerOwner cSocketOwners::PeerOwner(int fd, bool quick) {
  sockaddr_in own{};
  sockaddr_in peer{};
  socklen_t ownSize = sizeof own;
  socklen_t peerSize = sizeof peer;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0 ||
      getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 || own.sin_family != AF_INET ||
      peer.sin_family != AF_INET)
    return NotKnown("the connecting socket is no IPv4 socket of this machine");
  // The peer's own end is this connection's other end.
  const cTcpEndpoint peerEnd{peer.sin_addr.s_addr, ntohs(peer.sin_port)};
  const cTcpEndpoint ownEnd{own.sin_addr.s_addr, ntohs(own.sin_port)};
  if (!diagnostics) return quick ? NotKnown(unknownWhy) : ReadTable(peerEnd, ownEnd);
  const cPeerOwner owner = SocketOwnerByDiagnostics(peerEnd, ownEnd);
  // "No such socket" is the answer of a kernel without the diagnostics of TCP too: the peer is gone only
  // where this end, which is certainly there, is found.
  if (owner.state == ePeerState::Gone && SocketOwnerByDiagnostics(ownEnd, peerEnd).state != ePeerState::Owned)
    return NotKnown("the kernel's socket diagnostics do not find the connection");
  return owner;
}

cSocketDiagnosticsRefusal::cSocketDiagnosticsRefusal(int error) : before(refusedWith) { refusedWith = error; }

cSocketDiagnosticsRefusal::~cSocketDiagnosticsRefusal() { refusedWith = before; }

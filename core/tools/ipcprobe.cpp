#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <wx/log.h>
#include <wx/sckipc.h>

#include "core/tools/ipcpeerwatch.h"
#include "core/tools/ipcprotocol.h"
#include "core/tools/ipcsocketpath.h"

bool IpcServiceAnswers(const wxString& socketPath) {
  // A refused connection is the normal answer and must not reach the user as a log message.
  wxLogNull quiet;
  cQuietAsserts quietAsserts;
  // A first instance that is stopped takes the connection but never answers the handshake.
  cPeerWatch watch(socketPath);
  wxTCPClient client;
  wxConnectionBase* connection = client.MakeConnection("localhost", socketPath, "App");
  if (connection == nullptr) return false;
  connection->Disconnect();
  delete connection;
  return true;
}

namespace {

class cSocketFile {
 public:
  cSocketFile() : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~cSocketFile() {
    if (fd >= 0) ::close(fd);
  }
  cSocketFile(const cSocketFile&) = delete;
  cSocketFile& operator=(const cSocketFile&) = delete;
  int fd;
};

// Waits for the events until the deadline; false when the time ran out.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

IpcProbeResult ProbeIpcService(const wxString& socketPath, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  const std::string path = socketPath.utf8_string();
  sockaddr_un address{};
  if (path.empty() || path.size() >= sizeof address.sun_path) return IpcProbeResult::nobody;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  cSocketFile socketFile;
  const int fd = socketFile.fd;
  if (fd < 0) return IpcProbeResult::nobody;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A listener whose queue is full has stopped taking connections: it runs, but does not answer.
    if (errno == EAGAIN) return IpcProbeResult::noAnswer;
    if (errno != EINPROGRESS) return IpcProbeResult::nobody;
    if (!WaitFor(fd, POLLOUT, deadline)) return IpcProbeResult::noAnswer;
    int failure = 0;
    socklen_t size = sizeof failure;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 || failure != 0) return IpcProbeResult::nobody;
  }
  // IPC_CONNECT, then the topic as a 32-bit little-endian length and its bytes.
  const std::string topic = "App";
  std::string request(1, static_cast<char>(ipcConnect));
  for (int shift = 0; shift < 32; shift += 8) request += static_cast<char>((topic.size() >> shift) & 0xFF);
  request += topic;
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size()))
    return IpcProbeResult::nobody;
  if (!WaitFor(fd, POLLIN, deadline)) return IpcProbeResult::noAnswer;
  unsigned char reply = 0;
  if (::recv(fd, &reply, 1, 0) != 1) return IpcProbeResult::nobody;
  if (reply == ipcConnect) {
    const char bye = static_cast<char>(ipcDisconnect);
    ::send(fd, &bye, 1, MSG_NOSIGNAL);
  }
  return reply == ipcConnect || reply == ipcFail ? IpcProbeResult::answers : IpcProbeResult::nobody;
}

#include "core/tools/privateipcserver.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <wx/log.h>
#include <wx/socket.h>

#include "core/tools/ipcsocketpath.h"
#include "core/tools/traceline.h"

namespace {

void TraceRefusal(const wxString& path, const char* why) {
  WriteTraceLine("IPC: " + path.utf8_string() + ": " + why + "; running without the service");
}

}  // namespace

std::string cPrivateIpcServer::BoundPath() const {
  if (m_server == nullptr) return {};
  sockaddr_un address{};
  socklen_t size = sizeof(address);
  if (getsockname(m_server->GetSocket(), reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      address.sun_family != AF_UNIX || size <= offsetof(sockaddr_un, sun_path))
    return {};
  const size_t named = std::min<size_t>(size, sizeof(address)) - offsetof(sockaddr_un, sun_path);
  // An abstract address starts with a NUL and so reads as "".
  return std::string(address.sun_path, strnlen(address.sun_path, named));
}

bool cPrivateIpcServer::Listen(const wxString& path) {
  if (!FitsSocketAddress(path)) {
    TraceRefusal(path, "the path is too long for a socket");
    return false;
  }
  {
    wxLogNull quiet;
    if (!Create(path)) {
      TraceRefusal(path, "cannot listen");
      return false;
    }
  }
  if (BoundPath() != std::string(path.fn_str())) {
    TraceRefusal(path, "the socket is bound to another address");
    return false;
  }
  if (chmod(path.fn_str(), 0600) != 0) {
    TraceRefusal(path, "the socket cannot be made private");
    return false;
  }
  return true;
}

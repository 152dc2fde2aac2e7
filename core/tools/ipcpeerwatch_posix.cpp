/*
 * Ends an overlong conversation from inside the event loop: the constructor makes sure a loop is
 * active and starts a one-shot timer, and Notify then searches the process's own descriptors for
 * sockets whose peer has the watched path.
 */
#include "core/tools/ipcpeerwatch.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <wx/app.h>
#include <wx/apptrait.h>

namespace {

void IgnoreAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

}  // namespace

cPeerWatch::cPeerWatch(const wxString& path) : path(path.utf8_string()) {
  if (wxEventLoopBase::GetActive() == nullptr) {
    ownLoop.reset(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    activator = std::make_unique<wxEventLoopActivator>(ownLoop.get());
  }
  StartOnce(kIpcPeerWaitMs);
}

// The activator is declared after ownLoop and so goes first, while the loop it refers to still
// exists.
cPeerWatch::~cPeerWatch() { Stop(); }

void cPeerWatch::Notify() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_un peer{};
    socklen_t size = sizeof(peer);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX) continue;
    // The reported size may exceed the buffer, and the path may lack a NUL, so both bounds are
    // needed.
    const size_t named = std::min<size_t>(size, sizeof(peer)) - offsetof(sockaddr_un, sun_path);
    const size_t length = strnlen(peer.sun_path, named);
    // Only shut down, not closed: the descriptor stays with its owner.
    if (std::string(peer.sun_path, length) == path) shutdown(fd, SHUT_RDWR);
  }
}

cQuietAsserts::cQuietAsserts() : previous(wxSetAssertHandler(IgnoreAssert)) {}

cQuietAsserts::~cQuietAsserts() { wxSetAssertHandler(previous); }

#include "engine/commands/systemipc.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/log.h>
#include <wx/sckipc.h>
#include <wx/timer.h>

#include "core/tools/codepage.h"
#include "core/tools/ipcsocketpath.h"

namespace systemipc {

constexpr int kPeerWaitMs = 3000;

// The library waits minutes for each answer, running the event loop meanwhile, and offers no way to shorten
// the wait of its connection handshake. The watch runs on that loop: when the conversation has not ended in
// time it shuts down the sockets connected to the service's path, and every wait of the library ends at once
// as on a lost connection.
class cPeerWatch : public wxTimer {
 public:
  explicit cPeerWatch(const wxString& path) : path(path.utf8_string()) {
    if (wxEventLoopBase::GetActive() == nullptr) {
      ownLoop.reset(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
      activator = std::make_unique<wxEventLoopActivator>(ownLoop.get());
    }
    StartOnce(kPeerWaitMs);
  }
  ~cPeerWatch() override { Stop(); }
  cPeerWatch(const cPeerWatch&) = delete;
  cPeerWatch& operator=(const cPeerWatch&) = delete;

  void Notify() override {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
      const int fd = std::atoi(entry.path().filename().c_str());
      sockaddr_un peer{};
      socklen_t size = sizeof(peer);
      if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sun_family != AF_UNIX) continue;
      const size_t named = std::min<size_t>(size, sizeof(peer)) - offsetof(sockaddr_un, sun_path);
      const size_t length = strnlen(peer.sun_path, named);
      if (std::string(peer.sun_path, length) == path) shutdown(fd, SHUT_RDWR);
    }
  }

 private:
  std::string path;
  std::unique_ptr<wxEventLoopBase> ownLoop;
  std::unique_ptr<wxEventLoopActivator> activator;
};

// The library asserts on a peer's empty answer; in the program that would be a dialog about another program.
void IgnoreAssert(const wxString&, int, const wxString&, const wxString&, const wxString&) {}

class cQuietAsserts {
 public:
  cQuietAsserts() : previous(wxSetAssertHandler(IgnoreAssert)) {}
  ~cQuietAsserts() { wxSetAssertHandler(previous); }
  cQuietAsserts(const cQuietAsserts&) = delete;
  cQuietAsserts& operator=(const cQuietAsserts&) = delete;

 private:
  wxAssertHandler_t previous;
};

// One conversation with the service on a topic, ended with the object; no connection when nobody answers.
class cConversation {
 public:
  cConversation(const wxString& service, const wxString& topic) : path(IpcSocketPath(service)), watch(path) {
    if (!path.empty()) connection.reset(client.MakeConnection("", path, topic));
  }
  ~cConversation() {
    if (connection) connection->Disconnect();
  }
  cConversation(const cConversation&) = delete;
  cConversation& operator=(const cConversation&) = delete;

  wxConnectionBase* operator->() const { return connection.get(); }
  explicit operator bool() const { return connection != nullptr; }

 private:
  // A missing or refusing service is an answer, not a fault for the user's log.
  wxLogNull quiet;
  cQuietAsserts quietAsserts;
  wxString path;
  cPeerWatch watch;
  wxTCPClient client;
  std::unique_ptr<wxConnectionBase> connection;
};

}  // namespace systemipc

std::optional<wxString> IpcRequest(const wxString& service, const wxString& topic, const wxString& item) {
  systemipc::cConversation conversation(service, topic);
  if (!conversation) return std::nullopt;
  size_t size = 0;
  const void* data = conversation->Request(item, &size, wxIPC_TEXT);
  if (data == nullptr) return std::nullopt;
  std::string bytes(static_cast<const char*>(data), size);
  if (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
  return BytesToText(bytes);
}

bool IpcExecute(const wxString& service, const wxString& topic, const wxString& command) {
  systemipc::cConversation conversation(service, topic);
  return conversation && conversation->Execute(command);
}

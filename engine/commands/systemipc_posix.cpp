#include "engine/commands/systemipc.h"

#include <memory>
#include <string>
#include <wx/log.h>
#include <wx/sckipc.h>

#include "core/tools/codepage.h"
#include "core/tools/ipcpeerwatch.h"
#include "core/tools/ipcsocketpath.h"

namespace systemipc {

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

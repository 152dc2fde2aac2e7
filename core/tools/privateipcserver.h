// A server of the window library's IPC protocol on a Unix-domain socket that only the user may reach. It
// speaks what the library's clients speak (connect on a topic, execute, request, poke, advise loops), but
// reads without waiting and refuses any message over kMaxIpcMessage before it takes memory for it: a client
// that claims a huge message or sends it slowly loses its connection and holds nobody else.
#pragma once
#include <sys/stat.h>

#include <wx/event.h>
#include <wx/ipcbase.h>
#include <wx/socket.h>
#include <wx/string.h>

#include <cstddef>
#include <string>
#include <vector>

// Far more than a batch line needs.
inline constexpr std::size_t kMaxIpcMessage = 1024 * 1024;

class cPrivateIpcServer;

// One client's conversation on its topic. The base serves nothing: every execute, request and advise fails.
class cIpcConversation {
 public:
  cIpcConversation() = default;
  // Leaves the server's list and closes the connection without a word to the client.
  virtual ~cIpcConversation();
  cIpcConversation(const cIpcConversation&) = delete;
  cIpcConversation& operator=(const cIpcConversation&) = delete;

  virtual bool OnExecute(const wxString& topic, const void* data, size_t size, wxIPCFormat format);
  // The answer's bytes (kept by the conversation until the next call) and their count, or null for none.
  virtual const void* OnRequest(const wxString& topic, const wxString& item, size_t* size, wxIPCFormat format);
  virtual bool OnPoke(const wxString& topic, const wxString& item, const void* data, size_t size,
                      wxIPCFormat format);
  virtual bool OnStartAdvise(const wxString& topic, const wxString& item);
  virtual bool OnStopAdvise(const wxString& topic, const wxString& item);
  // The client went away or the server ended the conversation: by default the conversation deletes itself.
  virtual void OnDisconnect();

  // Sends the item's new data to the client; false when the conversation has no connection.
  bool Advise(const wxString& item, const void* data, size_t size, wxIPCFormat format);
  // Tells the client that the conversation ends and closes the connection.
  void Disconnect();

 private:
  friend class cPrivateIpcServer;
  void Send(const std::string& bytes);

  cPrivateIpcServer* server = nullptr;  // null once the connection is gone
  wxSocketBase* socket = nullptr;       // the server's, while the connection lives
  wxString topic;
};

class cPrivateIpcServer : public wxEvtHandler {
 public:
  cPrivateIpcServer();
  // Ends every conversation, the last first, and removes the socket file when it is still the one it made.
  ~cPrivateIpcServer() override;
  cPrivateIpcServer(const cPrivateIpcServer&) = delete;
  cPrivateIpcServer& operator=(const cPrivateIpcServer&) = delete;

  // Listens at path (made by IpcSocketPath, in a folder only the user may enter); a stale socket there is
  // replaced, anything else is left. False, with the reason in the trace, when the path does not fit a socket
  // address, when it cannot listen there, when the socket is bound to another address than the path, or when
  // the socket file cannot be made the user's alone.
  bool Listen(const wxString& path);

  // The address the socket is bound to, as getsockname gives it: a path, "" when nameless or not listening.
  std::string BoundPath() const;

  size_t ConversationCount() const { return conversations.size(); }

 protected:
  // A new conversation on the topic, owned by the server from then on; null refuses the topic.
  virtual cIpcConversation* OnAcceptConnection(const wxString& topic) = 0;
  // Deletes every conversation, the last first; a derived server calls it before its own parts go.
  void EndConversations();

 private:
  friend class cIpcConversation;
  struct cPeer;  // a connection and what it has sent that is not yet a whole message

  void OnServerEvent(wxSocketEvent& event);
  void OnPeerEvent(wxSocketEvent& event);
  // Handles the whole messages at the start of the peer's bytes; false when the peer must be dropped.
  bool HandleMessages(cPeer& peer);
  void Drop(cPeer* peer);
  cPeer* PeerOf(wxSocketBase* socket);
  void Forget(cIpcConversation* conversation);

  wxSocketServer* listener = nullptr;
  wxString socketPath;
  struct stat socketFile {};  // the socket file as it was made; only that one is removed
  std::vector<cPeer*> peers;  // owned
  cPeer* busy = nullptr;      // the peer whose messages are being handled
  std::vector<cIpcConversation*> conversations;  // owned
};

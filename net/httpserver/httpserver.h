// The local HTTP server on 127.0.0.1: every accepted connection answers one request and is closed, or turns
// into a WebSocket after its handshake and stays open. What a path means is the data provider's business.
// Everything runs on the GUI thread from the socket events of the event loop.
#pragma once
#include <wx/event.h>
#include <wx/socket.h>

#include <set>
#include <string>

#include "comm/ports/nonblockingio.h"
#include "core/commandprocessor.h"
#include "net/httpserver/httpmessage.h"

class cHttpConnection;

// The provider's answer. Status 200 carries the content; 400 and 403 carry the reason as the body.
struct cHttpResponse {
  std::string contentType;
  std::string body;
  cHttpHeaders extraHeaders;
  int status = 200;
};

// No provider is deleted through this interface.
class cHttpDataProvider {
 public:
  virtual cHttpResponse Get(const std::string& path) = 0;
  virtual cHttpResponse Post(const std::string& path, const std::string& body) = 0;
  // At the end of the connection's construction, and first in its destruction: a provider that pushes
  // WebSocket texts keeps connections only between the two.
  virtual void OnConnectionOpened(cHttpConnection* connection) = 0;
  virtual void OnConnectionClosed(cHttpConnection* connection) = 0;

 protected:
  ~cHttpDataProvider() = default;
};

class cHttpServer : public wxEvtHandler {
 public:
  static constexpr unsigned short defaultPort = 3803;

  // Listens on 127.0.0.1:port (0: a free port the system picks). A failure to listen is warned about on the
  // bus; the program then runs without the server. The provider is not owned and must outlive the server.
  explicit cHttpServer(cHttpDataProvider* provider, unsigned short port = defaultPort);
  // Stops listening and closes the connections still open, so that none outlives the provider.
  ~cHttpServer() override;

  bool IsListening() const { return listener != nullptr; }
  // The port listened on, 0 when not listening.
  unsigned short Port() const { return port; }

 private:
  void OnSocketEvent(wxSocketEvent& event);

  wxSocketServer* listener = nullptr;
  cHttpDataProvider* provider;
  unsigned short port = 0;
  std::set<cHttpConnection*> connections;  // each takes itself off when it ends
};

// Owns itself: it deletes itself when its socket is lost or when it closes (its server's end closes it too).
class cHttpConnection : public wxEvtHandler {
 public:
  // Input beyond this many unanswered bytes ends the connection without an answer.
  static constexpr std::size_t inputLimit = 2000;
  static constexpr std::size_t readSize = 1024;

  // port: the server's, which the Host and Origin of a request must name. live: the set of open
  // connections that the connection stands in while it lives; may be null.
  cHttpConnection(wxSocketBase* socket, cHttpDataProvider* provider, unsigned short port,
                  std::set<cHttpConnection*>* live = nullptr);
  // Ends the connection at once, without an answer.
  void Close();

  // One text frame; nothing before the handshake. Between the provider's opened and closed calls only.
  void SendWebSocketText(const std::string& text);
  bool IsWebSocket() const { return webSocket; }

 private:
  ~cHttpConnection() override;

  void OnSocketEvent(wxSocketEvent& event);
  // One non-waiting read of at most readSize bytes onto the buffer.
  void ReadInput();
  bool IsRequestComplete() const;
  void HandleRequest();
  void Upgrade(const std::vector<std::string>& headerLines);
  // Answers pings and closes and drops every other frame, taking what it read off the buffer.
  void ReadFrames();
  // Queues the bytes; what the socket does not take now goes out on output events.
  void Write(const std::string& bytes);
  // Closes once every queued byte is out.
  void CloseAfterWriting();
  void Answer(int status, const cHttpHeaders& headers, const std::string& contentType, const std::string& body);

  wxSocketBase* socket;
  std::string buffer;  // the request as received; after the handshake, frames not yet read
  cHttpDataProvider* provider;
  bool webSocket = false;
  unsigned short port;
  cWriteBacklog backlog;
  bool closing = false;  // answered: no more input is read, the connection ends once the backlog is out
  std::set<cHttpConnection*>* live;
};

#include "net/httpserver/httpserver.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "net/httpserver/socketowner.h"

namespace {

constexpr int listenerId = 1;
constexpr int connectionId = 2;
// Accepts per socket event: a burst is taken in a few turns without starving the rest of the loop.
constexpr int acceptsPerTurn = 32;

const cHttpHeaders serverHeader = {{"Server", "Quorvantel-3"}};
const std::pair<std::string, std::string> anyOrigin = {"Access-Control-Allow-Origin", "*"};

// Whether a request can change what the program does: every POST but the one of the fixed document.
bool Commands(const std::string& method, const std::string& path) {
  return method == "POST" && path != "/values.xml";
}

}  // namespace

cHttpServer::cHttpServer(cHttpDataProvider* provider, unsigned short wantedPort, const cHttpServerLimits& limits)
    : provider(provider), limits(limits), sweep(this) {
  wxIPV4address address;
  address.Hostname("127.0.0.1");
  address.Service(wantedPort);
  errno = 0;
  auto* socket = new wxSocketServer(address, wxSOCKET_REUSEADDR | wxSOCKET_NOWAIT);
  const int error = errno;
  if (!socket->IsOk()) {
    socket->Destroy();
    cCommandProcessor bus;
    bus.SendWarning(wxString::Format("The HTTP server cannot listen on 127.0.0.1:%u: %s", wantedPort,
                                     error != 0 ? std::strerror(error) : "the socket could not be made"));
    return;
  }
  listener = socket;
  // The socket layer listens with a queue of 5, which a burst of clients overruns into retries of seconds;
  // listening again on the same socket only lengthens the queue.
  listen(listener->GetSocket(), SOMAXCONN);
  wxIPV4address local;
  port = listener->GetLocal(local) ? local.Service() : wantedPort;
  listener->SetEventHandler(*this, listenerId);
  listener->SetNotify(wxSOCKET_CONNECTION_FLAG);
  listener->Notify(true);
  Bind(wxEVT_SOCKET, &cHttpServer::OnSocketEvent, this, listenerId);
  Bind(wxEVT_TIMER, &cHttpServer::OnSweep, this);
}

cHttpServer::~cHttpServer() {
  sweep.Stop();
  if (listener != nullptr) {
    listener->Notify(false);
    listener->Destroy();
    listener = nullptr;
  }
  while (!connections.empty()) (*connections.begin())->Close();
}

void cHttpServer::OnSocketEvent(wxSocketEvent&) {
  // While paused nothing is accepted, so the socket layer keeps the listener's events off: no turn of the
  // loop is spent on a queue that cannot be taken.
  if (!acceptPaused) AcceptWaiting();
}

void cHttpServer::AcceptWaiting() {
  for (int i = 0; i < acceptsPerTurn && listener != nullptr; ++i) {
    errno = 0;
    wxSocketBase* socket = listener->Accept(false);
    if (socket == nullptr) {
      // An empty queue is the usual end of a turn.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // A client still waiting means accept() itself failed: out of descriptors, it fails on every try.
      pollfd waiting{listener->GetSocket(), POLLIN, 0};
      if (poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0) {
        acceptPaused = true;
        WatchTime();
      }
      return;
    }
    new cHttpConnection(socket, provider, port, this, connections.size() >= limits.maxConnections);
  }
}

void cHttpServer::Opened(cHttpConnection* connection) {
  connections.insert(connection);
  WatchTime();
}

void cHttpServer::Closed(cHttpConnection* connection) {
  connections.erase(connection);
  // A descriptor is free again. Taken up after this event, never inside a connection's end.
  if (acceptPaused && listener != nullptr)
    CallAfter([this] {
      if (!acceptPaused) return;
      acceptPaused = false;
      AcceptWaiting();
    });
}

void cHttpServer::WatchTime() {
  if (sweep.IsRunning()) return;
  const long period = std::clamp<long>(static_cast<long>(limits.requestTimeout.count()) / 4, 20, 1000);
  sweep.Start(static_cast<int>(period));
}

void cHttpServer::OnSweep(wxTimerEvent&) {
  const Clock::time_point now = Clock::now();
  const std::vector<cHttpConnection*> open(connections.begin(), connections.end());
  bool watching = false;
  for (cHttpConnection* connection : open)
    if (!connection->EndIfLate(now) && !connection->IsWebSocket()) watching = true;
  // Descriptors freed elsewhere in the program do not announce themselves: try again now and then.
  if (acceptPaused) {
    acceptPaused = false;
    AcceptWaiting();
  }
  if (!watching && !acceptPaused) sweep.Stop();
}

cHttpConnection::cHttpConnection(wxSocketBase* socket, cHttpDataProvider* provider, unsigned short port,
                                 cHttpServer* server, bool refused)
    : socket(socket), provider(provider), port(port), server(server) {
  if (server != nullptr) {
    deadline = std::chrono::steady_clock::now() + server->limits.requestTimeout;
    server->Opened(this);
  } else {
    deadline = std::chrono::steady_clock::time_point::max();
  }
  socket->SetEventHandler(*this, connectionId);
  Bind(wxEVT_SOCKET, &cHttpConnection::OnSocketEvent, this, connectionId);
  socket->SetFlags(wxSOCKET_NOWAIT);
  socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_LOST_FLAG);
  socket->Notify(true);
  provider->OnConnectionOpened(this);
  if (refused)
    Answer(503, serverHeader, "text/plain", "The server holds as many connections as it may; try again later");
}

cHttpConnection::~cHttpConnection() {
  provider->OnConnectionClosed(this);
  if (server != nullptr) server->Closed(this);
}

bool cHttpConnection::EndIfLate(std::chrono::steady_clock::time_point now) {
  if (webSocket || now < deadline) return false;
  if (!closing) {
    Answer(408, serverHeader, "text/plain", "The request was not complete in time");
    if (backlog.Size() > 0) return false;
  }
  Close();
  return true;
}

void cHttpConnection::OnSocketEvent(wxSocketEvent& event) {
  switch (event.GetSocketEvent()) {
    case wxSOCKET_INPUT:
      ReadInput();
      if (closing) break;
      if (webSocket) ReadFrames();
      if (buffer.size() > inputLimit) {
        Close();
        return;
      }
      if (webSocket || closing) break;
      if (GetRequestState(buffer) == eRequestState::Bad) {
        Answer(400, serverHeader, "text/plain", "Bad request");
      } else if (IsRequestComplete()) {
        HandleRequest();
      }
      break;
    case wxSOCKET_OUTPUT: Write(std::string()); break;
    case wxSOCKET_LOST: Close(); return;
    default: break;
  }
  // The one place where an answered connection ends, so that no step above runs on a deleted object.
  if (closing && backlog.Size() == 0) Close();
}

void cHttpConnection::ReadInput() {
  char chunk[readSize];
  socket->Read(chunk, sizeof chunk);
  const wxUint32 n = socket->LastCount();
  // Once answered, what still comes is read only so that the close does not reset the connection.
  if (!closing) buffer.append(chunk, n);
}

bool cHttpConnection::IsRequestComplete() const { return GetRequestState(buffer) == eRequestState::Complete; }

void cHttpConnection::HandleRequest() {
  const std::vector<std::string> lines = HttpHeaderLines(buffer);
  const std::vector<std::string> tokens = SplitHttpLines(lines.front(), false);
  const std::string& method = tokens[0];
  const std::string& path = tokens[1];
  std::string upgrade = GetHeaderValue(lines, "Upgrade");
  for (char& c : upgrade) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  const bool isUpgrade = upgrade == "WEBSOCKET";

  const cRequestRefusal refusal = GuardRequest(lines, port, isUpgrade || method == "POST");
  if (refusal.status != 0) {
    Answer(refusal.status, serverHeader, "text/plain", refusal.reason);
    return;
  }
  if (isUpgrade) {
    Upgrade(lines);
    return;
  }
  if (Commands(method, path))
    if (std::optional<std::string> reason = CommandRefusal()) {
      Answer(403, serverHeader, "text/plain", *reason);
      return;
    }
  cHttpResponse response;
  if (path == "/values.xml") {
    response.extraHeaders = provider->Get(path).extraHeaders;
    response.contentType = "application/xml";
    response.body = "<values>100</values>";
  } else if (method == "GET") {
    response = provider->Get(path);
  } else {
    response = provider->Post(path, GetHttpBody(buffer));
  }
  cHttpHeaders headers = serverHeader;
  // A page of another origin may read what GET gives, never what running a line says.
  if (method == "GET") headers.push_back(anyOrigin);
  headers.insert(headers.end(), response.extraHeaders.begin(), response.extraHeaders.end());
  Answer(response.status, headers, response.contentType, response.body);
}

std::optional<std::string> cHttpConnection::CommandRefusal() const {
  const std::string rule = "Lines run only for programs of the user who runs Quorvantel-3: ";
  const std::optional<uid_t> owner = PeerSocketOwner(socket->GetSocket());
  if (!owner) return rule + "the owner of the connecting socket is not known (a client keeps its connection open until it has the answer)";
  if (*owner != geteuid()) return rule + "the connecting socket belongs to user " + std::to_string(*owner);
  return std::nullopt;
}

void cHttpConnection::Upgrade(const std::vector<std::string>& headerLines) {
  cHttpHeaders headers = serverHeader;
  headers.push_back(anyOrigin);
  headers.push_back({"Sec-WebSocket-Accept", WebSocketAccept(GetHeaderValue(headerLines, "Sec-WebSocket-Key"))});
  headers.push_back({"Upgrade", "websocket"});
  headers.push_back({"Connection", "Upgrade"});
  // A GET's body is not waited for: what follows the header block already belongs to the frames.
  buffer.erase(0, GetRequestMethod(buffer) == "GET" ? buffer.find("\r\n\r\n") + 4 : buffer.size());
  Write(BuildHttpResponse(101, headers, std::string(), std::string()));
  webSocket = true;
  ReadFrames();
}

void cHttpConnection::ReadFrames() {
  while (!closing) {
    std::optional<cWebSocketFrame> frame = ReadWebSocketFrame(buffer);
    if (!frame) return;
    buffer.erase(0, frame->size);
    if (!frame->masked) {
      const char code[] = {static_cast<char>(webSocketProtocolError >> 8),
                           static_cast<char>(webSocketProtocolError & 0xFF)};
      Write(BuildWebSocketFrame(WebSocketOpcode::close, std::string(code, 2)));
      CloseAfterWriting();
    } else if (frame->opcode == WebSocketOpcode::ping) {
      Write(BuildWebSocketFrame(WebSocketOpcode::pong, frame->payload));
    } else if (frame->opcode == WebSocketOpcode::close) {
      Write(BuildWebSocketFrame(WebSocketOpcode::close, frame->payload.substr(0, 2)));
      CloseAfterWriting();
    }
  }
}

void cHttpConnection::SendWebSocketText(const std::string& text) {
  if (!webSocket || closing) return;
  Write(BuildWebSocketFrame(WebSocketOpcode::text, text));
}

void cHttpConnection::Write(const std::string& bytes) {
  backlog.Write(bytes, [this](const char* data, std::size_t size) {
    socket->Write(data, static_cast<wxUint32>(size));
    const wxUint32 n = socket->LastCount();
    if (n > 0) return static_cast<long>(n);
    const wxSocketError error = socket->LastError();
    return error == wxSOCKET_NOERROR || error == wxSOCKET_WOULDBLOCK ? 0L : -1L;
  });
}

void cHttpConnection::Answer(int status, const cHttpHeaders& headers, const std::string& contentType,
                             const std::string& body) {
  Write(BuildHttpResponse(status, headers, contentType, body));
  CloseAfterWriting();
}

void cHttpConnection::CloseAfterWriting() { closing = true; }

void cHttpConnection::Close() {
  socket->Notify(false);
  socket->Destroy();
  delete this;
}

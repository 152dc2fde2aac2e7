#include "net/httpserver/httpserver.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int listenerId = 1;
constexpr int connectionId = 2;

const cHttpHeaders serverHeader = {{"Server", "Quorvantel-3"}};
const std::pair<std::string, std::string> anyOrigin = {"Access-Control-Allow-Origin", "*"};

std::string RefusalText(int status, unsigned short port) {
  if (status == 403) return "Requests from pages of other origins are refused";
  return "The Host header must name 127.0.0.1:" + std::to_string(port) + " or localhost:" + std::to_string(port);
}

}  // namespace

cHttpServer::cHttpServer(cHttpDataProvider* provider, unsigned short wantedPort) : provider(provider) {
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
  wxIPV4address local;
  port = listener->GetLocal(local) ? local.Service() : wantedPort;
  listener->SetEventHandler(*this, listenerId);
  listener->SetNotify(wxSOCKET_CONNECTION_FLAG);
  listener->Notify(true);
  Bind(wxEVT_SOCKET, &cHttpServer::OnSocketEvent, this, listenerId);
}

cHttpServer::~cHttpServer() {
  if (listener != nullptr) {
    listener->Notify(false);
    listener->Destroy();
  }
  while (!connections.empty()) (*connections.begin())->Close();
}

void cHttpServer::OnSocketEvent(wxSocketEvent&) {
  if (listener == nullptr) return;
  if (wxSocketBase* socket = listener->Accept(false)) new cHttpConnection(socket, provider, port, &connections);
}

cHttpConnection::cHttpConnection(wxSocketBase* socket, cHttpDataProvider* provider, unsigned short port,
                                 std::set<cHttpConnection*>* live)
    : socket(socket), provider(provider), port(port), live(live) {
  if (live != nullptr) live->insert(this);
  socket->SetEventHandler(*this, connectionId);
  Bind(wxEVT_SOCKET, &cHttpConnection::OnSocketEvent, this, connectionId);
  socket->SetFlags(wxSOCKET_NOWAIT);
  socket->SetNotify(wxSOCKET_INPUT_FLAG | wxSOCKET_OUTPUT_FLAG | wxSOCKET_LOST_FLAG);
  socket->Notify(true);
  provider->OnConnectionOpened(this);
}

cHttpConnection::~cHttpConnection() {
  provider->OnConnectionClosed(this);
  if (live != nullptr) live->erase(this);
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

  if (int refusal = GuardRequest(lines, port, isUpgrade || method == "POST")) {
    Answer(refusal, serverHeader, "text/plain", RefusalText(refusal, port));
    return;
  }
  if (isUpgrade) {
    Upgrade(lines);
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
    if (frame->opcode == WebSocketOpcode::ping) {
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

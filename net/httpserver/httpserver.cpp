#include "net/httpserver/httpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <wx/app.h>

#include "core/tools/traceline.h"

namespace {

// Accepts per turn of the loop: a burst is taken in a few turns without starving the rest of the loop.
constexpr int acceptsPerTurn = 32;

// The time a connection on trial has for its request to come whole: clients send right after connecting.
constexpr std::chrono::milliseconds trialTime{1000};

const cHttpHeaders serverHeader = {{"Server", "Quorvantel-3"}};
const std::pair<std::string, std::string> anyOrigin = {"Access-Control-Allow-Origin", "*"};
const std::string noRoom = "The server holds as many connections as it may";

// Whether a request can change what the program does: every POST but the one of the fixed document.
bool Commands(const std::string& method, const std::string& path) {
  return method == "POST" && path != "/values.xml";
}

// Watch callbacks of this server's sockets now running, nested ones included. The console loop tells a
// whole list of ready sockets in a row: a watch dropped while that list is told would be named in it after
// its end.
int runningCallbacks = 0;

// A listening socket on 127.0.0.1:port with the system's longest listen queue, or -1 with errno set.
int Listen(unsigned short port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, SOMAXCONN) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Whether the client has ended its side of the connection (its FIN has come).
bool PeerEnded(int fd) {
  tcp_info info{};
  socklen_t size = sizeof info;
  return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 && info.tcpi_state == TCP_CLOSE_WAIT;
}

}  // namespace

cHttpServer::cHttpServer(cHttpDataProvider* provider, unsigned short wantedPort, const cHttpServerLimits& limits)
    : provider(provider), limits(limits), sweep(this) {
  errno = 0;
  const int fd = Listen(wantedPort);
  int error = errno;
  if (fd >= 0) {
    listener = fd;
    WatchListener(true);
    if (listenerWatch == nullptr) {
      error = 0;
      close(listener);
      listener = -1;
    }
  }
  if (listener < 0) {
    cCommandProcessor bus;
    bus.SendWarning(wxString::Format("The HTTP server cannot listen on 127.0.0.1:%u: %s", wantedPort,
                                     error != 0 ? std::strerror(error) : "the socket could not be made"));
    return;
  }
  sockaddr_in local{};
  socklen_t size = sizeof local;
  port = getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size) == 0 ? ntohs(local.sin_port) : wantedPort;
  owners = cSocketOwners(port);
  WriteTraceLine("HTTP server on 127.0.0.1:" + std::to_string(port) + ": " + owners.Way());
  Bind(wxEVT_TIMER, &cHttpServer::OnSweep, this);
}

cHttpServer::~cHttpServer() {
  sweep.Stop();
  if (listener >= 0) {
    WatchListener(false);
    close(listener);
    listener = -1;
  }
  while (!connections.empty()) (*connections.begin())->Close();
}

void cHttpServer::WatchListener(bool on) {
  if (on && listenerWatch == nullptr)
    listenerWatch = wxEventLoopBase::AddSourceForFD(listener, this, wxEVENT_SOURCE_INPUT);
  if (!on && listenerWatch != nullptr) {
    delete listenerWatch;
    listenerWatch = nullptr;
  }
}

void cHttpServer::OnReadWaiting() {
  ++runningCallbacks;
  if (!acceptPaused) AcceptWaiting();
  --runningCallbacks;
}

void cHttpServer::AcceptWaiting() {
  for (int i = 0; i < acceptsPerTurn && listener >= 0; ++i) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // An empty queue is the usual end of a turn.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      // A client still waiting means accept() itself failed: out of descriptors, it fails on every try. While
      // paused the listener is not watched, so that no turn of the loop is spent on a queue that cannot be
      // taken.
      pollfd waiting{listener, POLLIN, 0};
      if (poll(&waiting, 1, 0) == 1 && (waiting.revents & POLLIN) != 0) {
        acceptPaused = true;
        WatchListener(false);
        WatchTime();
      }
      return;
    }
    switch (Admit(fd)) {
      case eAdmission::Take: new cHttpConnection(fd, provider, port, this); break;
      case eAdmission::Refuse: new cHttpConnection(fd, provider, port, this, true); break;
      case eAdmission::Drop: close(fd); break;
      case eAdmission::OnTrial: new cHttpConnection(fd, provider, port, this, false, true); break;
    }
  }
}

cHttpServer::eAdmission cHttpServer::Admit(int fd) {
  if (connections.size() >= limits.maxConnections) return eAdmission::Refuse;
  if (connections.size() < limits.maxOthersConnections) return eAdmission::Take;
  // Only here is the peer's owner asked: below the share it does not matter, and asking costs a round to
  // the kernel. One that is gone waits for no answer. One that cannot be told at this cost is not taken for
  // the user's, nor refused: a request answered at once holds no room that the user's programs need.
  const cPeerOwner owner = owners.PeerOwner(fd, true);
  if (owner.state == ePeerState::Gone) return eAdmission::Drop;
  // A client that has ended its side already would cost a whole answer that most likely nobody reads (a
  // churn sends and closes at once); reading its owner would spend the reads that the user's commands need.
  if (owner.state == ePeerState::Unknown) return PeerEnded(fd) ? eAdmission::Drop : eAdmission::OnTrial;
  return owner.uid == geteuid() ? eAdmission::Take : eAdmission::Refuse;
}

void cHttpServer::Opened(cHttpConnection* connection) {
  connections.insert(connection);
  WatchTime();
}

void cHttpServer::Closed(cHttpConnection* connection) {
  connections.erase(connection);
  // A descriptor is free again. Taken up after this event, never inside a connection's end.
  if (acceptPaused && listener >= 0)
    CallAfter([this] {
      if (acceptPaused) ResumeAccept();
    });
}

void cHttpServer::ResumeAccept() {
  acceptPaused = false;
  AcceptWaiting();
  if (!acceptPaused) WatchListener(true);
}

void cHttpServer::WatchTime() {
  if (sweep.IsRunning()) return;
  const long shortest = static_cast<long>(std::min(limits.requestTimeout, limits.webSocketSilence).count());
  const long period = std::clamp<long>(shortest / 4, 20, 1000);
  sweep.Start(static_cast<int>(period));
}

void cHttpServer::OnSweep(wxTimerEvent&) {
  const Clock::time_point now = Clock::now();
  const std::vector<cHttpConnection*> open(connections.begin(), connections.end());
  bool watching = false;
  for (cHttpConnection* connection : open)
    if (!connection->EndIfLate(now)) watching = true;
  // Descriptors freed elsewhere in the program do not announce themselves: try again now and then.
  if (acceptPaused) ResumeAccept();
  if (!watching && !acceptPaused) sweep.Stop();
}

// Marks the connection's own callback, so that what it ends or rewatches is done at once.
class cHttpConnection::cCallbackScope {
 public:
  explicit cCallbackScope(cHttpConnection* connection) : connection(connection), outer(connection->inCallback) {
    connection->inCallback = true;
    ++runningCallbacks;
  }
  ~cCallbackScope() {
    --runningCallbacks;
    connection->inCallback = outer;
  }
  cCallbackScope(const cCallbackScope&) = delete;
  cCallbackScope& operator=(const cCallbackScope&) = delete;

 private:
  cHttpConnection* connection;
  bool outer;
};

cHttpConnection::cHttpConnection(int fd, cHttpDataProvider* provider, unsigned short port, cHttpServer* server,
                                 bool refused, bool trial)
    : fd(fd), provider(provider), port(port), onTrial(trial && server != nullptr), server(server) {
  if (server != nullptr) {
    limits = server->limits;
    deadline = std::chrono::steady_clock::now() + limits.requestTimeout;
    server->Opened(this);
  } else {
    deadline = std::chrono::steady_clock::time_point::max();
  }
  RunCallback([this, refused] {
    this->provider->OnConnectionOpened(this);
    if (refused) Answer(503, serverHeader, "text/plain", noRoom + "; try again later");
    // A client sends its request right after connecting: mostly it is here already. A refused one's is read
    // too, so that the close does not reset the connection.
    if (!ended) OnInput();
    if (onTrial && !ended) KeepTrial();
  });
}

cHttpConnection::~cHttpConnection() = default;

bool cHttpConnection::EndIfLate(std::chrono::steady_clock::time_point now) {
  if (ended) return true;
  if (webSocket) return EndWebSocketIfLate(now);
  if (now < deadline) return false;
  if (onTrial && !closing) {
    // Its time on trial is over: it stays for the rest of a request's time only as the user's.
    if (MayStay()) {
      deadline += limits.requestTimeout - trialTime;
      return false;
    }
    if (ended) return true;
    if (backlog.Size() > 0) return !UpdateWatch(false);
    Close();
    return true;
  }
  if (!closing) {
    Answer(408, serverHeader, "text/plain", "The request was not complete in time");
    if (backlog.Size() > 0) return !UpdateWatch(false);
  }
  Close();
  return true;
}

bool cHttpConnection::EndWebSocketIfLate(std::chrono::steady_clock::time_point now) {
  if (closing) {
    if (now < deadline) return false;
    Close();
    return true;
  }
  // A frame's time runs only while the server reads: it stops when its answers wait.
  if (!ReadsInput()) {
    frameBegun = now;
  } else if (!buffer.empty() && now - frameBegun >= limits.requestTimeout) {
    EndWebSocket(WebSocketClose::policy);
    return true;
  }
  if (now - lastFrame >= limits.webSocketSilence) {
    EndWebSocket(WebSocketClose::goingAway);
    return true;
  }
  if (!pinged && now - lastFrame >= limits.webSocketSilence / 2) {
    pinged = true;
    WriteFrame(BuildWebSocketFrame(WebSocketOpcode::ping, {}));
    if (!closing) UpdateWatch(false);
  }
  return false;
}

void cHttpConnection::EndWebSocket(int code) {
  // Never behind what already waits: a client that reads nothing is not waited for.
  if (backlog.Size() == 0) Write(BuildWebSocketClose(code));
  Close();
}

template <typename Step>
void cHttpConnection::RunCallback(Step step) {
  // A loop nested in a callback may tell the same readiness again: it is taken once the callback is done.
  if (fd < 0 || inCallback) return;
  if (!ended) {
    const cCallbackScope scope(this);
    step();
    if (!ended && closing && backlog.Size() == 0) Close();
  }
  // The one place where an answered connection ends, so that no step above runs on a released object.
  if (ended)
    Release(true);
  else
    UpdateWatch(true);
}

void cHttpConnection::OnReadWaiting() {
  RunCallback([this] {
    // A peer that keeps sending must not hold back what waits for it.
    if (backlog.Size() > 0) Flush();
    if (ReadsInput()) OnInput();
    if (onTrial && !ended) KeepTrial();
  });
}

void cHttpConnection::OnWriteWaiting() {
  RunCallback([this] { Flush(); });
}

void cHttpConnection::OnExceptionWaiting() {
  RunCallback([this] { Close(); });
}

void cHttpConnection::OnInput() {
  const bool frameWaited = webSocket && !buffer.empty();
  if (!ReadInput()) {
    Close();
    return;
  }
  if (closing) return;
  if (webSocket) {
    // A frame begins with the first of its bytes: after the last frame taken, or into an empty buffer.
    const bool tookFrame = ReadFrames();
    if (tookFrame || !frameWaited) frameBegun = std::chrono::steady_clock::now();
  }
  if (buffer.size() > inputLimit) {
    // A WebSocket client is told why, as the protocol has it for a message too big to take.
    if (webSocket)
      EndWebSocket(WebSocketClose::tooBig);
    else
      Close();
    return;
  }
  if (webSocket || closing) return;
  if (GetRequestState(buffer) == eRequestState::Bad) {
    Answer(400, serverHeader, "text/plain", "Bad request");
  } else if (IsRequestComplete()) {
    HandleRequest();
  }
}

bool cHttpConnection::ReadInput() {
  char chunk[readSize];
  const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
  if (n == 0) return false;
  if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  // Once answered, what still comes is read only so that the close does not reset the connection.
  if (!closing) buffer.append(chunk, static_cast<std::size_t>(n));
  return true;
}

bool cHttpConnection::IsRequestComplete() const { return GetRequestState(buffer) == eRequestState::Complete; }

void cHttpConnection::HandleRequest() {
  const std::vector<std::string> lines = HttpHeaderLines(buffer);
  const std::vector<std::string> tokens = SplitHttpLines(lines.front(), false);
  const std::string& method = tokens[0];
  const std::string& path = tokens[1];
  const bool isUpgrade = AsksForWebSocket(lines);

  cRequestRefusal refusal = GuardRequest(lines, port, isUpgrade || method == "POST");
  if (refusal.status == 0 && isUpgrade) refusal = GuardWebSocketHandshake(lines);
  if (refusal.status != 0) {
    cHttpHeaders headers = serverHeader;
    if (refusal.status == 426) headers.push_back({"Sec-WebSocket-Version", webSocketVersion});
    Answer(refusal.status, headers, "text/plain", refusal.reason);
    return;
  }
  if (isUpgrade) {
    if (MayStay()) Upgrade(lines);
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

cSocketOwners& cHttpConnection::Owners() {
  static cSocketOwners diagnostics;
  return server != nullptr ? server->owners : diagnostics;
}

std::optional<std::string> cHttpConnection::CommandRefusal() {
  const std::string rule = "Lines run only for programs of the user who runs Quorvantel-3: ";
  const cPeerOwner owner = Owners().PeerOwner(fd, false);
  switch (owner.state) {
    case ePeerState::Gone:
      return rule + "the connecting socket was closed before the answer (a client keeps its connection open "
                    "until it has the answer)";
    case ePeerState::Unknown: return rule + "the owner of the connecting socket is not known: " + owner.why;
    case ePeerState::Owned: break;
  }
  if (owner.uid != geteuid()) return rule + "the connecting socket belongs to user " + std::to_string(owner.uid);
  return std::nullopt;
}

void cHttpConnection::KeepTrial() {
  // Answered whole, it ends now.
  if (closing && backlog.Size() == 0) return;
  if (!closing && !trialWaits && server->waitingOnTrial < server->TrialRoom()) {
    trialWaits = true;
    ++server->waitingOnTrial;
    deadline = std::min(deadline, std::chrono::steady_clock::now() + trialTime);
    return;
  }
  // Its request still on its way within its time.
  if (!closing && trialWaits) return;
  MayStay();
}

void cHttpConnection::EndTrial() {
  onTrial = false;
  if (trialWaits) --server->waitingOnTrial;
  trialWaits = false;
}

bool cHttpConnection::MayStay() {
  if (!onTrial) return true;
  const cPeerOwner owner = Owners().PeerOwner(fd, false);
  if (owner.state == ePeerState::Owned && owner.uid == geteuid()) {
    EndTrial();
    return true;
  }
  if (owner.state == ePeerState::Gone || closing) {
    Close();
  } else {
    std::string reason = noRoom + " for other users' programs";
    if (owner.state == ePeerState::Unknown) reason += ", and the owner of this one is not known: " + owner.why;
    Answer(503, serverHeader, "text/plain", reason + "; try again later");
  }
  return false;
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
  lastFrame = frameBegun = std::chrono::steady_clock::now();
  ReadFrames();
}

bool cHttpConnection::ReadFrames() {
  const cWebSocketReader::cTaken taken = frames.Take(buffer);
  if (taken.tookFrame) {
    lastFrame = std::chrono::steady_clock::now();
    pinged = false;
  }
  if (!taken.reply.empty()) WriteFrame(taken.reply);
  if (taken.end) CloseAfterWriting();
  return taken.tookFrame;
}

void cHttpConnection::SendWebSocketText(const std::string& text) {
  if (!webSocket || closing || ended) return;
  WriteFrame(BuildWebSocketFrame(WebSocketOpcode::text, text));
  if (!inCallback && !closing) UpdateWatch(false);
}

void cHttpConnection::WriteFrame(const std::string& frame) {
  Write(frame);
  if (backlog.Size() <= limits.maxWaitingOutput) return;
  backlog = cWriteBacklog();
  closing = true;
  if (!inCallback) CallAfter([this] { Close(); });
}

long cHttpConnection::SendSome(const char* data, std::size_t size) {
  const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
  if (n > 0) return static_cast<long>(n);
  return n == 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0L : -1L;
}

void cHttpConnection::Write(const std::string& bytes) {
  backlog.Write(bytes, [this](const char* data, std::size_t size) { return SendSome(data, size); });
}

void cHttpConnection::Flush() {
  backlog.Flush([this](const char* data, std::size_t size) { return SendSome(data, size); });
}

void cHttpConnection::Answer(int status, const cHttpHeaders& headers, const std::string& contentType,
                             const std::string& body) {
  Write(BuildHttpResponse(status, headers, contentType, body));
  CloseAfterWriting();
}

void cHttpConnection::CloseAfterWriting() {
  closing = true;
  // A WebSocket's last frame gets the time of a request to be taken.
  if (webSocket) deadline = std::chrono::steady_clock::now() + limits.requestTimeout;
}

template <typename Step>
void cHttpConnection::AfterThisTurn(bool& queued, Step step) {
  if (queued) return;
  queued = true;
  CallAfter([&queued, step] {
    queued = false;
    if (runningCallbacks == 0) step();
  });
}

bool cHttpConnection::MayDropWatch(bool own) const { return own || watch == nullptr || runningCallbacks == 0; }

bool cHttpConnection::UpdateWatch(bool own) {
  if (ended || fd < 0) return false;
  const int wanted = wxEVENT_SOURCE_EXCEPTION | (ReadsInput() ? wxEVENT_SOURCE_INPUT : 0) |
                     (backlog.Size() > 0 ? wxEVENT_SOURCE_OUTPUT : 0);
  if (watch != nullptr && wanted == watchedFlags) return true;
  if (!MayDropWatch(own)) {
    // Bytes wait a turn of the loop at most.
    AfterThisTurn(updateQueued, [this] { UpdateWatch(false); });
    return true;
  }
  delete watch;
  watch = wxEventLoopBase::AddSourceForFD(fd, this, wanted);
  watchedFlags = wanted;
  if (watch != nullptr) return true;
  // A socket the loop cannot watch would never be served.
  Close();
  Release(own);
  return false;
}

void cHttpConnection::Close() {
  if (ended) return;
  ended = true;
  if (onTrial) EndTrial();
  provider->OnConnectionClosed(this);
  if (server != nullptr) server->Closed(this);
  if (!inCallback) Release(false);
}

// The connections released since the loop last idled, deleted together when it does. Each on its own would
// be looked up in the toolkit's whole list of objects waiting for deletion, which a churn of thousands of
// connections a second, with the loop busy all the while, turns quadratic.
class cHttpConnection::cIdleDeletions : public wxObject {
 public:
  static void Add(cHttpConnection* connection) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (app == nullptr) {
      delete connection;
      return;
    }
    if (waiting == nullptr) {
      waiting = new cIdleDeletions;
      app->ScheduleForDestruction(waiting);
    }
    waiting->connections.push_back(connection);
  }
  ~cIdleDeletions() override {
    if (waiting == this) waiting = nullptr;
    for (cHttpConnection* connection : connections) delete connection;
  }

 private:
  static inline cIdleDeletions* waiting = nullptr;
  std::vector<cHttpConnection*> connections;
};

void cHttpConnection::Release(bool own) {
  if (fd < 0) return;
  if (!MayDropWatch(own)) {
    // The socket stays until the loop is done with the list that may name its watch: after this turn, or at
    // its own next readiness, whichever comes first.
    AfterThisTurn(releaseQueued, [this] { Release(false); });
    return;
  }
  delete watch;
  watch = nullptr;
  // The socket layer's order: the end of the answer first, then the descriptor.
  shutdown(fd, SHUT_WR);
  close(fd);
  fd = -1;
  // What waited to be sent or read goes now, not when the object does.
  backlog = cWriteBacklog();
  std::string().swap(buffer);
  // A loop may still tell the last of the same readiness to this object: it goes only once the loop idles.
  cIdleDeletions::Add(this);
}

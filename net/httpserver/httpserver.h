// The local HTTP server on 127.0.0.1: every accepted connection answers one request and is closed, or turns
// into a WebSocket after its handshake and stays open. What a path means is the data provider's business;
// who may command is the server's: POSTs other than "/values.xml" are served only to sockets of the user
// running the program. Everything runs on the GUI thread, from the event loop's watch of the sockets and one
// timer.
#pragma once
#include <wx/event.h>
#include <wx/evtloopsrc.h>
#include <wx/timer.h>

#include <chrono>
#include <set>
#include <string>

#include "comm/ports/nonblockingio.h"
#include "core/commandprocessor.h"
#include "net/httpserver/httpmessage.h"
#include "net/httpserver/socketowner.h"
#include "net/httpserver/websocketreader.h"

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

// How much the server holds at once and for how long, so that idle, slow and unread clients, and other
// users' programs, cannot stop it or grow its memory. Tests shorten the times.
struct cHttpServerLimits {
  // Open connections, WebSockets included; the one past them is answered 503 and closed.
  std::size_t maxConnections = 128;
  // Once this many are open, only the user's own programs get one more (up to maxConnections): another
  // login's programs cannot take the room the user's need.
  std::size_t maxOthersConnections = 96;
  // From the accept on: a request not complete by then is answered 408, an answer not taken by then is
  // dropped. On a WebSocket: the time a frame begun has to arrive whole, and its closing frame to be taken.
  std::chrono::milliseconds requestTimeout{10000};
  // Bytes a WebSocket may have waiting that the system has not taken (answers and pushed texts): a client
  // that leaves more unread is dropped, and so is what waited for it.
  std::size_t maxWaitingOutput = 256 * 1024;
  // A WebSocket from which no frame has come for this long is closed. Halfway the server pings, which
  // clients answer by themselves.
  std::chrono::milliseconds webSocketSilence{60000};
};

class cHttpServer : public wxEvtHandler, private wxEventLoopSourceHandler {
 public:
  static constexpr unsigned short defaultPort = 3803;

  // Listens on 127.0.0.1:port (0: a free port the system picks) with the system's longest listen queue. A
  // failure to listen is warned about on the bus; the program then runs without the server. The provider is
  // not owned and must outlive the server.
  explicit cHttpServer(cHttpDataProvider* provider, unsigned short port = defaultPort,
                       const cHttpServerLimits& limits = {});
  // Stops listening and closes the connections still open, so that none outlives the provider.
  ~cHttpServer() override;

  bool IsListening() const { return listener >= 0; }
  // The port listened on, 0 when not listening.
  unsigned short Port() const { return port; }
  // Set while accept() fails though clients wait (no descriptor is free): the server then leaves them in
  // the listen queue instead of asking again on every turn of the loop.
  bool IsAcceptPaused() const { return acceptPaused; }

 private:
  friend class cHttpConnection;
  using Clock = std::chrono::steady_clock;

  // The listener is ready: clients wait in its queue.
  void OnReadWaiting() override;
  void OnWriteWaiting() override {}
  void OnExceptionWaiting() override {}
  // Accepts what waits in the listen queue, a bounded number per turn.
  void AcceptWaiting();
  // What becomes of a connection just accepted: refused for want of room past the cap, or past the others'
  // share when its peer is not a program of this user; dropped unanswered there when its peer is gone. Past
  // the share, one whose owner is not told at once is on trial: it is served while it is answered at once,
  // and keeps its place only once its peer is known to be the user's; dropped when its client has already
  // ended its side.
  enum class eAdmission { Take, Refuse, Drop, OnTrial };
  eAdmission Admit(int fd);
  // Whether the loop tells of waiting clients; off while the accept is paused.
  void WatchListener(bool on);
  void ResumeAccept();
  // Ends the connections past their time and resumes a paused accept; the timer runs while either is due.
  void OnSweep(wxTimerEvent& event);
  void WatchTime();
  void Opened(cHttpConnection* connection);
  void Closed(cHttpConnection* connection);
  // Connections on trial whose request has not come whole may wait for it in a quarter of the room between
  // the others' share and the cap: the rest stays for the user's programs and for requests answered at once,
  // however many silent ones another user opens.
  std::size_t TrialRoom() const { return (limits.maxConnections - limits.maxOthersConnections) / 4; }

  int listener = -1;
  wxEventLoopSource* listenerWatch = nullptr;
  cHttpDataProvider* provider;
  unsigned short port = 0;
  cHttpServerLimits limits;
  cSocketOwners owners;  // chosen when listening starts
  std::size_t waitingOnTrial = 0;
  std::set<cHttpConnection*> connections;  // each takes itself off when it ends
  wxTimer sweep;
  bool acceptPaused = false;
};

// Owns itself: it deletes itself when its socket is lost or when it closes (its server's end closes it too).
// A request that is complete when the connection is accepted is answered at once, without waiting for the
// loop.
class cHttpConnection : public wxEvtHandler, private wxEventLoopSourceHandler {
 public:
  // Input beyond this many unanswered bytes ends the connection without an answer.
  static constexpr std::size_t inputLimit = 2000;
  static constexpr std::size_t readSize = 1024;

  // fd: a connected non-blocking socket, owned from here on. port: the server's, which the Host and
  // Origin of a request must name. server: told of the connection's start and end, the source of its
  // limits and the clock of its times; may be null (no times, the default bound of waiting output). refused:
  // the server holds as many as it may, so the connection only says so and closes. onTrial: past the others'
  // share with its owner not yet told (the server's eAdmission).
  cHttpConnection(int fd, cHttpDataProvider* provider, unsigned short port, cHttpServer* server = nullptr,
                  bool refused = false, bool onTrial = false);
  // Ends the connection at once, without an answer.
  void Close();

  // One text frame; nothing before the handshake. Between the provider's opened and closed calls only.
  void SendWebSocketText(const std::string& text);
  bool IsWebSocket() const { return webSocket; }

 private:
  friend class cHttpServer;
  ~cHttpConnection() override;

  class cCallbackScope;
  class cIdleDeletions;

  // Runs a step as this connection's own callback, then ends it if it was answered, else watches it as the
  // step left it.
  template <typename Step>
  void RunCallback(Step step);
  void OnReadWaiting() override;
  void OnWriteWaiting() override;
  void OnExceptionWaiting() override;
  // What a readable socket brings: a request, frames, or the peer's end.
  void OnInput();
  // At its deadline a connection that has not turned into a WebSocket ends: 408 while its request is
  // incomplete, at once when its answer is still not taken. A WebSocket ends when a frame is late, its
  // closing frame is not taken in time or it is silent too long, and is pinged halfway. True when it ended.
  bool EndIfLate(std::chrono::steady_clock::time_point now);
  bool EndWebSocketIfLate(std::chrono::steady_clock::time_point now);
  // Sends the close frame as far as the socket takes it, and ends at once.
  void EndWebSocket(int code);
  // Whether the request may command: its peer socket belongs to this program's user. Else the reason.
  std::optional<std::string> CommandRefusal();
  // The server's way to the owners of peers, or the diagnostics alone without a server.
  cSocketOwners& Owners();
  // Whether a connection on trial may stay open: once its peer is known to be the user's. Else it ends, with
  // a 503 that says why while it is not answered yet, unanswered when its client is gone.
  bool MayStay();
  // On trial after a step: one whose request has not come whole waits for it a short time while there is room
  // for that; one whose answer did not go out whole, or that has no such room, may stay only as the user's.
  void KeepTrial();
  void EndTrial();
  // One non-waiting read of at most readSize bytes onto the buffer; false when the peer is gone.
  bool ReadInput();
  bool IsRequestComplete() const;
  void HandleRequest();
  void Upgrade(const std::vector<std::string>& headerLines);
  // Answers pings and closes and drops every other frame, taking what it read off the buffer; a frame that
  // breaks the protocol ends the connection with its close code. True when a whole frame was taken.
  bool ReadFrames();
  // Queues the bytes; what the socket does not take now goes out when the socket is writable again.
  void Write(const std::string& bytes);
  // Writes on a WebSocket, within the bound of waiting output: past it the backlog goes at once and the
  // connection ends, after the call, so that a provider's push never sees its connection close under it.
  void WriteFrame(const std::string& frame);
  // A WebSocket whose output waits is not read: a client that sends and never reads makes no more answers.
  bool ReadsInput() const { return !webSocket || closing || backlog.Size() == 0; }
  void Flush();
  // One non-waiting send: the count taken, 0 when the socket is full, -1 when the peer is gone.
  long SendSome(const char* data, std::size_t size);
  // Watches the socket for input, and for room to write while bytes wait; own: called from this connection's
  // own callback. False when the connection ended on it.
  bool UpdateWatch(bool own);
  // Whether the watch may be dropped now: from its own callback, or while the loop is not telling other
  // sockets' news, whose list may still name this one.
  bool MayDropWatch(bool own) const;
  // The step on the next turn of the loop, when no watch callback runs (else it waits for the connection's
  // own next callback); queued: whether it is already waiting.
  template <typename Step>
  void AfterThisTurn(bool& queued, Step step);
  // Closes the socket and hands the object to the loop for deletion, once the watch may be dropped.
  void Release(bool own);
  // Closes once every queued byte is out.
  void CloseAfterWriting();
  void Answer(int status, const cHttpHeaders& headers, const std::string& contentType, const std::string& body);

  int fd;  // -1 once released
  wxEventLoopSource* watch = nullptr;
  int watchedFlags = 0;
  bool inCallback = false;  // one of this connection's own watch callbacks runs
  bool ended = false;       // closed: the provider and the server were told, only the release is left
  bool releaseQueued = false;
  bool updateQueued = false;
  std::string buffer;  // the request as received; after the handshake, frames not yet read
  cHttpDataProvider* provider;
  bool webSocket = false;
  cWebSocketReader frames{inputLimit};
  std::chrono::steady_clock::time_point lastFrame;   // or the handshake
  std::chrono::steady_clock::time_point frameBegun;  // the first bytes of the frame in the buffer came
  bool pinged = false;                               // since the last frame
  unsigned short port;
  cWriteBacklog backlog;
  bool closing = false;  // answered: no more input is read, the connection ends once the backlog is out
  bool onTrial = false;
  bool trialWaits = false;  // counted in the server's connections on trial that wait for their request
  cHttpServer* server;
  cHttpServerLimits limits;  // the server's, or the defaults without one
  std::chrono::steady_clock::time_point deadline;
};

// The server against python3 raw-socket clients: request bytes in, exact answer bytes out, or the connection
// closed without an answer, or left waiting. The provider here records what reaches it and pushes WebSocket
// texts to every connection as soon as it is open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <set>

#include "net/httpserver/httpserver.h"
#include "net/httpserver/looprun.h"
#include "support/testsupport.h"

// gcc names a sanitizer build by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_SANITIZED_BUILD 1
#endif
#endif
#if defined(QV_SANITIZED_BUILD)
#include <sanitizer/allocator_interface.h>
#endif

namespace httpserver_test {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using looprun::Hex;
using looprun::Unhex;

// The text of a "name": value pair of one JSON line the client wrote.
std::string Field(const std::string& line, const std::string& name) {
  const std::string key = "\"" + name + "\": ";
  std::size_t at = line.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  if (line[at] == '"') return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  return line.substr(at, line.find_first_of(",}", at) - at);
}

// The text a push of n bytes carries.
std::string PushText(std::size_t n) {
  std::string text(n, 'a');
  for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

class RecordingProvider : public cHttpDataProvider {
 public:
  cHttpResponse Get(const std::string& path) override {
    log.push_back("GET " + path);
    if (path == "/empty") return {"text/plain", "", {{"X-Extra", "1"}}};
    if (path == "/big") return {"text/plain", PushText(4 << 20), {}};
    return {"text/plain", "got " + path, {{"X-Extra", "2"}}};
  }
  cHttpResponse Post(const std::string& path, const std::string& body) override {
    log.push_back("POST " + path + " [" + body + "]");
    return {};
  }
  void OnConnectionOpened(cHttpConnection* connection) override { open.insert(connection); }
  // One text of this size to every WebSocket on every turn, as a provider of live values would push them.
  void PushToAll(std::size_t size) {
    const std::set<cHttpConnection*> now = open;
    for (cHttpConnection* connection : now)
      if (open.count(connection) > 0) connection->SendWebSocketText(PushText(size));
  }
  void OnConnectionClosed(cHttpConnection* connection) override {
    open.erase(connection);
    pushed.erase(connection);
    ++closedCount;
  }
  // Sends every size once on each open connection (nothing reaches those that were never upgraded).
  void Push() {
    for (cHttpConnection* connection : open) {
      if (pushSizes.empty() || pushed.count(connection) > 0) continue;
      if (connection->IsWebSocket()) pushed.insert(connection);
      for (std::size_t n : pushSizes) connection->SendWebSocketText(PushText(n));
    }
  }

  std::vector<std::string> log;
  std::set<cHttpConnection*> open;
  std::set<cHttpConnection*> pushed;
  std::vector<std::size_t> pushSizes;
  int closedCount = 0;
};

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<cHttpServer>(&provider, 0);
    ASSERT_TRUE(server->IsListening());
    port = std::to_string(server->Port());
    host = "Host: 127.0.0.1:" + port + "\r\n";
  }
  void TearDown() override {
    onTurn = {};
    server.reset();
    looprun::Turn(50);
  }
  // diagnosticsRefusal: the error that opening a socket of the kernel's socket diagnostics fails with while the
  // server starts, as in a container whose rules refuse netlink sockets; 0: they are asked.
  void Restart(const cHttpServerLimits& limits, int diagnosticsRefusal = 0) {
    server.reset();
    const cSocketDiagnosticsRefusal refusal(diagnosticsRefusal);
    server = std::make_unique<cHttpServer>(&provider, 0, limits);
    ASSERT_TRUE(server->IsListening());
    port = std::to_string(server->Port());
    host = "Host: 127.0.0.1:" + port + "\r\n";
  }

  struct Reply {
    std::string answer;
    bool closed = false;
    std::string early;
  };
  // Each case: its pieces; the client waits `wait` seconds after the last.
  struct Case {
    std::vector<std::string> pieces;
    double wait = 3.0;
    bool slow = false;
    bool mapped = false;
  };
  // clientArgs: more arguments of the client (--uid N runs it as that user).
  std::vector<Reply> Drive(const std::vector<Case>& cases, const std::vector<std::string>& clientArgs = {}) {
    std::string input;
    for (const Case& c : cases) {
      input += "{\"port\": " + port + ", \"wait\": " + std::to_string(c.wait) + ", \"slow\": " +
               (c.slow ? "true" : "false") + ", \"mapped\": " + (c.mapped ? "true" : "false") + ", \"pieces\": [";
      for (std::size_t i = 0; i < c.pieces.size(); ++i) input += (i ? ", \"" : "\"") + Hex(c.pieces[i]) + "\"";
      input += "]}\n";
    }
    std::vector<std::string> argv = {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/rawclient.py"};
    argv.insert(argv.end(), clientArgs.begin(), clientArgs.end());
    qvtest::ProcessResult run = looprun::RunWhileLooping(argv, input,
        [this] {
          provider.Push();
          if (onTurn) onTurn();
        });
    EXPECT_EQ(run.status, 0) << run.out;
    std::vector<Reply> replies;
    std::size_t at = 0;
    while (at < run.out.size()) {
      std::size_t end = run.out.find('\n', at);
      std::string line = run.out.substr(at, end - at);
      replies.push_back({Unhex(Field(line, "answer")), Field(line, "closed") == "true", Unhex(Field(line, "early"))});
      at = end == std::string::npos ? run.out.size() : end + 1;
    }
    EXPECT_EQ(replies.size(), cases.size());
    replies.resize(cases.size());
    return replies;
  }
  Reply DriveOne(const Case& c) { return Drive({c}).front(); }

  std::string Answer(const std::string& status, const std::string& headers, const std::string& type = {},
                     const std::string& body = {}) {
    std::string answer = "HTTP/1.1 " + status + "\r\nServer: Quorvantel-3\r\n" + headers;
    if (!body.empty()) answer += "Content-Type: " + type + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    return answer + "\r\n" + body;
  }
  // The handshake's answer to a key.
  std::string Switched(const std::string& key) {
    return Answer("101 Switching Protocols", "Access-Control-Allow-Origin: *\r\nSec-WebSocket-Accept: " +
                                                 WebSocketAccept(key) + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n");
  }
  // A whole handshake as a client library sends it, with the key of the protocol's sample.
  std::string Handshake(const std::string& path = "/") {
    return "GET " + path + " HTTP/1.1\r\n" + host + "Upgrade: websocket\r\nConnection: Upgrade\r\n" + sampleKey +
           "Sec-WebSocket-Version: 13\r\n\r\n";
  }
  static constexpr const char* sampleKey = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
  std::string BadHandshake(const std::string& reason) { return Answer("400 Bad Request", "", "text/plain", reason); }
  std::string BadHost() {
    return Answer("400 Bad Request", "", "text/plain",
                  "The Host header must name 127.0.0.1:" + port + " or localhost:" + port);
  }
  std::string Forbidden() {
    return Answer("403 Forbidden", "", "text/plain", "Requests from pages of other origins are refused");
  }

  RecordingProvider provider;
  std::function<void()> onTurn;
  std::unique_ptr<cHttpServer> server;
  std::string port;
  std::string host;
};

constexpr const char* anyOrigin = "Access-Control-Allow-Origin: *\r\n";

// The same with every connection past the others' share and no socket diagnostics: each is on trial, so its
// owner is read whenever the request has not come whole at once or the answer does not go out whole.
TEST_F(HttpServerTest, RequestsGetTheirExactAnswerOrNone) {
  cHttpServerLimits allOnTrial;
  allOnTrial.maxOthersConnections = 0;
  for (const bool onTrial : {false, true}) {
  SCOPED_TRACE(onTrial ? "on trial, without the diagnostics" : "as the server starts");
  if (onTrial) Restart(allOnTrial, EPERM);
  provider.log.clear();
  provider.closedCount = 0;
  // A complete GET of /a that is exactly this long.
  const auto paddedGet = [this](std::size_t size) {
    const std::string head = "GET /a HTTP/1.1\r\n" + host + "X-Pad: ", tail = "\r\n\r\n";
    return head + std::string(size - head.size() - tail.size(), 'p') + tail;
  };
  struct Row {
    const char* name;
    Case request;
    std::string answer;  // empty: none
    bool closed;
  } rows[] = {
      {"values.xml", {{"GET /values.xml HTTP/1.1\r\n" + host + "\r\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "application/xml", "<values>100</values>"), true},
      {"values.xml by POST", {{"POST /values.xml HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n"}},
       Answer("200 OK", "X-Extra: 2\r\n", "application/xml", "<values>100</values>"), true},
      {"GET in pieces", {{"GET /a HTTP/1.1\r\nHo", "st: 127.0.0.1:" + port + "\r\n", "\r", "\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /a"), true},
      {"the query stays in the path", {{"GET /rest/get/Name?x=1%20 HTTP/1.1\r\n" + host + "\r\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /rest/get/Name?x=1%20"), true},
      {"an empty body has no content headers", {{"GET /empty HTTP/1.1\r\n" + host + "\r\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 1\r\n"), true},
      {"Content-length in other letter case, 5 bytes",
       {{"POST /run HTTP/1.1\r\n" + host + "content-LENGTH: 5\r\n\r\n", "12345"}}, Answer("200 OK", ""), true},
      {"4 of 5 body bytes wait", {{"POST /run HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n1234"}, 0.4}, "",
       false},
      {"6 of 5 body bytes never complete, and past 2000 bytes the connection ends",
       {{"POST /run HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n123456", std::string(2000, 'x')}}, "", true},
      {"2001 bytes are closed unanswered though complete", {{paddedGet(2001)}}, "", true},
      {"2000 bytes are answered", {{paddedGet(2000)}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /a"), true},
      {"two blanks after the method", {{"GET  /a HTTP/1.1\r\n" + host + "\r\n"}},
       Answer("400 Bad Request", "", "text/plain", "Bad request"), true},
      {"PUT", {{"PUT /a HTTP/1.1\r\n" + host + "\r\n"}}, Answer("400 Bad Request", "", "text/plain", "Bad request"),
       true},
      {"POST without a length", {{"POST /run HTTP/1.1\r\n" + host + "\r\nabc"}},
       Answer("400 Bad Request", "", "text/plain", "Bad request"), true},
      {"POST with a length that is no number", {{"POST /run HTTP/1.1\r\n" + host + "Content-Length: 5x\r\n\r\n"}},
       Answer("400 Bad Request", "", "text/plain", "Bad request"), true},
      {"POST with a negative length", {{"POST /run HTTP/1.1\r\n" + host + "Content-Length: -5\r\n\r\n"}},
       Answer("400 Bad Request", "", "text/plain", "Bad request"), true},
      {"POST with a length past 32 bits",
       {{"POST /run HTTP/1.1\r\n" + host + "Content-Length: 4294967301\r\n\r\n12345"}},
       Answer("400 Bad Request", "", "text/plain", "Bad request"), true},
      {"a header in the body does not count", {{"POST /run HTTP/1.1\r\nContent-Length: 26\r\n\r\n" + host + "abc"}},
       BadHost(), true},
      {"an answer larger than the socket takes at once arrives whole", {{"GET /big HTTP/1.1\r\n" + host + "\r\n"}, 5, true},
       Answer("200 OK", anyOrigin, "text/plain", PushText(4 << 20)), true},
  };
  std::vector<Case> cases;
  for (const Row& row : rows) cases.push_back(row.request);
  std::vector<Reply> replies = Drive(cases);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(replies[i].answer.size(), rows[i].answer.size()) << rows[i].name;
    EXPECT_TRUE(replies[i].answer == rows[i].answer) << rows[i].name << "\n" << replies[i].answer.substr(0, 300);
    EXPECT_EQ(replies[i].closed, rows[i].closed) << rows[i].name;
    EXPECT_EQ(replies[i].early, "") << rows[i].name;
  }
  EXPECT_THAT(provider.log, ElementsAre("GET /values.xml", "GET /values.xml", "GET /a", "GET /rest/get/Name?x=1%20",
                                        "GET /empty", "POST /run [12345]", "GET /a", "GET /big"));
  EXPECT_THAT(provider.open, IsEmpty());
  EXPECT_EQ(provider.closedCount, static_cast<int>(std::size(rows)));
  }
}

TEST_F(HttpServerTest, OnlyOwnHostsAndOriginsAreServed) {
  const std::string post = "POST /rest/exec HTTP/1.1\r\nContent-Length: 3\r\n";
  const std::string ownOrigin = "Origin: http://127.0.0.1:" + port + "\r\n";
  const std::string gotA = Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /a");
  struct Row {
    const char* name;
    std::string request;
    std::string answer;
  } rows[] = {
      {"Host missing", "GET /a HTTP/1.1\r\n\r\n", BadHost()},
      {"Host foreign", "GET /a HTTP/1.1\r\nHost: example.org:" + port + "\r\n\r\n", BadHost()},
      {"Host rebound to another name", "GET /a HTTP/1.1\r\nHost: attacker.test:" + port + "\r\n\r\n", BadHost()},
      {"Host without port", "GET /a HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", BadHost()},
      {"Host with another port", "GET /a HTTP/1.1\r\nHost: 127.0.0.1:1\r\n\r\n", BadHost()},
      {"Host LOCALHOST:port", "GET /a HTTP/1.1\r\nHost: LOCALHOST:" + port + "\r\n\r\n", gotA},
      {"two Host headers", "GET /a HTTP/1.1\r\n" + host + "Host: attacker.test\r\n\r\n",
       Answer("400 Bad Request", "", "text/plain", "A request must carry exactly one Host header")},
      {"exec with two Host headers", post + host + host + "\r\nabc",
       Answer("400 Bad Request", "", "text/plain", "A request must carry exactly one Host header")},
      {"a GET from a foreign origin may read", "GET /a HTTP/1.1\r\n" + host + "Origin: http://127.0.0.2:8000\r\n\r\n",
       gotA},
      {"exec, Origin absent", post + host + "\r\nabc", Answer("200 OK", "")},
      {"exec, own Origin", post + host + ownOrigin + "\r\nabc", Answer("200 OK", "")},
      {"exec, own Origin by name", post + host + "Origin: http://localhost:" + port + "\r\n\r\nabc",
       Answer("200 OK", "")},
      {"exec, foreign Origin", post + host + "Origin: http://127.0.0.2:8000\r\n\r\nabc", Forbidden()},
      {"exec, Origin with the own port on another host",
       post + host + "Origin: http://127.0.0.2:" + port + "\r\n\r\nabc", Forbidden()},
      {"exec, Origin null", post + host + "Origin: null\r\n\r\nabc", Forbidden()},
      {"exec, Host missing", post + "\r\nabc", BadHost()},
  };
  std::vector<Case> cases;
  for (const Row& row : rows) cases.push_back({{row.request}});
  std::vector<Reply> replies = Drive(cases);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(replies[i].answer, rows[i].answer) << rows[i].name;
    EXPECT_TRUE(replies[i].closed) << rows[i].name;
  }
  // Three lines ran: none of the refused ones reached the provider.
  EXPECT_THAT(provider.log, ElementsAre("GET /a", "GET /a", "POST /rest/exec [abc]", "POST /rest/exec [abc]",
                                        "POST /rest/exec [abc]"));
}

// A client frame, masked with the key 0 (the payload stays as it is); head: its first byte.
std::string ClientFrame(int head, const std::string& payload) {
  std::string frame = BuildWebSocketFrame(head & 0x0F, payload);
  frame[0] = static_cast<char>(head);
  const std::size_t size = frame.size() - payload.size();
  frame[1] = static_cast<char>(frame[1] | 0x80);
  return frame.substr(0, size) + std::string(4, '\0') + payload;
}

std::string Code(int code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

TEST_F(HttpServerTest, WebSocketHandshakeAndFrames) {
  const std::string upgrade = "GET /chat HTTP/1.1\r\n" + host + "Upgrade: websocket\r\nConnection: Upgrade\r\n" +
                              "Sec-WebSocket-Version: 13\r\n";
  // Everything a handshake needs but the header named.
  const auto without = [this](const std::string& name) {
    std::string request = Handshake("/x");
    const std::size_t at = request.find(name + ": ");
    return request.erase(at, request.find("\r\n", at) + 2 - at);
  };
  const std::string withVersion8 = "GET /x HTTP/1.1\r\n" + host + "Upgrade: websocket\r\nConnection: Upgrade\r\n" +
                                   sampleKey + "Sec-WebSocket-Version: 8\r\n\r\n";
  const std::string switched = Answer("101 Switching Protocols", std::string(anyOrigin) +
                                                                     "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n"
                                                                     "Upgrade: websocket\r\nConnection: Upgrade\r\n");
  auto masked = [](int opcode, const std::string& payload) { return ClientFrame(0x80 | opcode, payload); };
  std::string manyTexts;
  for (int i = 0; i < 40; ++i) manyTexts += masked(WebSocketOpcode::text, std::string(100, 't'));
  struct Row {
    const char* name;
    Case request;
    std::string answer;
    bool closed;
  } rows[] = {
      {"the key of the protocol's sample", {{upgrade + sampleKey + "\r\n"}, 0.4}, switched, false},
      {"Upgrade in other letter case, Connection a list of tokens",
       {{"GET /x HTTP/1.1\r\n" + host + "UPGRADE: WebSocket\r\nconnection: keep-alive, UPGRADE\r\n" + sampleKey +
         "sec-websocket-version: 13\r\n\r\n"}, 0.4},
       switched, false},
      {"no key", {{without("Sec-WebSocket-Key")}},
       BadHandshake("A WebSocket handshake needs a Sec-WebSocket-Key of 16 bytes in Base64"), true},
      {"a key that is no Base64", {{upgrade + "Sec-WebSocket-Key: k\r\n\r\n"}},
       BadHandshake("A WebSocket handshake needs a Sec-WebSocket-Key of 16 bytes in Base64"), true},
      {"blanks around the key are no part of it",
       {{upgrade + "Sec-WebSocket-Key: \t dGhlIHNhbXBsZSBub25jZQ== \r\n\r\n"}, 0.4}, switched, false},
      {"a key of 15 bytes", {{upgrade + "Sec-WebSocket-Key: AAAAAAAAAAAAAAAAAAAA\r\n\r\n"}},
       BadHandshake("A WebSocket handshake needs a Sec-WebSocket-Key of 16 bytes in Base64"), true},
      {"no version", {{without("Sec-WebSocket-Version")}},
       BadHandshake("A WebSocket handshake needs a Sec-WebSocket-Version"), true},
      {"version 8 is told the one spoken", {{withVersion8}},
       Answer("426 Upgrade Required", "Sec-WebSocket-Version: 13\r\n", "text/plain",
              "This server speaks version 13 of the WebSocket protocol only"),
       true},
      {"no Connection: Upgrade", {{without("Connection")}},
       BadHandshake("A WebSocket handshake needs Upgrade among the tokens of its Connection header"), true},
      {"Connection without the token", {{upgrade.substr(0, upgrade.find("Connection")) + "Connection: keep-alive\r\n" +
                                         sampleKey + "Sec-WebSocket-Version: 13\r\n\r\n"}},
       BadHandshake("A WebSocket handshake needs Upgrade among the tokens of its Connection header"), true},
      {"the protocol's headers without Upgrade: websocket are an ordinary GET", {{without("Upgrade")}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /x"), true},
      {"a stray Sec-WebSocket-Version on the fixed document",
       {{"GET /values.xml HTTP/1.1\r\n" + host + "Sec-WebSocket-Version: 13\r\n\r\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "application/xml", "<values>100</values>"), true},
      {"a stray Sec-WebSocket-Key on a POST", {{"POST /values.xml HTTP/1.1\r\n" + host + sampleKey +
                                                "Content-Length: 0\r\n\r\n"}},
       Answer("200 OK", "X-Extra: 2\r\n", "application/xml", "<values>100</values>"), true},
      {"HTTP/1.0", {{"GET /x HTTP/1.0" + Handshake().substr(Handshake().find("\r\n"))}},
       BadHandshake("A WebSocket handshake needs HTTP/1.1"), true},
      {"POST", {{"POST /x HTTP/1.1\r\nContent-Length: 0" + Handshake().substr(Handshake().find("\r\n"))}},
       BadHandshake("A WebSocket handshake is a GET"), true},
      {"a second protocol after websocket is an ordinary GET",
       {{"GET /x HTTP/1.1\r\n" + host + "Upgrade: websocket, h2c\r\n\r\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /x"), true},
      {"a second protocol after websocket, with every header of a handshake, is an ordinary GET",
       {{"GET /x HTTP/1.1\r\n" + host + "Upgrade: websocket, h2c\r\nConnection: Upgrade\r\n" + sampleKey +
         "Sec-WebSocket-Version: 13\r\n\r\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /x"), true},
      {"a second protocol after websocket by POST, with a version of another protocol, is an ordinary POST",
       {{"POST /values.xml HTTP/1.1\r\n" + host + "Upgrade: WebSocket, h2c\r\nSec-WebSocket-Version: 8\r\n"
         "Content-Length: 0\r\n\r\n"}},
       Answer("200 OK", "X-Extra: 2\r\n", "application/xml", "<values>100</values>"), true},
      {"an upgrade from a foreign origin", {{upgrade + sampleKey + "Origin: http://127.0.0.2:8000\r\n\r\n"}},
       Forbidden(), true},
      {"ping is answered with pong", {{upgrade + sampleKey + "\r\n", masked(WebSocketOpcode::ping, "hi")}, 0.4},
       switched + BuildWebSocketFrame(WebSocketOpcode::pong, "hi"), false},
      {"close is answered with close, then the connection ends",
       {{upgrade + sampleKey + "\r\n", masked(WebSocketOpcode::close, std::string("\x03\xe8", 2))}},
       switched + BuildWebSocketFrame(WebSocketOpcode::close, std::string("\x03\xe8", 2)), true},
      {"4000 bytes of texts are read and dropped, not held against the limit",
       {{upgrade + sampleKey + "\r\n", manyTexts.substr(0, 2000), manyTexts.substr(2000),
         masked(WebSocketOpcode::ping, "")},
        0.4},
       switched + BuildWebSocketFrame(WebSocketOpcode::pong, ""), false},
      {"a plain connection gets no pushed text", {{"GET /x HTTP/1.1\r\n"}, 0.4}, "", false},
  };
  std::vector<Case> cases;
  for (const Row& row : rows) cases.push_back(row.request);
  provider.pushSizes = {};
  std::vector<Reply> replies = Drive(cases);
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    // The handshake's answer comes before the frames that follow it are sent.
    EXPECT_EQ(Hex(replies[i].early + replies[i].answer), Hex(rows[i].answer)) << rows[i].name;
    EXPECT_EQ(replies[i].closed, rows[i].closed) << rows[i].name;
  }
}

TEST_F(HttpServerTest, TheServersEndClosesTheConnectionsStillOpen) {
  onTurn = [this] {
    for (cHttpConnection* connection : provider.open)
      if (connection->IsWebSocket()) {
        server.reset();
        return;
      }
  };
  const Reply reply = DriveOne(
      {{Handshake()}});
  EXPECT_EQ(server, nullptr);
  EXPECT_TRUE(reply.closed);
  EXPECT_THAT(reply.answer, ::testing::StartsWith("HTTP/1.1 101 Switching Protocols\r\n"));
  EXPECT_THAT(provider.open, IsEmpty());
  EXPECT_EQ(provider.closedCount, 1);
}

TEST_F(HttpServerTest, PushedTextsReachWebSocketClientsUnchanged) {
  provider.pushSizes = {5, 125, 126, 65535, 70000};
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/wsclient.py", port}, "",
      [this] { provider.Push(); });
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "/ 5 125 126 65535 70000 same\n"
            "/some/path?q=1 5 125 126 65535 70000 same\n"
            "stayed 5 s\n"
            "foreign origin: 403\n");
}

TEST_F(HttpServerTest, NpmWebSocketClientReceivesTheTextsAndIsRefusedFromAForeignOrigin) {
  // scripts/setup.sh installs the pinned client there.
  const std::string modules = qvtest::SourceDir() + "/build/npm/node_modules";
  if (access((modules + "/ws/package.json").c_str(), R_OK) != 0) GTEST_SKIP() << "npm's ws is not installed";
  provider.pushSizes = {5, 125, 126, 65535, 70000};
  setenv("NODE_PATH", modules.c_str(), 1);
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {"/usr/bin/node", qvtest::SourceDir() + "/tests/net/httpserver/wsnode.js", port}, "", [this] { provider.Push(); });
  unsetenv("NODE_PATH");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "5 125 126 65535 70000 same\nforeign origin: 403\n");
}

TEST_F(HttpServerTest, APageOfAnotherOriginInABrowserRunsNoLine) {
  if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/browserpage.py", port}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "fetch sent\nwebsocket refused\n");
  EXPECT_THAT(provider.log, IsEmpty());
  // The same line from a local program without a page behind it runs.
  qvtest::ProcessResult curl = looprun::RunWhileLooping(
      {"/usr/bin/curl", "-sS", "-o", "/dev/null", "-w", "%{http_code}", "-H", "Content-Type: text/plain",
       "--data-binary", "IntTime=9", "http://127.0.0.1:" + port + "/rest/exec"},
      "");
  EXPECT_EQ(curl.out, "200");
  EXPECT_THAT(provider.log, ElementsAre("POST /rest/exec [IntTime=9]"));
}

TEST_F(HttpServerTest, AFailureToListenIsWarnedAboutWithPortAndReason) {
  struct cWarnings : cCommandProcessor {
    cWarnings() { Subscribe({}, cc_Warning, false); }
    void OnWarningCommand(cWarningCommand* command) override { texts.push_back(command->text.utf8_string()); }
    std::vector<std::string> texts;
  } warnings;
  cHttpServer second(&provider, server->Port());
  EXPECT_FALSE(second.IsListening());
  EXPECT_EQ(second.Port(), 0);
  ASSERT_EQ(warnings.texts.size(), 1u);
  EXPECT_THAT(warnings.texts[0], ::testing::StartsWith("The HTTP server cannot listen on 127.0.0.1:" + port + ": "));
  EXPECT_THAT(warnings.texts[0], ::testing::HasSubstr("in use"));
}

TEST_F(HttpServerTest, ListensWithTheSystemsLongestQueue) {
  // ss of iproute2 (scripts/packages.txt) reads the queue from the kernel.
  qvtest::ProcessResult ss = looprun::RunWhileLooping({"/usr/bin/ss", "-ltnH", "sport = :" + port}, "");
  ASSERT_EQ(ss.status, 0);
  // State, Recv-Q, then Send-Q: the queue a listener was given, which the kernel caps at somaxconn.
  std::istringstream fields(ss.out);
  std::string state, waiting, queue;
  fields >> state >> waiting >> queue;
  int cap = SOMAXCONN;
  std::ifstream("/proc/sys/net/core/somaxconn") >> cap;
  EXPECT_EQ(state, "LISTEN");
  EXPECT_EQ(queue, std::to_string(std::min(cap, SOMAXCONN))) << ss.out;
}

// The ways a server finds the owners of its connections: the kernel's socket diagnostics, and the socket table
// where netlink sockets are refused.
struct OwnerWay {
  const char* name;
  int refusal;
} const ownerWays[] = {{"socket diagnostics", 0}, {"socket table, netlink refused", EPERM}};

// Another login's program may read, but runs no line and commands nothing: the kernel's owner of its socket
// tells it apart, whatever the request says. Root's own clients, of either family, still command. The same
// where the diagnostics cannot be asked.
TEST_F(HttpServerTest, OnlyTheUsersOwnProgramsCommand) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a client as another user";
  for (const OwnerWay& way : ownerWays) {
  SCOPED_TRACE(way.name);
  Restart({}, way.refusal);
  provider.log.clear();
  const std::string exec = "POST /rest/exec HTTP/1.1\r\n" + host + "Content-Length: 3\r\n\r\nabc";
  const std::string refused =
      Answer("403 Forbidden", "", "text/plain",
             "Lines run only for programs of the user who runs Quorvantel-3: the connecting socket belongs to user 65534");
  struct Row {
    const char* name;
    Case request;
    std::string answer;
  } rows[] = {
      {"exec", {{exec}}, refused},
      {"exec from an IPv6 socket on the mapped address", {{exec}, 3.0, false}, refused},
      {"a POST elsewhere", {{"POST /other HTTP/1.1\r\n" + host + "Content-Length: 1\r\n\r\nx"}}, refused},
      {"a read", {{"GET /a HTTP/1.1\r\n" + host + "\r\n"}},
       Answer("200 OK", std::string(anyOrigin) + "X-Extra: 2\r\n", "text/plain", "got /a")},
      {"the fixed document by POST", {{"POST /values.xml HTTP/1.1\r\n" + host + "Content-Length: 0\r\n\r\n"}},
       Answer("200 OK", "X-Extra: 2\r\n", "application/xml", "<values>100</values>")},
  };
  std::vector<Case> cases;
  for (const Row& row : rows) cases.push_back(row.request);
  cases[1].mapped = true;
  std::vector<Reply> replies = Drive(cases, {"--uid", "65534"});
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(replies[i].answer, rows[i].answer) << rows[i].name;
    EXPECT_TRUE(replies[i].closed) << rows[i].name;
  }
  EXPECT_THAT(provider.log, ElementsAre("GET /a", "GET /values.xml"));

  provider.log.clear();
  Case mapped{{exec}};
  mapped.mapped = true;
  replies = Drive({{{exec}}, mapped});
  for (const Reply& reply : replies) EXPECT_EQ(reply.answer, Answer("200 OK", ""));
  EXPECT_THAT(provider.log, ElementsAre("POST /rest/exec [abc]", "POST /rest/exec [abc]"));
  }
}

// The trace says once, as the server starts, how it finds the owners of its connections.
TEST_F(HttpServerTest, TheTraceTellsOnceHowOwnersAreFound) {
  const struct {
    const char* name;
    int refusal;
    std::string way;
  } rows[] = {
      {"diagnostics", 0, "the owners of connections are asked of the kernel's socket diagnostics"},
      {"netlink refused", EPERM,
       "the kernel's socket diagnostics cannot be asked here (Operation not permitted); the owner of a connection "
       "is read from its line of the socket table (/proc/net/tcp), for commands and for connections past other "
       "users' share that would stay open"},
      {"no diagnostics in the kernel", EPROTONOSUPPORT,
       "the kernel's socket diagnostics cannot be asked here (Protocol not supported); the owner of a connection "
       "is read from its line of the socket table (/proc/net/tcp), for commands and for connections past other "
       "users' share that would stay open"},
  };
  for (const auto& row : rows) {
    testing::internal::CaptureStdout();
    Restart({}, row.refusal);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "HTTP server on 127.0.0.1:" + port + ": " + row.way + "\n") << row.name;
  }
}

// Every rule of the framing, one row each: what the client sends after the handshake, what comes back, and
// whether the server then ends the connection. A ping at the end of a row that goes on shows that the
// server is still reading.
TEST_F(HttpServerTest, WebSocketFramesFollowTheProtocol) {
  const std::string upgrade = Handshake();
  const std::string switched = Switched("dGhlIHNhbXBsZSBub25jZQ==");
  const std::string ping = ClientFrame(0x89, "p");
  const std::string pong = BuildWebSocketFrame(WebSocketOpcode::pong, "p");
  const std::string failed = BuildWebSocketClose(1002);
  const std::string notText = BuildWebSocketClose(1007);
  const std::string euro = "\xe2\x82\xac";
  struct Row {
    std::string name;
    std::string frames;
    std::string reply;
    bool closed;
  };
  std::vector<Row> rows = {
      {"a fragmented text with a ping between its fragments", ClientFrame(0x01, "ab" + euro.substr(0, 1)) +
           ping + ClientFrame(0x80, euro.substr(1)) + ping, pong + pong, false},
      {"a fragmented binary message of any bytes", ClientFrame(0x02, "\xff") + ClientFrame(0x80, "\xfe") + ping,
       pong, false},
      {"a ping of 125 bytes", ClientFrame(0x89, std::string(125, 'x')),
       BuildWebSocketFrame(WebSocketOpcode::pong, std::string(125, 'x')), false},
      {"a fragmented ping", ClientFrame(0x09, "p") + ping, failed, true},
      {"a ping of 200 bytes", ClientFrame(0x89, std::string(200, 'x')), failed, true},
      {"a close of 126 bytes", ClientFrame(0x88, Code(1000) + std::string(124, 'x')), failed, true},
      {"the reserved opcode 3", ClientFrame(0x83, "x") + ping, failed, true},
      {"the reserved opcode 7", ClientFrame(0x87, "x"), failed, true},
      {"the reserved control opcode B", ClientFrame(0x8B, "x"), failed, true},
      {"the reserved control opcode F", ClientFrame(0x8F, "x"), failed, true},
      {"RSV1 set", ClientFrame(0xC1, "x"), failed, true},
      {"RSV3 set on a ping", ClientFrame(0x99, "x"), failed, true},
      {"a continuation with no message to continue", ClientFrame(0x80, "x"), failed, true},
      {"a new text while a fragmented one is open", ClientFrame(0x01, "a") + ClientFrame(0x81, "b"), failed, true},
      {"an unmasked frame", std::string("\x89\x02hi", 4), failed, true},
      {"a 64-bit length with its top bit set fails at once, not taking the next frames for its payload",
       std::string("\x82\xff\x80\0\0\0\0\0\0\x01\0\0\0\0", 14) + ping, failed, true},
      {"a frame larger than the input limit is told so before the close", ClientFrame(0x82, std::string(3000, 'b')),
       BuildWebSocketClose(1009), true},
      {"a head that declares 2^40 bytes is told 1009 at once, without waiting for its payload",
       std::string("\x82\xff\0\0\x01\0\0\0\0\0\0\0\0\0", 14), BuildWebSocketClose(1009), true},
      {"a head that declares one byte more than the input limit takes is told 1009 at once",
       ClientFrame(0x82, std::string(1993, 'b')).substr(0, 8), BuildWebSocketClose(1009), true},
      {"a frame of exactly the input limit is taken", ClientFrame(0x82, std::string(1992, 'b')) + ping, pong, false},
      {"a text that is not UTF-8", ClientFrame(0x81, "a\xff"), notText, true},
      {"an encoded surrogate", ClientFrame(0x81, "\xed\xa0\x80"), notText, true},
      {"a text whose fragments break a character", ClientFrame(0x01, euro.substr(0, 2)) + ClientFrame(0x80, "x"),
       notText, true},
      {"a text that ends inside a character", ClientFrame(0x81, euro.substr(0, 2)), notText, true},
      {"a close without a code", ClientFrame(0x88, ""), BuildWebSocketFrame(WebSocketOpcode::close, ""), true},
      {"a close of one byte", ClientFrame(0x88, "\x03"), failed, true},
      {"a close with a UTF-8 reason", ClientFrame(0x88, Code(1000) + "bye " + euro), BuildWebSocketClose(1000), true},
      {"a close whose reason is not UTF-8", ClientFrame(0x88, Code(1000) + "\xc0\xaf"), notText, true},
  };
  for (int code : {1000, 1001, 1002, 1003, 1007, 1008, 1009, 1010, 1011, 3000, 4999})
    rows.push_back({"the close code " + std::to_string(code), ClientFrame(0x88, Code(code)), BuildWebSocketClose(code), true});
  for (int code : {0, 999, 1004, 1005, 1006, 1012, 1015, 2999, 5000, 65535})
    rows.push_back({"the close code " + std::to_string(code), ClientFrame(0x88, Code(code)), failed, true});
  std::vector<Case> cases;
  for (const Row& row : rows) cases.push_back({{upgrade, row.frames}, row.closed ? 3.0 : 0.4});
  std::vector<Reply> replies = Drive(cases);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(Hex(replies[i].early + replies[i].answer), Hex(switched + rows[i].reply)) << rows[i].name;
    EXPECT_EQ(replies[i].closed, rows[i].closed) << rows[i].name;
  }
}

// The times of a WebSocket, shortened: a silent client is pinged halfway and closed at the end of its
// silence; a frame begun must be whole within the request time.
TEST_F(HttpServerTest, SilentAndSlowWebSocketsAreClosed) {
  cHttpServerLimits limits;
  limits.requestTimeout = std::chrono::milliseconds(500);
  limits.webSocketSilence = std::chrono::milliseconds(2000);
  Restart(limits);
  const std::string upgrade = Handshake();
  const std::string switched = Switched("dGhlIHNhbXBsZSBub25jZQ==");
  std::vector<Reply> replies = Drive({{{upgrade}, 4.0}, {{upgrade, ClientFrame(0x81, "abc").substr(0, 7)}, 4.0}});
  EXPECT_EQ(Hex(replies[0].early + replies[0].answer),
            Hex(switched + BuildWebSocketFrame(WebSocketOpcode::ping, "") + BuildWebSocketClose(1001)));
  EXPECT_TRUE(replies[0].closed);
  EXPECT_EQ(Hex(replies[1].early + replies[1].answer), Hex(switched + BuildWebSocketClose(1008)));
  EXPECT_TRUE(replies[1].closed);

  // A client that answers the pings stays, however long it sends nothing of its own.
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/wscrowd.py", port, "4", "answer:2,silent:2"}, "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "own: 101 x4\nown after: answer open x2, silent closed x2\n");
}

// Pushed texts that a client leaves unread wait up to a bound; past it the connection ends, while a client
// that reads them stays.
TEST_F(HttpServerTest, AClientThatDoesNotReadItsPushesIsDropped) {
  cHttpServerLimits limits;
  limits.maxWaitingOutput = 64 * 1024;
  Restart(limits);
  // A push on every turn of the loop, as a provider of live values pushes, and more where the turns fall behind
  // a floor rate by the clock: a test process that a busy machine gives few turns still sends the silent client
  // more than its socket buffers and the bound can hold within the client's hold, and the answering client,
  // which a busy machine also slows, is never sent more than a few pushes at once.
  const auto start = std::chrono::steady_clock::now();
  std::size_t pushed = 0;
  onTurn = [&] {
    constexpr std::size_t kPush = 16 * 1024, kFloorPerMs = 4 * 1024, kMostPerTurn = 4;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const std::size_t due = static_cast<std::size_t>(ms.count()) * kFloorPerMs;
    std::size_t now = 0;
    do {
      provider.PushToAll(kPush);
      pushed += kPush;
    } while (pushed < due && ++now < kMostPerTurn);
  };
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/wscrowd.py", port, "3", "answer:1,silent:1"},
      "", [this] { onTurn(); });
  onTurn = {};
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "own: 101 x2\nown after: answer open x1, silent closed x1\n");
  EXPECT_EQ(provider.closedCount, 2);
}

// The bytes this process has allocated and not freed, in kB: what the server queues shows here, where the
// sanitizer's quarantine of freed memory does not.
long HeapInUseKb() {
#if defined(QV_SANITIZED_BUILD)
  return static_cast<long>(__sanitizer_get_current_allocated_bytes() / 1024);
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
#endif
}

// Clients that send pings without end and never read (some of them another user's) make the server queue
// no answers: it stops reading them while their answers wait, so its memory stays where it was, and the
// user's requests are answered meanwhile.
TEST_F(HttpServerTest, PingFloodsThatAreNeverReadDoNotGrowTheServer) {
  std::vector<std::string> argv = {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/wscrowd.py",
                                   port, "8"};
  const bool asOther = geteuid() == 0;
  if (asOther) argv.insert(argv.end(), {"--others", "flood:2"});
  argv.insert(argv.end(), {"--requests", "flood:2"});
  looprun::Turn(50);
  const long before = HeapInUseKb();
  long most = before;
  qvtest::ProcessResult run =
      looprun::RunWhileLooping(argv, "", [&most] { most = std::max(most, HeapInUseKb()); }, 120000);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, std::string(asOther ? "others: 101 x2\n" : "") + "own: 101 x2\nduring: GET 200, POST 200\n" +
                         (asOther ? "others after: flood open x2\n" : "") + "own after: flood open x2\n");
  // Each flood answered without bound would add tens of MB a second; what the server holds for all of
  // them is a few buffers.
  EXPECT_LT(most - before, 8 * 1024) << "kB";
}

// Another user's programs may take only their share of the connections: the user's own still get theirs,
// whatever the others hold, and the others' WebSockets that stay silent go. The same where the diagnostics
// cannot be asked.
TEST_F(HttpServerTest, AnotherUserCannotLockTheUsersProgramsOut) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a client as another user";
  cHttpServerLimits limits;
  limits.maxConnections = 12;
  limits.maxOthersConnections = 8;
  limits.webSocketSilence = std::chrono::milliseconds(1500);
  for (const OwnerWay& way : ownerWays) {
  SCOPED_TRACE(way.name);
  Restart(limits, way.refusal);
  provider.log.clear();
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/wscrowd.py", port, "4", "--others",
       "answer:2,silent:10", "--requests", "answer:3"},
      "");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "others: 101 x8, 503 x4\n"
            "own: 101 x3\n"
            "during: GET 200, POST 200\n"
            "others after: answer open x2, silent closed x10\n"
            "own after: answer open x3\n");
  EXPECT_THAT(provider.log, ::testing::Contains("POST /rest/exec [$x = 1]"));
  }
}

// The process's processor time against the wall time of the same stretch.
class CpuShare {
 public:
  CpuShare() : wall(std::chrono::steady_clock::now()), cpu(Used()) {}
  double Share() const {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    return (Used() - cpu) / seconds;
  }

 private:
  static double Used() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  }
  std::chrono::steady_clock::time_point wall;
  double cpu;
};

// A share of one processor that a server spinning on its idle clients passes many times over, while the
// loop of the test (a turn every 5 ms) stays far below it.
constexpr double boundedCpuShare = 0.5;

// Another user that churns connections (connect, send a GET, close at once) while it holds its share, or with
// nothing held, leaves the user's requests answered and its own held connections as they were: past the share
// a peer already gone is closed unanswered, at the cost of one question to the kernel. How fast they are
// answered, and the processor time it takes, is measured against the program's optimised build with the same
// script (its --within): a timed check would fail on a busy machine, so the figures here only go to the output.
TEST_F(HttpServerTest, AnotherUsersChurnLeavesTheUsersRequestsAnswered) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a client as another user";
  struct Row {
    const char* name;
    const char* held;
    const char* loops;
    std::string out;  // a regular expression
    int refusal = 0;
  } rows[] = {
      {"its share held, 8 loops", "silent:96", "8",
       "others: 101 x96\nduring: GET 200, POST 200\nothers after: silent open x96\n"},
      {"nothing held, 16 loops", "", "16", "others: none\nduring: GET 200, POST 200\nothers after: none\n"},
      // Without the diagnostics the churn's connections past the share are answered, and the user's reads
      // with them; a line runs only while the table, which the churn grows, is short enough to be read.
      {"its share held, 8 loops, netlink refused", "silent:96", "8",
       "others: 101 x96\nduring: GET 200, POST (200|403|200/403)\nothers after: silent open x96\n", EPERM},
  };
  for (const Row& row : rows) {
    Restart({}, row.refusal);
    const CpuShare cpu;
    qvtest::ProcessResult run = looprun::RunWhileLooping(
        {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/wscrowd.py", port, "6", "--others",
         row.held, "--churn", row.loops, "--requests"},
        "");
    std::printf("%s: %.0f %% of a processor\n%s", row.name, cpu.Share() * 100, run.out.c_str());
    EXPECT_EQ(run.status, 0) << row.name;
    EXPECT_THAT(run.out, ::testing::MatchesRegex(row.out)) << row.name;
  }
}


TEST_F(HttpServerTest, IdleClientsHeldToTheCapDoNotStopTheServer) {
  cHttpServerLimits limits;
  limits.maxConnections = 40;
  // Long enough that a loaded machine still takes the one past the cap while the idle ones are open.
  limits.requestTimeout = std::chrono::milliseconds(3000);
  Restart(limits);
  const CpuShare cpu;
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/idleclients.py", port, "40", "4"}, "");
  EXPECT_LT(cpu.Share(), boundedCpuShare);
  EXPECT_EQ(run.status, 0);
  // The one past the cap is told at once; the idle ones time out, and then requests are served again.
  EXPECT_EQ(run.out,
            "during: HTTP/1.1 503 Service Unavailable closed\n"
            "idle: 40 HTTP/1.1 408 Request Timeout closed\n"
            "during: none closed\n"
            "after: HTTP/1.1 200 OK closed\n");
  EXPECT_THAT(provider.open, IsEmpty());
}

// The descriptor limit that leaves this process `free` more descriptors than it has open now.
rlim_t LimitLeaving(int free) {
  std::set<int> open;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (dirent* entry = readdir(folder))
      if (entry->d_name[0] != '.') open.insert(std::atoi(entry->d_name));
    closedir(folder);
  }
  int limit = 0;
  for (; free > 0; ++limit)
    if (open.count(limit) == 0) --free;
  return static_cast<rlim_t>(limit);
}

TEST_F(HttpServerTest, OutOfDescriptorsTheServerWaitsForOneToCloseWithoutSpinning) {
#if defined(QV_SANITIZED_BUILD)
  // The sanitizer's check of dynamic types opens a pipe on every miss of its cache, and aborts the program
  // when no descriptor is free for it: only a build without it can starve the process of descriptors.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit before = limit;
  // Room for the child's pipes and a few connections; the other idle clients stay in the listen queue.
  limit.rlim_cur = LimitLeaving(12);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  bool paused = false;
  const CpuShare cpu;
  qvtest::ProcessResult run = looprun::RunWhileLooping(
      {qvtest::PythonPath(), qvtest::SourceDir() + "/tests/net/httpserver/idleclients.py", port, "60", "2"}, "",
      [this, &paused] { paused = paused || server->IsAcceptPaused(); });
  const double share = cpu.Share();
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &before), 0);
  EXPECT_LT(share, boundedCpuShare);
  EXPECT_TRUE(paused);
  EXPECT_EQ(run.status, 0);
  // Nothing is lost: once the idle clients go, the waiting request is taken from the queue and answered.
  EXPECT_EQ(run.out,
            "during: none\n"
            "idle: 60 none\n"
            "during: HTTP/1.1 200 OK closed\n"
            "after: HTTP/1.1 200 OK closed\n");
  EXPECT_FALSE(server->IsAcceptPaused());
  EXPECT_THAT(provider.open, IsEmpty());
}

}  // namespace httpserver_test

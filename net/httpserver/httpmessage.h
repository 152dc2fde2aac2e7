// The bytes of the local HTTP server: splitting and reading requests, the guards that keep other origins and
// other host names out, answers, and the WebSocket handshake and frames. Everything here works on byte
// strings and keeps no state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using cHttpHeaders = std::vector<std::pair<std::string, std::string>>;

// At line breaks (set): CR LF starts a new string, every other byte (a lone CR or LF too) is kept. At blanks
// (clear): every blank starts a new string. The result always holds at least one (empty) string.
std::vector<std::string> SplitHttpLines(const std::string& text, bool atLineBreaks);
// The value of the first line whose part before the first colon equals the name in any letter case, leading
// blanks removed; nullopt when no line has it.
std::optional<std::string> FindHeaderValue(const std::vector<std::string>& lines, const std::string& name);
// The same, empty when missing.
std::string GetHeaderValue(const std::vector<std::string>& lines, const std::string& name);
// The header of a whole request: only the lines before the first empty one take part.
std::string GetHeaderFromText(const std::string& text, const std::string& name);
// "GET" or "POST" when the request begins with it and a blank; otherwise empty.
std::string GetRequestMethod(const std::string& request);
// Everything after the first empty line.
std::string GetHttpBody(const std::string& request);
// The request line and the header lines, without the empty line that ends them.
std::vector<std::string> HttpHeaderLines(const std::string& request);

enum class eRequestState { Incomplete, Complete, Bad };
// Bad: a request line that is not "GET|POST path version" with single blanks, or a POST whose
// Content-Length is missing or no decimal number within 32 bits. A POST with more bytes behind its body
// stays incomplete: only the input limit ends it.
eRequestState GetRequestState(const std::string& buffer);

// 101, 200, 400, 403, 408, 426 and 503. Content headers only for a body that is not empty.
std::string BuildHttpResponse(int status, const cHttpHeaders& headers, const std::string& contentType,
                              const std::string& body);

// Status 0 when the request may be served, else the status of its refusal and the reason to send: 400 for a
// Host other than "127.0.0.1:port" or "localhost:port" or for a second Host header, 403 when checkOrigin is
// set and an Origin is present that is not the server's own (a page of another origin, "null" included).
struct cRequestRefusal {
  int status = 0;
  std::string reason;
};
cRequestRefusal GuardRequest(const std::vector<std::string>& headerLines, int port, bool checkOrigin);

// Whether the request asks to become a WebSocket: its Upgrade names the protocol alone, in any letter case.
// Any other request is an ordinary one, whatever else of the protocol's headers it carries: an Upgrade that
// names a second protocol too, or a Sec-WebSocket-Key or -Version without the Upgrade.
bool AsksForWebSocket(const std::vector<std::string>& headerLines);
// The handshake's own rules, on top of GuardRequest's: a GET of HTTP/1.1 with Upgrade: websocket, Upgrade among
// the tokens of Connection, a Sec-WebSocket-Key of 16 bytes in Base64 and a Sec-WebSocket-Version, else 400;
// a version other than 13 gets 426, which the answer names in its Sec-WebSocket-Version header.
cRequestRefusal GuardWebSocketHandshake(const std::vector<std::string>& headerLines);
inline constexpr const char* webSocketVersion = "13";

// Sec-WebSocket-Accept of a key: Base64 of the SHA-1 of the key and the protocol's fixed GUID.
std::string WebSocketAccept(const std::string& key);

namespace WebSocketOpcode {
inline constexpr int continuation = 0x0;
inline constexpr int text = 0x1;
inline constexpr int binary = 0x2;
inline constexpr int close = 0x8;
inline constexpr int ping = 0x9;
inline constexpr int pong = 0xA;
}  // namespace WebSocketOpcode

// One unmasked final frame; payloads of 64 KiB or more take the 64-bit length.
std::string BuildWebSocketFrame(int opcode, const std::string& payload);
// A close frame carrying the code alone.
std::string BuildWebSocketClose(int code);

struct cWebSocketFrame {
  bool fin = false;
  int rsv = 0;  // the three reserved bits, high to low
  int opcode = 0;
  bool masked = false;         // as sent; every frame of a client must be
  std::uint64_t length = 0;    // of the payload, as the head says
  std::size_t headSize = 0;    // bytes of the head, the mask key included
  std::string payload;         // unmasked; only ReadWebSocketFrame fills it
  std::size_t size = 0;        // bytes of the buffer the whole frame takes
};
// The head of the frame at the start of the buffer, nullopt until all of it is there: what it says can be
// judged before the payload comes.
std::optional<cWebSocketFrame> ReadWebSocketFrameHead(const std::string& buffer);
// The whole frame at the start of the buffer; nullopt until all of it is there.
std::optional<cWebSocketFrame> ReadWebSocketFrame(const std::string& buffer);

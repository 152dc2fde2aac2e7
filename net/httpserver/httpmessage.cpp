/*
 * Handles HTTP requests, HTTP responses and WebSocket frames as byte strings, with no socket and
 * no state of its own. It tells when a buffered request is whole, looks up headers, guards host,
 * origin and handshake, and builds the bytes to send. Requests are cut at the first blank line;
 * the resulting lines, with the request line at index 0, feed the lookups and guards. The readers
 * leave the buffer untouched, so a caller that lacks bytes can append more and ask again.
 */
#include "net/httpserver/httpmessage.h"

#include <openssl/sha.h>

#include <algorithm>
#include <cstdint>
#include <wx/base64.h>

namespace {

const std::string headerEnd = "\r\n\r\n";

// Changes only a to z, independent of the locale, so other bytes compare as they are.
std::string UpperAscii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string TrimBlanks(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  std::size_t end = text.find_last_not_of(" \t");
  return text.substr(begin, end - begin + 1);
}

bool IsDecimal(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The request line with exactly three tokens and a method this server serves.
bool IsServedRequestLine(const std::string& line) {
  // Every blank separates, so two in a row produce an empty token: "GET  / HTTP/1.1" gives four
  // tokens and is not served.
  std::vector<std::string> tokens = SplitHttpLines(line, false);
  return tokens.size() == 3 && (tokens[0] == "GET" || tokens[0] == "POST") && !tokens[1].empty() &&
         !tokens[2].empty();
}

// The port is compulsory and compared as text: on port 8080 "LocalHost:8080" passes, but
// "localhost" and "localhost:08080" do not.
bool IsOwnAuthority(const std::string& value, int port) {
  const std::string upper = UpperAscii(TrimBlanks(value));
  const std::string portText = ":" + std::to_string(port);
  return upper == "127.0.0.1" + portText || upper == "LOCALHOST" + portText;
}

const char* StatusLine(int status) {
  switch (status) {
    case 101: return "HTTP/1.1 101 Switching Protocols\r\n";
    case 200: return "HTTP/1.1 200 OK\r\n";
    case 400: return "HTTP/1.1 400 Bad Request\r\n";
    case 403: return "HTTP/1.1 403 Forbidden\r\n";
    case 408: return "HTTP/1.1 408 Request Timeout\r\n";
    case 426: return "HTTP/1.1 426 Upgrade Required\r\n";
    case 503: return "HTTP/1.1 503 Service Unavailable\r\n";
    // A status without a line of its own goes out as 500, so a new code has to be added here
    // before it is used.
    default: return "HTTP/1.1 500 Internal Server Error\r\n";
  }
}

// Whether a comma-separated header value holds the token, in any letter case.
bool HasToken(const std::string& value, const std::string& token) {
  std::size_t at = 0;
  while (at <= value.size()) {
    // min turns "no further comma" into the end of the value. In "keep-alive, Upgrade" the first
    // element is 0 to 10 and the next starts at 11, its blank being trimmed.
    const std::size_t end = std::min(value.find(',', at), value.size());
    if (UpperAscii(TrimBlanks(value.substr(at, end - at))) == UpperAscii(token)) return true;
    at = end + 1;
  }
  return false;
}

// A key is 16 bytes in Base64: 22 digits and the padding of two.
bool IsWebSocketKey(const std::string& key) {
  static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // As "=" is not among the digits, a first foreign character at 22 proves that all 22 before it
  // are digits.
  return key.size() == 24 && key.compare(22, 2, "==") == 0 && key.find_first_not_of(digits) == 22;
}

}  // namespace

// Splits at CR LF pairs or, without atLineBreaks, at single blanks. The result has at least one
// entry even for an empty text, so front() can be used on it. A lone CR or LF stays inside its
// line.
std::vector<std::string> SplitHttpLines(const std::string& text, bool atLineBreaks) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (atLineBreaks && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      parts.emplace_back();
      ++i;
    } else if (!atLineBreaks && c == ' ') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

std::optional<std::string> FindHeaderValue(const std::vector<std::string>& lines, const std::string& name) {
  const std::string wanted = UpperAscii(name);
  for (const std::string& line : lines) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || line.size() <= wanted.size() + 1) continue;
    if (UpperAscii(line.substr(0, colon)) != wanted) continue;
    // Only blanks in front of the value are skipped. Tabs and trailing blanks remain, which is why
    // several callers trim the value again.
    std::size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    return line.substr(start);
  }
  return std::nullopt;
}

std::string GetHeaderValue(const std::vector<std::string>& lines, const std::string& name) {
  return FindHeaderValue(lines, name).value_or(std::string());
}

std::vector<std::string> HttpHeaderLines(const std::string& request) {
  // Without a blank line find returns npos, and the whole text is taken as header.
  return SplitHttpLines(request.substr(0, request.find(headerEnd)), true);
}

std::string GetHeaderFromText(const std::string& text, const std::string& name) {
  return GetHeaderValue(HttpHeaderLines(text), name);
}

std::string GetRequestMethod(const std::string& request) {
  const std::string method = request.substr(0, request.find(' '));
  return method == "GET" || method == "POST" ? method : std::string();
}

std::string GetHttpBody(const std::string& request) {
  const std::size_t end = request.find(headerEnd);
  return end == std::string::npos ? std::string() : request.substr(end + headerEnd.size());
}

// Nothing is judged before the blank line has arrived. A GET is whole at that point; a POST must
// also state its length and bring that many bytes.
eRequestState GetRequestState(const std::string& buffer) {
  const std::size_t end = buffer.find(headerEnd);
  if (end == std::string::npos) return eRequestState::Incomplete;
  const std::vector<std::string> lines = HttpHeaderLines(buffer);
  if (!IsServedRequestLine(lines.front())) return eRequestState::Bad;
  if (GetRequestMethod(buffer) == "GET") return eRequestState::Complete;
  const std::string length = TrimBlanks(GetHeaderValue(lines, "Content-length"));
  // The order protects the conversion: stoll sees one to ten digits, which cannot overflow 64
  // bits. A missing length is empty and therefore Bad, and 2147483647 is the largest accepted.
  if (!IsDecimal(length) || length.size() > 10 || std::stoll(length) > INT32_MAX) return eRequestState::Bad;
  // With the blank line found at 60 and a length of 5, the request is whole at 60 + 4 + 5 = 69
  // bytes.
  const std::size_t expected = end + headerEnd.size() + static_cast<std::size_t>(std::stoll(length));
  return buffer.size() == expected ? eRequestState::Complete : eRequestState::Incomplete;
}

std::string BuildHttpResponse(int status, const cHttpHeaders& headers, const std::string& contentType,
                              const std::string& body) {
  std::string answer = StatusLine(status);
  for (const auto& [name, value] : headers) answer += name + ": " + value + "\r\n";
  // Without a body both content headers are left out, as a 101 answer requires.
  if (!body.empty()) {
    answer += "Content-Type: " + contentType + "\r\n";
    answer += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  answer += "\r\n";
  answer += body;
  return answer;
}

cRequestRefusal GuardRequest(const std::vector<std::string>& headerLines, int port, bool checkOrigin) {
  const std::string portText = std::to_string(port);
  const std::optional<std::string> host = FindHeaderValue(headerLines, "Host");
  if (!host || !IsOwnAuthority(*host, port))
    return {400, "The Host header must name 127.0.0.1:" + portText + " or localhost:" + portText};
  // Two Host headers are two readings of whom the request is for.
  int hosts = 0;
  // FindHeaderValue stops at its first hit, so each line is looked up alone to count them.
  for (const std::string& line : headerLines) hosts += FindHeaderValue({line}, "Host") ? 1 : 0;
  if (hosts > 1) return {400, "A request must carry exactly one Host header"};
  if (!checkOrigin) return {};
  const std::optional<std::string> origin = FindHeaderValue(headerLines, "Origin");
  if (!origin) return {};
  const std::string value = TrimBlanks(*origin);
  const std::string scheme = "http://";
  // The origin "null", which browsers send for sandboxed pages, lacks this prefix and ends at the
  // 403.
  if (UpperAscii(value.substr(0, scheme.size())) == UpperAscii(scheme) &&
      IsOwnAuthority(value.substr(scheme.size()), port))
    return {};
  return {403, "Requests from pages of other origins are refused"};
}

// Looks at the Upgrade header alone; whether the handshake is valid is decided by
// GuardWebSocketHandshake.
bool AsksForWebSocket(const std::vector<std::string>& headerLines) {
  return UpperAscii(GetHeaderValue(headerLines, "Upgrade")) == "WEBSOCKET";
}

// The first check that fails determines the answer. headerLines must hold at least the request
// line, as front() is taken unchecked.
cRequestRefusal GuardWebSocketHandshake(const std::vector<std::string>& headerLines) {
  const std::vector<std::string> requestLine = SplitHttpLines(headerLines.front(), false);
  if (requestLine[0] != "GET") return {400, "A WebSocket handshake is a GET"};
  if (requestLine.size() < 3 || requestLine[2] != "HTTP/1.1") return {400, "A WebSocket handshake needs HTTP/1.1"};
  if (UpperAscii(GetHeaderValue(headerLines, "Upgrade")) != "WEBSOCKET")
    return {400, "A WebSocket handshake needs the header Upgrade: websocket"};
  if (!HasToken(GetHeaderValue(headerLines, "Connection"), "Upgrade"))
    return {400, "A WebSocket handshake needs Upgrade among the tokens of its Connection header"};
  if (!IsWebSocketKey(TrimBlanks(GetHeaderValue(headerLines, "Sec-WebSocket-Key"))))
    return {400, "A WebSocket handshake needs a Sec-WebSocket-Key of 16 bytes in Base64"};
  const std::optional<std::string> version = FindHeaderValue(headerLines, "Sec-WebSocket-Version");
  if (!version) return {400, "A WebSocket handshake needs a Sec-WebSocket-Version"};
  // Only a version that is present but different gives 426, which tells the client to come back
  // with another protocol version.
  if (TrimBlanks(*version) != webSocketVersion)
    return {426, "This server speaks version 13 of the WebSocket protocol only"};
  return {};
}

// The hash runs over the key's text as sent, not over its decoded 16 bytes, followed by the
// protocol's fixed suffix; clients compute the same value and drop the connection if it differs.
// The 20 digest bytes become 28 Base64 characters.
std::string WebSocketAccept(const std::string& key) {
  // Blanks around a header's value are no part of it, here as for the check of the key.
  const std::string input = TrimBlanks(key) + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest);
  return wxBase64Encode(digest, sizeof digest).ToStdString();
}

std::string BuildWebSocketFrame(int opcode, const std::string& payload) {
  // 0x80 marks the final fragment, so each message is a single frame. The mask bit stays clear
  // because a server must not mask.
  std::string frame(1, static_cast<char>(0x80 | opcode));
  const std::uint64_t n = payload.size();
  // The protocol wants the shortest length form, high byte first. 125 still fits the second byte
  // itself, while 300 is sent as 126, 0x01, 0x2C.
  if (n <= 125) {
    frame += static_cast<char>(n);
  } else if (n <= 0xFFFF) {
    frame += static_cast<char>(126);
    frame += static_cast<char>(n >> 8);
    frame += static_cast<char>(n & 0xFF);
  } else {
    frame += static_cast<char>(127);
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>((n >> shift) & 0xFF);
  }
  return frame + payload;
}

std::string BuildWebSocketClose(int code) {
  // The status code travels high byte first: 1000 becomes 0x03, 0xE8.
  const char bytes[] = {static_cast<char>((code >> 8) & 0xFF), static_cast<char>(code & 0xFF)};
  return BuildWebSocketFrame(WebSocketOpcode::close, std::string(bytes, 2));
}

// Works without the payload, so the announced length can be judged before that many bytes are
// buffered. The head takes 2 bytes, plus 0, 2 or 8 for a longer length, plus 4 for a mask: 14 at
// most.
std::optional<cWebSocketFrame> ReadWebSocketFrameHead(const std::string& buffer) {
  if (buffer.size() < 2) return std::nullopt;
  // Read as unsigned, because a plain char from 0x80 up may be negative and would spoil the
  // lengths put together below.
  const auto byte = [&buffer](std::size_t i) { return static_cast<unsigned char>(buffer[i]); };
  cWebSocketFrame frame;
  frame.fin = (byte(0) & 0x80) != 0;
  frame.rsv = (byte(0) >> 4) & 0x07;
  frame.opcode = byte(0) & 0x0F;
  frame.masked = (byte(1) & 0x80) != 0;
  frame.length = byte(1) & 0x7F;
  std::size_t at = 2;
  // 126 and 127 are markers, not lengths, and must be evaluated before the field is reset. The
  // bytes 0x01, 0x2C then give 1 * 256 + 44 = 300.
  const std::size_t lengthBytes = frame.length == 126 ? 2 : frame.length == 127 ? 8 : 0;
  if (lengthBytes > 0) {
    if (buffer.size() < at + lengthBytes) return std::nullopt;
    frame.length = 0;
    for (std::size_t i = 0; i < lengthBytes; ++i) frame.length = (frame.length << 8) | byte(at + i);
    at += lengthBytes;
  }
  if (frame.masked) at += 4;
  if (buffer.size() < at) return std::nullopt;
  frame.headSize = at;
  return frame;
}

std::optional<cWebSocketFrame> ReadWebSocketFrame(const std::string& buffer) {
  std::optional<cWebSocketFrame> frame = ReadWebSocketFrameHead(buffer);
  // Written as a subtraction because headSize plus a 64-bit length could wrap around. It cannot go
  // below zero: a head is returned only when the buffer holds all of it.
  if (!frame || frame->length > buffer.size() - frame->headSize) return std::nullopt;
  const std::size_t at = frame->headSize;
  frame->payload = buffer.substr(at, static_cast<std::size_t>(frame->length));
  // The mask is the last four bytes of the head and repeats over the payload, so payload byte 5 is
  // combined with mask byte 5 % 4 = 1.
  if (frame->masked)
    for (std::size_t i = 0; i < frame->payload.size(); ++i) frame->payload[i] ^= buffer[at - 4 + i % 4];
  // Covers head and payload; what follows in the buffer belongs to the next frame.
  frame->size = at + frame->payload.size();
  return frame;
}

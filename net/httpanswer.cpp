/*
 * Decides from the bytes received so far whether a web server's answer is whole, and extracts its
 * body. Nothing is kept between calls: the caller passes the entire buffer each time and parsing
 * starts again at its first byte. The header block is split into lines, the status is checked, and
 * the body is then measured by chunks, by length or by the closed connection, in that order of
 * preference.
 */
#include "net/httpanswer.h"

#include <cctype>
#include <vector>

namespace {

std::string LowerAscii(std::string text) {
  // The cast keeps bytes above 127 from reaching tolower as negative values, for which it is not
  // defined.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimOptionalBlanks(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Nine characters of version and blank plus three digits make the minimum of 12, so "HTTP/1.1 204"
// passes. The size test must come before the indexing.
bool IsSuccessStatusLine(const std::string& line) {
  return (line.compare(0, 9, "HTTP/1.1 ") == 0 || line.compare(0, 9, "HTTP/1.0 ") == 0) && line.size() >= 12 &&
         line[9] == '2' && std::isdigit(static_cast<unsigned char>(line[10])) &&
         std::isdigit(static_cast<unsigned char>(line[11]));
}

// body is written only at the zero chunk, so a partly decoded text never reaches the caller. In
// "4\r\nWiki\r\n0\r\n" the data starts at 3 and the next size line at 3 + 4 + 2 = 9.
eHttpAnswer DecodeChunks(const std::string& received, std::size_t at, bool closed, std::string& body) {
  std::string decoded;
  for (;;) {
    const std::size_t lineEnd = received.find('\n', at);
    if (lineEnd == std::string::npos) break;
    const long size = ParseChunkSize(received.substr(at, lineEnd - at));
    if (size < 0) return eHttpAnswer::Failed;
    if (size == 0) {
      body = decoded;
      return eHttpAnswer::Complete;
    }
    const std::size_t data = lineEnd + 1;
    // The two extra bytes are the chunk's closing CR LF; the chunk is taken only once they are
    // there too.
    if (received.size() < data + static_cast<std::size_t>(size) + 2) break;
    if (received.compare(data + size, 2, "\r\n") != 0) return eHttpAnswer::Failed;
    decoded.append(received, data, static_cast<std::size_t>(size));
    at = data + size + 2;
  }
  return closed ? eHttpAnswer::Failed : eHttpAnswer::Incomplete;
}

}  // namespace

long ParseChunkSize(const std::string& line) {
  std::string digits = line.substr(0, line.find(';'));
  if (!digits.empty() && digits.back() == '\r' && line.find(';') == std::string::npos) digits.pop_back();
  // Seven hex digits reach at most 0xFFFFFFF = 268435455, which fits a 32-bit long. Leading zeros
  // count towards the seven.
  if (digits.empty() || digits.size() > 7) return -1;
  long size = 0;
  for (char c : digits) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
    size = size * 16 + (std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
  }
  return size;
}

eHttpAnswer ParseHttpAnswer(const std::string& received, bool closed, std::string& body) {
  // What is missing can still arrive on an open connection, but not on a closed one.
  const eHttpAnswer notYet = closed ? eHttpAnswer::Failed : eHttpAnswer::Incomplete;
  std::vector<std::string> lines(1);
  std::size_t bodyStart = std::string::npos;
  for (std::size_t i = 0; i < received.size(); ++i) {
    const char c = received[i];
    if (c == '\n') {
      if (lines.back().empty()) {
        bodyStart = i + 1;
        break;
      }
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  if (bodyStart == std::string::npos) return notYet;
  lines.pop_back();
  if (!IsSuccessStatusLine(lines.front())) return notYet;

  bool chunked = false;
  std::string length;
  bool hasLength = false;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::size_t colon = lines[i].find(':');
    if (colon == std::string::npos) continue;
    const std::string name = LowerAscii(lines[i].substr(0, colon));
    const std::string value = TrimOptionalBlanks(lines[i].substr(colon + 1));
    if (name == "transfer-encoding" && LowerAscii(value).find("chunked") != std::string::npos) chunked = true;
    if (name == "content-length" && !hasLength) {
      hasLength = true;
      length = value;
    }
  }
  // Chunks win over a length that comes with them.
  if (chunked) return DecodeChunks(received, bodyStart, closed, body);
  const std::size_t available = received.size() - bodyStart;
  if (hasLength) {
    if (length.empty() || length.size() > 10 || length.find_first_not_of("0123456789") != std::string::npos)
      return eHttpAnswer::Failed;
    const std::size_t expected = std::stoul(length);
    // Surplus bytes are cut off below; with 10 announced and 7 present, notYet decides.
    if (available < expected) return notYet;
    body = received.substr(bodyStart, expected);
    return eHttpAnswer::Complete;
  }
  // With neither chunks nor a length, only the close marks the end of the body.
  if (!closed) return eHttpAnswer::Incomplete;
  body = received.substr(bodyStart);
  return eHttpAnswer::Complete;
}

// The byte-level rules of the server: line splitting, header lookup, request completeness, answers, the
// WebSocket accept value and frame heads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/httpserver/httpmessage.h"

namespace httpmessage_test {

using ::testing::ElementsAre;

// The flag picks the separator: false splits at each single blank, true at each CR LF pair. Two
// separators in a row enclose an empty part, and a separator at the end leaves one after it.
TEST(HttpMessage, SplittingKeepsLoneBreaksAndEmptyParts) {
  EXPECT_THAT(SplitHttpLines("a b", false), ElementsAre("a", "b"));
  EXPECT_THAT(SplitHttpLines("a  b", false), ElementsAre("a", "", "b"));
  EXPECT_THAT(SplitHttpLines("a\r\nb\nc\rd\r\n", true), ElementsAre("a", "b\nc\rd", ""));
  // A CR whose LF has not followed is no break yet and stays in the text.
  EXPECT_THAT(SplitHttpLines("a\r", true), ElementsAre("a\r"));
  // Empty input still gives one part, so the result has a first element even then.
  EXPECT_THAT(SplitHttpLines("", true), ElementsAre(""));
}

TEST(HttpMessage, HeaderLookup) {
  const std::vector<std::string> lines = {"GET / HTTP/1.1", "Host :x", "content-length:   12 ", "Upgrade: a", "Upgrade: b", "X:"};
  struct Row {
    const char* name;
    std::optional<std::string> value;
  } rows[] = {
      {"Content-Length", "12 "},  // leading blanks go, trailing stay
      {"Host", std::nullopt},     // a blank before the colon is part of the name
      {"upgrade", "a"},           // the first line wins
      {"X", std::nullopt},        // no longer than the name and the colon
      {"Missing", std::nullopt},
  };
  // The comparison is between optionals, so a header that is not found differs from one found with
  // an empty text.
  for (const Row& row : rows) EXPECT_EQ(FindHeaderValue(lines, row.name), row.value) << row.name;
  // This lookup turns nullopt into an empty string, so its callers cannot tell the two apart.
  EXPECT_EQ(GetHeaderValue(lines, "Missing"), "");
  // The search ends at the first blank line: "B: 2" stands behind it and belongs to the body.
  EXPECT_EQ(GetHeaderFromText("GET / HTTP/1.1\r\nA: 1\r\n\r\nB: 2", "B"), "");
  EXPECT_EQ(GetHeaderFromText("GET / HTTP/1.1\r\nA: 1\r\n\r\nB: 2", "a"), "1");
  // Only the first blank line separates head from body; a later one is content and must survive.
  EXPECT_EQ(GetHttpBody("POST / HTTP/1.1\r\n\r\nx\r\n\r\ny"), "x\r\n\r\ny");
  // The method has to match as a whole word, not as a prefix.
  EXPECT_EQ(GetRequestMethod("GETX / HTTP/1.1"), "");
}

TEST(HttpMessage, RequestCompleteness) {
  // A POST is complete only at exactly its declared length: with 3 declared, 2 bytes wait, 3
  // complete it, and 4 are incomplete again. The length must be plain digits within a signed
  // 32-bit number, so 2147483648, one past the largest, is Bad. The request line must be three
  // parts with single blanks between them.
  struct Row {
    const char* request;
    eRequestState state;
  } rows[] = {
      {"GET / HTTP/1.1\r\nHost: h", eRequestState::Incomplete},
      {"GET / HTTP/1.1\r\n\r\n", eRequestState::Complete},
      {"GET / HTTP/1.1\r\n\r\nbody is not waited for", eRequestState::Complete},
      {"POST / HTTP/1.1\r\nCONTENT-length: 3\r\n\r\nab", eRequestState::Incomplete},
      {"POST / HTTP/1.1\r\nCONTENT-length: 3\r\n\r\nabc", eRequestState::Complete},
      {"POST / HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcd", eRequestState::Incomplete},
      {"POST / HTTP/1.1\r\nContent-Length: 0\r\n\r\n", eRequestState::Complete},
      {"POST / HTTP/1.1\r\n\r\n", eRequestState::Bad},
      {"POST / HTTP/1.1\r\nContent-Length: +3\r\n\r\nabc", eRequestState::Bad},
      {"POST / HTTP/1.1\r\nContent-Length: 2147483648\r\n\r\n", eRequestState::Bad},
      {"POST / HTTP/1.1\r\n\r\nContent-Length: 0\r\n\r\n", eRequestState::Bad},
      {"PUT / HTTP/1.1\r\n\r\n", eRequestState::Bad},
      {"GET /  HTTP/1.1\r\n\r\n", eRequestState::Bad},
      {"GET /\r\n\r\n", eRequestState::Bad},
      {"GET / HTTP/1.1 x\r\n\r\n", eRequestState::Bad},
  };
  for (const Row& row : rows) EXPECT_EQ(GetRequestState(row.request), row.state) << row.request;
}

TEST(HttpMessage, Answers) {
  EXPECT_EQ(BuildHttpResponse(200, {{"Server", "S"}}, "text/plain", "3.40"),
            "HTTP/1.1 200 OK\r\nServer: S\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n3.40");
  // Without a body both content headers are left out, even though a type was given.
  EXPECT_EQ(BuildHttpResponse(200, {}, "text/plain", ""), "HTTP/1.1 200 OK\r\n\r\n");
  EXPECT_EQ(BuildHttpResponse(101, {{"A", "1"}}, "", ""), "HTTP/1.1 101 Switching Protocols\r\nA: 1\r\n\r\n");
  EXPECT_EQ(BuildHttpResponse(400, {}, "text/plain", "no"),
            "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n\r\nno");
  EXPECT_EQ(BuildHttpResponse(403, {}, "", ""), "HTTP/1.1 403 Forbidden\r\n\r\n");
  EXPECT_EQ(BuildHttpResponse(408, {}, "", ""), "HTTP/1.1 408 Request Timeout\r\n\r\n");
  EXPECT_EQ(BuildHttpResponse(503, {}, "", ""), "HTTP/1.1 503 Service Unavailable\r\n\r\n");
}

TEST(HttpMessage, GuardsTellTheirReason) {
  const std::string badHost = "The Host header must name 127.0.0.1:3803 or localhost:3803";
  struct Row {
    std::vector<std::string> lines;
    bool checkOrigin;
    // Status 0 with an empty reason means the request may go on.
    int status;
    std::string reason;
  } rows[] = {
      {{"GET / HTTP/1.1", "Host: 127.0.0.1:3803"}, true, 0, ""},
      {{"GET / HTTP/1.1", "Host: localhost:3803", "Origin: http://127.0.0.1:3803"}, true, 0, ""},
      {{"GET / HTTP/1.1", "Host: 127.0.0.1:3804"}, false, 400, badHost},
      // The first Host decides what a lookup gives; a second one, of any value or letter case, refuses.
      {{"GET / HTTP/1.1", "Host: 127.0.0.1:3803", "Host: 127.0.0.1:3803"}, false, 400,
       "A request must carry exactly one Host header"},
      {{"GET / HTTP/1.1", "Host: 127.0.0.1:3803", "host: attacker.test"}, false, 400,
       "A request must carry exactly one Host header"},
      {{"GET / HTTP/1.1", "Host: 127.0.0.1:3803", "X-Host: attacker.test"}, false, 0, ""},
      {{"GET / HTTP/1.1", "Host: 127.0.0.1:3803", "Origin: null"}, false, 0, ""},
      {{"GET / HTTP/1.1", "Host: 127.0.0.1:3803", "Origin: null"}, true, 403,
       "Requests from pages of other origins are refused"},
  };
  for (const Row& row : rows) {
    const cRequestRefusal refusal = GuardRequest(row.lines, 3803, row.checkOrigin);
    EXPECT_EQ(refusal.status, row.status) << row.lines.back();
    EXPECT_EQ(refusal.reason, row.reason) << row.lines.back();
  }
}

TEST(HttpMessage, WebSocketAcceptAndFrames) {
  EXPECT_EQ(WebSocketAccept("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  // The value is a SHA-1 digest of 20 bytes, which Base64 always writes as 28 characters, whatever
  // the key's length.
  EXPECT_EQ(WebSocketAccept("").size(), 28u);
  // The sizes lie on both sides of each change of length form: up to 125 the second byte holds the
  // length, up to 65535 two bytes follow the marker 0x7e, and beyond that eight follow 0x7f,
  // highest byte first.
  struct Row {
    std::size_t size;
    // Heads with a zero byte are built with an explicit length, since a plain literal would end at
    // the first zero.
    std::string head;
  } rows[] = {
      {0, std::string("\x81\x00", 2)},
      {125, "\x81\x7d"},
      {126, std::string("\x81\x7e\x00\x7e", 4)},
      {65535, "\x81\x7e\xff\xff"},
      {65536, std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
  };
  for (const Row& row : rows) {
    const std::string frame = BuildWebSocketFrame(WebSocketOpcode::text, std::string(row.size, 'x'));
    // The payload is cut off the end, so what remains is the head alone.
    EXPECT_EQ(frame.substr(0, frame.size() - row.size), row.head) << row.size;
    std::optional<cWebSocketFrame> read = ReadWebSocketFrame(frame);
    ASSERT_TRUE(read) << row.size;
    EXPECT_EQ(read->size, frame.size());
    EXPECT_EQ(read->payload, std::string(row.size, 'x'));
    // One byte short gives no frame at all. For size 0 the missing byte is part of the head
    // itself.
    EXPECT_FALSE(ReadWebSocketFrame(frame.substr(0, frame.size() - 1))) << row.size;
  }
  // A client's masked ping "Hello" as the protocol prints it.
  const std::string ping("\x89\x85\x37\xfa\x21\x3d\x7f\x9f\x4d\x51\x58", 11);
  // Bytes of whatever comes next must not disturb the frame or be counted in its size.
  std::optional<cWebSocketFrame> read = ReadWebSocketFrame(ping + "rest");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->opcode, WebSocketOpcode::ping);
  EXPECT_TRUE(read->masked);
  // The four mask bytes repeat over the payload: 0x7f xor 0x37 is 'H', and the fifth byte uses
  // 0x37 again, 0x58 giving 'o'.
  EXPECT_EQ(read->payload, "Hello");
  // Two head bytes, four of mask and five of payload make 11, which tells a caller where the next
  // frame starts.
  EXPECT_EQ(read->size, ping.size());
  // The same ping unmasked, as no client may send it.
  read = ReadWebSocketFrame(std::string("\x89\x05Hello", 7));
  ASSERT_TRUE(read);
  // The reader only reports the missing mask and still returns the payload; refusing the frame is
  // left to its caller.
  EXPECT_FALSE(read->masked);
  EXPECT_EQ(read->payload, "Hello");
}

}  // namespace httpmessage_test

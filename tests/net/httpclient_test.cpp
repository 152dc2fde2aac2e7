// The HTTP client against the loopback fake: the exact bytes of its requests, what it makes of each kind of
// answer, the time-out and owners that delete it inside the notification. Ticks are driven by hand.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "fakeservice.h"
#include "net/httpanswer.h"
#include "net/httpclient.h"

namespace httpclient_test {

using fakeservice::FakeService;
using fakeservice::Hex;
using fakeservice::TickUntil;
using fakeservice::Unhex;

// Runs the real client against a fake server process and compares what each side saw. The owner
// holds the client and receives its single notification; the tests call OnSlowTick until Told
// holds, since the client moves on only with its ticks. The fake prints the request it received in
// hex, which gives the exact bytes. The last tests call the chunk-size and answer parsers
// directly, without a server.
struct Owner : cHttpClientNotify {
  void OnError() override { ++errors; if (deleteOnNotify) client.reset(); }
  // The text is copied into bodies before the reset, so nothing reads it once the client is gone.
  void OnResponse(const wxString& text) override {
    bodies.push_back(text);
    if (deleteOnNotify) client.reset();
  }
  // Reads just the owner's own counters, so it can still be asked after the client has been
  // deleted.
  bool Told() const { return errors + bodies.size() > 0; }

  int errors = 0;
  std::vector<wxString> bodies;
  bool deleteOnNotify = false;
  std::unique_ptr<cHttpClient> client;
};

TEST(HttpClientRequest, BytesOnTheWireOfEachKind) {
  FakeService fake;
  ASSERT_NE(fake.port, 0);
  // Begins with the blank that follows the path, so a row puts the method and path in front and
  // its own headers or the empty line behind.
  const std::string head = " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nUser-Agent: Quorvantel\r\n";
  struct Row {
    const char* name;
    // Takes the owner because the client needs its address for the notification when it is
    // constructed.
    std::function<std::unique_ptr<cHttpClient>(Owner&)> make;
    std::string request;
  } rows[] = {
      {"GET with a query",
       [&](Owner& o) { return std::make_unique<cHttpClient>("127.0.0.1", fake.port, "/answer/length?a=1&b=%20", &o); },
       "GET /answer/length?a=1&b=%20" + head + "\r\n"},
      {"POST of three bytes",
       [&](Owner& o) { return std::make_unique<cHttpClient>("127.0.0.1", fake.port, "/answer/length", "abc", &o); },
       "POST /answer/length" + head + "Content-Length: 3\r\nContent-Type: text/plain\r\n\r\nabc"},
      {"POST of text in the fixed code page",
       [&](Owner& o) {
         // The length counts encoded bytes: the two characters become e4 and 80, so it is 2, where
         // UTF-8 would give 5.
         return std::make_unique<cHttpClient>("127.0.0.1", fake.port, "/answer/length", wxString(L"\u00e4\u20ac"), &o);
       },
       "POST /answer/length" + head + "Content-Length: 2\r\nContent-Type: text/plain\r\n\r\n\xe4\x80"},
      {"POST started by sending",
       [&](Owner& o) {
         auto client = std::make_unique<cHttpClient>("127.0.0.1", fake.port, "/answer/length", "xy", &o);
         // Sending begins here and not with the first tick, and the request must come out the
         // same.
         client->StartSending();
         return client;
       },
       "POST /answer/length" + head + "Content-Length: 2\r\nContent-Type: text/plain\r\n\r\nxy"},
  };
  for (const Row& row : rows) {
    Owner owner;
    owner.client = row.make(owner);
    TickUntil(*owner.client, [&] { return owner.Told(); }, 6000);
    // Next skips other lines of the fake and gives the hex text after the word.
    EXPECT_EQ(Unhex(fake.Next("REQUEST")), row.request) << row.name;
    // Asserted because the next line reads element 0.
    ASSERT_EQ(owner.bodies.size(), 1u) << row.name;
    EXPECT_EQ(owner.bodies[0], "hello") << row.name;
    EXPECT_EQ(owner.client->State(), cHttpClient::Complete);
    // The quotation marks are part of the name that the client returns.
    EXPECT_EQ(owner.client->StateName(), "\"Complete\"");
  }
}

TEST(HttpClientRequest, TheFormIsOnePartDateiWithFileNameAndContent) {
  FakeService fake;
  Owner owner;
  owner.client = std::make_unique<cHttpClient>("127.0.0.1", fake.port, "/answer/length", "data.csv",
                                               "a;b\r\n1;2\r\n", &owner);
  TickUntil(*owner.client, [&] { return owner.Told(); }, 6000);
  const std::string request = Unhex(fake.Next("REQUEST"));
  // The boundary is fixed, which makes the whole request predictable. In the body it appears with
  // two more dashes in front, and the closing one has two behind as well.
  const std::string boundary = "------------------------------abc";
  const std::string part = "--" + boundary +
                           "\r\nContent-Disposition: form-data; name=\"Datei\"; filename=\"data.csv\"\r\n"
                           "Content-Type: text/plain\r\n\r\na;b\r\n1;2\r\n\r\n--" + boundary + "--\r\n";
  // The length covers the whole part with its headers and both boundary lines, not just the file
  // content.
  EXPECT_EQ(request, "POST /answer/length HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                     "User-Agent: Quorvantel\r\nContent-Length: " + std::to_string(part.size()) +
                     "\r\nContent-Type: multipart/form-data; boundary=" + boundary + "\r\n\r\n" + part);
  // python3's mail parser reads the form as the web service would.
  qvtest::ProcessResult parsed = qvtest::RunPython("tests/net/readform.py", {}, request);
  EXPECT_EQ(parsed.status, 0);
  // The hex is the ten bytes of the content. The line break before the closing boundary belongs to
  // the boundary, so the parser leaves it out.
  EXPECT_EQ(parsed.out, "parts 1\nname Datei\nfilename data.csv\ncontent 613b620d0a313b320d0a\n");
}

TEST(HttpClientAnswer, EachKindOfAnswerCompletesOrFails) {
  FakeService fake;
  // An error status, a connection closed too early and a malformed length or chunk all end in
  // OnError and deliver no text, even if part of a body had arrived. Answers split over several
  // packets or with odd header spelling must still give the full body.
  struct Row {
    const char* answer;
    const char* body;  // null: OnError
  } rows[] = {
      {"length", "hello"},
      {"length-split", "hello"},
      {"length-more", "hello"},
      {"chunks", "hello world"},
      {"chunks-split", "hello"},
      {"chunks-extension", "hello"},
      {"chunks-upper", "0123456789"},
      {"lower-case", "hello"},
      {"blanks", "hello"},
      {"http10-close", "until the close"},
      {"cp1252", "\u00e4\u20ac\u00ff"},
      {"not-found", nullptr},
      {"early-close", nullptr},
      {"close-in-header", nullptr},
      {"bad-length", nullptr},
      {"chunk-sign", nullptr},
      {"chunk-no-digits", nullptr},
      {"chunk-too-long", nullptr},
      {"chunk-not-hex", nullptr},
      {"chunk-no-crlf", nullptr},
      {"no-such-answer-path-so-404", nullptr},
  };
  for (const Row& row : rows) {
    Owner owner;
    owner.client = std::make_unique<cHttpClient>("127.0.0.1", fake.port, std::string("/answer/") + row.answer, &owner);
    // The last row needs a path outside /answer/, so its first client is replaced before it has
    // had a tick.
    if (std::string(row.answer).rfind("no-such", 0) == 0)
      owner.client = std::make_unique<cHttpClient>("127.0.0.1", fake.port, "/nowhere", &owner);
    TickUntil(*owner.client, [&] { return owner.Told(); }, 9000);
    if (row.body == nullptr) {
      EXPECT_EQ(owner.errors, 1) << row.answer;
      EXPECT_TRUE(owner.bodies.empty()) << row.answer;
      EXPECT_EQ(owner.client->State(), cHttpClient::ErrorClosed) << row.answer;
    } else {
      EXPECT_EQ(owner.errors, 0) << row.answer;
      ASSERT_EQ(owner.bodies.size(), 1u) << row.answer;
      // The expected texts are UTF-8 literals, so they are converted before the comparison with
      // the decoded answer.
      EXPECT_EQ(owner.bodies[0], wxString::FromUTF8(row.body)) << row.answer;
    }
    // Told once: later ticks do nothing.
    for (int i = 0; i < 5; ++i) owner.client->OnSlowTick();
    // A second notification of either kind would make the sum 2.
    EXPECT_EQ(owner.errors + owner.bodies.size(), 1u) << row.answer;
  }
}

TEST(HttpClientAnswer, TheSixHundredFirstTickTimesOut) {
  FakeService fake;
  Owner owner;
  owner.client = std::make_unique<cHttpClient>("127.0.0.1", fake.port, "/silent", &owner);
  // The ticks spent on connecting and sending count towards the limit, so their number is kept and
  // the loop below goes on from it.
  int ticks = TickUntil(*owner.client, [&] { return owner.client->State() == cHttpClient::Receiving; }, 1500);
  ASSERT_LT(ticks, 500);
  fake.Next("REQUEST");
  // Brings the count to exactly maxTicks, at which no error may have been reported yet; the single
  // tick after it has to time out.
  for (; ticks < cHttpClient::maxTicks; ++ticks) owner.client->OnSlowTick();
  EXPECT_EQ(owner.errors, 0);
  // Captured around the last tick alone, so the message must come from that tick.
  testing::internal::CaptureStdout();
  owner.client->OnSlowTick();
  EXPECT_THAT(testing::internal::GetCapturedStdout(), ::testing::HasSubstr("HTTP timeout, abort connection\n"));
  EXPECT_EQ(owner.errors, 1);
  EXPECT_FALSE(owner.client->IsEnabled());
}

TEST(HttpClientAnswer, OwnersMayDeleteTheClientInsideTheNotification) {
  FakeService fake;
  for (const char* path : {"/answer/length", "/answer/early-close"}) {
    Owner owner;
    owner.deleteOnNotify = true;
    owner.client = std::make_unique<cHttpClient>("127.0.0.1", fake.port, path, &owner);
    // Taken beforehand because owner.client becomes null during the tick that notifies. The loop
    // uses raw only while Told is false, so it does not touch the client after its deletion.
    cHttpClient* raw = owner.client.get();
    for (const qvtest::Deadline deadline(9000); !deadline.Passed() && !owner.Told();) {
      raw->OnSlowTick();
      if (!owner.Told()) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    EXPECT_TRUE(owner.Told()) << path;
    EXPECT_EQ(owner.client, nullptr) << path;
  }
}

TEST(HttpClientAnswer, FailuresBeforeAnyAnswerTellTheOwner) {
  // A port that nobody listens on: the connect is refused. A host name the connection object cannot take
  // still tells the owner on the first tick.
  int closedPort;
  { FakeService fake; closedPort = fake.port; }
  struct Row {
    const char* name;
    wxString host;
    int port;
  } rows[] = {{"refused", "127.0.0.1", closedPort}, {"no connection object", "", -1}};
  for (const Row& row : rows) {
    Owner owner;
    owner.client = std::make_unique<cHttpClient>(row.host, row.port, "/", &owner);
    TickUntil(*owner.client, [&] { return owner.Told(); }, 1500);
    // Exactly one error is expected in both cases, although no request was ever answered.
    EXPECT_EQ(owner.errors, 1) << row.name;
    EXPECT_EQ(owner.client->State(), cHttpClient::ErrorClosed) << row.name;
  }
}

TEST(HttpChunkSize, OnlyHexDigitsUpToTheExtension) {
  // A carriage return or a semicolon ends the number, and -1 stands for a malformed line. Signs
  // and a trailing blank are refused although strtol would take a sign. fffffff is the largest
  // size accepted; 10000000, one more, is refused.
  struct Row {
    const char* line;
    long size;
  } rows[] = {{"5", 5}, {"5\r", 5}, {"5;ext=1\r", 5}, {"1aF", 0x1af}, {"0000000\r", 0}, {"fffffff", 0xfffffff},
              {"-5", -1}, {"+5", -1}, {"", -1}, {"\r", -1}, {";x", -1}, {"5 ", -1}, {"10000000", -1}, {"5g", -1}};
  for (const Row& row : rows) EXPECT_EQ(ParseChunkSize(row.line), row.size) << Hex(row.line);
}

TEST(HttpChunkSize, AnswersCutAnywhereWaitForTheRest) {
  const std::string answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;x\r\nhello\r\n3\r\n!!!\r\n0\r\n\r\n";
  // Tries every prefix, from the empty text to the answer without its last byte, as if the rest
  // had not arrived yet.
  for (std::size_t cut = 0; cut < answer.size(); ++cut) {
    std::string body;
    const eHttpAnswer got = ParseHttpAnswer(answer.substr(0, cut), false, body);
    // The answer ends in 0\r\n\r\n. With the last two bytes missing the line of the zero chunk is
    // whole, and that already completes the answer without waiting for the final empty line.
    EXPECT_EQ(got, cut >= answer.size() - 2 ? eHttpAnswer::Complete : eHttpAnswer::Incomplete) << cut;
  }
  std::string body;
  EXPECT_EQ(ParseHttpAnswer(answer, false, body), eHttpAnswer::Complete);
  // The chunks of 5 and 3 bytes are joined, and neither the extension ;x nor the size lines get
  // into the body.
  EXPECT_EQ(body, "hello!!!");
}

}  // namespace httpclient_test

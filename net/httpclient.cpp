/*
 * Runs one web request as a state machine on an OpenSSL connect BIO. The constructor builds the
 * complete request text and opens the connection object; the slow ticks then connect, write the
 * request piece by piece and collect the answer, which ParseHttpAnswer judges after each read.
 * Success, failure and timeout each release the connection and stop the timer before the owner is
 * told.
 */
#include "net/httpclient.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "core/tools/codepage.h"
#include "core/tools/traceline.h"
#include "net/httpanswer.h"

namespace {

const std::string formBoundary = "------------------------------abc";

// Stops short of the blank line that ends a head, so that the POST builders can add their content
// headers; the GET constructor appends it itself. "Connection: close" makes the server end the
// connection, which also delimits a body sent without length or chunks.
std::string RequestHead(const char* method, const wxString& host, const wxString& path) {
  return std::string(method) + " " + TextToBytes(path) + " HTTP/1.1\r\nHost: " + TextToBytes(host) +
         "\r\nConnection: close\r\nUser-Agent: Quorvantel\r\n";
}

std::string TextPost(const std::string& head, const std::string& body) {
  return head + "Content-Length: " + std::to_string(body.size()) + "\r\nContent-Type: text/plain\r\n\r\n" + body;
}

// The length counts everything from the first delimiter to the closing one, so the part has to be
// finished before the head can be. Delimiters in the body carry two more dashes than the boundary
// named in the header, and the last one also ends in two.
std::string FormPost(const std::string& head, const wxString& fileName, const wxString& fileContent) {
  const std::string part = "--" + formBoundary + "\r\nContent-Disposition: form-data; name=\"Datei\"; filename=\"" +
                           TextToBytes(fileName) + "\"\r\nContent-Type: text/plain\r\n\r\n" +
                           TextToBytes(fileContent) + "\r\n--" + formBoundary + "--\r\n";
  return head + "Content-Length: " + std::to_string(part.size()) +
         "\r\nContent-Type: multipart/form-data; boundary=" + formBoundary + "\r\n\r\n" + part;
}

}  // namespace

cHttpClient::cHttpClient(const wxString& host, int port, const wxString& path, cHttpClientNotify* owner)
    : request(RequestHead("GET", host, path) + "\r\n"), owner(owner) {
  Open(host, port);
}

cHttpClient::cHttpClient(const wxString& host, int port, const wxString& path, const wxString& body,
                         cHttpClientNotify* owner)
    : request(TextPost(RequestHead("POST", host, path), TextToBytes(body))), owner(owner) {
  Open(host, port);
}

cHttpClient::cHttpClient(const wxString& host, int port, const wxString& path, const wxString& fileName,
                         const wxString& fileContent, cHttpClientNotify* owner)
    : request(FormPost(RequestHead("POST", host, path), fileName, fileContent)), owner(owner) {
  Open(host, port);
}

void cHttpClient::Open(const wxString& host, int port) {
  OPENSSL_init_ssl(0, nullptr);
  const std::string target = TextToBytes(host) + ":" + std::to_string(port);
  connection = BIO_new_connect(target.c_str());
  // Without a connection object the first tick still tells the owner, so that nobody waits for ever.
  if (connection == nullptr) {
    state = ErrorClosed;
  } else {
    // Has to be set before the first BIO_do_connect; a blocking socket would hold up the tick in
    // connect, write and read.
    BIO_set_nbio(connection, 1);
    state = Connecting;
  }
  Start(0);
}

// Deleting a client in mid-exchange cancels the request without a call to the owner.
cHttpClient::~cHttpClient() {
  WriteTraceLine("~cHttpClient: Stopping timer");
  Stop();
  WriteTraceLine("Checking if BIO still exists");
  if (connection != nullptr) {
    WriteTraceLine("Deleting BIO");
    FreeConnection();
  }
  WriteTraceLine("~cHttpClient done");
}

void cHttpClient::StartSending() {
  received.clear();
  if (state == Connecting) state = Sending;
}

wxString cHttpClient::StateName() const { return StateName(state); }

wxString cHttpClient::StateName(int state) {
  switch (state) {
    case Idle: return "\"Idle\"";
    case Connecting: return "\"Connecting\"";
    case Sending: return "\"Sending\"";
    case Receiving: return "\"Receiving\"";
    case ErrorClosed: return "\"Error/Closed\"";
    case Complete: return "\"Complete\"";
    default: return "Unknown";
  }
}

// Clearing the pointer makes a second call harmless, as when the destructor runs after a finished
// exchange.
void cHttpClient::FreeConnection() {
  if (connection == nullptr) return;
  BIO_reset(connection);
  BIO_free_all(connection);
  connection = nullptr;
}

void cHttpClient::Fail() {
  FreeConnection();
  state = ErrorClosed;
  Stop();
  if (owner != nullptr) owner->OnError();
}

void cHttpClient::OnSlowTick() {
  if (!IsEnabled()) return;
  // 600 ticks do work and the 601st gives up. Progress does not reset the count, so a slow but
  // moving transfer is ended as well.
  if (++ticks > maxTicks) {
    FreeConnection();
    Stop();
    WriteTraceLine("HTTP timeout, abort connection");
    if (owner != nullptr) owner->OnError();
    return;
  }
  switch (state) {
    case ErrorClosed: Fail(); return;
    case Connecting: {
      // While the TCP connection is still being made, the call fails with the retry flag set, and
      // the next tick simply asks again.
      if (BIO_do_connect(connection) > 0) {
        state = Sending;
      } else if (!BIO_should_retry(connection)) {
        Fail();
      }
      return;
    }
    case Sending:
      Send();
      if (state == Receiving) Receive();
      return;
    case Receiving: Receive(); return;
    default: return;
  }
}

void cHttpClient::Send() {
  // Errors left in the thread's queue by earlier OpenSSL calls would otherwise be taken for a
  // failure of this write.
  ERR_clear_error();
  const int n = BIO_write(connection, request.data(), static_cast<int>(request.size()));
  if (n > 0) {
    // A non-blocking write may accept only part of the request; the rest stays at the front for a
    // later tick.
    request.erase(0, static_cast<std::size_t>(n));
    if (request.empty()) state = Receiving;
    return;
  }
  if (BIO_should_retry(connection)) return;
  if (ERR_get_error() != 0) Fail();
}

void cHttpClient::Receive() {
  char chunk[readSize];
  // One read per tick bounds an answer to less than 600 * 4999 = 2999400 bytes, header included.
  const int n = BIO_read(connection, chunk, sizeof chunk);
  if (n <= 0 && BIO_should_retry(connection)) return;
  if (n > 0) received.append(chunk, static_cast<std::size_t>(n));
  std::string answer;
  // A result of zero or less without the retry flag counts as the end of the connection, which can
  // complete a body that has no length.
  switch (ParseHttpAnswer(received, n <= 0, answer)) {
    case eHttpAnswer::Incomplete: return;
    case eHttpAnswer::Failed: Fail(); return;
    case eHttpAnswer::Complete: break;
  }
  state = Complete;
  FreeConnection();
  Stop();
  if (owner != nullptr) owner->OnResponse(BytesToText(answer));
}

// One HTTP/1.1 request to a web server, step by step on the slow tick: connect, send, receive. It never
// waits and has no thread; 600 slow ticks (about 30 s) bound the whole exchange. Plain TCP without TLS. The
// owner is told once, of a failure or of the body of a 2xx answer; the notification is the client's last
// act in that tick, so the owner may delete the client inside it. Looking up the host name blocks.
#pragma once
#include <string>
#include <wx/string.h>

#include "core/globaltimer.h"

typedef struct bio_st BIO;

class cHttpClientNotify {
 public:
  virtual ~cHttpClientNotify() = default;
  virtual void OnError() = 0;
  virtual void OnResponse(const wxString& body) = 0;
};

class cHttpClient : public cGlobalTimer {
 public:
  enum eState { Idle, Connecting, Sending, Receiving, ErrorClosed, Complete };
  static constexpr int maxTicks = 600;
  static constexpr int readSize = 4999;

  // Each starts the request at once. Texts go on the wire, and the body comes back, in the fixed code page.
  // GET of a path with its query:
  cHttpClient(const wxString& host, int port, const wxString& path, cHttpClientNotify* owner);
  // POST of a text as text/plain:
  cHttpClient(const wxString& host, int port, const wxString& path, const wxString& body, cHttpClientNotify* owner);
  // POST of one text file as the form field "Datei" (multipart/form-data):
  cHttpClient(const wxString& host, int port, const wxString& path, const wxString& fileName,
              const wxString& fileContent, cHttpClientNotify* owner);
  ~cHttpClient() override;

  // Skips connecting: the first write makes the connection.
  void StartSending();
  eState State() const { return state; }
  wxString StateName() const;
  static wxString StateName(int state);
  // The bytes not yet sent.
  const std::string& PendingRequest() const { return request; }

  void OnSlowTick() override;
  wxString GetTimerName() const override { return "HttpClient"; }

 private:
  void Open(const wxString& host, int port);
  void Send();
  void Receive();
  void FreeConnection();
  // Ends the exchange; the owner's call is the last thing done.
  void Fail();

  eState state = Idle;
  std::string request;
  std::string received;
  cHttpClientNotify* owner;
  int ticks = 0;
  BIO* connection = nullptr;
};

// Fire-and-forget requests to the monitoring service: an upload of a text for a user, and one command line
// for an account's queue (the queue the remote listener reads). Each sender lives on the heap from its
// start until its request ends, then deletes itself; nobody keeps a pointer to it.
#pragma once
#include <functional>
#include <memory>
#include <wx/string.h>

#include "net/httpclient.h"

class cUpload : public cHttpClientNotify {
 public:
  // Told true when the service confirmed the upload with a 2xx answer, false when it failed, was refused or
  // was cut; called last, just before the upload deletes itself.
  using Done = std::function<void(bool confirmed)>;

  // False, with a warning and nothing sent, when no monitoring host is set or the user name holds a control
  // character or one outside the code page.
  static bool Send(const wxString& body, const wxString& user, Done done = {});

  void OnError() override;
  void OnResponse(const wxString& body) override;

 private:
  cUpload(const wxString& host, int port, const wxString& path, const wxString& body, Done done);
  ~cUpload() override;
  void Finish(bool confirmed);

  std::unique_ptr<cHttpClient> client;
  Done done;
};

class cRemoteCommand : public cHttpClientNotify {
 public:
  // Every character of the line goes as "%" and its byte in the fixed code page. False, with a warning and
  // nothing sent, for no monitoring host, a line with a character outside the code page or an account that
  // EncodeQueryValue refuses.
  static bool Send(const wxString& line, const wxString& account);

  void OnError() override;
  void OnResponse(const wxString& body) override;

 private:
  cRemoteCommand(const wxString& host, int port, const wxString& path);
  ~cRemoteCommand() override;

  std::unique_ptr<cHttpClient> client;
};

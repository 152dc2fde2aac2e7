/*
 * Each static Send reads the settings afresh, encodes what goes into the request path and only
 * then creates a sender on the heap. The sender owns its HTTP client and is that client's
 * notification target, so OnResponse or OnError is where its life ends. A Send that returns false
 * has created nothing and never calls the upload's callback.
 */
#include "net/monitoringsenders.h"

#include "core/tools/traceline.h"
#include "net/monitoringserver.h"

namespace {

// The service to talk to, or a warning naming what the sender could not do.
bool MonitoringHost(const wxString& what, cMonitoringServer& server) {
  server = ReadMonitoringServer();
  if (!server.host.empty()) return true;
  WarnAboutMonitoring(what + " is not sent: MonitoringServerHost is not set");
  return false;
}

// The encoder comes as a function pointer, so both encodings share one way of turning their reason
// into a warning.
bool EncodeOrWarn(bool (*encode)(const wxString&, wxString&, wxString&), const wxString& value,
                  const wxString& what, wxString& encoded) {
  wxString reason;
  if (encode(value, encoded, reason)) return true;
  WarnAboutMonitoring(what + " is not sent: " + reason);
  return false;
}

}  // namespace

bool cUpload::Send(const wxString& body, const wxString& user, Done done) {
  cMonitoringServer server;
  wxString encodedUser;
  // The || stops at the first failure, so a refused send gives one warning, not several.
  if (!MonitoringHost("The upload", server) || !EncodeOrWarn(EncodeQueryValue, user, "The upload", encodedUser))
    return false;
  new cUpload(server.host, server.port, "/cgi-bin/upload?user=" + encodedUser, body, std::move(done));
  return true;
}

cUpload::cUpload(const wxString& host, int port, const wxString& path, const wxString& body, Done done)
    : client(std::make_unique<cHttpClient>(host, port, path, body, this)), done(std::move(done)) {
  // Sending starts in the body, once client and done are both set, so an answer finds the callback
  // in place.
  client->StartSending();
}

cUpload::~cUpload() { WriteTraceLine("Destructing upload object"); }

void cUpload::OnResponse(const wxString&) {
  WriteTraceLine("cUpload: HTTP completion notification, delete client");
  Finish(true);
}

void cUpload::OnError() {
  WriteTraceLine("cUpload: HTTP error notification, delete client");
  Finish(false);
}

void cUpload::Finish(bool confirmed) {
  // The callback moves to a local because delete this destroys the members, the client among them.
  // After the delete only locals and the parameter may be touched.
  Done tell = std::move(done);
  delete this;
  if (tell) tell(confirmed);
}

bool cRemoteCommand::Send(const wxString& line, const wxString& account) {
  cMonitoringServer server;
  wxString encodedAccount, encodedLine;
  if (!MonitoringHost("The remote command", server) ||
      !EncodeOrWarn(EncodeQueryValue, account, "The remote command", encodedAccount) ||
      !EncodeOrWarn(EncodeEveryCharacter, line, "The remote command", encodedLine))
    return false;
  new cRemoteCommand(server.host, server.port,
                     "/cgi-bin/queue?account=" + encodedAccount + "&command=" + encodedLine);
  return true;
}

cRemoteCommand::cRemoteCommand(const wxString& host, int port, const wxString& path)
    : client(std::make_unique<cHttpClient>(host, port, path, this)) {}

cRemoteCommand::~cRemoteCommand() = default;

// Success and failure end alike: the answer's text is ignored and nobody is told.
void cRemoteCommand::OnError() { delete this; }

void cRemoteCommand::OnResponse(const wxString&) { delete this; }

/*
 * Slow ticks count up to a poll, the poll creates an HTTP client, and that client's answer is
 * split into lines for the runner. The free functions manage the single listener:
 * StartRemoteListener creates or re-targets it, DeleteRemoteListener ends it. The counter lives
 * outside the object, so neither replacing nor deleting the listener resets it.
 */
#include "net/remotelistener.h"

#include "core/tools/traceline.h"
#include "net/linerunner.h"
#include "net/monitoringserver.h"

namespace {

cRemoteListener* theListener = nullptr;
int pollCount = 0;

// Lines are separated by CR, LF and "|"; empty pieces are dropped.
wxArrayString SplitRemoteLines(const wxString& body) {
  wxArrayString lines;
  wxString piece;
  for (wxUniChar c : body) {
    if (c == '\r' || c == '\n' || c == '|') {
      // "A|B\r\nC" gives A, B and C: the empty piece between CR and LF is dropped here.
      if (!piece.empty()) lines.Add(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  // The last line needs no separator after it.
  if (!piece.empty()) lines.Add(piece);
  return lines;
}

}  // namespace

cRemoteListener::cRemoteListener(const wxString& host, int port, const wxString& path, cLineRunner* runner)
    : host(host), port(port), path(path), runner(runner) {
  WriteTraceLine("Starting remote listener instance");
  Start(0);
}

cRemoteListener::~cRemoteListener() = default;

void cRemoteListener::SetTarget(const wxString& newHost, int newPort, const wxString& newPath) {
  host = newHost;
  port = newPort;
  path = newPath;
}

void cRemoteListener::OnSlowTick() {
  // From 0, 200 ticks raise the count to 200 and the 201st polls.
  if (pollCount < pollTicks) {
    ++pollCount;
    return;
  }
  // Reset before the pending check, so a poll skipped for a slow request is tried again only after
  // another full round.
  pollCount = 0;
  if (pending) return;
  WriteTraceLine("Remotelistener start http request");
  pending = std::make_unique<cHttpClient>(host, port, path, this);
}

void cRemoteListener::OnError() {
  WriteTraceLine("RemoteListener: HTTP ERROR");
  pending.reset();
}

void cRemoteListener::OnResponse(const wxString& body) {
  const wxArrayString lines = SplitRemoteLines(body);
  // The client is done with its notification once it called us; its deletion comes last of its acts.
  std::unique_ptr<cHttpClient> done = std::move(pending);
  if (lines.empty()) return;
  if (runner == nullptr) {
    WriteTraceLine("RemoteListener: no batch engine runs the fetched lines");
    return;
  }
  // The client has already left pending, so a new poll may start from here on; the old client
  // lives until this method returns. The outcome is not used.
  runner->Run(lines, eCommandLineSource::Remote);
}

void StartRemoteListener(const wxString& account, cLineRunner* runner) {
  // Read on each call, so re-targeting also picks up a changed host or port.
  const cMonitoringServer server = ReadMonitoringServer();
  if (server.host.empty()) {
    WarnAboutMonitoring("The remote listener does not start: MonitoringServerHost is not set");
    return;
  }
  wxString encoded, reason;
  if (!EncodeQueryValue(account, encoded, reason)) {
    WarnAboutMonitoring("The remote listener does not start: in its account " + reason);
    return;
  }
  const wxString path = "/cgi-bin/getqueue?account=" + encoded;
  // The account is the queue's credential: it never reaches the trace.
  if (theListener == nullptr) {
    WriteTraceLine("Create new remote listener instance: ***");
    theListener = new cRemoteListener(server.host, server.port, path, runner);
  } else {
    WriteTraceLine("Change existing remote listener instance: ***");
    // Only the target changes: the running listener keeps the runner it was created with.
    theListener->SetTarget(server.host, server.port, path);
  }
}

void DeleteRemoteListener() {
  delete theListener;
  // Null lets a later start create a new listener and makes a second delete harmless.
  theListener = nullptr;
}

cRemoteListener* GetRemoteListener() { return theListener; }

void ResetRemoteListenerPollCount() { pollCount = 0; }

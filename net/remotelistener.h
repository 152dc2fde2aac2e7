// The remote listener: polls the monitoring service's command queue of one account about every 10 s (every
// 201st slow tick, never two requests at once) and runs the lines that come back with the source remote.
// At most one exists; the main window deletes it when it closes.
#pragma once
#include <memory>
#include <wx/string.h>

#include "core/globaltimer.h"
#include "net/httpclient.h"

class cLineRunner;

class cRemoteListener : public cHttpClientNotify, public cGlobalTimer {
 public:
  static constexpr int pollTicks = 200;

  // runner: not owned, null drops the lines with a trace line.
  cRemoteListener(const wxString& host, int port, const wxString& path, cLineRunner* runner);
  ~cRemoteListener() override;
  // A request under way goes on; the next poll uses the new target.
  void SetTarget(const wxString& host, int port, const wxString& path);

  void OnError() override;
  void OnResponse(const wxString& body) override;
  void OnSlowTick() override;
  wxString GetTimerName() const override { return "RemoteListener"; }

  const wxString& Path() const { return path; }
  bool RequestPending() const { return pending != nullptr; }

 private:
  wxString host;
  int port;
  wxString path;
  std::unique_ptr<cHttpClient> pending;
  cLineRunner* runner;
};

// Starts the listener for the account, or re-targets the running one. The account is percent-encoded; one
// with a control character, or with no monitoring host set, starts nothing and warns why.
void StartRemoteListener(const wxString& account, cLineRunner* runner);
void DeleteRemoteListener();
// The process-wide listener, null while none exists.
cRemoteListener* GetRemoteListener();
// The poll counter that all listeners share, so that re-targeting keeps the count.
void ResetRemoteListenerPollCount();

// Bounds a conversation with a local IPC service: a peer that stopped (or never answers) must not hold the
// program for the library's minutes-long waits.
#pragma once
#include <memory>
#include <string>
#include <wx/evtloop.h>
#include <wx/string.h>
#include <wx/timer.h>

// How long one conversation with a local service may take.
constexpr int kIpcPeerWaitMs = 3000;

// The library waits minutes for each answer, running the event loop meanwhile, and offers no way to shorten
// the wait of its connection handshake. The watch runs on that loop: when the conversation has not ended in
// time it shuts down the sockets connected to the service's path, and every wait of the library ends at once
// as on a lost connection. Without an active loop (at start-up) it brings one of its own.
class cPeerWatch : public wxTimer {
 public:
  explicit cPeerWatch(const wxString& path);
  ~cPeerWatch() override;
  cPeerWatch(const cPeerWatch&) = delete;
  cPeerWatch& operator=(const cPeerWatch&) = delete;

  void Notify() override;

 private:
  std::string path;
  std::unique_ptr<wxEventLoopBase> ownLoop;
  std::unique_ptr<wxEventLoopActivator> activator;
};

// The library asserts on a peer's empty answer; in the program that would be a dialog about another program.
// Quiet while the object lives.
class cQuietAsserts {
 public:
  cQuietAsserts();
  ~cQuietAsserts();
  cQuietAsserts(const cQuietAsserts&) = delete;
  cQuietAsserts& operator=(const cQuietAsserts&) = delete;

 private:
  wxAssertHandler_t previous;
};

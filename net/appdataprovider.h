// What the program serves over its local HTTP server: application values under "/rest/get/" and one batch
// line per POST to "/rest/exec", run with the source HTTP. Secrets are never served.
#pragma once
#include <functional>
#include <string>

#include "core/commandprocessor.h"
#include "net/httpserver/httpserver.h"

class cLineRunner;

// Inert on the bus: it subscribes to nothing.
class cQuorvantelHttpDataProvider : public cHttpDataProvider, public cCommandProcessor {
 public:
  // runner: null while no engine runs lines (exec then answers 400); offline: the device collection went
  // offline; version: the program's, for "AppVersion". The runner is not owned.
  cQuorvantelHttpDataProvider(cLineRunner* runner, std::function<bool()> offline, std::string version);
  ~cQuorvantelHttpDataProvider() override = default;

  cHttpResponse Get(const std::string& path) override;
  cHttpResponse Post(const std::string& path, const std::string& body) override;
  void OnConnectionOpened(cHttpConnection*) override {}
  void OnConnectionClosed(cHttpConnection*) override {}
  wxString GetProcessorName() const override { return "HttpDataProvider"; }

 private:
  cLineRunner* runner;
  std::function<bool()> offline;
  std::string version;
};

// The loopback fake of a web server and of the monitoring service (fakeservice.py) as a child process, and
// slow ticks driven by hand.
#pragma once
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include <wx/config.h>
#include <wx/fileconf.h>

#include "core/globaltimer.h"
#include "net/httpserver/looprun.h"
#include "support/testsupport.h"

namespace fakeservice {

class FakeService {
 public:
  explicit FakeService(const std::vector<std::string>& args = {}) : FakeService("tests/net/fakeservice.py", args) {}
  // Another service script (its path relative to the source tree) that says "READY <port>" the same way.
  FakeService(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv{qvtest::PythonPath(), qvtest::SourceDir() + "/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    child = qvtest::StartProcess(argv, true);
    std::string line;
    if (ReadLine(line, 10000) && line.rfind("READY ", 0) == 0) port = std::stoi(line.substr(6));
  }
  ~FakeService() {
    if (child.in >= 0) close(child.in);
    if (child.pid > 0) waitpid(child.pid, nullptr, 0);
    if (child.out >= 0) close(child.out);
  }
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // The next line the fake printed, waiting up to timeoutMs.
  bool ReadLine(std::string& line, int timeoutMs) {
    for (;;) {
      std::size_t end = pending.find('\n');
      if (end != std::string::npos) {
        line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return true;
      }
      pollfd fd{child.out, POLLIN, 0};
      if (poll(&fd, 1, timeoutMs) <= 0) return false;
      char buffer[65536];
      ssize_t n = read(child.out, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending.append(buffer, std::size_t(n));
    }
  }
  // The next line that begins with the word, skipping others.
  std::string Next(const std::string& word, int timeoutMs = 5000) {
    std::string line;
    while (ReadLine(line, timeoutMs))
      if (line.rfind(word + " ", 0) == 0) return line.substr(word.size() + 1);
    return "(no " + word + ")";
  }

  int port = 0;

 private:
  qvtest::ChildProcess child;
  std::string pending;
};

using looprun::Hex;
using looprun::Unhex;

// Slow ticks, a few milliseconds apart, until done() holds or timeoutMs have passed; the count given.
inline int TickUntil(cGlobalTimer& client, const std::function<bool()>& done, int timeoutMs) {
  int ticks = 0;
  const qvtest::Deadline deadline(timeoutMs);
  while (!deadline.Passed() && !done()) {
    client.OnSlowTick();
    ++ticks;
    if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(3));
  }
  return ticks;
}

// The application's configuration for one test, with the monitoring service on the fake.
class MonitoringConfig {
 public:
  explicit MonitoringConfig(const wxString& host, int port) : config("t", "t", "", "", 0) {
    config.Write("MonitoringServerHost", host);
    config.Write("MonitoringServerPort", static_cast<long>(port));
    previous = wxConfigBase::Set(&config);
  }
  ~MonitoringConfig() { wxConfigBase::Set(previous); }

 private:
  wxFileConfig config;
  wxConfigBase* previous = nullptr;
};

}  // namespace fakeservice

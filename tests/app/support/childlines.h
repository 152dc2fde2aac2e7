// A helper program of a window test, spoken to a line at a time: while the test waits for the program's next
// line, the window library keeps serving, so that the program may talk to the test's own windows and sockets.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/stopwatch.h>

#include "support/testsupport.h"

namespace qvtest {

class cChildLines {
 public:
  cChildLines() = default;
  cChildLines(const cChildLines&) = delete;
  cChildLines& operator=(const cChildLines&) = delete;
  ~cChildLines() { Stop(); }

  bool Start(const std::vector<std::string>& argv) {
    child = StartProcess(argv, true);
    if (child.pid <= 0) return false;
    fcntl(child.out, F_SETFL, O_NONBLOCK);
    return true;
  }
  // Ends the program's input and waits for it to end, killing it after ten seconds.
  void Stop() {
    if (child.pid <= 0) return;
    close(child.in);
    const wxStopWatch watch;
    int status = 0;
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
      wxTheApp->Yield(true);
      if (watch.Time() > 10000) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, &status, 0);
      }
    }
    close(child.out);
    child = {};
  }
  int Pid() const { return child.pid; }
  bool Send(const std::string& line) {
    const std::string text = line + "\n";
    return write(child.in, text.data(), text.size()) == ssize_t(text.size());
  }
  // The program's next line; "" after the timeout.
  std::string NextLine(int timeoutMs = 15000) {
    const wxStopWatch watch;
    while (watch.Time() < timeoutMs) {
      const size_t end = pending.find('\n');
      if (end != std::string::npos) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        return line;
      }
      wxTheApp->Yield(true);
      pollfd wait{child.out, POLLIN, 0};
      if (poll(&wait, 1, 5) > 0) {
        char buffer[4096];
        const ssize_t n = read(child.out, buffer, sizeof buffer);
        if (n > 0) pending.append(buffer, size_t(n));
      }
    }
    return "";
  }

 private:
  ChildProcess child;
  std::string pending;
};

}  // namespace qvtest

// Hex texts of bytes, as the python3 clients print them, and a client program run as a child while this process turns
// its event loop, so that a server of this process answers it: the child's standard input is written first, its output
// collected until it ends.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/evtloop.h>

#include "support/testsupport.h"

namespace looprun {

inline std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

inline std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// One turn of the loop: waits at most 5 ms for an event, which returns at once when one is waiting, so that
// a turn says nothing about the time passed.
inline void TurnOnce(const std::function<void()>& onTurn) {
  if (wxEventLoopBase* active = wxEventLoopBase::GetActive()) active->DispatchTimeout(5);
  if (wxAppConsole* app = wxAppConsole::GetInstance()) app->ProcessPendingEvents();
  if (onTurn) onTurn();
}

// Turns the loop until ms milliseconds have passed by the clock (at least once), calling onTurn once per turn.
inline void Turn(int ms, const std::function<void()>& onTurn = {}) {
  const qvtest::Deadline end(ms);
  do TurnOnce(onTurn);
  while (!end.Passed());
}

// Status -1 when the child could not run, did not end within timeoutMs or was killed.
inline qvtest::ProcessResult RunWhileLooping(const std::vector<std::string>& argv, const std::string& input,
                                             const std::function<void()>& onTurn = {}, int timeoutMs = 60000) {
  qvtest::ProcessResult result;
  wxConsoleEventLoop loop;
  wxEventLoopActivator activate(&loop);
  qvtest::ChildProcess child = qvtest::StartProcess(argv, true);
  if (child.pid < 0) return result;
  std::size_t done = 0;
  while (done < input.size()) {
    ssize_t n = write(child.in, input.data() + done, input.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  close(child.in);
  fcntl(child.out, F_SETFL, O_NONBLOCK);
  bool ended = false;
  const qvtest::Deadline deadline(timeoutMs);
  while (!ended && !deadline.Passed()) {
    TurnOnce(onTurn);
    char buffer[65536];
    for (;;) {
      ssize_t n = read(child.out, buffer, sizeof buffer);
      if (n > 0) {
        result.out.append(buffer, std::size_t(n));
        continue;
      }
      if (n == 0) ended = true;
      break;
    }
  }
  close(child.out);
  if (!ended) kill(child.pid, SIGKILL);
  int status = 0;
  waitpid(child.pid, &status, 0);
  result.status = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  Turn(20, onTurn);
  return result;
}

}  // namespace looprun

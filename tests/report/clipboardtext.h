// What another program reads from the clipboard while this one holds it: xclip's output, with this program's
// events handled meanwhile so that it can answer the request for the text.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>

#include "support/testsupport.h"

namespace reporttest {

struct cClipboardReading {
  int status = -1;  // xclip's exit status; -1 when it did not end in time
  std::string text;
};

inline cClipboardReading ReadClipboard() {
  cClipboardReading reading;
  qvtest::ChildProcess child = qvtest::StartProcess({"/usr/bin/xclip", "-o", "-selection", "clipboard"}, false);
  if (child.pid < 0) return reading;
  fcntl(child.out, F_SETFL, fcntl(child.out, F_GETFL) | O_NONBLOCK);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool open = true;
  while (open && std::chrono::steady_clock::now() < deadline) {
    wxTheApp->Yield(true);
    pollfd ready{child.out, POLLIN, 0};
    if (poll(&ready, 1, 10) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(child.out, buffer, sizeof buffer);
    if (n > 0)
      reading.text.append(buffer, size_t(n));
    else if (n == 0)
      open = false;
  }
  close(child.out);
  if (open) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
    return reading;
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  reading.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return reading;
}

}  // namespace reporttest

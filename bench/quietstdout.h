// Sends the standard output to /dev/null while it lives: the trace lines of the code measured would swamp the
// benchmark's own report.
#pragma once
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

class cQuietStdout {
 public:
  cQuietStdout() : saved(dup(1)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~cQuietStdout() {
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  cQuietStdout(const cQuietStdout&) = delete;
  cQuietStdout& operator=(const cQuietStdout&) = delete;

 private:
  int saved;
};

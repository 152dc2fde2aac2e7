/*
 * Starts the simulator script and splits its piped output into lines. The constructor and later
 * callers read through the same buffer, so log text that arrives together with READY is kept.
 * Destruction stops and reaps the child.
 */
#include "support/simprocess.h"

#include "support/testsupport.h"

#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvtest {

SimProcess::SimProcess(const std::vector<std::string>& args) {
  // Without -u Python block-buffers output to a pipe, and READY could stay unseen.
  std::vector<std::string> argv{PythonPath(), "-u", SourceDir() + "/tests/sim/tovsim.py"};
  argv.insert(argv.end(), args.begin(), args.end());
  ChildProcess child = StartProcess(argv, false);
  mPid = child.pid;
  mOut = child.out;
  if (mPid < 0) return;
  std::string line;
  while (ReadLogLine(line, 10000)) {
    if (line == "READY") {
      mReady = true;
      break;
    }
    mBanner.push_back(line);
    if (line.starts_with("TCP ")) mTcpPort = std::atoi(line.c_str() + line.rfind(':') + 1);
    if (line.starts_with("PTY ")) mPtyPath = line.substr(4);
  }
}

SimProcess::~SimProcess() {
  if (mPid > 0) {
    kill(mPid, SIGTERM);
    int status = 0;
    waitpid(mPid, &status, 0);
  }
  if (mOut >= 0) close(mOut);
}

bool SimProcess::ReadLogLine(std::string& line, int timeoutMs) {
  for (;;) {
    auto nl = mPending.find('\n');
    if (nl != std::string::npos) {
      line = mPending.substr(0, nl);
      mPending.erase(0, nl + 1);
      return true;
    }
    if (mOut < 0) return false;
    pollfd p{mOut, POLLIN, 0};
    // The time-out starts anew for each read, so a line arriving in pieces can take longer than
    // timeoutMs.
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t n = read(mOut, buf, sizeof buf);
    if (n <= 0) return false;
    mPending.append(buf, size_t(n));
  }
}

}  // namespace qvtest

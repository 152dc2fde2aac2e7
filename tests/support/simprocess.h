// The device simulator (tests/sim/tovsim.py) as a child process of a test.
#pragma once
#include <string>
#include <vector>

namespace qvtest {

class SimProcess {
 public:
  // Starts the simulator with the given arguments and waits until it reports "READY" on its standard output.
  // "--tcp 0" makes it listen on an ephemeral loopback port, "--pty" open a pseudo-terminal.
  explicit SimProcess(const std::vector<std::string>& args);
  ~SimProcess();
  SimProcess(const SimProcess&) = delete;
  SimProcess& operator=(const SimProcess&) = delete;

  bool Ready() const { return mReady; }
  int TcpPort() const { return mTcpPort; }                            // 0 when not listening on TCP
  const std::string& PtyPath() const { return mPtyPath; }             // empty when no pty was asked for
  const std::vector<std::string>& Banner() const { return mBanner; }  // every line before "READY"

  // Lines the simulator printed after "READY" (its log of received frames), waiting up to timeoutMs for one.
  bool ReadLogLine(std::string& line, int timeoutMs);

 private:
  int mPid = -1;
  int mOut = -1;
  bool mReady = false;
  int mTcpPort = 0;
  std::string mPtyPath;
  std::vector<std::string> mBanner;
  std::string mPending;
};

}  // namespace qvtest

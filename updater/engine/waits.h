// Every wait of the update run goes through one sleeper, and every yield of the scan through one hook, so
// that tests can shorten the waits and the windows can keep themselves painted.
#pragma once
#include <chrono>
#include <functional>

class cComPort;

namespace fwupdate {

// Blocks for the milliseconds given; the default sleeps on the calling thread.
void Wait(int ms);
// An empty function restores the real sleep.
void SetSleeper(std::function<void(int ms)> sleeper);

// The time an exchange may wait for its answer: a number of polls of 25 ms, over which the port is read the
// moment bytes arrive, so that a complete answer ends the wait at once.
class cAnswerWait {
 public:
  explicit cAnswerWait(int polls);
  // Blocks until bytes may be read at the port or the time is up; false once it is up.
  bool Next(cComPort& com);

 private:
  std::chrono::steady_clock::time_point deadline;
};
// The length of one poll; tests shorten it. Zero restores 25 ms.
void SetPollLength(std::chrono::microseconds length);

// Lets pending window events run once; nothing until the windows connect it.
void YieldToEvents();
void SetYieldHook(std::function<void()> hook);

}  // namespace fwupdate

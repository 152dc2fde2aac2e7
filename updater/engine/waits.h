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
  // A wait that gives up after the polls of silence when not a byte has come by then, and otherwise waits
  // out the polls for the rest of the answer.
  cAnswerWait(int polls, int silencePolls);
  // Blocks until bytes may be read at the port or the time is up; false once it is up.
  bool Next(cComPort& com);
  // Bytes of the answer have come: from now on the whole time counts.
  void Heard() { silenceDeadline = deadline; }

 private:
  std::chrono::steady_clock::time_point deadline, silenceDeadline;
};
// The length of one poll; tests shorten it. Zero restores 25 ms.
void SetPollLength(std::chrono::microseconds length);
// The moment that many polls from now: a bound on a run of exchanges, which tests shorten with the polls.
std::chrono::steady_clock::time_point PollsFromNow(int polls);

// What a test knows of the far end of a port: that it has taken every frame written so far and will answer
// none of them, so that an answer wait may end at once instead of at its time. Without one every wait runs its
// time.
class cFarEndWatch {
 public:
  virtual ~cFarEndWatch() = default;
  virtual void FrameWritten(cComPort& com) = 0;
  virtual bool WillNotAnswer(cComPort& com) = 0;
};
void SetFarEndWatch(cFarEndWatch* watch);
// Every frame written to a port is told to the watch.
void NoteFrameWritten(cComPort& com);

// Lets pending window events run once; nothing until the windows connect it.
void YieldToEvents();
void SetYieldHook(std::function<void()> hook);

}  // namespace fwupdate

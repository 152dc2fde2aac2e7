// One open port of the scheduler: a com port with a first-in first-out queue of jobs, worked on one at a
// time.
#pragma once
#include "comm/comjob.h"
#include "comm/ports/comport.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class cComEventReceiver;

class cIntelliComPort : public cComPort {
 public:
  enum PortState : int { Idle = 0, Sending = 1, AwaitingAnswer = 2 };

  // timeoutsDisabled points at the scheduler's switch; null means time-outs stay on.
  explicit cIntelliComPort(const bool* timeoutsDisabled = nullptr);
  // Destroys the jobs still queued, without outcome.
  ~cIntelliComPort() override;

  // Queues with de-duplication and starts the job when the port is idle.
  void Enqueue(std::unique_ptr<cComJob> job);
  // Once per fast tick: read, then send, judge the answer or start the next job.
  void Tick();
  void StartIfIdle();
  // Withdraws every job of the receiver, without outcome.
  void RemoveJobsOf(const cComEventReceiver* receiver);
  // A closed port starts no further job; it is deleted once no call of it is running.
  void Retire() { retired = true; }
  bool InUse() const { return activeCalls > 0; }

  PortState State() const { return state; }
  std::size_t QueueLength() const { return queue.size(); }
  const cComJob* CurrentJob() const { return queue.empty() ? nullptr : queue.front().get(); }
  int Attempts() const { return attempts; }
  int WaitTicks() const { return waitTicks; }
  bool ErrorReported() const { return errorReported; }

 private:
  void StartJob();
  void SendStep();
  void CollectAnswer(const std::string& arrived);
  void FailAttempt(bool rejected);
  void EndJob(int status, const std::string& answer);
  void FinishCommand();
  void DropInput();

  std::deque<std::unique_ptr<cComJob>> queue;  // the current job first
  PortState state = Idle;
  int waitTicks = 0;
  int attempts = 0;
  std::string rxBuffer;
  std::int64_t sendTime = 0;
  bool currentJobRemoved = false;
  bool delivering = false;
  int paceTicks = 0;
  bool errorReported = false;
  const bool* timeoutsDisabled;
  bool retired = false;
  int activeCalls = 0;  // calls of this port running on the stack, so that it is never deleted under them
};

/*
 * Sends the head job of the queue, gathers its reply and hands the outcome to the receiver. A job
 * takes the port from Idle through Sending to AwaitingAnswer and back, or straight back from
 * Sending when it expects no reply. Tick moves this along, StartIfIdle picks the next job, and
 * FailAttempt either sends the same job again or ends it. EndJob calls out to the receiver, which
 * may queue or withdraw jobs on this port meanwhile; the delivering flag holds the state machine
 * still until it returns.
 */
#include "comm/intellicomport.h"

#include "comm/comeventreceiver.h"
#include "comm/comtrace.h"
#include "core/tools/timestamps.h"

#include <utility>

namespace {

// Characters of a slowly sent command go out one per this many ticks.
constexpr int kPaceTicks = 6;

struct CallGuard {
  explicit CallGuard(int& depth) : depth(depth) { ++depth; }
  ~CallGuard() { --depth; }
  int& depth;
};

}  // namespace

cIntelliComPort::cIntelliComPort(const bool* timeoutsDisabled) : timeoutsDisabled(timeoutsDisabled) {}

cIntelliComPort::~cIntelliComPort() = default;

void cIntelliComPort::DropInput() { Read(); }

// A waiting duplicate is replaced in its place in the queue. The head is replaced only before its
// command is fully sent; while it awaits an answer or is being delivered, the new job has to wait
// behind it.
void cIntelliComPort::Enqueue(std::unique_ptr<cComJob> job) {
  CallGuard guard(activeCalls);
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (!queue[i]->IsDuplicateOf(*job)) continue;
    if (i > 0) {
      queue[i] = std::move(job);
      break;
    }
    if ((state == Idle || state == Sending) && !delivering) {
      // Sending goes on where the old job stopped: with 3 characters out, the new job continues at
      // offset 3.
      job->SetSendPosition(queue[0]->SendPosition());
      waitTicks = 0;
      attempts = 0;
      queue[0] = std::move(job);
      break;
    }
  }
  // The pointer is null here once the job has taken a duplicate's place.
  if (job) queue.push_back(std::move(job));
  StartIfIdle();
}

void cIntelliComPort::Tick() {
  CallGuard guard(activeCalls);
  if (delivering) return;
  std::string arrived = Read();
  switch (state) {
    case Sending:
      SendStep();
      StartIfIdle();
      break;
    case AwaitingAnswer: CollectAnswer(arrived); break;
    case Idle: StartIfIdle(); break;
  }
}

void cIntelliComPort::StartIfIdle() {
  if (state != Idle || delivering || retired || queue.empty()) return;
  attempts = 0;
  StartJob();
}

// Serves first sends and retries alike, so the attempt count is left to the callers.
void cIntelliComPort::StartJob() {
  cComJob& job = *queue.front();
  job.SetSendPosition(0);
  job.SetAttempt(attempts);
  waitTicks = 0;
  DropInput();
  rxBuffer.clear();
  state = Sending;
  if (job.SendSlowly()) {
    paceTicks = 0;
  } else {
    SendStep();
  }
}

void cIntelliComPort::SendStep() {
  if (queue.empty()) return;
  cComJob& job = *queue.front();
  const std::string& command = job.Command();
  std::size_t position = job.SendPosition();
  if (position >= command.size()) {
    // Nothing left to write (an empty command, or a replacing job shorter than what was sent): the command is
    // complete as it stands, or the port would stay in Sending for good.
    FinishCommand();
    return;
  }
  std::string piece;
  if (job.SendSlowly()) {
    // Five ticks only count and the sixth sends, so a three-character command goes out on ticks 6,
    // 12 and 18 after the start.
    if (paceTicks < kPaceTicks - 1) {
      ++paceTicks;
      return;
    }
    paceTicks = 0;
    piece = command.substr(position, 1);
  } else {
    piece = command.substr(position);
  }
  job.SetSendPosition(std::uint32_t(position + piece.size()));
  const bool last = job.SendPosition() >= command.size();
  if (last) {
    // Whatever came in before the last piece goes out cannot be the answer to this command.
    rxBuffer.clear();
    DropInput();
  }
  Write(piece);
  TraceSent(job, attempts, PortNumber(), piece);
  if (last) FinishCommand();
}

void cIntelliComPort::FinishCommand() {
  sendTime = NowMs();
  if (queue.front()->ReplyKind() == comReplyNone) {
    state = Idle;  // EndJob sets it again; a delivery sees the port as done with sending
    EndJob(comStatusAccepted, std::string());
  } else {
    state = AwaitingAnswer;
  }
}

void cIntelliComPort::CollectAnswer(const std::string& arrived) {
  if (queue.empty()) return;
  cComJob& job = *queue.front();
  if (!arrived.empty()) {
    rxBuffer += arrived;
    TraceReceived(job, PortNumber(), arrived, rxBuffer);
  }
  const int r = job.CheckResponse(rxBuffer, !arrived.empty());
  if (r == comCheckIncomplete) {
    ++waitTicks;
    // Partial replies do not restart the count. A Timeout of 100 with factor 2 fails on the 200th
    // tick without a complete answer.
    if (waitTicks >= job.Timeout() * TimeoutFactor()) FailAttempt(false);
    return;
  }
  if (r == comCheckRejected) {
    FailAttempt(true);
    return;
  }
  if (errorReported) {
    TraceCommunicationRestored(PortNumber());
    errorReported = false;
  }
  EndJob(r, job.DeliveredAnswer(rxBuffer));
  StartIfIdle();
}

void cIntelliComPort::FailAttempt(bool rejected) {
  cComJob& job = *queue.front();
  if (!errorReported && job.FailureIsOutage()) {
    TraceCommunicationError(job, PortNumber());
    errorReported = true;
  }
  if (job.ReportFailures() && rejected) TraceRejected(job, PortNumber(), rxBuffer);
  ++attempts;
  // With MaxAttempts of 3, the counts 1 and 2 send again and 3 ends the job.
  if (attempts < job.MaxAttempts() || (timeoutsDisabled && *timeoutsDisabled)) {
    job.BeforeRetry();
    StartJob();
    return;
  }
  EndJob(rejected ? comStatusRejected : comStatusTimedOut, rxBuffer);
  StartIfIdle();
}

void cIntelliComPort::EndJob(int status, const std::string& answer) {
  currentJobRemoved = false;
  const cComJob& job = *queue.front();
  if (job.Notify() && job.Receiver()) {
    // The job may vanish during the call (the receiver withdraws it), so everything handed on is copied.
    cComEventReceiver* receiver = job.Receiver();
    const int requestId = job.RequestId();
    const std::string command = job.Command();
    const std::string reply = answer;
    delivering = true;
    DeliverComResult(receiver, status, requestId, command, reply, sendTime, PortNumber());
    delivering = false;
  }
  // If the receiver withdrew this job, RemoveJobsOf has already erased it, and popping would lose
  // the next one.
  if (!currentJobRemoved) queue.pop_front();
  currentJobRemoved = false;
  state = Idle;
}

void cIntelliComPort::RemoveJobsOf(const cComEventReceiver* receiver) {
  CallGuard guard(activeCalls);
  bool headRemoved = false;
  for (std::size_t i = queue.size(); i-- > 0;) {
    if (queue[i]->Receiver() != receiver) continue;
    queue.erase(queue.begin() + std::ptrdiff_t(i));
    if (i == 0) headRemoved = true;
  }
  if (!headRemoved) return;
  // EndJob is still running and sets the state itself when the receiver returns.
  if (delivering) {
    currentJobRemoved = true;
    return;
  }
  state = Idle;
  StartIfIdle();
}

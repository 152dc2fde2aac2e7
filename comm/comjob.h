// One request to one port: the bytes to send, how to judge the reply, how long to wait and how often to try.
// The port queue owns a job from the moment it is handed over until it deletes it.
#pragma once
#include <cstdint>
#include <string>

class cComEventReceiver;

// What the queue does once the last character of a command has been written.
enum : int {
  comReplyNone = 0,   // the job is finished at once
  comReplyAwait = 2,  // the port collects the reply and asks CheckResponse on every tick
};

// Results of CheckResponse.
enum : int {
  comCheckIncomplete = 0,
  comCheckAccepted = 1,
  comCheckRejected = 3,
};

// Outcome status handed to the receiver.
enum : int {
  comStatusAccepted = 1,
  comStatusTimedOut = 2,
  comStatusRejected = 3,
};

class cComJob {
 public:
  static constexpr int defaultTimeout = 100;  // ticks of 10 ms per attempt, before the port's factor
  static constexpr int defaultMaxAttempts = 15;

  cComJob(int address, std::string command, std::string tag, bool notify, int requestId);
  virtual ~cComJob();
  cComJob(const cComJob&) = delete;
  cComJob& operator=(const cComJob&) = delete;

  // True when the tag equals this job's tag and this job's tag is not empty.
  virtual bool SameTag(const std::string& otherTag) const;
  // True while this job has not sent past its (non-empty) tag, so a newer job can go on from here.
  virtual bool CanReplaceWhileSending() const;
  // Asked of a queued job with a newly queued one: may the new job take this one's place?
  virtual bool IsDuplicateOf(const cComJob& other) const;
  virtual int ReplyKind() const;
  virtual bool IsBinary() const;
  // Judges everything received in the current attempt: comCheckIncomplete, comCheckAccepted or
  // comCheckRejected.
  virtual int CheckResponse(const std::string& received, bool arrivedThisTick) const;
  virtual int RequestId() const;
  // Attempts in all, the first one included; 0 and 1 both mean a single try.
  virtual int MaxAttempts() const;
  // Called by the queue before each restart of the job.
  virtual void BeforeRetry();
  // Whether a rejected reply goes to the device log.
  virtual bool ReportFailures() const;
  // Whether a failed attempt counts as an outage of the port, traced as a communication error; a job that
  // expects silence where nothing answers does not.
  virtual bool FailureIsOutage() const;
  // What the receiver is handed of an accepted reply: the reply itself, unless it does not answer the request
  // (taken because no attempt was left, or by a request that never goes out twice): then an empty answer.
  virtual std::string DeliveredAnswer(const std::string& received) const;

  int Address() const { return address; }
  const std::string& Command() const { return command; }
  const std::string& Tag() const { return tag; }
  bool Notify() const { return notify; }
  cComEventReceiver* Receiver() const { return receiver; }
  void SetReceiver(cComEventReceiver* r) { receiver = r; }
  bool SendSlowly() const { return sendSlowly; }
  void SetSendSlowly(bool slowly) { sendSlowly = slowly; }
  int Timeout() const { return timeout; }
  void SetTimeout(int ticks) { timeout = ticks; }
  std::uint32_t SendPosition() const { return sendPosition; }
  void SetSendPosition(std::uint32_t position) { sendPosition = position; }
  // A secret job (a password, for instance) is traced by its tag only, never by its bytes.
  bool IsSecret() const { return secret; }
  void SetSecret(bool isSecret) { secret = isSecret; }
  // The attempt under way, from 0, as the queue numbers it; on the last one no retry follows a rejection.
  int Attempt() const { return attempt; }
  void SetAttempt(int n) { attempt = n; }
  bool LastAttempt() const { return attempt + 1 >= MaxAttempts(); }

 protected:
  void SetCommand(std::string bytes) { command = std::move(bytes); }

 private:
  int address;
  std::string command;
  std::string tag;
  bool notify;
  int requestId;
  cComEventReceiver* receiver = nullptr;
  bool sendSlowly = false;
  int timeout = defaultTimeout;
  std::uint32_t sendPosition = 0;
  bool secret = false;
  int attempt = 0;
};

// The jobs that carry bus requests: a poll whose reply is decoded, an echoed write, the probe for a device at
// an address, and the change of a device's address.
#pragma once
#include <functional>

#include "comm/classicjobs.h"

// What a requester makes of a framed reply (address, text, check digits and CR) to one of its polls.
enum class eReplyVerdict {
  taken,         // the answer, decoded as it came
  damaged,       // of the request's letters, but it cannot be whole: a fault of the line
  learning,      // of the request's letters and of a kind not seen before: asked again to learn its length
  notTheAnswer,  // whole, but of other letters (a late reply to another request, say): the device answers
};

class cBusPollComJob : public cPollComJob {
 public:
  // The stored tag is the address characters followed by the given tag, or empty when it is empty. The poll
  // "S" is secret.
  cBusPollComJob(int address, const std::string& commandText, const std::string& tag, int requestId);
  cBusPollComJob(int address, const std::string& commandText, int requestId);
  // The bus reply check, then the requester's answer check: a reply it finds damaged, or asks again to learn,
  // is rejected while attempts are left and taken on the last one; a reply that does not answer the request
  // is rejected while attempts are left (for a request that may go out again) and else handed on as an
  // empty answer, never as data.
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;

  // The requester's judgement of a framed reply to the request text; on the last attempt it takes what it
  // would refuse by its length, and learns from every reply it is asked about.
  using cAnswerCheck =
      std::function<eReplyVerdict(const std::string& request, const std::string& reply, bool lastAttempt)>;
  // askAgain: whether the request may go out again over a reply that does not answer it; a trigger or a
  // write, which the device may have taken, may not.
  void SetAnswerCheck(cAnswerCheck check, bool askAgain = true) {
    answerCheck = std::move(check);
    mayAskAgain = askAgain;
  }
  // A refusal of a whole reply (asked again to learn its length, or of other letters) is no outage of the
  // line: the device answers.
  bool FailureIsOutage() const override;
  void BeforeRetry() override;
  std::string DeliveredAnswer(const std::string& received) const override;

 protected:
  cBusPollComJob(int address, const std::string& commandText, const std::string& tag, bool notify, int requestId);

 private:
  cAnswerCheck answerCheck;
  bool mayAskAgain = true;
  mutable eReplyVerdict verdict = eReplyVerdict::taken;  // of the reply judged last in this attempt
  mutable bool judged = false;
};

// A request whose reply is known in advance; an empty expected text expects the bare acknowledgement frame.
class cBusEchoedComJob : public cBusPollComJob {
 public:
  cBusEchoedComJob(int address, const std::string& commandText, const std::string& expectedReplyText);
  cBusEchoedComJob(int address, const std::string& commandText, const std::string& tag,
                   const std::string& expectedReplyText, bool notify, int requestId);
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;

  const std::string& ExpectedFrame() const { return expectedFrame; }

 private:
  std::string expectedFrame;
};

// Asks "V" at an address with a short time-out, once or twice; its rejections stay out of the device log.
class cBusLookForTovJob : public cBusPollComJob {
 public:
  static constexpr int lookForTimeout = 5;

  cBusLookForTovJob(int address, int requestId, bool twoAttempts);
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;
  int MaxAttempts() const override;
  bool ReportFailures() const override;

 private:
  int attemptCount;
};

// The hot-plug probe's look at a free address: nothing answers there as a rule, so its silence is no outage.
class cBusHotPlugProbeJob : public cBusLookForTovJob {
 public:
  explicit cBusHotPlugProbeJob(int address);
  bool FailureIsOutage() const override;
};

// The device answers an address change under its new address. A device that does not answer within a few
// tries will not: the search waits that long, not the fifteen tries of a poll.
class cBusAddressChangeComJob : public cBusPollComJob {
 public:
  static constexpr int changeAttempts = 3;

  cBusAddressChangeComJob(int address, const std::string& commandText, int requestId);
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;
  int MaxAttempts() const override;

  int NewAddress() const { return newAddress; }
  void SetNewAddress(int address) { newAddress = address; }

 private:
  int newAddress;
};

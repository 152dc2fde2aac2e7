// The jobs that carry bus requests: a poll whose reply is decoded, an echoed write, the probe for a device at
// an address, and the change of a device's address.
#pragma once
#include <functional>

#include "comm/classicjobs.h"

class cBusPollComJob : public cPollComJob {
 public:
  // The stored tag is the address characters followed by the given tag, or empty when it is empty. The poll
  // "S" is secret.
  cBusPollComJob(int address, const std::string& commandText, const std::string& tag, int requestId);
  cBusPollComJob(int address, const std::string& commandText, int requestId);
  // The bus reply check, then the requester's answer check, which rejects a reply it finds damaged.
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;

  // What the requester knows of its replies beyond the frame: false for a framed reply (address, text, check
  // digits and CR) that cannot be whole. It is asked once of each reply whose frame is right, and may learn
  // from it.
  using cAnswerCheck = std::function<bool(const std::string& reply)>;
  // Whether the reply the check rejected last was asked again only to learn what the requester's replies
  // look like: that attempt is no outage of the line.
  using cLearningQuery = std::function<bool()>;
  void SetAnswerCheck(cAnswerCheck check, cLearningQuery learning = {}) {
    answerCheck = std::move(check);
    askedToLearn = std::move(learning);
  }
  bool FailureIsOutage() const override { return !(askedToLearn && askedToLearn()); }

 protected:
  cBusPollComJob(int address, const std::string& commandText, const std::string& tag, bool notify, int requestId);

 private:
  cAnswerCheck answerCheck;
  cLearningQuery askedToLearn;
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

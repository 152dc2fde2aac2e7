// The jobs of the classic ASCII and binary protocols: text replies ending in LF, echoes, fixed-length and
// terminated binary replies, and the two ways of recovering before a retry.
#pragma once
#include "comm/comjob.h"

// A classic text reply: complete once its last byte is LF.
class cPollComJob : public cComJob {
 public:
  using cComJob::cComJob;
  int ReplyKind() const override;
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;
};

// The classic probe of the search: a poll tried a given number of times.
class cTestComJob : public cPollComJob {
 public:
  cTestComJob(int address, std::string command, std::string tag, bool notify, int requestId, int attemptCount);
  int MaxAttempts() const override;

 private:
  int attemptCount;
};

// Expects exactly the given reply; a differing or longer one is rejected at once.
class cEchoedComJob : public cComJob {
 public:
  cEchoedComJob(int address, std::string command, std::string tag, bool notify, int requestId, std::string echo);
  int ReplyKind() const override;
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;

 private:
  std::string echo;
};

// A binary reply of a fixed length; a longer one never completes.
class cBinaryPollComJob : public cPollComJob {
 public:
  cBinaryPollComJob(int address, std::string command, std::string tag, bool notify, int requestId, int replyLength);
  bool IsBinary() const override;
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;

  int ReplyLength() const { return replyLength; }

 protected:
  void SetReplyLength(int length) { replyLength = length; }

 private:
  int replyLength;
};

// A fixed-length binary reply whose last byte is the XOR of all the others.
class cBinaryPollWithXorChecksumComJob : public cBinaryPollComJob {
 public:
  cBinaryPollWithXorChecksumComJob(int address, std::string command, std::string tag, bool notify, int requestId,
                                   int replyLength, bool noRetry);
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;
  int MaxAttempts() const override;

 private:
  bool noRetry;
};

// Puts a CR in front of the command before a retry, once, to bring the device's parser back in step.
class cRecoveringWithReturnPrefixBinaryPollComJob : public cBinaryPollComJob {
 public:
  using cBinaryPollComJob::cBinaryPollComJob;
  void BeforeRetry() override;
};

// Expects the reply length given at creation on the first attempt and the fallback on every retry.
class cRecoveringWithFallbackLengthBinaryPollComJob : public cBinaryPollComJob {
 public:
  cRecoveringWithFallbackLengthBinaryPollComJob(int address, std::string command, std::string tag, bool notify,
                                                int requestId, int replyLength, int fallbackReplyLength);
  void BeforeRetry() override;

 private:
  int fallbackReplyLength;
};

// A binary reply that is complete once it ends with the terminator.
class cBinaryTerminatedPollComJob : public cPollComJob {
 public:
  cBinaryTerminatedPollComJob(int address, std::string command, std::string tag, bool notify, int requestId,
                              std::string terminator);
  bool IsBinary() const override;
  int CheckResponse(const std::string& received, bool arrivedThisTick) const override;

 private:
  std::string terminator;
};

class cRecoveringWithReturnPrefixBinaryTerminatedPollComJob : public cBinaryTerminatedPollComJob {
 public:
  using cBinaryTerminatedPollComJob::cBinaryTerminatedPollComJob;
  void BeforeRetry() override;
};

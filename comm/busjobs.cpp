#include "comm/busjobs.h"

#include "comm/busframe.h"
#include "comm/comjob.h"

namespace {

std::string BusTag(int address, const std::string& tag) {
  return tag.empty() ? std::string() : BusAddressCharacters(address) + tag;
}

constexpr std::size_t kLookForMinLength = 7;

}  // namespace

cBusPollComJob::cBusPollComJob(int address, const std::string& commandText, const std::string& tag, bool notify,
                               int requestId)
    : cPollComJob(address, BusFrame(address, commandText), BusTag(address, tag), notify, requestId) {
  // The settings reply carries the network and upload passwords, whoever asks for it.
  if (commandText == "S") SetSecret(true);
}

cBusPollComJob::cBusPollComJob(int address, const std::string& commandText, const std::string& tag, int requestId)
    : cBusPollComJob(address, commandText, tag, true, requestId) {}

cBusPollComJob::cBusPollComJob(int address, const std::string& commandText, int requestId)
    : cBusPollComJob(address, commandText, std::string(), true, requestId) {}

int cBusPollComJob::CheckResponse(const std::string& received, bool) const {
  // A whole frame from the device answers the poll whatever its letters: the requester decodes a reply by
  // its letters and ignores one of others, so that a device that answers is never taken for a lost one.
  const int r = CheckBusReply(received, Address());
  if (r != comCheckAccepted) return r;
  return answerCheck && !answerCheck(received) ? comCheckRejected : comCheckAccepted;
}

cBusEchoedComJob::cBusEchoedComJob(int address, const std::string& commandText, const std::string& expectedReplyText)
    : cBusEchoedComJob(address, commandText, std::string(), expectedReplyText, true, -1) {}

cBusEchoedComJob::cBusEchoedComJob(int address, const std::string& commandText, const std::string& tag,
                                   const std::string& expectedReplyText, bool notify, int requestId)
    : cBusPollComJob(address, commandText, tag, notify, requestId),
      expectedFrame(BusFrame(address, expectedReplyText)) {}

int cBusEchoedComJob::CheckResponse(const std::string& received, bool) const {
  // The whole expected frame is a stricter check than the reply code.
  int r = CheckBusReply(received, Address());
  if (r != comCheckAccepted) return r;
  return received == expectedFrame ? comCheckAccepted : comCheckRejected;
}

cBusLookForTovJob::cBusLookForTovJob(int address, int requestId, bool twoAttempts)
    : cBusPollComJob(address, "V", requestId), attemptCount(twoAttempts ? 2 : 1) {
  SetTimeout(lookForTimeout);
}

int cBusLookForTovJob::CheckResponse(const std::string& received, bool) const {
  return CheckBusReply(received, Address(), kLookForMinLength);
}

int cBusLookForTovJob::MaxAttempts() const { return attemptCount; }

bool cBusLookForTovJob::ReportFailures() const { return false; }

cBusHotPlugProbeJob::cBusHotPlugProbeJob(int address) : cBusLookForTovJob(address, -1, false) {}

bool cBusHotPlugProbeJob::FailureIsOutage() const { return false; }

cBusAddressChangeComJob::cBusAddressChangeComJob(int address, const std::string& commandText, int requestId)
    : cBusPollComJob(address, commandText, requestId), newAddress(address) {}

int cBusAddressChangeComJob::CheckResponse(const std::string& received, bool) const {
  return CheckBusReply(received, newAddress);
}

int cBusAddressChangeComJob::MaxAttempts() const { return changeAttempts; }

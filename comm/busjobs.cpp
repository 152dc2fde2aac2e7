/*
 * Frames a command text at construction and judges its reply in two stages: the frame check, then
 * the requester's answer check if one is set. CheckResponse leaves the second stage's result in
 * judged and verdict, which FailureIsOutage and DeliveredAnswer read afterwards. The echoed,
 * look-for and address-change jobs replace CheckResponse without asking the answer check, so
 * judged stays false for them.
 */
#include "comm/busjobs.h"

#include "comm/busframe.h"
#include "comm/comjob.h"

namespace {

std::string BusTag(int address, const std::string& tag) {
  // An empty tag stays empty because SameTag matches no empty tag; bare address characters would
  // make untagged polls of one address look like duplicates.
  return tag.empty() ? std::string() : BusAddressCharacters(address) + tag;
}

// Leaves at least 7 - 5 = 2 characters of text, so a bare acknowledgement stays incomplete.
constexpr std::size_t kLookForMinLength = 7;
constexpr std::size_t kFrameDigits = 5;  // two address digits, two check digits and the CR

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
  // Cleared on each call, so an earlier verdict cannot outlive a reply that fails the frame check.
  judged = false;
  const int r = CheckBusReply(received, Address());
  if (r != comCheckAccepted || !answerCheck) return r;
  // A trigger's or a write's acknowledgement is its answer.
  if (!mayAskAgain && received.size() <= kFrameDigits) return comCheckAccepted;
  const std::string& frame = Command();
  // Cuts address, check digits and CR off the sent frame: of 7 bytes, the 2 from offset 2 remain.
  const std::string request = frame.size() >= kFrameDigits ? frame.substr(2, frame.size() - kFrameDigits) : frame;
  verdict = answerCheck(request, received, LastAttempt());
  judged = true;
  // A request that never goes out twice takes whatever whole reply comes, handing on only its answer.
  if (!mayAskAgain) return comCheckAccepted;
  switch (verdict) {
    case eReplyVerdict::taken: return comCheckAccepted;
    // Accepting on the last attempt ends the job without a failure; DeliveredAnswer then hands on
    // an empty string.
    case eReplyVerdict::notTheAnswer: return LastAttempt() ? comCheckAccepted : comCheckRejected;
    case eReplyVerdict::damaged:
    case eReplyVerdict::learning: break;
  }
  // Damaged and learning are refused even on the last attempt; a reply is taken there only if
  // answerCheck, told of it by LastAttempt(), returns taken.
  return comCheckRejected;
}

bool cBusPollComJob::FailureIsOutage() const {
  // Silence or a bad frame leaves judged false and so counts as an outage.
  return !judged || verdict == eReplyVerdict::damaged || verdict == eReplyVerdict::taken;
}

// Without this, silence on the retry would be excused by the verdict on the previous attempt's
// reply.
void cBusPollComJob::BeforeRetry() { judged = false; }

std::string cBusPollComJob::DeliveredAnswer(const std::string& received) const {
  return judged && verdict == eReplyVerdict::notTheAnswer ? std::string() : received;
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
  // Stricter than the frame check on case too: upper-case address digits pass there but differ
  // from the expected bytes here.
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
  // Address() remains the one the request was framed for; both are equal until SetNewAddress is
  // called.
  return CheckBusReply(received, newAddress);
}

int cBusAddressChangeComJob::MaxAttempts() const { return changeAttempts; }

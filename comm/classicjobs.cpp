/*
 * Judges replies without a bus frame: by a final LF, an exact echo, a fixed length with or without
 * an XOR byte, or a terminator. CheckResponse is given everything received in the attempt so far,
 * so it answers incomplete while more bytes could still finish the reply. The recovering jobs
 * alter their own command or expected length in BeforeRetry, and the change lasts for all later
 * attempts.
 */
#include "comm/classicjobs.h"

#include <utility>

namespace {

constexpr char kLf = '\n';
constexpr char kClassicCr = '\r';

std::string WithReturnPrefix(const std::string& command) {
  // Keeps repeated retries from piling up CRs: "AB" gains one before the first retry and is
  // returned unchanged after that. A command created with a leading CR never gets a second.
  if (!command.empty() && command.front() == kClassicCr) return command;
  return kClassicCr + command;
}

}  // namespace

int cPollComJob::ReplyKind() const { return comReplyAwait; }

int cPollComJob::CheckResponse(const std::string& received, bool) const {
  return !received.empty() && received.back() == kLf ? comCheckAccepted : comCheckIncomplete;
}

cTestComJob::cTestComJob(int address, std::string command, std::string tag, bool notify, int requestId,
                         int attemptCount)
    : cPollComJob(address, std::move(command), std::move(tag), notify, requestId), attemptCount(attemptCount) {}

int cTestComJob::MaxAttempts() const { return attemptCount; }

cEchoedComJob::cEchoedComJob(int address, std::string command, std::string tag, bool notify, int requestId,
                             std::string echo)
    : cComJob(address, std::move(command), std::move(tag), notify, requestId), echo(std::move(echo)) {}

int cEchoedComJob::ReplyKind() const { return comReplyAwait; }

int cEchoedComJob::CheckResponse(const std::string& received, bool) const {
  if (received == echo) return comCheckAccepted;
  // With the echo "OK", "O" is incomplete, while "X" and "OKZ" are rejected. Nothing received
  // counts as a prefix too, so a non-empty echo keeps waiting.
  if (received.size() < echo.size() && echo.compare(0, received.size(), received) == 0) return comCheckIncomplete;
  return comCheckRejected;
}

cBinaryPollComJob::cBinaryPollComJob(int address, std::string command, std::string tag, bool notify, int requestId,
                                     int replyLength)
    : cPollComJob(address, std::move(command), std::move(tag), notify, requestId), replyLength(replyLength) {}

bool cBinaryPollComJob::IsBinary() const { return true; }

int cBinaryPollComJob::CheckResponse(const std::string& received, bool) const {
  // The sign test keeps a negative length from being cast to a huge size; such a job never
  // completes. A length of 0 is accepted with nothing received.
  return replyLength >= 0 && received.size() == std::size_t(replyLength) ? comCheckAccepted : comCheckIncomplete;
}

cBinaryPollWithXorChecksumComJob::cBinaryPollWithXorChecksumComJob(int address, std::string command, std::string tag,
                                                                   bool notify, int requestId, int replyLength,
                                                                   bool noRetry)
    : cBinaryPollComJob(address, std::move(command), std::move(tag), notify, requestId, replyLength),
      noRetry(noRetry) {}

int cBinaryPollWithXorChecksumComJob::CheckResponse(const std::string& received, bool) const {
  // At least one byte is required because back() is read below.
  if (ReplyLength() < 1 || received.size() != std::size_t(ReplyLength())) return comCheckIncomplete;
  unsigned char sum = 0;
  // Stops before the last byte, which holds the checksum: 12 34 26 in hex passes, as 12 XOR 34 is
  // 26.
  for (std::size_t i = 0; i + 1 < received.size(); ++i) sum ^= static_cast<unsigned char>(received[i]);
  return sum == static_cast<unsigned char>(received.back()) ? comCheckAccepted : comCheckRejected;
}

// With 0, LastAttempt() is already true on attempt 0, since 0 + 1 >= 0.
int cBinaryPollWithXorChecksumComJob::MaxAttempts() const { return noRetry ? 0 : defaultMaxAttempts; }

void cRecoveringWithReturnPrefixBinaryPollComJob::BeforeRetry() { SetCommand(WithReturnPrefix(Command())); }

cRecoveringWithFallbackLengthBinaryPollComJob::cRecoveringWithFallbackLengthBinaryPollComJob(
    int address, std::string command, std::string tag, bool notify, int requestId, int replyLength,
    int fallbackReplyLength)
    : cBinaryPollComJob(address, std::move(command), std::move(tag), notify, requestId, replyLength),
      fallbackReplyLength(fallbackReplyLength) {}

// The first length is not kept, so it cannot be expected again after a retry.
void cRecoveringWithFallbackLengthBinaryPollComJob::BeforeRetry() { SetReplyLength(fallbackReplyLength); }

cBinaryTerminatedPollComJob::cBinaryTerminatedPollComJob(int address, std::string command, std::string tag, bool notify,
                                                         int requestId, std::string terminator)
    : cPollComJob(address, std::move(command), std::move(tag), notify, requestId), terminator(std::move(terminator)) {}

bool cBinaryTerminatedPollComJob::IsBinary() const { return true; }

int cBinaryTerminatedPollComJob::CheckResponse(const std::string& received, bool) const {
  // Keeps the unsigned subtraction below from wrapping around when fewer bytes than the terminator
  // have arrived.
  if (received.size() < terminator.size()) return comCheckIncomplete;
  // A missing terminator is never a rejection, only a reason to wait on; an empty terminator
  // matches at once.
  return received.compare(received.size() - terminator.size(), terminator.size(), terminator) == 0 ? comCheckAccepted
                                                                                                   : comCheckIncomplete;
}

void cRecoveringWithReturnPrefixBinaryTerminatedPollComJob::BeforeRetry() { SetCommand(WithReturnPrefix(Command())); }

/*
 * Supplies the default behaviour of a job, which awaits no reply and is complete once fully sent;
 * subclasses override the judging, the retries and the delivery.
 */
#include "comm/comjob.h"

#include <utility>

cComJob::cComJob(int address, std::string command, std::string tag, bool notify, int requestId)
    : address(address), command(std::move(command)), tag(std::move(tag)), notify(notify), requestId(requestId) {}

cComJob::~cComJob() = default;

bool cComJob::SameTag(const std::string& otherTag) const { return !tag.empty() && otherTag == tag; }

// With a tag of 3 bytes, send positions 0 to 3 allow replacement and 4 does not, because bytes
// beyond the shared tag may differ between the two commands.
bool cComJob::CanReplaceWhileSending() const { return !tag.empty() && sendPosition <= tag.size(); }

bool cComJob::IsDuplicateOf(const cComJob& other) const {
  return SameTag(other.Tag()) && CanReplaceWhileSending() && address == other.Address();
}

int cComJob::ReplyKind() const { return comReplyNone; }

bool cComJob::IsBinary() const { return false; }

int cComJob::CheckResponse(const std::string&, bool) const {
  return sendPosition == command.size() ? comCheckAccepted : comCheckIncomplete;
}

int cComJob::RequestId() const { return requestId; }

int cComJob::MaxAttempts() const { return defaultMaxAttempts; }

void cComJob::BeforeRetry() {}

bool cComJob::ReportFailures() const { return true; }

bool cComJob::FailureIsOutage() const { return true; }

std::string cComJob::DeliveredAnswer(const std::string& received) const { return received; }

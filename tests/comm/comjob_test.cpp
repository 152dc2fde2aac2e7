// The classic and binary jobs: duplicates, reply checks, attempt limits and the preparation for a retry.
#include "comm/classicjobs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace comjob_test {

using JobFactory = std::function<std::unique_ptr<cComJob>()>;

// The sum is returned as a string of explicit length one, so that a checksum of zero is still a
// byte that can be appended to a body.
std::string Xor(const std::string& bytes) {
  char sum = 0;
  for (char c : bytes) sum ^= c;
  return std::string(1, sum);
}

// Steps of 7 give 1, 8, 15 and so on. As 7 is odd, no value comes back within 256 bytes, even
// where the sum wraps around in a char.
std::string Bytes(std::size_t n, char first = 1) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += char(first + i * 7);
  return s;
}

// The arguments after the command are the tag, whether to notify, and the request id. The empty
// tag keeps these jobs out of the duplicate check.
JobFactory Plain(const std::string& command) {
  return [=] {
    return std::make_unique<cComJob>(0, command, "", true, -1);
  };
}
JobFactory Poll() {
  return [] {
    return std::make_unique<cPollComJob>(0, "T\r", "", true, -1);
  };
}
JobFactory Echo(const std::string& echo) {
  return [=] {
    return std::make_unique<cEchoedComJob>(0, "W1\r", "", true, -1, echo);
  };
}
JobFactory Binary(int length) {
  return [=] {
    return std::make_unique<cBinaryPollComJob>(0, "b", "", true, -1, length);
  };
}
// The length includes the checksum byte, so 33 means 32 bytes of body and one of checksum. The
// last argument is false to allow retries; with true the job reports an attempt limit of 0.
JobFactory XorJob(int length) {
  return [=] {
    return std::make_unique<cBinaryPollWithXorChecksumComJob>(0, "x", "", true, -1, length, false);
  };
}
JobFactory Terminated(const std::string& terminator) {
  return [=] {
    return std::make_unique<cBinaryTerminatedPollComJob>(0, "t", "", true, -1, terminator);
  };
}

struct CheckCase {
  const char* name;
  JobFactory job;
  std::string received;
  int expected;
};

// An echo is compared as a prefix, so OK without its CR waits, while a wrong first byte or one
// byte too many is rejected at once. A fixed-length reply that is too long is only incomplete and
// has to end by time-out. For the XOR job of length 1 the body is empty and its sum is 0, so the
// single byte 0 is right.
TEST(ComJob, ReplyChecksJudgeWhatHasArrived) {
  const std::string body32 = Bytes(32);
  const CheckCase cases[] = {
      {"plain job before its last character", Plain("ab"), "", comCheckIncomplete},
      {"classic reply ending in CR LF", Poll(), "T 25.0\r\n", comCheckAccepted},
      {"classic reply ending in CR only", Poll(), "T 25.0\r", comCheckIncomplete},
      {"classic reply: nothing yet", Poll(), "", comCheckIncomplete},
      {"classic reply: a lone LF", Poll(), "\n", comCheckAccepted},
      {"echo: nothing yet", Echo("OK\r"), "", comCheckIncomplete},
      {"echo: first piece", Echo("OK\r"), "O", comCheckIncomplete},
      {"echo: second piece", Echo("OK\r"), "OK", comCheckIncomplete},
      {"echo: complete", Echo("OK\r"), "OK\r", comCheckAccepted},
      {"echo: wrong first byte", Echo("OK\r"), "X", comCheckRejected},
      {"echo: one byte more", Echo("OK\r"), "OK\r\n", comCheckRejected},
      {"binary: one byte short", Binary(4), "abc", comCheckIncomplete},
      {"binary: exact length, zero byte inside", Binary(4), std::string("ab\0d", 4), comCheckAccepted},
      {"binary: one byte too many", Binary(4), "abcde", comCheckIncomplete},
      {"xor 33: right checksum", XorJob(33), body32 + Xor(body32), comCheckAccepted},
      {"xor 33: wrong checksum", XorJob(33), body32 + char(Xor(body32)[0] ^ 0x40), comCheckRejected},
      {"xor 33: 32 bytes", XorJob(33), body32, comCheckIncomplete},
      {"xor 1: the single byte 0", XorJob(1), std::string(1, '\0'), comCheckAccepted},
      {"xor 1: a single other byte", XorJob(1), "\x01", comCheckRejected},
      {"terminated: shorter than the terminator", Terminated("\r\n"), "\r", comCheckIncomplete},
      {"terminated: ends with it", Terminated("\r\n"), "\x80\xff\r\n", comCheckAccepted},
      {"terminated: does not end with it", Terminated("\r\n"), "\r\nx", comCheckIncomplete},
      {"terminated: empty terminator", Terminated(""), "", comCheckAccepted},
  };
  for (const auto& c : cases) {
    auto job = c.job();
    EXPECT_EQ(job->CheckResponse(c.received, true), c.expected) << c.name;
    // The scheduler can ask again on a tick that brought nothing. The verdict depends on the
    // collected bytes alone, so it must be the same for both values of the flag.
    EXPECT_EQ(job->CheckResponse(c.received, false), c.expected) << c.name << " (no new bytes)";
  }
}

// A job without reply is judged by its send position. With both characters of ab sent, position 2
// is the end of the command and the job is accepted although nothing was received.
TEST(ComJob, PlainJobAcceptsOnceItsLastCharacterIsSent) {
  cComJob job(0, "ab", "", true, -1);
  EXPECT_EQ(job.ReplyKind(), comReplyNone);
  job.SetSendPosition(2);
  EXPECT_EQ(job.CheckResponse("", false), comCheckAccepted);
}

struct KindCase {
  const char* name;
  JobFactory job;
  int replyKind;
  bool binary;
  int maxAttempts;
};

// The XOR job without retry has a limit of 0, which still allows the first sending; the
// scheduler's tests show one write for it. The other limits count that first sending, so 15 means
// 15 writes.
TEST(ComJob, KindsAndAttemptLimits) {
  const KindCase cases[] = {
      {"plain", Plain("a"), comReplyNone, false, 15},
      {"poll", Poll(), comReplyAwait, false, 15},
      {"test job, 4 attempts", [] { return std::make_unique<cTestComJob>(-1, "Z\r", "", true, -1, 4); }, comReplyAwait,
       false, 4},
      {"echo", Echo("x"), comReplyAwait, false, 15},
      {"binary", Binary(3), comReplyAwait, true, 15},
      {"xor with retries", XorJob(3), comReplyAwait, true, 15},
      {"xor without retry",
       [] { return std::make_unique<cBinaryPollWithXorChecksumComJob>(0, "x", "", true, -1, 3, true); }, comReplyAwait,
       true, 0},
      {"terminated", Terminated("\r"), comReplyAwait, true, 15},
  };
  for (const auto& c : cases) {
    auto job = c.job();
    EXPECT_EQ(job->ReplyKind(), c.replyKind) << c.name;
    EXPECT_EQ(job->IsBinary(), c.binary) << c.name;
    EXPECT_EQ(job->MaxAttempts(), c.maxAttempts) << c.name;
    EXPECT_TRUE(job->ReportFailures()) << c.name;
    EXPECT_EQ(job->Timeout(), 100) << c.name;
    EXPECT_FALSE(job->IsSecret()) << c.name;
  }
}

// The queued job is the one that may be replaced, and queuedSent is how many of its characters
// have already gone out.
struct DuplicateCase {
  const char* name;
  std::string queuedTag;
  int queuedAddress;
  std::uint32_t queuedSent;
  std::string newTag;
  int newAddress;
  bool duplicate;
};

// A queued job may be replaced while it has sent no more characters than its tag has. With the tag
// C55 and three characters out, the instrument has seen only C55, which the new command begins
// with as well, so the new one can go on from there. At four characters the old command has to be
// finished.
TEST(ComJob, DuplicatesNeedTagAddressAndSendPosition) {
  const DuplicateCase cases[] = {
      {"empty tags never match", "", 1, 0, "", 1, false},
      {"same tag and address, nothing sent", "C55", 1, 0, "C55", 1, true},
      {"same tag, different address", "C55", 1, 0, "C55", 2, false},
      {"different tag", "C55", 1, 0, "C56", 1, false},
      {"new tag is a prefix only", "C55", 1, 0, "C5", 1, false},
      {"sent exactly the tag's length", "C55", 1, 3, "C55", 1, true},
      {"sent one character past the tag", "C55", 1, 4, "C55", 1, false},
      {"queued tag empty, new tag set", "", 1, 0, "C55", 1, false},
  };
  for (const auto& c : cases) {
    cComJob queued(c.queuedAddress, "C5505\r", c.queuedTag, true, -1);
    queued.SetSendPosition(c.queuedSent);
    cComJob fresh(c.newAddress, "C5507\r", c.newTag, true, -1);
    EXPECT_EQ(queued.IsDuplicateOf(fresh), c.duplicate) << c.name;
  }
}

// The CR in front is added by BeforeRetry and only if the command does not begin with one, so
// three retries turn the percent sign into a single CR and percent sign instead of piling up. The
// first attempt goes out without the prefix.
TEST(ComJob, ReturnPrefixIsAddedOnceWhateverTheRetries) {
  struct Case {
    const char* name;
    std::string command;
    std::string afterRetries;
  } cases[] = {
      {"percent", "%", "\r%"},
      {"already begins with CR", "\r%", "\r%"},
      {"empty command", "", "\r"},
  };
  for (const auto& c : cases) {
    cRecoveringWithReturnPrefixBinaryPollComJob binary(0, c.command, "", true, -1, 2);
    cRecoveringWithReturnPrefixBinaryTerminatedPollComJob terminated(0, c.command, "", true, -1, "\r");
    EXPECT_EQ(binary.Command(), c.command) << c.name;
    for (int retry = 0; retry < 3; ++retry) {
      binary.BeforeRetry();
      terminated.BeforeRetry();
      EXPECT_EQ(binary.Command(), c.afterRetries) << c.name << " retry " << retry;
      EXPECT_EQ(terminated.Command(), c.afterRetries) << c.name << " retry " << retry;
    }
  }
}

// The job expects 35 bytes at first and 32 from the first retry on. It does not switch back on the
// second retry: 35 bytes are then a reply of the wrong length and stay incomplete.
TEST(ComJob, FallbackLengthServesEveryRetry) {
  cRecoveringWithFallbackLengthBinaryPollComJob job(0, "M", "", true, -1, 35, 32);
  EXPECT_EQ(job.CheckResponse(Bytes(35), true), comCheckAccepted);
  EXPECT_EQ(job.CheckResponse(Bytes(32), true), comCheckIncomplete);
  for (int retry = 0; retry < 2; ++retry) {
    job.BeforeRetry();
    EXPECT_EQ(job.CheckResponse(Bytes(32), true), comCheckAccepted);
    EXPECT_EQ(job.CheckResponse(Bytes(35), true), comCheckIncomplete);
  }
}

}  // namespace comjob_test

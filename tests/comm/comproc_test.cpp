// The port scheduler on fake transports with hand-driven fast ticks: pacing, time-outs, retries, duplicates,
// withdrawals, closing and delivery, counted tick by tick.
#include "comm/busframe.h"
#include "comm/busjobs.h"
#include "comm/classicjobs.h"
#include "comm/comproc.h"
#include "core/globaltimer.h"
#include "core/tools/codepage.h"
#include "core/tools/hexformat.h"
#include "core/tools/timestamps.h"
#include "tests/comm/comtestsupport.h"
#include "tests/comm/fakeports.h"

#include <gtest/gtest.h>

#include <memory>

namespace comproc_test {

using qvtest::FakeLine;
using qvtest::RecordingReceiver;

// A classic poll that records the ticks on which it is asked and whether it was destroyed.
class ProbeJob : public cPollComJob {
 public:
  // The tick pointer refers to the test's own counter, so the job can note the time without
  // knowing the scheduler. Through destroyed a test learns of the job's end after it has handed
  // over ownership, and acceptAs replaces the code returned for an accepted reply.
  ProbeJob(int address, const std::string& command, const std::string& tag, int requestId, const int* tick,
           bool* destroyed = nullptr, int acceptAs = comCheckAccepted)
      : cPollComJob(address, command, tag, true, requestId), tick(tick), destroyed(destroyed), acceptAs(acceptAs) {}
  ~ProbeJob() override {
    if (destroyed) *destroyed = true;
  }
  // Every call is recorded, also those that find the reply incomplete, so the list shows on which
  // ticks the port looked for an answer.
  int CheckResponse(const std::string& received, bool arrived) const override {
    checks.push_back(*tick);
    int r = cPollComJob::CheckResponse(received, arrived);
    return r == comCheckAccepted ? acceptAs : r;
  }
  // Mutable because the check is a const method and still has to add to the list.
  mutable std::vector<int> checks;

 private:
  const int* tick;
  bool* destroyed;
  int acceptAs;
};

// The fixture replaces the timer: time passes only through Tick, and the fake lines note the tick
// of each write. A job sent before the first Tick is therefore written on tick 0.
class Scheduler : public ::testing::Test {
 protected:
  // Opens the scheduler over the fake lines added so far.
  void Open() {
    // The old scheduler has to be gone before the new one is built. A plain assignment would
    // construct the new one first, with two of them alive on the same lines.
    proc.reset();
    proc = std::make_unique<cComProc>();
  }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++fakes.tick;
      // Runs after the counter has moved on but before the scheduler, so bytes put on a line here
      // are read on the tick whose number is passed in.
      if (beforeTick) beforeTick(fakes.tick);
      proc->OnFastTick();
    }
  }
  std::unique_ptr<ProbeJob> Probe(const std::string& command, int requestId = 0, bool* destroyed = nullptr,
                                  const std::string& tag = "") {
    return std::make_unique<ProbeJob>(1, command, tag, requestId, &fakes.tick, destroyed);
  }
  void TearDown() override { proc.reset(); }

  qvtest::FakePorts fakes;
  std::unique_ptr<cComProc> proc;
  std::function<void(int tick)> beforeTick;
};

// Ports found at the start are listed by index, whatever order the lines were added in, while one
// opened later goes to the end: 1, 3, 305 and then 2. Queries for an index without an open port
// give an empty name or false.
TEST_F(Scheduler, OpensOnlyWhatOpensAndForwardsPortQueries) {
  fakes.Add(3);
  fakes.Add(1);
  fakes.Add(305, 2);
  Open();
  ASSERT_EQ(proc->OpenPorts().size(), 3u);
  EXPECT_EQ(proc->OpenPorts()[0], 1);
  EXPECT_EQ(proc->OpenPorts()[1], 3);
  EXPECT_EQ(proc->OpenPorts()[2], 305);
  EXPECT_EQ(cComProc::Instance(), proc.get());
  EXPECT_TRUE(proc->IsEnabled());
  EXPECT_EQ(proc->PortName(3), "COM4");
  EXPECT_EQ(proc->PortName(305), "NET");
  EXPECT_EQ(proc->PortName(4), "");
  EXPECT_EQ(proc->PortName(400), "");
  EXPECT_FALSE(proc->IsUsb(-1));
  EXPECT_EQ(proc->Description(7), "");
  proc->SetBaudRate(3, 9600);
  EXPECT_EQ(fakes[3].baud, 9600);
  fakes.Add(2);
  proc->OpenFreePorts();
  ASSERT_EQ(proc->OpenPorts().size(), 4u);
  EXPECT_EQ(proc->OpenPorts()[3], 2);
}

// On an idle port a fast job does not wait for a tick; the whole command is written before SendJob
// returns. The first look for an answer comes with tick 1.
TEST_F(Scheduler, FastJobIsWrittenInsideSendJobAndAnsweredFromTheNextTick) {
  FakeLine& line = fakes.Add(5);
  Open();
  RecordingReceiver r(false, false, &fakes.tick);
  r.SendJob(5, Probe("T\r", 42));
  ASSERT_EQ(line.writes.size(), 1u);
  EXPECT_EQ(line.writes[0], "T\r");
  line.incoming = "25.0\r\n";
  Tick();
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].status, comStatusAccepted);
  EXPECT_EQ(r.outcomes[0].requestId, 42);
  EXPECT_EQ(r.outcomes[0].answer, "25.0\r\n");
  EXPECT_EQ(r.outcomes[0].command, "T\r");
  EXPECT_EQ(r.outcomes[0].port, 5);
  EXPECT_EQ(r.outcomes[0].tick, 1);
}

// A slow receiver's command goes out one character at a time, the first after six ticks, so four
// characters take ticks 6, 12, 18 and 24. The check begins on the tick after the last character,
// which leaves the six ticks from 25 to 30.
TEST_F(Scheduler, SlowCharactersGoOutEverySixthTickAndTheCheckFollows) {
  FakeLine& line = fakes.Add(0);
  Open();
  RecordingReceiver r(true, false, &fakes.tick);
  auto job = Probe("ab1\r");
  // SendJob takes ownership, so the raw pointer is kept to read the checks. It stays valid because
  // no answer comes and the time-out is not reached within the 30 ticks.
  ProbeJob* probe = job.get();
  r.SendJob(0, std::move(job));
  EXPECT_TRUE(line.writes.empty());
  Tick(30);
  EXPECT_EQ(line.writes, (std::vector<std::string>{"a", "b", "1", "\r"}));
  EXPECT_EQ(line.writeTicks, (std::vector<int>{6, 12, 18, 24}));
  ASSERT_FALSE(probe->checks.empty());
  EXPECT_EQ(probe->checks.front(), 25);
  EXPECT_EQ(probe->checks.size(), 6u);
}

// Slow sending can be asked for by the job or by the receiver, and either is enough. A fast
// receiver must not reset the flag of a job that came in slow.
TEST_F(Scheduler, JobAlreadySlowStaysSlowForAFastReceiver) {
  FakeLine& line = fakes.Add(0);
  Open();
  RecordingReceiver r;
  auto job = Probe("ab\r");
  job->SetSendSlowly(true);
  r.SendJob(0, std::move(job));
  EXPECT_TRUE(line.writes.empty());
  Tick(6);
  EXPECT_EQ(line.writes, (std::vector<std::string>{"a"}));
}

// The factor belongs to the port and multiplies the job's time-out: 100 ticks become 200 with a
// factor of 2.
struct TimeoutCase {
  const char* name;
  int index;
  int factor;
  int ticksPerAttempt;
};

class SchedulerTimeout : public Scheduler, public ::testing::WithParamInterface<TimeoutCase> {};

// A silent device is asked 15 times, with each attempt lasting its full time. On the serial port
// the writes come at ticks 0, 100 and so on up to 1400, and the outcome at 1500. The error line is
// printed when the first attempt fails, at tick 100, and is not repeated for the other fourteen.
TEST_P(SchedulerTimeout, SilentDeviceTimesOutAfterFifteenAttempts) {
  const TimeoutCase& c = GetParam();
  FakeLine& line = fakes.Add(c.index, c.factor);
  Open();
  RecordingReceiver r(false, false, &fakes.tick);
  r.SendJob(c.index, std::make_unique<cBusPollComJob>(1, "O", 3));
  testing::internal::CaptureStdout();
  Tick(c.ticksPerAttempt - 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  Tick();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Communication error in 01O30\\r on port " + std::to_string(c.index) + "\n");
  testing::internal::CaptureStdout();
  // Stops one tick short of the end, at 1499 on the serial port, to show that the outcome does not
  // come early.
  Tick(14 * c.ticksPerAttempt - 1);
  EXPECT_TRUE(r.outcomes.empty());
  Tick();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].status, comStatusTimedOut);
  EXPECT_EQ(r.outcomes[0].tick, 15 * c.ticksPerAttempt);
  ASSERT_EQ(line.writes.size(), 15u);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(line.writeTicks[i], i * c.ticksPerAttempt) << "attempt " << i;
  EXPECT_EQ(proc->Port(c.index)->State(), cIntelliComPort::Idle);
}

INSTANTIATE_TEST_SUITE_P(Ports, SchedulerTimeout,
                         ::testing::Values(TimeoutCase{"serial", 4, 1, 100}, TimeoutCase{"network", 300, 2, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hot-plug probe's look at a free address ends in silence as a rule: the port reports no outage for it,
// while a search's look-for poll at the same address still does.
TEST_F(Scheduler, ProbeSilenceIsNoOutage) {
  // The jobs sit in the table themselves, so each row can be run once only. Both rows share one
  // port and their order matters: had the probe begun an outage without printing it, the search's
  // message after it would be missing.
  struct Case {
    const char* name;
    std::unique_ptr<cComJob> job;
    std::string stdoutText;
  };
  Case cases[] = {
      {"hot-plug probe", std::make_unique<cBusHotPlugProbeJob>(0x1a), ""},
      {"search look-for", std::make_unique<cBusLookForTovJob>(0x1a, 1, false), "Communication error in 1aVed\\r on port 4\n"},
  };
  fakes.Add(4, 1);
  Open();
  for (Case& c : cases) {
    RecordingReceiver r(false, false, &fakes.tick);
    r.SendJob(4, std::move(c.job));
    testing::internal::CaptureStdout();
    // One attempt of a look-for job takes five ticks, and the extra tick leaves room for the
    // outcome to be delivered.
    Tick(cBusLookForTovJob::lookForTimeout + 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.stdoutText) << c.name;
    ASSERT_EQ(r.outcomes.size(), 1u) << c.name;
    EXPECT_EQ(r.outcomes[0].status, comStatusTimedOut) << c.name;
  }
}

struct LateReplyCase {
  const char* name;
  int arrivalTick;
  int attempts;  // writes of the command
  std::string stdoutText;
};

// On tick 100 the bytes are read before the time-out is judged, so the reply still belongs to the
// first attempt. A tick later the command has already been sent again; the reply is taken as the
// answer to the second attempt and also ends the outage that the time-out had begun.
TEST_F(Scheduler, ReplyOnTheLastWaitingTickAndOneTickLater) {
  const std::string reply = BusFrame(1, "O12");
  const LateReplyCase cases[] = {
      {"on the 100th tick", 100, 1, ""},
      {"on the 101st tick", 101, 2, "Communication error in 01O30\\r on port 11\nCommunication restored on port 11.\n"},
  };
  int index = 10;
  for (const auto& c : cases) {
    FakeLine& line = fakes.Add(index);
    proc.reset();
    // Counting starts again at 0 so that arrivalTick is the number of ticks since this row's
    // command was sent.
    fakes.tick = 0;
    Open();
    RecordingReceiver r(false, false, &fakes.tick);
    r.SendJob(index, std::make_unique<cBusPollComJob>(1, "O", 3));
    beforeTick = [&](int tick) {
      if (tick == c.arrivalTick) line.incoming = reply;
    };
    testing::internal::CaptureStdout();
    Tick(c.arrivalTick);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.stdoutText) << c.name;
    ASSERT_EQ(r.outcomes.size(), 1u) << c.name;
    EXPECT_EQ(r.outcomes[0].status, comStatusAccepted) << c.name;
    EXPECT_EQ(r.outcomes[0].answer, reply) << c.name;
    EXPECT_EQ(r.outcomes[0].tick, c.arrivalTick) << c.name;
    EXPECT_EQ(int(line.writes.size()), c.attempts) << c.name;
    // The lambda refers to this pass's row and line, so it is removed before the next pass can
    // tick with it.
    beforeTick = nullptr;
    ++index;
  }
}

// An outage belongs to the port and not to a job: it begins with the first failure and ends with
// the first accepted answer, whichever job that comes from. Each of the two lines is printed once,
// although two jobs fail and two succeed.
TEST_F(Scheduler, RestoredIsPrintedOnceForTheFirstAcceptedAnswer) {
  FakeLine& line = fakes.Add(2);
  Open();
  RecordingReceiver r;
  auto once = std::make_unique<cBusPollComJob>(1, "O", 1);
  testing::internal::CaptureStdout();
  auto first = std::make_unique<cBusLookForTovJob>(1, 1, false);
  r.SendJob(2, std::move(first));
  Tick(5);  // timed out: the outage begins
  r.SendJob(2, std::make_unique<cBusLookForTovJob>(1, 2, false));
  Tick(5);  // a second failure in the same outage prints nothing
  r.SendJob(2, std::move(once));
  line.incoming = BusFrame(1, "O");
  Tick();
  r.SendJob(2, std::make_unique<cBusPollComJob>(1, "O", 4));
  line.incoming = BusFrame(1, "O");
  Tick();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Communication error in 01V31\\r on port 2\nCommunication restored on port 2.\n");
  ASSERT_EQ(r.outcomes.size(), 4u);
  EXPECT_EQ(r.outcomes[0].status, comStatusTimedOut);
  EXPECT_EQ(r.outcomes[1].status, comStatusTimedOut);
  EXPECT_EQ(r.outcomes[2].status, comStatusAccepted);
  EXPECT_EQ(r.outcomes[3].status, comStatusAccepted);
}

struct RejectionCase {
  const char* name;
  std::function<std::unique_ptr<cComJob>()> job;
  int attempts;
  int ce8Lines;
};

// A rejected reply does not wait for the time-out; the command is sent again on the same tick.
// With a bad reply on every tick each attempt lasts one tick, so the poll ends on tick 15 and the
// look-for job on tick 2. The receiver still gets the last bad reply along with the status.
TEST_F(Scheduler, RejectionsRetryAtOnceAndEndWithStatusThree) {
  const std::string bad = "01V1200\r";  // long enough for the look-for job, with a wrong checksum
  const RejectionCase cases[] = {
      {"poll, failures reported", [] { return std::make_unique<cBusPollComJob>(1, "O", 1); }, 15, 15},
      {"look-for, failures not logged but delivered", [] { return std::make_unique<cBusLookForTovJob>(1, 1, true); }, 2,
       0},
  };
  int index = 20;
  for (const auto& c : cases) {
    FakeLine& line = fakes.Add(index);
    proc.reset();
    fakes.tick = 0;
    Open();
    qvtest::DeviceLogReader log;
    ASSERT_TRUE(log.Found());
    RecordingReceiver r(false, false, &fakes.tick);
    beforeTick = [&](int) {
      line.incoming = bad;
    };
    testing::internal::CaptureStdout();
    r.SendJob(index, c.job());
    // The ticks beyond the last attempt show that nothing more is written or delivered, although
    // bad replies keep coming in.
    Tick(c.attempts + 3);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(r.outcomes.size(), 1u) << c.name;
    EXPECT_EQ(r.outcomes[0].status, comStatusRejected) << c.name;
    EXPECT_EQ(r.outcomes[0].tick, c.attempts) << c.name;
    EXPECT_EQ(r.outcomes[0].answer, bad) << c.name;
    EXPECT_EQ(int(line.writes.size()), c.attempts) << c.name;
    auto ce8 = log.Lines("CE8");
    EXPECT_EQ(int(ce8.size()), c.ce8Lines) << c.name;
    // A rejection is logged with the port as two hex digits and the whole collected reply, so port
    // 20 appears as 14.
    for (const auto& l : ce8) EXPECT_EQ(l, "CE8" + ByteToHexRaw(index) + BytesToHexRaw(bad)) << c.name;
    beforeTick = nullptr;
    ++index;
  }
}

// A CS8 line holds the number of the repeat, the port and the bytes sent; a CR8 line holds the
// port and one chunk as it arrived; a CE8 line holds the whole rejected reply. The port is cut to
// its low byte, so 300, which is 0x12c, is logged as 2c.
TEST_F(Scheduler, DeviceLogTracesEveryPieceChunkAndRejection) {
  FakeLine& serial = fakes.Add(5);
  FakeLine& network = fakes.Add(300, 2);
  Open();
  qvtest::DeviceLogReader log;
  ASSERT_TRUE(log.Found());
  RecordingReceiver fast;
  RecordingReceiver slow(true);
  testing::internal::CaptureStdout();
  fast.SendJob(5, std::make_unique<cBusPollComJob>(1, "O", 1));
  // The bad reply comes in two chunks. Each is logged by itself, but the check judges them
  // together as 01ce and CR.
  serial.incoming = "01c";
  Tick();
  serial.incoming = "e\r";
  Tick();  // rejected: 01ce CR
  serial.incoming = BusFrame(1, "O");
  Tick();
  slow.SendJob(300, std::make_unique<cPollComJob>(0, "A\r", "", true, 2));
  // Two characters sent slowly need ticks 6 and 12, and each gets a log line of its own.
  Tick(12);
  network.incoming = "ok\r\n";
  Tick();
  testing::internal::GetCapturedStdout();
  const std::string frame = BusFrame(1, "O");
  const std::vector<std::string> expected = {
      "CS8"
      "00"
      "05" +
          BytesToHexRaw(BusFrame(1, "O")),
      "CR8"
      "05" +
          BytesToHexRaw("01c"),
      "CR8"
      "05" +
          BytesToHexRaw("e\r"),
      "CE8"
      "05" +
          BytesToHexRaw("01ce\r"),
      "CS8"
      "01"
      "05" +
          BytesToHexRaw(BusFrame(1, "O")),
      "CR8"
      "05" +
          BytesToHexRaw(frame),
      "CS8"
      "00"
      "2c"
      "41",
      "CS8"
      "00"
      "2c"
      "0d",
      "CR8"
      "2c" +
          BytesToHexRaw("ok\r\n"),
  };
  EXPECT_EQ(log.Lines(), expected);
  ASSERT_EQ(fast.outcomes.size(), 1u);
  EXPECT_EQ(fast.outcomes[0].answer, frame);
  ASSERT_EQ(slow.outcomes.size(), 1u);
}

// With time-outs disabled the attempt limit no longer ends a job. A time-out of 2 ticks gives 100
// repeats in 200 ticks, which with the first sending makes 101 writes, while Attempts counts only
// the repeats. The outage is still reported once.
TEST_F(Scheduler, WithTimeoutsDisabledAJobIsRetriedWithoutEnd) {
  FakeLine& line = fakes.Add(1);
  Open();
  proc->DisableCommunicationTimeout();
  RecordingReceiver r;
  auto job = std::make_unique<cBusPollComJob>(1, "O", 1);
  job->SetTimeout(2);
  testing::internal::CaptureStdout();
  r.SendJob(1, std::move(job));
  Tick(200);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Communication error in 01O30\\r on port 1\n");
  EXPECT_TRUE(r.outcomes.empty());
  EXPECT_EQ(line.writes.size(), 101u);
  EXPECT_EQ(proc->Port(1)->Attempts(), 100);
}

// The device function gets a written command and returns the reply to it; the writes are the exact
// commands in order, the first attempt included.
struct AttemptCase {
  const char* name;
  std::function<std::unique_ptr<cComJob>()> job;
  std::function<std::string(const std::string&)> device;  // null: silent
  std::vector<std::string> writes;
  int status;
};

TEST_F(Scheduler, AttemptLimitsAndRetryPreparationAsWritten) {
  // A time-out of one tick makes each attempt last a single tick, so that even 15 attempts are
  // over well within the 40 ticks each row is given.
  auto quick = [](auto job) {
    job->SetTimeout(1);
    return std::unique_ptr<cComJob>(std::move(job));
  };
  // The device sends 32 bytes to both commands. The first attempt waits for 35 and times out; the
  // second expects 32 and accepts the same reply.
  const std::string b32(32, 'b');
  const AttemptCase cases[] = {
      {"xor without retry",
       [&] { return quick(std::make_unique<cBinaryPollWithXorChecksumComJob>(0, "x", "", true, 1, 3, true)); },
       nullptr,
       {"x"},
       comStatusTimedOut},
      {"xor with retries",
       [&] { return quick(std::make_unique<cBinaryPollWithXorChecksumComJob>(0, "x", "", true, 1, 3, false)); },
       nullptr, std::vector<std::string>(15, "x"), comStatusTimedOut},
      {"test job with 4 attempts", [&] { return quick(std::make_unique<cTestComJob>(-1, "?\r", "", true, 1, 4)); },
       nullptr, std::vector<std::string>(4, "?\r"), comStatusTimedOut},
      {"echo rejected 15 times", [&] { return quick(std::make_unique<cEchoedComJob>(0, "W\r", "", true, 1, "OK")); },
       [](const std::string&) { return std::string("NO"); }, std::vector<std::string>(15, "W\r"), comStatusRejected},
      {"return prefix on every retry, once",
       [&] { return quick(std::make_unique<cRecoveringWithReturnPrefixBinaryPollComJob>(0, "%", "", true, 1, 2)); },
       nullptr,
       [] {
         // All fifteen writes carry the prefix except the first, because the prefix is added only
         // in preparing a retry.
         std::vector<std::string> w(15, "\r%");
         w[0] = "%";
         return w;
       }(),
       comStatusTimedOut},
      {"fallback length on the retry",
       [&] {
         return quick(std::make_unique<cRecoveringWithFallbackLengthBinaryPollComJob>(0, "M", "", true, 1, 35, 32));
       },
       [&](const std::string&) { return b32; },
       {"M", "M"},
       comStatusAccepted},
  };
  int index = 40;
  for (const auto& c : cases) {
    FakeLine& line = fakes.Add(index);
    line.respond = c.device;
    Open();
    RecordingReceiver r;
    testing::internal::CaptureStdout();
    r.SendJob(index, c.job());
    Tick(40);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(line.writes, c.writes) << c.name;
    ASSERT_EQ(r.outcomes.size(), 1u) << c.name;
    EXPECT_EQ(r.outcomes[0].status, c.status) << c.name;
    ++index;
  }
}

// A waiting job gives way to a newer one with the same tag and address and is destroyed at once,
// without an outcome for its receiver. The head is different: it has sent two characters, more
// than its tag of one, so its duplicate queues up as a third job. The outcomes are therefore 1, 3
// and 4.
TEST_F(Scheduler, NewerPollReplacesTheOneWaitingBehindABusyHead) {
  FakeLine& line = fakes.Add(1);
  Open();
  RecordingReceiver r;
  bool headGone = false, olderGone = false, newerGone = false;
  r.SendJob(1, Probe("H\r", 1, &headGone, "H"));
  r.SendJob(1, Probe("P\r", 2, &olderGone, "P"));
  r.SendJob(1, Probe("P\r", 3, &newerGone, "P"));
  EXPECT_TRUE(olderGone);
  EXPECT_FALSE(newerGone);
  EXPECT_EQ(proc->Port(1)->QueueLength(), 2u);
  // A duplicate of the head while it waits for its answer goes behind it.
  r.SendJob(1, Probe("H\r", 4, nullptr, "H"));
  EXPECT_FALSE(headGone);
  EXPECT_EQ(proc->Port(1)->QueueLength(), 3u);
  // The tick that delivers an answer also writes the next command, so the line put in on the
  // following pass already answers that one.
  for (int i = 0; i < 3; ++i) {
    line.incoming = "x\n";
    Tick();
  }
  ASSERT_EQ(r.outcomes.size(), 3u);
  EXPECT_EQ(r.outcomes[0].requestId, 1);
  EXPECT_EQ(r.outcomes[1].requestId, 3);
  EXPECT_EQ(r.outcomes[2].requestId, 4);
  EXPECT_EQ(line.Written(), "H\rP\rH\r");
}

struct HeadReplaceCase {
  const char* name;
  int ticksBefore;  // 6 per character sent
  std::string written;
  std::size_t queueLength;
};

// The new job takes over the send position of the one it replaces. After 12 ticks C5 is out, and
// the new command goes on from its third character, so the line shows a single C5507. After 24
// ticks four characters are out, one more than the tag has, and both commands are sent in full.
TEST_F(Scheduler, SlowHeadIsReplacedOnlyWhileNotPastItsTag) {
  const HeadReplaceCase cases[] = {
      {"two characters sent", 12, "C5507\r", 1},
      {"three characters sent, the tag's length", 18, "C5507\r", 1},
      {"four characters sent", 24, "C5505\rC5507\r", 2},
  };
  int index = 30;
  for (const auto& c : cases) {
    FakeLine& line = fakes.Add(index);
    proc.reset();
    Open();
    RecordingReceiver r(true);
    r.SendJob(index, std::make_unique<cComJob>(1, "C5505\r", "C55", true, 1));
    Tick(c.ticksBefore);
    r.SendJob(index, std::make_unique<cComJob>(1, "C5507\r", "C55", true, 2));
    EXPECT_EQ(proc->Port(index)->QueueLength(), c.queueLength) << c.name;
    // Ample for the longest row: two characters are left of the old command and six of the new
    // one, at six ticks each.
    Tick(100);
    EXPECT_EQ(line.Written(), c.written) << c.name;
    ++index;
  }
}

// The answered job leaves the queue before its receiver is called, so cancelling inside the answer
// removes only B and D. C then moves up and is written on that same tick instead of a tick later.
TEST_F(Scheduler, CancelJobsInsideTheAnswerLetsTheNextReceiverStartInTheSameTick) {
  FakeLine& line = fakes.Add(7);
  Open();
  RecordingReceiver device(false, false, &fakes.tick);
  RecordingReceiver other(false, false, &fakes.tick);
  device.SendJob(7, Probe("A\r", 1));
  device.SendJob(7, Probe("B\r", 2));
  other.SendJob(7, Probe("C\r", 3));
  device.SendJob(7, Probe("D\r", 4));
  device.onAnswer = [&](const qvtest::Outcome&) {
    device.CancelJobs(7);
    EXPECT_EQ(proc->Port(7)->QueueLength(), 1u);  // only the other receiver's job is left
  };
  line.incoming = "a\n";
  Tick();
  EXPECT_EQ(device.outcomes.size(), 1u);
  EXPECT_EQ(line.writes, (std::vector<std::string>{"A\r", "C\r"}));
  EXPECT_EQ(line.writeTicks.back(), 1);
  EXPECT_EQ(proc->Port(7)->QueueLength(), 1u);
  line.incoming = "c\n";
  // The further ticks show that the cancelled jobs do not come back once the other receiver's job
  // is done.
  Tick(3);
  EXPECT_EQ(other.outcomes.size(), 1u);
  EXPECT_EQ(device.outcomes.size(), 1u);
}

// The three ports hold the receiver's jobs in different places. On port 1 its job is at the head
// with another behind it, on port 2 there is nothing else, and on port 3 its job waits behind
// another's head, which must go on undisturbed.
TEST_F(Scheduler, DestroyedReceiverIsWithdrawnFromEveryPort) {
  FakeLine& one = fakes.Add(1);
  fakes.Add(2);
  fakes.Add(3);
  Open();
  RecordingReceiver other;
  auto doomed = std::make_unique<RecordingReceiver>();
  doomed->SendJob(1, Probe("A\r", 1));
  other.SendJob(1, Probe("O\r", 2));
  doomed->SendJob(2, Probe("B\r", 1));
  doomed->SendJob(2, Probe("B2\r", 1));
  other.SendJob(3, Probe("X\r", 2));
  doomed->SendJob(3, Probe("C\r", 1));
  doomed.reset();
  EXPECT_EQ(one.writes, (std::vector<std::string>{"A\r", "O\r"}));  // the next job started at once
  EXPECT_EQ(proc->Port(1)->QueueLength(), 1u);
  EXPECT_EQ(proc->Port(2)->QueueLength(), 0u);
  EXPECT_EQ(proc->Port(2)->State(), cIntelliComPort::Idle);
  EXPECT_EQ(proc->Port(3)->QueueLength(), 1u);
  // Any pointer to the destroyed receiver still held by a port would be used on these ticks.
  Tick(3);
}

// ClosePort takes the port off the list at once, so no new job can reach it, but the port, its
// transport and its jobs live on until the end of the next tick. The jobs are then destroyed
// without an outcome for their receiver.
TEST_F(Scheduler, ClosedPortIsDeletedWithItsJobsAtTheEndOfTheTick) {
  FakeLine& line = fakes.Add(4);
  Open();
  RecordingReceiver r;
  bool first = false, second = false;
  r.SendJob(4, Probe("A\r", 1, &first));
  r.SendJob(4, Probe("B\r", 2, &second));
  proc->ClosePort(4);
  EXPECT_EQ(proc->OpenPorts().size(), 0u);
  EXPECT_FALSE(first);
  EXPECT_TRUE(line.transportAlive);
  r.SendJob(4, Probe("C\r", 3));  // no open port: destroyed without answer
  Tick();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(line.transportAlive);
  EXPECT_TRUE(r.outcomes.empty());
  EXPECT_EQ(line.writes.size(), 1u);
}

// The delivery runs inside the port's own tick, and deleting the port there would pull away the
// object whose method is still running. So it has to survive the nested tick and go only after the
// outer one has returned. The second job is not started on a port already closed.
TEST_F(Scheduler, PortClosedInsideItsOwnDeliveryStaysUntilItsTickReturns) {
  FakeLine& line = fakes.Add(4);
  fakes.Add(5);
  Open();
  RecordingReceiver r;
  r.SendJob(4, Probe("A\r", 1));
  r.SendJob(4, Probe("B\r", 2));
  r.onAnswer = [&](const qvtest::Outcome&) {
    proc->ClosePort(4);
    proc->OnFastTick();  // a nested tick, as a modal dialog would run, must not delete the delivering port
    EXPECT_TRUE(line.transportAlive);
  };
  line.incoming = "a\n";
  Tick();
  EXPECT_EQ(r.outcomes.size(), 1u);
  EXPECT_FALSE(line.transportAlive);
  EXPECT_EQ(line.writes.size(), 1u);
}

// Destroys itself as the last thing it does in its delivery, as a device removed on its last answer would.
class SelfDeletingReceiver : public cComEventReceiver {
 public:
  // Objects of this class must come from new. After this call returns, the port may not touch the
  // receiver again.
  void OnComAnswer(int, int, const wxString&, const wxString&, std::int64_t, int) override { delete this; }
};

// B still names the destroyed receiver when the delivery returns. It has to be gone from the queue
// by then, so that the port goes straight on to C on the same tick.
TEST_F(Scheduler, ReceiverDestroyedInsideItsDeliveryGetsNothingMore) {
  FakeLine& line = fakes.Add(6);
  Open();
  auto* doomed = new SelfDeletingReceiver;
  RecordingReceiver other;
  doomed->SendJob(6, Probe("A\r", 1));
  doomed->SendJob(6, Probe("B\r", 2));
  other.SendJob(6, Probe("C\r", 3));
  line.incoming = "a\n";
  Tick();
  EXPECT_EQ(line.writes, (std::vector<std::string>{"A\r", "C\r"}));
  line.incoming = "c\n";
  Tick();
  EXPECT_EQ(other.outcomes.size(), 1u);
}

// A poll accepts anything that ends in LF, so noise kept from before the sending would pass for
// its answer. The three characters take 18 ticks; bytes that come in up to and including the tick
// of the last character are thrown away, and the answer holds only what arrives after it.
TEST_F(Scheduler, BytesWhileIdleOrSendingAreDropped) {
  FakeLine& line = fakes.Add(8);
  Open();
  RecordingReceiver r(true);
  line.incoming = "idle noise\n";
  Tick();
  line.incoming = "before start\n";
  r.SendJob(8, Probe("AB\r"));
  for (int i = 0; i < 18; ++i) {
    line.incoming = "echo";  // arrives while the characters go out
    Tick();
  }
  EXPECT_EQ(line.Written(), "AB\r");
  EXPECT_TRUE(r.outcomes.empty());
  line.incoming = "reply\n";
  Tick();
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].answer, "reply\n");
}

// Both receivers get the same bytes in different forms. The raw one gets them unchanged and no
// text; the other gets a text with one character for each byte, looked up in the code page.
// Decoding as UTF-8 would not keep that count for bytes from 0x80 up.
TEST_F(Scheduler, RawReceiverGetsBytesAndTextReceiverOneCharacterPerByte) {
  FakeLine& line = fakes.Add(9);
  Open();
  std::string high;
  for (int b = 0x80; b <= 0xFF; ++b) high += char(b);
  const std::string reply = high + "\n";
  RecordingReceiver raw(false, true);
  RecordingReceiver text;
  for (auto* r : {&raw, &text}) {
    r->SendJob(9, Probe("R\r"));
    line.incoming = reply;
    Tick();
    ASSERT_EQ(r->outcomes.size(), 1u);
    EXPECT_EQ(r->outcomes[0].answer, reply);
  }
  EXPECT_TRUE(raw.outcomes[0].answerText.empty());
  const wxString& got = text.outcomes[0].answerText;
  ASSERT_EQ(got.length(), reply.size());
  for (std::size_t i = 0; i < high.size(); ++i)
    EXPECT_EQ(wchar_t(got[i].GetValue()), CodePageChar(std::uint8_t(high[i]))) << "byte " << i;
}

// Such a job is finished once its last character is written, so on an idle port the receiver is
// called before SendJob returns, still on tick 0.
TEST_F(Scheduler, JobWithoutReplyReportsAsSoonAsItIsWritten) {
  FakeLine& line = fakes.Add(11);
  Open();
  RecordingReceiver r(false, false, &fakes.tick);
  r.SendJob(11, std::make_unique<cComJob>(0, "Z\r", "", true, 8));
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].status, comStatusAccepted);
  EXPECT_EQ(r.outcomes[0].answer, "");
  EXPECT_EQ(r.outcomes[0].tick, 0);
  // Behind an answered job, a job without reply ends inside its write and starts nothing in that tick.
  r.SendJob(11, Probe("P\r", 9));
  r.SendJob(11, std::make_unique<cComJob>(0, "Y\r", "", true, 10));
  r.SendJob(11, std::make_unique<cComJob>(0, "Q\r", "", false, 11));  // without notify: nothing
  r.SendJob(11, std::make_unique<cComJob>(0, "X\r", "", true, 12));
  line.incoming = "p\n";
  // Tick 1 delivers P, then writes and reports Y. A job without reply starts no successor on its
  // tick, so Q follows on tick 2 and X on tick 3. Q was sent without notify, which leaves a gap in
  // the outcomes but still costs its tick.
  Tick(3);
  ASSERT_EQ(r.outcomes.size(), 4u);
  EXPECT_EQ(r.outcomes[1].requestId, 9);
  EXPECT_EQ(r.outcomes[1].tick, 1);
  EXPECT_EQ(r.outcomes[2].requestId, 10);
  EXPECT_EQ(r.outcomes[2].tick, 1);
  EXPECT_EQ(r.outcomes[3].requestId, 12);
  EXPECT_EQ(r.outcomes[3].tick, 3);
  EXPECT_EQ(line.writeTicks, (std::vector<int>{0, 0, 1, 2, 3}));
  EXPECT_EQ(line.Written(), "Z\rP\rY\rQ\rX\r");
}

// The value returned by the check reaches the receiver as the status, even if it is not one of the
// usual codes. The probe returns 5 here for a reply it accepts.
TEST_F(Scheduler, OtherAcceptCodesArePassedOnUnchanged) {
  FakeLine& line = fakes.Add(11);
  Open();
  RecordingReceiver r;
  r.SendJob(11, std::make_unique<ProbeJob>(0, "S\r", "", 10, &fakes.tick, nullptr, 5));
  line.incoming = "s\n";
  Tick();
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].status, 5);
}

// A job with nothing left to write has to end by itself, or the port would wait for a last
// character that is not coming and hold up all jobs behind it.
TEST_F(Scheduler, NothingLeftToWriteDoesNotHoldThePort) {
  FakeLine& line = fakes.Add(12);
  Open();
  RecordingReceiver r(false, false, &fakes.tick);
  // An empty command.
  r.SendJob(12, std::make_unique<cComJob>(0, "", "", true, 1));
  r.SendJob(12, Probe("N\r", 2));
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(line.Written(), "N\r");
  line.incoming = "n\n";
  Tick();
  // A slow head replaced by a job whose command is shorter than what the head has sent already.
  r.SetSendSlowly(true);
  r.SendJob(12, std::make_unique<cComJob>(0, "ABCD\r", "ABC", true, 3));
  // After 18 ticks ABC is out, which is exactly the tag's length, so the head may still be
  // replaced. The new command AB is shorter than the three characters already sent and ends on the
  // next tick. The replaced job reports nothing, so the third outcome has request id 4.
  Tick(18);
  r.SendJob(12, std::make_unique<cComJob>(0, "AB", "ABC", true, 4));
  Tick();
  ASSERT_EQ(r.outcomes.size(), 3u);
  EXPECT_EQ(r.outcomes[2].requestId, 4);
  EXPECT_EQ(proc->Port(12)->State(), cIntelliComPort::Idle);
  EXPECT_EQ(line.Written(), "N\rABC");
}

// The send time is taken when the command is written and not when the answer comes. On an idle
// port the write happens inside SendJob, so the time must lie between the two readings around that
// call.
TEST_F(Scheduler, SendTimeIsWhenTheCommandWentOut) {
  FakeLine& line = fakes.Add(13);
  Open();
  RecordingReceiver r;
  const std::int64_t before = NowMs();
  r.SendJob(13, Probe("T\r"));
  const std::int64_t after = NowMs();
  Tick(50);
  line.incoming = "t\n";
  Tick();
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_GE(r.outcomes[0].sendTime, before);
  EXPECT_LE(r.outcomes[0].sendTime, after);
}

}  // namespace comproc_test

namespace comproc_test {

// Each row brings the port into one state by itself; the scheduler is then asked once, without a
// tick in between.
struct PortWorkCase {
  const char* name;
  std::function<void(cComProc& proc, FakeLine& line, RecordingReceiver& r)> make;
  bool wants;
};

// The timer may rest only while no port has anything left to do on its next tick.
TEST_F(Scheduler, WantsFastTicksWhileAnyPortHasWork) {
  // Stray bytes on an idle port are no work, since they would only be dropped. A written command
  // without reply is still work while the transport holds bytes it has not passed on, and a closed
  // port is work because it is deleted at the end of a tick.
  const PortWorkCase cases[] = {
      {"nothing queued", [](cComProc&, FakeLine&, RecordingReceiver&) {}, false},
      {"stray bytes on an idle port", [](cComProc&, FakeLine& line, RecordingReceiver&) { line.incoming = "x"; },
       false},
      {"a reply awaited",
       [](cComProc&, FakeLine&, RecordingReceiver& r) { r.SendJob(7, std::make_unique<cPollComJob>(1, "T\r", "", true, 1)); },
       true},
      {"a slow command half sent",
       [](cComProc&, FakeLine&, RecordingReceiver& r) {
         auto job = std::make_unique<cPollComJob>(1, "T\r", "", true, 1);
         job->SetSendSlowly(true);
         r.SendJob(7, std::move(job));
       },
       true},
      {"a command without reply, written",
       [](cComProc&, FakeLine&, RecordingReceiver& r) { r.SendJob(7, std::make_unique<cComJob>(1, "W\r", "", true, 1)); },
       false},
      {"a command without reply, partly left to write",
       [](cComProc&, FakeLine& line, RecordingReceiver& r) {
         r.SendJob(7, std::make_unique<cComJob>(1, "W\r", "", true, 1));
         // Set after the job has ended, so only the bytes left in the transport can keep the port
         // busy.
         line.pendingWrite = 2;
       },
       true},
      {"a closed port not yet deleted", [](cComProc& proc, FakeLine&, RecordingReceiver&) { proc.ClosePort(7); },
       true},
  };
  for (const PortWorkCase& c : cases) {
    proc.reset();  // before its lines are made anew
    fakes.Add(3);
    FakeLine& line = fakes.Add(7);
    Open();
    RecordingReceiver r;
    c.make(*proc, line, r);
    EXPECT_EQ(proc->WantsFastTicks(), c.wants) << c.name;
  }
}

// From a resting timer: the queued job wakes it at once, its time-out is counted on 10 ms ticks as always, and
// the timer rests again once the outcome is delivered.
TEST_F(Scheduler, JobOnARestingTimerTimesOutAfterItsTicksOfTenMilliseconds) {
  // Static so that the clock function can read it without a capture. It is set again on the next
  // line because the initialiser runs only once, even if the test is repeated in one process.
  static std::int64_t nowUs = 0;
  nowUs = 5'000'000;
  cGlobalTimerHelper::SetClock([] { return nowUs; });
  FakeLine& line = fakes.Add(7);
  Open();
  cGlobalTimerHelper& timer = *cGlobalTimerHelper::Instance();
  timer.Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
  // Plays one firing of the timer: the clock moves on by the interval in force, which is longer
  // while the timer rests, and then the timer is notified as the event loop would do it.
  auto event = [&] {
    nowUs += std::int64_t{timer.GetInterval()} * 1000;
    ++fakes.tick;
    timer.Notify();
  };
  for (int i = 0; i < cGlobalTimerHelper::quietTicksBeforeRest; ++i) event();
  ASSERT_TRUE(timer.IsResting());
  RecordingReceiver r(false, false, &fakes.tick);
  auto job = std::make_unique<cTestComJob>(1, "?\r", "", true, 1, 2);
  // Two attempts of 3 ticks make 6 ticks. At 10 ms each that is 60 ms, or 60 000 microseconds on
  // the test's clock.
  job->SetTimeout(3);
  const std::int64_t queuedUs = nowUs;
  const int queuedTick = fakes.tick;
  testing::internal::CaptureStdout();
  r.SendJob(7, std::move(job));
  std::vector<int> intervals;
  // The limit of 20 keeps the test from hanging if no outcome comes.
  while (r.outcomes.empty() && intervals.size() < 20) {
    // Noted before the event, because the tick itself may change the interval.
    intervals.push_back(timer.GetInterval());
    event();
  }
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(r.outcomes.size(), 1u);
  EXPECT_EQ(r.outcomes[0].status, comStatusTimedOut);
  EXPECT_EQ(line.writes, (std::vector<std::string>{"?\r", "?\r"}));
  EXPECT_EQ(intervals, std::vector<int>(6, 10)) << "two attempts of three ticks each, every one after 10 ms";
  EXPECT_EQ(fakes.tick - queuedTick, 6);
  EXPECT_EQ(nowUs - queuedUs, 60'000);
  EXPECT_FALSE(timer.IsResting()) << "the tick that delivered the outcome";
  for (int i = 0; i < cGlobalTimerHelper::quietTicksBeforeRest; ++i) event();
  EXPECT_TRUE(timer.IsResting());
  // The timer object is shared by the whole program, so the real clock and the normal period are
  // put back for the tests that follow.
  cGlobalTimerHelper::SetClock(nullptr);
  timer.Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
}

}  // namespace comproc_test

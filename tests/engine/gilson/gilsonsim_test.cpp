#include "engine/gilson/gilson.h"

#include "comm/ports/serialnodes.h"
#include "comm/ports/uartcomport.h"
#include "gilsonfakes.h"
#include "gsiochandler.h"
#include "support/simprocess.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gilsonsim_test {

using gilsonfakes::RecordingSink;
using qvtest::SimProcess;

// The handler's line for runs whose ticks the test plays: after a write, a read waits (to a deadline on the
// steady clock) until the handler's answer is there, as it is within the 10 ms of a tick on a real line, so
// that the ticks can follow each other as fast as the handler answers.
class AnsweredLine : public cPhysicalComPort {
 public:
  explicit AnsweredLine(std::unique_ptr<cPhysicalComPort> given) : cPhysicalComPort(0), line(std::move(given)) {
    open = line->IsOpen();
  }
  void SetBaudRate(std::uint32_t baud) override { line->SetBaudRate(baud); }
  std::string Read() override {
    std::string got = line->Read();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    while (got.empty() && awaiting && std::chrono::steady_clock::now() < deadline) {
      line->WaitReadable(std::chrono::milliseconds(5));
      got = line->Read();
    }
    if (!got.empty()) awaiting = false;
    return got;
  }
  void Write(const std::string& bytes) override {
    line->Write(bytes);
    awaiting = true;
  }
  void Flush() override { line->Flush(); }

 private:
  std::unique_ptr<cPhysicalComPort> line;
  bool awaiting = false;  // written since the last answer
};

// The time the global timer sees: each tick the test plays is 10 ms of it.
std::int64_t gSimulatedUs = 0;
std::int64_t SimulatedClock() { return gSimulatedUs; }

struct Exchange {
  bool opened = false;
  bool idle = false;
  std::int64_t elapsedUs = 0;         // of the clock the global timer saw
  std::string received;               // every byte the handler received, as hex
  std::vector<std::string> commands;  // the buffered commands it carried out
  std::vector<std::string> queries;   // "X R", "X 120/45", ...
  std::vector<std::string> errors;
};

// A liquid handler with the given faults on a pty, as serial index 0, that keeps busy for busyPolls queries
// after each move. The test plays the global timer's ticks, 10 ms of its clock each, as fast as the handler
// answers, until the queue is empty or a minute has passed on the steady clock: `moves` is called right after
// the driver is made, `each` after every tick, and `after` once the queue is empty.
Exchange RunAgainstHandler(const std::string& faults, const std::function<void(cGilson&)>& moves,
                           const std::function<void(cGilson&)>& after = {}, long busyPolls = 2,
                           const std::function<void(cGilson&)>& each = {}) {
  Exchange out;
  const std::unique_ptr<SimProcess> sim = gsiochandler::StartHandler(faults, "gsioc.json", busyPolls);
  if (!sim->Ready()) return out;
  SetSerialDeviceNodes({sim->PtyPath()});
  auto uart = std::make_unique<cUartComPort>(0);
  uart->SetEvenParity();
  SetSerialDeviceNodes({});
  RecordingSink sink;
  gsiochandler::HandlerLog log;
  {
    cGilson gilson(std::make_unique<AnsweredLine>(std::move(uart)), &sink);
    out.opened = gilson.HasOpenPort();
    if (out.opened) {
      moves(gilson);
      gSimulatedUs = 0;
      cGlobalTimerHelper::SetClock(&SimulatedClock);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      testing::internal::CaptureStdout();
      while (!gilson.IsIdle() && std::chrono::steady_clock::now() < deadline) {
        gSimulatedUs += cGlobalTimerHelper::periodMs * 1000;
        cGlobalTimerHelper::Instance()->Notify();
        if (each) each(gilson);
        // The handler's log is read as it comes, so that its pipe never fills and holds the handler up.
        for (std::string line; sim->ReadLogLine(line, 0);) gsiochandler::NoteHandlerLine(line, log);
      }
      testing::internal::GetCapturedStdout();
      cGlobalTimerHelper::SetClock(nullptr);
      out.elapsedUs = gSimulatedUs;
      out.idle = gilson.IsIdle();
      if (after) after(gilson);
    }
  }
  for (std::string line; sim->ReadLogLine(line, 300);) gsiochandler::NoteHandlerLine(line, log);
  out.received = log.received;
  out.commands = log.commands;
  out.queries = log.queries;
  out.errors = sink.errors;
  return out;
}

TEST(GilsonOnHandler, OpensItsLineAt19200WithEvenParity) {
  const std::unique_ptr<SimProcess> sim = gsiochandler::StartHandler("", "gsioc-line.json");
  ASSERT_TRUE(sim->Ready());
  SetSerialDeviceNodes({sim->PtyPath()});
  testing::internal::CaptureStdout();
  {
    cGilson gilson(0, nullptr);
    ASSERT_TRUE(gilson.HasOpenPort());
    const auto* uart = dynamic_cast<const cUartComPort*>(gilson.Port());
    ASSERT_NE(uart, nullptr);
    const cSerialLineSettings line = uart->LineSettings();
    EXPECT_EQ(line.parity, 'E');
    EXPECT_TRUE(line.parityCheck);
    EXPECT_EQ(line.baud, 19200u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_EQ(line.stopBits, 1);
  }
  testing::internal::GetCapturedStdout();
  SetSerialDeviceNodes({});
}

TEST(GilsonOnHandler, StartUpAndMovesGoOutAsTheHandlerExpects) {
  const Exchange out = RunAgainstHandler("", [](cGilson& g) {
    g.GoXY(120, 45);
    g.GoZ(80);
    g.GoZ(-5);
  });
  ASSERT_TRUE(out.opened);
  EXPECT_TRUE(out.idle);
  EXPECT_EQ(out.received, gsiochandler::StartUpAndMovesWire());
  EXPECT_EQ(out.commands, (std::vector<std::string>{"SP", "X 120/45", "Z 80", "Z - 5"}));
  EXPECT_EQ(out.queries, (std::vector<std::string>{"X 0/0", "Z 0", "X R", "X R", "X 120/45", "Z R", "Z R", "Z 80",
                                                   "Z R", "Z R", "Z -5"}));
  EXPECT_TRUE(out.errors.empty()) << out.errors.front();
}

TEST(GilsonOnHandler, FaultsStopTheQueueOrPassAsTheyShould) {
  const auto moveXYThenZ = [](cGilson& g) {
    g.GoXY(120, 45);
    g.GoZ(80);
  };
  const struct {
    const char* name;
    std::string faults;
    std::string error;  // a part of the one error, empty for none
    std::vector<std::string> commands;
  } cases[] = {
      {"silent handler", R"({"kind": "silence"})", "connecting", {}},
      {"connect echo missing", R"({"kind": "silence", "match": "\u0080"})", "connecting", {}},
      {"wrong echo in the middle of a move", R"({"kind": "wrong_echo", "match": "2"})", "\"X 120/45\"", {"SP"}},
      {"two bytes in one read", R"({"kind": "double", "match": "P"})", "\"SP\"", {}},
      {"no answer to a query", R"({"kind": "silence", "match": "Z"})", "\"Z\"", {"SP"}},
      {"RR ends the wait as success", R"({"kind": "rr", "match": "X"})", "", {"SP", "X 120/45", "Z 80"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exchange out = RunAgainstHandler(c.faults, moveXYThenZ);
    ASSERT_TRUE(out.opened);
    EXPECT_TRUE(out.idle);
    EXPECT_EQ(out.commands, c.commands);
    if (c.error.empty()) {
      EXPECT_TRUE(out.errors.empty()) << out.errors.front();
    } else {
      ASSERT_EQ(out.errors.size(), 1u);
      EXPECT_NE(out.errors[0].find(c.error), std::string::npos) << out.errors[0];
    }
  }
}

TEST(GilsonOnHandler, AfterAFailureTheHandlerHearsNoMoreMoves) {
  const Exchange out = RunAgainstHandler(R"({"kind": "wrong_echo", "match": "S", "count": 1})", [](cGilson&) {},
                                         [](cGilson& g) { g.GoZ(5); });
  ASSERT_TRUE(out.opened);
  EXPECT_EQ(out.received, "ff800a53");
  ASSERT_EQ(out.errors.size(), 2u);
  EXPECT_NE(out.errors[1].find("\"Z 5\" refused"), std::string::npos) << out.errors[1];
}

// A move of the handler is waited for however long it takes: it ends with the move, with the handler's
// silence (its error), or with the user's stop, never at a fixed duration.
TEST(GilsonOnHandler, AMoveEndsWithTheMoveTheSilenceOrTheStop) {
  constexpr std::int64_t kTwoMinutesUs = 120'000'000;
  const struct {
    const char* name;
    long busyPolls;            // "R" answers after each move, one per tick of 10 ms
    std::string faults;
    std::int64_t stopAfterUs;  // the user's stop, 0 for none
    std::string error;         // a part of the one error, empty for none
    std::string lastQuery;
  } cases[] = {
      {"a move of over two minutes ends with the move", 12100, "", 0, "", "X 120/45"},
      {"a silent handler ends the wait with its error", 2, R"({"kind": "silence", "match": "Z"})", 0, "\"Z\"", "Z -"},
      {"the user's stop ends a move that goes on", 1000000, "", 10'000'000, "", "X R"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Exchange out = RunAgainstHandler(
        c.faults, [](cGilson& g) { g.GoXY(120, 45); }, {}, c.busyPolls,
        [&c](cGilson& g) {
          if (c.stopAfterUs != 0 && gSimulatedUs >= c.stopAfterUs) g.Abandon();
        });
    ASSERT_TRUE(out.opened);
    EXPECT_TRUE(out.idle);
    ASSERT_FALSE(out.queries.empty());
    EXPECT_EQ(out.queries.back(), c.lastQuery);
    if (c.stopAfterUs == 0 && c.busyPolls > 12000) EXPECT_GT(out.elapsedUs, kTwoMinutesUs);
    if (c.stopAfterUs != 0) EXPECT_LT(out.elapsedUs, c.stopAfterUs + 20'000);
    if (c.error.empty()) {
      EXPECT_TRUE(out.errors.empty()) << out.errors.front();
    } else {
      ASSERT_EQ(out.errors.size(), 1u);
      EXPECT_NE(out.errors[0].find(c.error), std::string::npos) << out.errors[0];
    }
  }
}

}  // namespace gilsonsim_test

#include "engine/gilson/gilson.h"

#include "comm/ports/serialnodes.h"
#include "comm/ports/uartcomport.h"
#include "gilsonfakes.h"
#include "gsiochandler.h"
#include "support/simprocess.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gilsonsim_test {

using gilsonfakes::RecordingSink;
using qvtest::SimProcess;

// Ends the event loop once the driver's queue is empty or the deadline has passed.
class IdleWatch : public cGlobalTimer {
 public:
  IdleWatch(wxEventLoopBase* loop, const cGilson& gilson)
      : loop(loop), gilson(gilson), deadline(std::chrono::steady_clock::now() + std::chrono::seconds(10)) {
    Start(cGlobalTimerHelper::periodMs);
  }
  void OnFastTick() override {
    if (gilson.IsIdle() || std::chrono::steady_clock::now() > deadline) loop->Exit();
  }

 private:
  wxEventLoopBase* loop;
  const cGilson& gilson;
  std::chrono::steady_clock::time_point deadline;
};

struct Exchange {
  bool opened = false;
  bool idle = false;
  cSerialLineSettings line;
  std::string received;               // every byte the handler received, as hex
  std::vector<std::string> commands;  // the buffered commands it carried out
  std::vector<std::string> queries;   // "X R", "X 120/45", ...
  std::vector<std::string> errors;
};

// A liquid handler with the given faults on a pty, served as serial index 0; the driver runs on the real
// timer, `moves` is called right after it is made, and `after` once its queue is empty.
Exchange RunAgainstHandler(const std::string& faults, const std::function<void(cGilson&)>& moves,
                           const std::function<void(cGilson&)>& after = {}) {
  Exchange out;
  const std::unique_ptr<SimProcess> sim = gsiochandler::StartHandler(faults, "gsioc.json");
  if (!sim->Ready()) return out;
  SetSerialDeviceNodes({sim->PtyPath()});
  RecordingSink sink;
  {
    std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
    cGilson gilson(0, &sink);
    out.opened = gilson.HasOpenPort();
    if (const auto* uart = dynamic_cast<const cUartComPort*>(gilson.Port())) out.line = uart->LineSettings();
    if (out.opened) {
      moves(gilson);
      IdleWatch watch(loop.get(), gilson);
      cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
      loop->Run();
      out.idle = gilson.IsIdle();
      if (after) after(gilson);
    }
  }
  SetSerialDeviceNodes({});
  const gsiochandler::HandlerLog log = gsiochandler::ReadHandlerLog(*sim);
  out.received = log.received;
  out.commands = log.commands;
  out.queries = log.queries;
  out.errors = sink.errors;
  return out;
}

TEST(GilsonOnHandler, StartUpAndMovesGoOutAsTheHandlerExpects) {
  const Exchange out = RunAgainstHandler("", [](cGilson& g) {
    g.GoXY(120, 45);
    g.GoZ(80);
    g.GoZ(-5);
  });
  ASSERT_TRUE(out.opened);
  EXPECT_TRUE(out.idle);
  EXPECT_EQ(out.line.parity, 'E');
  EXPECT_TRUE(out.line.parityCheck);
  EXPECT_EQ(out.line.baud, 19200u);
  EXPECT_EQ(out.line.dataBits, 8);
  EXPECT_EQ(out.line.stopBits, 1);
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
    const std::unique_ptr<SimProcess> sim = gsiochandler::StartHandler(c.faults, "gsioc-long.json", c.busyPolls);
    ASSERT_TRUE(sim->Ready());
    SetSerialDeviceNodes({sim->PtyPath()});
    auto uart = std::make_unique<cUartComPort>(0);
    uart->SetEvenParity();
    SetSerialDeviceNodes({});
    RecordingSink sink;
    cGilson gilson(std::make_unique<AnsweredLine>(std::move(uart)), &sink);
    ASSERT_TRUE(gilson.HasOpenPort());
    gilson.GoXY(120, 45);
    gSimulatedUs = 0;
    cGlobalTimerHelper::SetClock(&SimulatedClock);
    std::vector<std::string> log;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    testing::internal::CaptureStdout();
    while (!gilson.IsIdle() && std::chrono::steady_clock::now() < deadline) {
      gSimulatedUs += cGlobalTimerHelper::periodMs * 1000;
      cGlobalTimerHelper::Instance()->Notify();
      if (c.stopAfterUs != 0 && gSimulatedUs >= c.stopAfterUs) gilson.Abandon();
      // The handler's log is read as it comes, so that its pipe never fills and holds the handler up.
      for (std::string line; sim->ReadLogLine(line, 0);)
        if (line.rfind("QUERY ", 0) == 0) log.push_back(line.substr(6));
    }
    testing::internal::GetCapturedStdout();
    cGlobalTimerHelper::SetClock(nullptr);
    const std::int64_t elapsedUs = gSimulatedUs;
    EXPECT_TRUE(gilson.IsIdle());
    for (std::string line; sim->ReadLogLine(line, 300);)
      if (line.rfind("QUERY ", 0) == 0) log.push_back(line.substr(6));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), c.lastQuery);
    if (c.stopAfterUs == 0 && c.busyPolls > 12000) EXPECT_GT(elapsedUs, kTwoMinutesUs);
    if (c.stopAfterUs != 0) EXPECT_LT(elapsedUs, c.stopAfterUs + 20'000);
    EXPECT_EQ(gilson.HasFailed(), !c.error.empty());
    if (c.error.empty()) {
      EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    } else {
      ASSERT_EQ(sink.errors.size(), 1u);
      EXPECT_NE(sink.errors[0].find(c.error), std::string::npos) << sink.errors[0];
    }
  }
}

}  // namespace gilsonsim_test

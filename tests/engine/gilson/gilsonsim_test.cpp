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

}  // namespace gilsonsim_test

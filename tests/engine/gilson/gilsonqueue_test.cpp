/*
 * Runs the driver's queue of steps against a fake port and checks the bytes written, the tick of
 * each write, the trace on standard output, the reported errors and the idle and failed states.
 * Make builds a driver whose port answers through a responder, and each Tick first delivers what
 * is due and then lets the driver work. The driver writes its first byte while it is being built,
 * and with a handler that answers at once its start-up ends at tick 51. Tests of moves therefore
 * queue them early and read what was written from tick 51 on.
 */
#include "engine/gilson/gilson.h"

#include "comm/ports/serialnodes.h"
#include "core/tools/novalue.h"
#include "gilsonfakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace gilsonqueue_test {

using gilsonfakes::FakePort;
using gilsonfakes::RecordingSink;

// A handler that answers at once: echoes the connect byte and buffered bytes, and answers each query with
// the single character '0', except that the byte named by wrongEcho comes back changed.
std::function<std::string(const std::string&)> Handler(char wrongEcho = 0) {
  // Shared, because the function is copied when it is stored or wrapped in another responder, and
  // all copies must agree on whether a buffered command is open.
  auto inBuffered = std::make_shared<bool>(false);
  return [inBuffered, wrongEcho](const std::string& bytes) {
    std::string out;
    for (char b : bytes) {
      if (b == gsioc::kReset) continue;
      if (b == gsioc::kFirst) *inBuffered = true;
      if (!*inBuffered && b != gsioc::kConnect) {
        // The character '0' with its high bit set, 0x30 | 0x80 = 0xB0. The high bit marks the last
        // character of an answer, so this one is complete by itself.
        out += '\xB0';
        continue;
      }
      // The flag is cleared before the echo but after the query check above, so the closing byte
      // is still echoed and only the next byte counts as a query.
      if (b == gsioc::kLast) *inBuffered = false;
      // Flipping the lowest bit turns '1' into '0', a plausible character that still differs from
      // what was sent.
      out += b == wrongEcho ? char(b ^ 1) : b;
    }
    return out;
  };
}

class GilsonQueue : public testing::Test {
 protected:
  // The driver on a fake port; the test drives its ticks.
  void Make(std::function<std::string(const std::string&)> responder, bool opened = true) {
    auto owned = std::make_unique<FakePort>(opened);
    // The driver takes ownership of the port, so the plain pointer is kept first. It is good until
    // the next Make replaces the driver.
    port = owned.get();
    // Must be set before the driver is built, since that already writes the first byte.
    port->responder = std::move(responder);
    gilson = std::make_unique<cGilson>(std::move(owned), &sink);
  }
  void Tick() {
    // The port moves first, so an answer to a write in one tick is readable when the driver runs
    // in the next.
    port->Advance();
    gilson->OnFastTick();
  }
  // Ticks until the queue is empty; the tick at which it was, or -1.
  int TickUntilIdle(int limit = 400) {
    while (!gilson->IsIdle() && port->tick < limit) Tick();
    // The limit is a tick number counted from the port's start, not a number of further ticks.
    return gilson->IsIdle() ? port->tick : -1;
  }
  // Every byte written from tick `from` on, in order.
  std::string WrittenFrom(int from) const {
    std::string all;
    for (const auto& [tick, bytes] : port->writes)
      if (tick >= from) all += bytes;
    return all;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Declared before the driver and so destroyed after it. Make doesn't clear it: errors add up
  // over all drivers of a test.
  RecordingSink sink;
  FakePort* port = nullptr;
  std::unique_ptr<cGilson> gilson;
};

TEST_F(GilsonQueue, StartUpConnectsSetsUpAndWaitsForBothAxes) {
  Make(Handler());
  EXPECT_TRUE(gilson->HasOpenPort());
  EXPECT_TRUE(gilson->IsEnabled());
  EXPECT_FALSE(gilson->IsIdle());
  EXPECT_EQ(TickUntilIdle(), 51);
  // The bytes of the buffered command go out one per tick, as each waits for the echo of the one
  // before. The answer to the "Z" written at 50 arrives at 51, which ends the start-up.
  const std::vector<std::pair<int, std::string>> expected = {{0, "\xFF"}, {4, "\x80"}, {5, "\n"}, {6, "S"},
                                                             {7, "P"},    {8, "\r"},   {29, "X"}, {50, "Z"}};
  EXPECT_EQ(port->writes, expected);
  EXPECT_TRUE(sink.errors.empty());
  EXPECT_FALSE(gilson->HasFailed());
}

TEST_F(GilsonQueue, MovesWaitBehindTheQueueAndWriteTheirNumbers) {
  const struct {
    const char* name;
    std::function<void(cGilson&)> move;
    std::string bytes;
    std::vector<std::string> trace;
  } cases[] = {
      {"x/y", [](cGilson& g) { g.GoXY(120, 45); }, "\nX 120/45\rX", {"Gilson: X/Y", "Gilson: X"}},
      {"negative z", [](cGilson& g) { g.GoZ(-5); }, "\nZ - 5\rZ", {"Gilson: Z go", "Gilson: Z wait"}},
      {"no value", [](cGilson& g) { g.GoXY(NO_VALUE, 0); }, "\nX -/0\rX", {"Gilson: X/Y", "Gilson: X"}},
      {"two moves in turn",
       [](cGilson& g) {
         g.GoXY(1, 2);
         g.GoZ(80);
       },
       "\nX 1/2\rX\nZ 80\rZ",
       {"Gilson: X/Y", "Gilson: X", "Gilson: Z go", "Gilson: Z wait"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Make(Handler());
    testing::internal::CaptureStdout();
    c.move(*gilson);  // queued while the start-up still runs
    // The trace is complete before any tick has run: the step names are printed when a move is
    // queued, not when it is carried out.
    const std::vector<std::string> trace = Lines(testing::internal::GetCapturedStdout());
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(port->writes.size(), 1u) << "a move must not start before the start-up is done";
    EXPECT_GT(TickUntilIdle(), 51);
    EXPECT_EQ(WrittenFrom(51), c.bytes);
    // The start-up makes eight writes, indexes 0 to 7, so index 8 is the first byte of the move.
    EXPECT_EQ(port->writes[8].first, 51) << "the move starts in the tick the start-up ends";
    EXPECT_TRUE(sink.errors.empty());
  }
}

TEST_F(GilsonQueue, AbsentHandlerFailsTheConnectAndDropsTheRest) {
  Make(nullptr);
  testing::internal::CaptureStdout();
  const int idleAt = TickUntilIdle();
  const std::vector<std::string> trace = Lines(testing::internal::GetCapturedStdout());
  // The connect byte goes out at tick 4, as in a normal start-up; without an echo the step gives
  // up five ticks later.
  EXPECT_EQ(idleAt, 9);
  EXPECT_EQ(WrittenFrom(0), "\xFF\x80");
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find("connecting"), std::string::npos) << sink.errors[0];
  EXPECT_EQ(trace.front(), "Gilson Init send address");
  EXPECT_EQ(trace[1], "Gilson: Error timeout");
  EXPECT_TRUE(gilson->HasFailed());
  for (int i = 0; i < 40; ++i) Tick();
  EXPECT_EQ(port->writes.size(), 2u) << "nothing after the failed connect";
}

TEST_F(GilsonQueue, AfterAFailedStepMovesAreRefusedUntilANewDriver) {
  Make(Handler('1'));  // the echo of '1' comes back wrong
  gilson->GoXY(120, 45);
  gilson->GoZ(80);
  EXPECT_GT(TickUntilIdle(), 51);
  EXPECT_EQ(WrittenFrom(51), "\nX 1") << "nothing after the wrong echo: neither the rest, the query nor the Z move";
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find("\"X 120/45\""), std::string::npos) << sink.errors[0];

  const std::size_t written = port->writes.size();
  testing::internal::CaptureStdout();
  gilson->GoZ(10);
  gilson->GoXY(3, 4);
  const std::vector<std::string> trace = Lines(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(gilson->IsIdle());
  for (int i = 0; i < 40; ++i) Tick();
  EXPECT_EQ(port->writes.size(), written);
  ASSERT_EQ(sink.errors.size(), 3u);
  EXPECT_NE(sink.errors[1].find("\"Z 10\" refused"), std::string::npos) << sink.errors[1];
  EXPECT_NE(sink.errors[2].find("\"X 3/4\" refused"), std::string::npos) << sink.errors[2];
  // Each refused move prints its two step names and one line more, yet reports a single error,
  // which takes the errors from one to three.
  ASSERT_EQ(trace.size(), 6u);
  EXPECT_EQ(trace[0], "Gilson: Z go");
  EXPECT_EQ(trace[2], "Gilson: Z wait");
  EXPECT_EQ(trace[3], "Gilson: X/Y");

  Make(Handler());  // what Gilson.Init does: a new driver
  gilson->GoZ(10);
  TickUntilIdle();
  EXPECT_EQ(WrittenFrom(51), "\nZ 10\rZ");
  EXPECT_FALSE(gilson->HasFailed());
}

TEST_F(GilsonQueue, WithoutAPortNothingIsQueuedOrReported) {
  // One path that doesn't exist: index 0 finds a node that can't be opened, and 250 lies beyond
  // the list. The list is global, so it is emptied again below.
  SetSerialDeviceNodes({"/nonexistent/tty"});
  testing::internal::CaptureStdout();
  cGilson byIndex(0, &sink);
  cGilson beyondSerial(250, &sink);
  Make(Handler(), false);
  gilson->GoXY(1, 2);
  gilson->GoZ(3);
  const std::vector<std::string> trace = Lines(testing::internal::GetCapturedStdout());
  SetSerialDeviceNodes({});
  for (const cGilson* g : {&byIndex, &beyondSerial, gilson.get()}) {
    EXPECT_FALSE(g->HasOpenPort());
    EXPECT_FALSE(g->IsEnabled());
    EXPECT_TRUE(g->IsIdle());
    // Holds for the third driver too, which was handed a port object that is closed.
    EXPECT_EQ(g->Port(), nullptr);
  }
  EXPECT_EQ(trace, (std::vector<std::string>{"Gilson: Can't open com port", "Gilson: Can't open com port",
                                             "Gilson: Can't open com port", "Gilson: X/Y", "Gilson: X", "Gilson: Z go",
                                             "Gilson: Z wait"}));
  EXPECT_TRUE(sink.errors.empty());
}

// A far end that answers characters without end must not hold the queue or fill memory: the wait fails with
// its error once the answer is longer than any handler's.
TEST_F(GilsonQueue, AnAnswerWithoutEndFailsTheWait) {
  auto handler = Handler();
  Make([handler](const std::string& bytes) {
    // A hundred characters without the high bit never end an answer, and each acknowledgement
    // fetches a hundred more. Everything else goes to the normal handler, so the start-up gets as
    // far as its first query.
    return bytes == "X" || bytes == "Z" || bytes == std::string(1, gsioc::kAck) ? std::string(100, 'a') : handler(bytes);
  });
  testing::internal::CaptureStdout();
  const int idle = TickUntilIdle(400);
  testing::internal::GetCapturedStdout();
  EXPECT_GT(idle, 0);
  EXPECT_TRUE(gilson->HasFailed());
  ASSERT_EQ(sink.errors.size(), 1u);
  EXPECT_NE(sink.errors[0].find("waiting for the answer to \"X\" failed"), std::string::npos) << sink.errors[0];
}

// A move lasts as long as the handler says "R": a slow dispense runs for minutes, and no length of it fails the
// wait. The user's stop ends it, and the handler hears nothing more.
TEST_F(GilsonQueue, AMoveIsWaitedForUntilItEndsOrTheUserStops) {
  constexpr int kTenMinutesOfTicks = 60000;
  auto handler = Handler();
  // A complete answer of one character, so every query succeeds and only its content says that the
  // move goes on.
  const std::string busy(1, char('R' | 0x80));
  Make([handler, busy](const std::string& bytes) { return bytes == "X" || bytes == "Z" ? busy : handler(bytes); });
  testing::internal::CaptureStdout();
  EXPECT_EQ(TickUntilIdle(kTenMinutesOfTicks), -1);
  EXPECT_FALSE(gilson->HasFailed());
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
  gilson->Abandon();
  const std::vector<std::string> trace = Lines(testing::internal::GetCapturedStdout());
  EXPECT_TRUE(gilson->IsIdle());
  EXPECT_FALSE(gilson->HasFailed());
  ASSERT_FALSE(trace.empty());
  // The start-up is still in its wait for X; that step and the wait for Z behind it are the two
  // dropped.
  EXPECT_EQ(trace.back(), "Gilson: stopped; 2 queued steps dropped");
  const std::size_t written = port->writes.size();
  for (int i = 0; i < 40; ++i) Tick();
  EXPECT_EQ(port->writes.size(), written);
  EXPECT_TRUE(sink.errors.empty());
}

}  // namespace gilsonqueue_test

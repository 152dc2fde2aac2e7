#include "engine/gilson/gilson.h"

#include "gilsonfakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gilsonsteps_test {

using gilsonfakes::FakePort;
using Writes = std::vector<std::pair<int, std::string>>;
using Maker = std::function<std::unique_ptr<cGilsonCommand>(cPhysicalComPort*)>;

struct Outcome {
  int endPoll = 0;  // the poll that ended the command, 0 when none did
  cGilsonCommand::eStatus status = cGilsonCommand::Busy;
  Writes writes;
  std::vector<std::string> trace;
};

// Starts the command in tick 0 and polls it once per tick; replies[n] arrives just before poll n.
Outcome RunStep(const Maker& make, const std::map<int, std::string>& replies) {
  FakePort port;
  port.later = replies;
  Outcome out;
  testing::internal::CaptureStdout();
  {
    auto command = make(&port);
    command->Start();
    for (int poll = 1; poll <= 80 && out.endPoll == 0; ++poll) {
      port.Advance();
      const auto status = command->Poll();
      if (status != cGilsonCommand::Busy) {
        out.endPoll = poll;
        out.status = status;
      }
    }
  }
  std::istringstream lines(testing::internal::GetCapturedStdout());
  for (std::string line; std::getline(lines, line);) out.trace.push_back(line);
  out.writes = port.writes;
  return out;
}

Maker Init() {
  return [](cPhysicalComPort* p) {
    return std::make_unique<cGilsonInitCommand>(p);
  };
}
Maker Buffered(std::string text) {
  return [text](cPhysicalComPort* p) {
    return std::make_unique<cGilsonBufferedCommand>(p, text);
  };
}
Maker Completion(std::string query) {
  return [query](cPhysicalComPort* p) {
    return std::make_unique<cGilsonCompletionCommand>(p, query);
  };
}

constexpr auto kDone = cGilsonCommand::Done;
constexpr auto kFailed = cGilsonCommand::Failed;

struct StepCase {
  const char* name;
  Maker make;
  std::map<int, std::string> replies;
  int endPoll;
  cGilsonCommand::eStatus status;
  Writes writes;
  std::vector<std::string> trace;  // empty: not looked at
};

TEST(GilsonSteps, EachStepEndsOnItsTickWithItsBytes) {
  const std::string sp = "\nSP\r";
  // clang-format off
  const StepCase cases[] = {
      // The connect byte goes out on the 4th tick after the reset; its echo may take four reads.
      {"init echoed at once", Init(), {{5, "\x80"}}, 5, kDone, {{0, "\xFF"}, {4, "\x80"}},
       {"Start Gilson Init Command", "Gilson Init send address", "Gilson successfully replied"}},
      {"init echoed on the 4th read", Init(), {{8, "\x80"}}, 8, kDone, {{0, "\xFF"}, {4, "\x80"}}, {}},
      {"init bytes before the address wait unread", Init(), {{3, "\x80"}}, 5, kDone, {{0, "\xFF"}, {4, "\x80"}}, {}},
      {"init silent", Init(), {}, 9, kFailed, {{0, "\xFF"}, {4, "\x80"}},
       {"Start Gilson Init Command", "Gilson Init send address", "Gilson: Error timeout"}},
      {"init two bytes", Init(), {{6, "\x80\x01"}}, 6, kFailed, {{0, "\xFF"}, {4, "\x80"}},
       {"Start Gilson Init Command", "Gilson Init send address", "Gilson: Error", "Size of return: 2",
        "Return 0: -128", "Return 1: 1"}},
      {"init wrong byte", Init(), {{5, "\x81"}}, 5, kFailed, {{0, "\xFF"}, {4, "\x80"}}, {}},
      // Each byte goes out once the one before is echoed; three silent reads are allowed per byte.
      {"buffered echoed at once", Buffered(sp), {{1, "\n"}, {2, "S"}, {3, "P"}, {4, "\r"}}, 4, kDone,
       {{0, "\n"}, {1, "S"}, {2, "P"}, {3, "\r"}}, {}},
      {"buffered echo on the 4th read", Buffered(sp), {{4, "\n"}, {8, "S"}, {9, "P"}, {10, "\r"}}, 10, kDone,
       {{0, "\n"}, {4, "S"}, {8, "P"}, {9, "\r"}}, {}},
      {"buffered silent after LF", Buffered(sp), {{1, "\n"}}, 5, kFailed, {{0, "\n"}, {1, "S"}}, {}},
      {"buffered wrong echo sends no more", Buffered(sp), {{1, "\n"}, {2, "T"}}, 2, kFailed,
       {{0, "\n"}, {1, "S"}}, {}},
      {"buffered two bytes in one read", Buffered(sp), {{1, "\nS"}}, 1, kFailed, {{0, "\n"}}, {}},
      // The query goes out on the 20th tick; an answer comes one character per ACK.
      {"completion one character", Completion("X"), {{21, "\xB0"}}, 21, kDone, {{20, "X"}},
       {"Received negative char", "Gilson success"}},
      {"completion two characters", Completion("Z"), {{21, "8"}, {22, "\xB0"}}, 22, kDone,
       {{20, "Z"}, {21, "\x06"}}, {"Received positive char:56", "Received negative char", "Gilson success"}},
      {"completion R asks again without delay", Completion("X"), {{21, "\xD2"}, {23, "\xD2"}, {24, "\xB0"}}, 24,
       kDone, {{20, "X"}, {21, "X"}, {23, "X"}}, {}},
      {"completion RR is success", Completion("X"), {{21, "R"}, {22, "\xD2"}}, 22, kDone,
       {{20, "X"}, {21, "\x06"}}, {}},
      {"completion silent", Completion("X"), {}, 25, kFailed, {{20, "X"}}, {"Gildon error"}},
      {"completion silent after R", Completion("X"), {{21, "\xD2"}}, 26, kFailed, {{20, "X"}, {21, "X"}}, {}},
      {"completion four silent reads after a character", Completion("Z"), {{21, "8"}, {26, "\xB0"}}, 26, kDone,
       {{20, "Z"}, {21, "\x06"}}, {}},
  };
  // clang-format on
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome out = RunStep(c.make, c.replies);
    EXPECT_EQ(out.endPoll, c.endPoll);
    EXPECT_EQ(out.status, c.status);
    EXPECT_EQ(out.writes, c.writes);
    if (!c.trace.empty()) {
      EXPECT_EQ(out.trace, c.trace);
    }
  }
}

TEST(GilsonSteps, OnlyTheLastCharacterOfARepliedReadCounts) {
  // Bytes after one with bit 7 set in the same read are dropped: "R" plus noise is still "R".
  const Outcome out = RunStep(Completion("X"), {{21, "\xD2zz"}, {22, "\xB1"}});
  EXPECT_EQ(out.endPoll, 22);
  EXPECT_EQ(out.status, kDone);
  EXPECT_EQ(out.writes, (Writes{{20, "X"}, {21, "X"}}));
}

}  // namespace gilsonsteps_test

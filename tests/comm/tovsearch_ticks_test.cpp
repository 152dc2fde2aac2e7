// How long the search spends on silent ports and on an address change that is never acknowledged, counted in
// hand-driven fast ticks on fake transports, and what it leaves behind when it gives up or is aborted.
#include <gtest/gtest.h>

#include <memory>

#include "comm/busframe.h"
#include "comm/comproc.h"
#include "comm/searchagent.h"
#include "comm/startupoptions.h"
#include "comm/tovsearch.h"
#include "tests/comm/fakeports.h"
#include "tests/comm/searchfakes.h"

namespace tovsearch_ticks_test {

// At 84 ticks of sending plus a time-out of 100, one attempt on a silent port takes 184 ticks.
constexpr int kClassicAttempt = 14 * 6 + 100;  // fourteen characters one per 6 ticks, then the time-out
constexpr int kLookForAttempt = 5;
constexpr int kBusScanPolls = 33;  // 0, 255, 1 to 30, 0

struct SilentRow {
  const char* name;
  int port;
  // Multiplies the port's time-out: at factor 2 a wait of 5 ticks becomes 10.
  int factor;
  bool quick;
  int ticks;  // the tick on which "FAILED" arrives
};

// The sums are 8 * 184 + 1 + 330 = 1803 ticks for serial, 330 * 2 = 660 for network and 131 * 5 =
// 655 for the quick search, all below the default limit of RunUntilFailed.
const SilentRow kSilentRows[] = {
    {"serial: 8 classic attempts, the wake-up CR's tick, 33 polls of 2 x 5", 0, 1, false,
     8 * kClassicAttempt + 1 + kBusScanPolls * 2 * kLookForAttempt},
    {"network: 33 polls of 2 x 5 at twice the time-out", 300, 2, false, kBusScanPolls * 2 * kLookForAttempt * 2},
    {"quick search: 131 waits of 5", 0, 1, true, 131 * kLookForAttempt},
};

class SilentSearch : public ::testing::Test {
 protected:
  // The flag is static and outlives a test. Resetting it here also covers a test that leaves early
  // through a failed ASSERT.
  void TearDown() override { StartupOptions::quickSearch = false; }

  // Ticks until the search reports "FAILED" (or gives up counting) and returns the tick it came on.
  int RunUntilFailed(qvtest::FakePorts& fakes, cComProc& proc, qvtest::FakeSearchReceiver& receiver, int limit = 4000) {
    // Stays -1 if the limit is reached first, which matches no expected tick. Only the first
    // "FAILED" heard after the hook is set counts; one sent earlier, from the search's
    // constructor, is not seen.
    int failedAt = -1;
    receiver.onText = [&](const std::string& text) {
      if (text == "FAILED" && failedAt < 0) failedAt = fakes.tick;
    };
    while (failedAt < 0 && fakes.tick < limit) {
      // The tick advances before the processor runs, so a text sent during OnFastTick is stamped
      // with the number of the tick being handled.
      ++fakes.tick;
      proc.OnFastTick();
    }
    return failedAt;
  }
};

TEST_F(SilentSearch, FinishesOnTheExactTick) {
  for (const auto& row : kSilentRows) {
    SCOPED_TRACE(row.name);
    StartupOptions::quickSearch = row.quick;
    // Fakes, processor and receiver are made anew for each row, so no ticks, ports or texts carry
    // over from the row before.
    qvtest::FakePorts fakes;
    fakes.Add(row.port, row.factor);
    cComProc proc;
    qvtest::FakeSearchReceiver receiver;
    qvtest::FakeDeviceCollection devices;
    testing::internal::CaptureStdout();
    new cTovSearch(&devices, &receiver, wxArrayInt(), false);  // deletes itself after "FAILED"
    const int failedAt = RunUntilFailed(fakes, proc, receiver);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(failedAt, row.ticks);
    EXPECT_TRUE(proc.OpenPorts().empty()) << "a search that gave up closes every port";
    EXPECT_TRUE(devices.created.empty());
    EXPECT_NE(out.find("Communication error in "), std::string::npos);
    EXPECT_EQ(out.find("Finished tov search"), std::string::npos) << "nothing found, nothing configured";
  }
}

TEST_F(SilentSearch, SearchAgainProbesEveryOpenPortAgainWithoutThePortFilter) {
  StartupOptions::quickSearch = true;
  qvtest::FakePorts fakes;
  fakes.Add(0);
  fakes.Add(2);
  cComProc proc;
  qvtest::FakeSearchReceiver receiver;
  qvtest::FakeDeviceCollection devices;
  // One answer for one "FAILED": the first failure is answered with a retry, and the second one
  // ends the search.
  receiver.failedAnswers = {true};
  wxArrayInt filter;
  filter.Add(5);  // names no open port: "FAILED" from the constructor
  testing::internal::CaptureStdout();
  auto* search = new cTovSearch(&devices, &receiver, filter, false);
  ASSERT_EQ(receiver.texts, std::vector<std::string>{"FAILED"});
  EXPECT_EQ(search->RunningAgents(), 2u) << "the retry searches ports 0 and 2";
  // The search must not be touched through its pointer after this call, since it deletes itself
  // once the second "FAILED" is final.
  RunUntilFailed(fakes, proc, receiver, 2000);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(receiver.texts, (std::vector<std::string>{"FAILED", "FAILED"}));
  EXPECT_TRUE(proc.OpenPorts().empty());
}

TEST_F(SilentSearch, AbortingWithdrawsEveryJobAndClosesEveryPort) {
  qvtest::FakePorts fakes;
  fakes.Add(0);
  fakes.Add(300, 2);
  cComProc proc;
  qvtest::FakeSearchReceiver receiver;
  qvtest::FakeDeviceCollection devices;
  testing::internal::CaptureStdout();
  // Owned here, unlike in the tests that run to a result, because this search is destroyed before
  // it can finish and delete itself.
  auto search = std::make_unique<cTovSearch>(&devices, &receiver, wxArrayInt(), false);
  // Thirty ticks end far short of the 1803 and 660 that silent serial and network ports take, so
  // both agents are still running and the serial queue still holds a job.
  for (int i = 0; i < 30; ++i) {
    ++fakes.tick;
    proc.OnFastTick();
  }
  ASSERT_EQ(search->RunningAgents(), 2u);
  ASSERT_NE(proc.Port(0)->QueueLength(), 0u);
  // Both pointers are fetched before the reset because the queues are read after the ports have
  // left the open list.
  cIntelliComPort* serial = proc.Port(0);
  cIntelliComPort* network = proc.Port(300);
  search.reset();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(serial->QueueLength(), 0u);
  EXPECT_EQ(network->QueueLength(), 0u);
  EXPECT_TRUE(proc.OpenPorts().empty());
  // An abort is not a result: the receiver gets neither a failure nor a completion.
  EXPECT_EQ(receiver.Result(), "");
}

TEST_F(SilentSearch, TeachingFilterExcludesSerialAndNetworkPortsWithoutAJob) {
  qvtest::FakePorts fakes;
  fakes.Add(0);
  fakes.Add(300);
  cComProc proc;
  qvtest::FakeSearchReceiver receiver;
  qvtest::FakeDeviceCollection devices;
  wxArrayString teaching;
  teaching.Add("Bramel-TOV");
  auto search = std::make_unique<cTovSearch>(&devices, &receiver, teaching);
  // No tick has been run, so this "FAILED" can only come from the constructor.
  EXPECT_EQ(receiver.texts, std::vector<std::string>{"FAILED"});
  EXPECT_EQ(search->RunningAgents(), 0u);
  EXPECT_TRUE(fakes[0].writes.empty());
  EXPECT_TRUE(fakes[300].writes.empty());
}

// A device at 9 that the user moves to 12 and that never acknowledges the move: the search says what it waits
// for, tries once a second a few times, and then reports the failure.
struct ChangeRow {
  const char* name;
  int port;
  int factor;
};

const ChangeRow kChangeRows[] = {
    {"serial port", 0, 1},
    {"network port: the same second per try at twice the time-out", 300, 2},
};

TEST_F(SilentSearch, AnAddressChangeNeverAcknowledgedIsShownAndGivenUpSoon) {
  constexpr int kTicksPerSecond = 100;
  const std::string waiting = "Changing bus address 9 to 12 \u2026";
  const std::string failed = "Changing bus address 9 to 12 failed";
  for (const auto& row : kChangeRows) {
    SCOPED_TRACE(row.name);
    StartupOptions::quickSearch = true;
    qvtest::FakePorts fakes;
    qvtest::FakeLine& line = fakes.Add(row.port, row.factor);
    // Only the "V" query to address 9 gets a reply. Everything else, including the address change,
    // meets an empty string, which stands for silence.
    line.respond = [](const std::string& piece) {
      return piece == BusFrame(9, "V") ? BusFrame(9, "V0b23") : std::string();
    };
    cComProc proc;
    qvtest::FakeSearchReceiver receiver;
    qvtest::FakeDeviceCollection devices;
    // The records come by reference, so these edits are how the user's choice of address 12
    // reaches the search.
    receiver.configure = [](std::vector<cFoundDevice>& records, int) {
      records[0].changeAddress = true;
      records[0].newAddress = 12;
    };
    int waitingAt = -1, failedAt = -1;
    // Each match overwrites the tick before it. The waiting text must therefore come only once: a
    // repeat on the second try would move waitingAt past tries[0].
    receiver.onText = [&](const std::string& text) {
      if (text == waiting) waitingAt = fakes.tick;
      if (text == failed) failedAt = fakes.tick;
    };
    testing::internal::CaptureStdout();
    new cTovSearch(&devices, &receiver, wxArrayInt(), true);  // deletes itself after "COMPLETED"
    // If the limit ends the loop, the result is still empty and the check for "COMPLETED" fails
    // instead of the test hanging.
    while (receiver.Result().empty() && fakes.tick < 20000) {
      ++fakes.tick;
      proc.OnFastTick();
    }
    testing::internal::GetCapturedStdout();
    std::vector<int> tries;
    // The new address travels as two hex digits, 12 as 0c. writes and writeTicks run in parallel,
    // so the same index gives the tick on which that frame went out.
    for (std::size_t i = 0; i < line.writes.size(); ++i)
      if (line.writes[i] == BusFrame(9, "!0c")) tries.push_back(line.writeTicks[i]);
    // Has to be fatal, because the checks below index tries up to 2.
    ASSERT_EQ(tries.size(), 3u);
    EXPECT_EQ(waitingAt, tries[0]) << "the status text comes as the first try goes out";
    EXPECT_EQ(tries[1] - tries[0], kTicksPerSecond);
    EXPECT_EQ(tries[2] - tries[1], kTicksPerSecond);
    // The last try gets its full second too: with the first try at tick T, the others follow at T
    // + 100 and T + 200, and the failure is shown at T + 300.
    EXPECT_EQ(failedAt, tries[2] + kTicksPerSecond);
    // A failed address change does not fail the search, which still completes and creates the
    // device.
    EXPECT_EQ(receiver.Result(), "COMPLETED");
    ASSERT_EQ(devices.created.size(), 1u);
    EXPECT_EQ(devices.created[0].address, 9) << "a move that never happened leaves the device where it was";
  }
}

}  // namespace tovsearch_ticks_test

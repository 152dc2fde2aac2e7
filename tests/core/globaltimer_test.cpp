#include "core/globaltimer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace globaltimer_test {

std::int64_t fakeNowUs = 0;
std::int64_t FakeClock() { return fakeNowUs; }

// Records every tick it gets into a shared journal, by name; an optional action runs inside the tick.
class cProbe : public cGlobalTimer {
 public:
  cProbe(std::string name, std::vector<std::string>& journal, bool enable = true)
      : name(std::move(name)), journal(journal) {
    if (enable) Start(50);
  }
  void OnFastTick() override { Tick("f"); }
  void OnSlowTick() override { Tick("s"); }
  std::function<void()> action;

 private:
  void Tick(const char* kind) {
    journal.push_back(kind + name);
    if (action) action();
  }
  std::string name;
  std::vector<std::string>& journal;
};

class GlobalTimer : public testing::Test {
 protected:
  void SetUp() override {
    fakeNowUs = 1'000'000'000;
    cGlobalTimerHelper::SetClock(&FakeClock);
  }
  void TearDown() override { cGlobalTimerHelper::SetClock(nullptr); }

  static void Advance(long ms) { fakeNowUs += std::int64_t{ms} * 1000; }
  // One timer event, as if ms had passed since the last one.
  static void EventAfter(long ms) {
    Advance(ms);
    cGlobalTimerHelper::Instance()->Notify();
  }
  std::vector<std::string> journal;
};

struct ElapsedCase {
  long elapsedMs;
  bool slowTick;
  long restartedAtMs;
};

TEST_F(GlobalTimer, SlowTickAndCarryFollowTheStopwatch) {
  const ElapsedCase cases[] = {
      {49, false, 49}, {50, true, 0}, {62, true, 12}, {80, true, 30}, {81, true, 0}, {500, true, 0},
  };
  cProbe probe("A", journal);
  for (const ElapsedCase& c : cases) {
    SCOPED_TRACE("elapsed " + std::to_string(c.elapsedMs));
    cGlobalTimerHelper::SetClock(&FakeClock);  // stopwatch at 0
    journal.clear();
    EventAfter(c.elapsedMs);
    const std::vector<std::string> expected =
        c.slowTick ? std::vector<std::string>{"sA", "fA"} : std::vector<std::string>{"fA"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(cGlobalTimerHelper::Instance()->ElapsedMs(), c.restartedAtMs);
  }
}

TEST_F(GlobalTimer, CarriedTimeBringsTheNextSlowTickEarlier) {
  cProbe probe("A", journal);
  EventAfter(62);  // restarts at 12
  journal.clear();
  EventAfter(37);
  EXPECT_EQ(journal, std::vector<std::string>{"fA"});
  EventAfter(1);
  EXPECT_EQ(journal, (std::vector<std::string>{"fA", "sA", "fA"}));
}

TEST_F(GlobalTimer, EmptyListStillRestartsTheStopwatch) {
  { cProbe only("A", journal); }
  ASSERT_EQ(cGlobalTimerHelper::Instance()->First(), nullptr);
  EventAfter(62);
  EXPECT_EQ(cGlobalTimerHelper::Instance()->ElapsedMs(), 12);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(cGlobalTimerHelper::Instance()->IsRunning());
}

TEST_F(GlobalTimer, NewestClientIsTickedFirstInBothWalks) {
  cProbe a("A", journal), b("B", journal), c("C", journal);
  EventAfter(50);
  EXPECT_EQ(journal, (std::vector<std::string>{"sC", "sB", "sA", "fC", "fB", "fA"}));
}

TEST_F(GlobalTimer, OnlyEnabledClientsAreTicked) {
  cProbe a("A", journal), b("B", journal, false);
  EventAfter(10);
  EXPECT_EQ(journal, std::vector<std::string>{"fA"});
  journal.clear();
  b.Start(50);
  a.Stop();
  EventAfter(50);
  EXPECT_EQ(journal, (std::vector<std::string>{"sB", "fB"}));
}

TEST_F(GlobalTimer, ClientStoppedByAnEarlierClientIsSkippedAtOnce) {
  cProbe a("A", journal), b("B", journal);
  b.action = [&] {
    a.Stop();
  };
  EventAfter(10);
  EXPECT_EQ(journal, std::vector<std::string>{"fB"});
}

TEST_F(GlobalTimer, ClientDestroyingItselfLetsTheWalkGoOn) {
  cProbe a("A", journal);
  auto b = std::make_unique<cProbe>("B", journal);
  cProbe c("C", journal);
  b->action = [&] {
    b.reset();
  };
  EventAfter(50);
  EXPECT_EQ(journal, (std::vector<std::string>{"sC", "sB", "sA", "fC", "fA"}));
}

TEST_F(GlobalTimer, ClientDestroyedBeforeTheWalkReachesItIsNeverCalled) {
  auto a = std::make_unique<cProbe>("A", journal);
  auto b = std::make_unique<cProbe>("B", journal);
  cProbe c("C", journal);
  c.action = [&] {
    b.reset();
  };  // the walk's next client
  EventAfter(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"fC", "fA"}));
  journal.clear();
  c.action = [&] {
    a.reset();
  };  // the oldest, further on
  EventAfter(10);
  EXPECT_EQ(journal, std::vector<std::string>{"fC"});
  EXPECT_EQ(cGlobalTimerHelper::Instance()->First(), &c);
}

TEST_F(GlobalTimer, ClientConstructedInsideATickWaitsForTheNextWalk) {
  cProbe a("A", journal);
  std::unique_ptr<cProbe> born;
  a.action = [&] {
    if (!born) born = std::make_unique<cProbe>("N", journal);
  };
  EventAfter(10);
  EXPECT_EQ(journal, std::vector<std::string>{"fA"});
  journal.clear();
  EventAfter(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"fN", "fA"}));
}

TEST_F(GlobalTimer, ClientsKeepingTheEmptyTicksAreNeverCalledForThem) {
  struct cSlowOnly : cGlobalTimer {
    int slow = 0;
    void OnSlowTick() override { ++slow; }
  } slowOnly;
  slowOnly.Start(50);
  EventAfter(50);
  EventAfter(50);
  EXPECT_EQ(slowOnly.slow, 2);
  EXPECT_EQ(slowOnly.GetTimerName(), "unknown global timer");
}

// The real wxTimer, in the console event loop of wxBase: clients tick until one of them ends the loop.
TEST(GlobalTimerLoop, RealTimerTicksClientsInAnEventLoop) {
  cGlobalTimerHelper::SetClock(nullptr);
  std::unique_ptr<wxEventLoopBase> loop(wxAppConsole::GetInstance()->GetTraits()->CreateEventLoop());
  ASSERT_TRUE(loop);
  struct cCounter : cGlobalTimer {
    wxEventLoopBase* loop = nullptr;
    int fast = 0, slow = 0;
    void OnFastTick() override {
      if (++fast >= 12 && slow >= 1) loop->Exit();
    }
    void OnSlowTick() override { ++slow; }
  } counter;
  counter.loop = loop.get();
  counter.Start(50);
  // A stopped timer (a modal dialog elsewhere) must resume at 10 ms.
  cGlobalTimerHelper::Instance()->Stop();
  cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
  loop->Run();
  EXPECT_GE(counter.fast, 12);
  EXPECT_GE(counter.slow, 1);
}

}  // namespace globaltimer_test

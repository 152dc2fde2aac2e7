#include "core/globaltimer.h"

#include "busfakes.h"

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
  bool WantsFastTicks() const override { return wants; }
  std::function<void()> action;
  bool wants = true;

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

// Clients destroyed during a fast walk, with a fast tick or without one, are never touched, and the slow walk
// still reaches every enabled client.
TEST_F(GlobalTimer, DestroyingClientsWithAndWithoutAFastTickDuringAWalkIsSafe) {
  struct cSlowJournal : cGlobalTimer {
    explicit cSlowJournal(std::vector<std::string>& journal) : journal(journal) { Start(50); }
    void OnSlowTick() override { journal.push_back("sS"); }
    std::vector<std::string>& journal;
  };
  auto a = std::make_unique<cProbe>("A", journal);
  auto slowOnly = std::make_unique<cSlowJournal>(journal);
  auto c = std::make_unique<cProbe>("C", journal);
  cProbe b("B", journal);
  EventAfter(50);
  EXPECT_EQ(journal, (std::vector<std::string>{"sB", "sC", "sS", "sA", "fB", "fC", "fA"}));
  journal.clear();
  b.action = [&] {
    slowOnly.reset();  // off the fast list
    c.reset();         // the fast walk's next client
  };
  EventAfter(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"fB", "fA"}));
  journal.clear();
  b.action = [&] {
    if (journal.back() == "fB") a.reset();  // the oldest, further on
  };
  EventAfter(50);
  EXPECT_EQ(journal, (std::vector<std::string>{"sB", "sA", "fB"}));
  EXPECT_EQ(cGlobalTimerHelper::Instance()->First(), &b);
}

// The walks go through the enabled clients only; one switched on during a walk is visited when the walk has
// yet to reach its place in the order of construction, as on the list of all clients.
TEST_F(GlobalTimer, ClientsSwitchedOnDuringAWalkAreVisitedWhereTheirAgePutsThem) {
  cProbe a("A", journal), b("B", journal, false), c("C", journal), d("D", journal, false);
  c.action = [&] {
    b.Start(50);  // older than C: still ahead of the walk
    d.Start(50);  // newer: the walk has passed its place
    a.Stop();
    a.Start(50);  // off and on again before the walk reaches it
    c.Stop();
    c.Start(50);  // the client being ticked: not visited twice
  };
  EventAfter(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"fC", "fB", "fA"}));
  journal.clear();
  c.action = nullptr;
  a.Start(50);  // already on: listed once
  EventAfter(50);
  EXPECT_EQ(journal, (std::vector<std::string>{"sD", "sC", "sB", "sA", "fD", "fC", "fB", "fA"}));
  journal.clear();
  b.Stop();
  d.Stop();
  EventAfter(10);
  EXPECT_EQ(journal, (std::vector<std::string>{"fC", "fA"}));
}

// What is done before a timer event (outside any tick) or by the probe inside the event's fast walk.
enum class eRestAct {
  none,
  wake,           // cGlobalTimerHelper::Wake, as a queued com job does
  command,        // a command delivered on the bus
  wantTicks,      // the probe wants fast ticks from now on, without telling the timer
  quiet,          // the probe wants none
  startFast,      // a disabled client with a fast tick is switched on
  startSlowOnly,  // a disabled client known to have no fast tick is switched on
  ownerStop,      // the timer is stopped, as before a modal dialog
  ownerStart,     // and started again at 10 ms
  ownerRestart,   // both at once
};

struct RestStep {
  eRestAct outside;
  long afterMs;  // the timer event that long after the last one; 0: none
  eRestAct inside;
  bool running;
  bool resting;
  int intervalMs;     // of the wxTimer, when running
  const char* walks;  // the probe's ticks in the event: "sf" slow and fast, "f" fast only
};

struct RestCase {
  const char* name;
  std::vector<RestStep> steps;
};

constexpr eRestAct kNone = eRestAct::none;
constexpr int kQuiet = cGlobalTimerHelper::quietTicksBeforeRest;
static_assert(kQuiet == 3, "the rows below count three quiet ticks before the rest");

// Three quiet 10 ms ticks from a fresh stopwatch: at 30 ms the timer rests until the slow tick at 50.
const std::vector<RestStep> kToRest = {
    {eRestAct::quiet, 10, kNone, true, false, 10, "f"},
    {kNone, 10, kNone, true, false, 10, "f"},
    {kNone, 10, kNone, true, true, 20, "f"},
};

std::vector<RestStep> Rested(std::vector<RestStep> more) {
  std::vector<RestStep> steps = kToRest;
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

const RestCase kRestCases[] = {
    {"quiet ticks rest until each slow tick is due, carry included",
     Rested({{kNone, 20, kNone, true, true, 50, "sf"},
             {kNone, 50, kNone, true, true, 50, "sf"},
             {kNone, 53, kNone, true, true, 47, "sf"},
             {kNone, 47, kNone, true, true, 50, "sf"},
             {kNone, 90, kNone, true, true, 50, "sf"}})},
    {"a timer that fires early only walks fast and waits for the rest",
     Rested({{kNone, 15, kNone, true, true, 5, "f"}, {kNone, 5, kNone, true, true, 50, "sf"}})},
    {"a client that wants fast ticks keeps 10 ms",
     {{eRestAct::wantTicks, 10, kNone, true, false, 10, "f"},
      {kNone, 10, kNone, true, false, 10, "f"},
      {kNone, 10, kNone, true, false, 10, "f"},
      {kNone, 10, kNone, true, false, 10, "f"},
      {kNone, 10, kNone, true, false, 10, "sf"}}},
    {"no rest when the slow tick is the next 10 ms tick anyway",
     {{eRestAct::quiet, 20, kNone, true, false, 10, "f"},
      {kNone, 10, kNone, true, false, 10, "f"},
      {kNone, 15, kNone, true, false, 10, "f"},
      {kNone, 10, kNone, true, true, 45, "sf"}}},
    {"a wake outside a tick returns to 10 ms at once and the quiet count starts again",
     Rested({{eRestAct::wake, 0, kNone, true, false, 10, ""},
             {kNone, 10, kNone, true, false, 10, "f"},
             {kNone, 10, kNone, true, false, 10, "sf"},
             {kNone, 10, kNone, true, true, 40, "f"}})},
    {"a command outside a tick wakes",
     Rested({{eRestAct::command, 0, kNone, true, false, 10, ""}})},
    {"a command inside a tick does not hold the timer awake by itself",
     Rested({{kNone, 20, eRestAct::command, true, true, 50, "sf"}})},
    {"a wake inside a rest tick returns to 10 ms",
     Rested({{kNone, 20, eRestAct::wake, true, false, 10, "sf"}})},
    {"a wish for fast ticks is seen at the next rest tick",
     Rested({{eRestAct::wantTicks, 20, kNone, true, false, 10, "sf"},
             {kNone, 10, kNone, true, false, 10, "f"}})},
    {"a client with a fast tick switched on wakes, one without does not",
     Rested({{eRestAct::startSlowOnly, 0, kNone, true, true, 20, ""},
             {eRestAct::startFast, 0, kNone, true, false, 10, ""}})},
    {"stopped inside a rest tick it stays stopped, and a wake leaves it so",
     Rested({{kNone, 20, eRestAct::ownerStop, false, false, 0, "sf"},
             {eRestAct::wake, 0, kNone, false, false, 0, ""},
             {eRestAct::command, 0, kNone, false, false, 0, ""},
             {eRestAct::ownerStart, 0, kNone, true, false, 10, ""},
             {kNone, 10, kNone, true, false, 10, "f"}})},
    {"stopped outside a tick it stays stopped until its owner starts it",
     Rested({{eRestAct::ownerStop, 0, kNone, false, false, 0, ""},
             {eRestAct::wake, 0, kNone, false, false, 0, ""},
             {eRestAct::ownerStart, 0, kNone, true, false, 10, ""}})},
    {"stopped and started again inside a rest tick it goes on at 10 ms",
     Rested({{kNone, 20, eRestAct::ownerRestart, true, false, 10, "sf"}})},
};

class GlobalTimerRest : public bustest::BusTest {
 protected:
  void SetUp() override {
    fakeNowUs = 1'000'000'000;
    cGlobalTimerHelper::SetClock(&FakeClock);
  }
  void TearDown() override {
    cGlobalTimerHelper::Instance()->Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
    cGlobalTimerHelper::SetClock(nullptr);
  }
  std::vector<std::string> journal;
};

// A client that, once its empty fast tick has been seen, is known to need only slow ticks.
struct cSlowOnlyClient : cGlobalTimer {
  void OnSlowTick() override {}
};

// A client with a fast tick that starts disabled.
struct cFastClient : cGlobalTimer {
  void OnFastTick() override {}
};

TEST_F(GlobalTimerRest, RestsWhileNoClientWantsFastTicksAndWakesForWork) {
  bustest::RecordingProcessor& listener = Make("listener", {ch_Sync});
  for (const RestCase& c : kRestCases) {
    SCOPED_TRACE(c.name);
    cSlowOnlyClient slowOnly;
    slowOnly.Start(50);
    cGlobalTimerHelper& timer = *cGlobalTimerHelper::Instance();
    timer.TickClients(true);  // its empty fast tick is now known
    slowOnly.Stop();
    cFastClient fast;
    cProbe probe("A", journal);
    timer.Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
    cGlobalTimerHelper::SetClock(&FakeClock);  // stopwatch at 0
    std::function<void(eRestAct)> act = [&](eRestAct what) {
      switch (what) {
        case eRestAct::none: break;
        case eRestAct::wake: cGlobalTimerHelper::Wake(); break;
        case eRestAct::command: listener.PostCommand(std::make_unique<cCommand>(ch_Sync, "NewSync"), false, true); break;
        case eRestAct::wantTicks: probe.wants = true; break;
        case eRestAct::quiet: probe.wants = false; break;
        case eRestAct::startFast: fast.Start(50); break;
        case eRestAct::startSlowOnly: slowOnly.Start(50); break;
        case eRestAct::ownerStop: timer.Stop(); break;
        case eRestAct::ownerStart: timer.Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS); break;
        case eRestAct::ownerRestart:
          act(eRestAct::ownerStop);
          act(eRestAct::ownerStart);
          break;
      }
    };
    int index = 0;
    for (const RestStep& step : c.steps) {
      SCOPED_TRACE("step " + std::to_string(index++));
      act(step.outside);
      journal.clear();
      if (step.afterMs > 0) {
        probe.action = [&] {
          if (journal.back() == "fA") act(step.inside);
        };
        fakeNowUs += std::int64_t{step.afterMs} * 1000;
        timer.Notify();
        probe.action = nullptr;
      }
      std::string walks;
      for (const std::string& tick : journal) walks += tick.substr(0, 1);
      EXPECT_EQ(walks, step.walks);
      EXPECT_EQ(timer.IsRunning(), step.running);
      EXPECT_EQ(timer.IsResting(), step.resting);
      if (step.running) EXPECT_EQ(timer.GetInterval(), step.intervalMs);
    }
  }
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

// The engine's run states as one table of transitions, the statement loop's budget per tick, and the timing
// of delays, contdelays, "at" times and timed waits against a clock set by hand.
#include <gmock/gmock.h>

#include <cstdlib>
#include <sstream>

#include "tests/engine/run/enginefixture.h"
#include "tests/support/testsupport.h"

namespace runstates_test {

using namespace enginetest;
using ::testing::ElementsAreArray;

// Each statement finishes within its tick, so after one step exactly one is left. A print shows up
// in the recorder as event 4 with its text.
const char* const kTwoPrints = "print \"a\"\nprint \"b\"\n";
// The print after the delay keeps the program from ending together with it, so the state after the
// deadline is Running and not Idle.
const char* const kDelay = "delay 60\nprint \"b\"\n";
// Waits until a global number named "g" exists; the action "set:g" supplies it.
const char* const kWait = "Test.WaitNumber \"g\"\nprint \"b\"\n";

class RunStates : public EngineTest {
 protected:
  // Space-separated: run, step, pause, stop, tick, +N (the clock N ms on), set:NAME (a global number),
  // waitms:N (a timed wait as the time switch sends it), load-missing.
  void Do(const std::string& actions) {
    std::istringstream words(actions);
    std::string a;
    // The words act strictly from left to right, and an empty string does nothing, which rows
    // without a setup rely on.
    while (words >> a) {
      if (a == "run") engine->Run();
      else if (a == "step") engine->Step();
      else if (a == "pause") engine->Pause();
      else if (a == "stop") engine->Stop();
      else if (a == "tick") Tick();
      else if (a[0] == '+') clock.now += std::stoll(a.substr(1));
      else if (a.rfind("set:", 0) == 0) GlobalNumbers()[wxString(a.substr(4))] = cNumber(1, 0);
      else if (a.rfind("waitms:", 0) == 0) {
        // Handed to the engine directly and not through a statement, so the wait begins between
        // two ticks, without a program line having run.
        cBatchInteractionSingleParameterNoReturn<unsigned int> wait(cBatchInteraction::waitMs,
                                                                    unsigned(std::stoul(a.substr(7))));
        engine->OnBatchInteraction(wait);
      } else if (a == "load-missing") engine->LoadFile("missing.qvb", qvtest::TestHome() + "/missing.qvb");
      else ADD_FAILURE() << "unknown action " << a;
    }
  }
};

// setup brings the engine into the state from, and its events are thrown away. Only what trigger
// causes is compared with to, timerOn and events.
struct Transition {
  const char* name;
  const char* source;
  const char* setup;
  const char* trigger;
  const char* from;
  const char* to;
  bool timerOn;
  std::vector<std::string> events;  // during the trigger, the owners' calls among them
};

TEST_F(RunStates, TransitionsFollowTheTable) {
  // The text of event 8 is the whole seconds left plus one. "delay 60" therefore begins with
  // 01:01, "contdelay 5" with 00:06 and a wait of 1500 ms with 00:02; one millisecond before the
  // deadline it is 00:01. An "8" without text comes when the delay is over or the program stops.
  const Transition rows[] = {
      {"constructor", kTwoPrints, "", "", "Idle", "Idle", false, {}},
      {"run compiles and reports at the first tick", kTwoPrints, "", "run", "Idle", "Running", true, {}},
      {"step compiles and runs one statement", kTwoPrints, "", "step", "Idle", "Paused", false, {"4:a", "0"}},
      {"run from paused", kTwoPrints, "step", "run", "Paused", "Running", true, {"0"}},
      {"pause while running", kTwoPrints, "run", "pause", "Running", "Paused", false, {"0"}},
      {"pause statement", "stop\nprint \"b\"\n", "run", "tick", "Running", "Paused", false, {"0"}},
      {"delay statement", kDelay, "run", "tick", "Running", "Delaying", true, {"8:01:01", "0"}},
      {"contdelay statement", "contdelay 5\nprint \"b\"\n", "run", "tick", "Running", "Delaying", true,
       {"8:00:06", "0"}},
      {"timed wait", kTwoPrints, "run", "waitms:1500", "Running", "Delaying", true, {"8:00:02"}},
      {"wait command", kWait, "run", "tick", "Running", "Waiting", true, {"0"}},
      {"halt while running stops", "end\nprint \"b\"\n", "run", "tick", "Running", "Idle", false,
       {"8", "0", "halted"}},
      {"halt stepped while paused stops", "print \"a\"\nend\nprint \"b\"\n", "step", "step", "Paused", "Idle", false,
       {"8", "0", "halted"}},
      {"a failing statement", "Test.Fail\nprint \"b\"\n", "run", "tick", "Running", "Failed", false,
       {"3:Unknown Error", "0"}},
      {"failed is left only by stop", "Test.Fail\n", "run tick", "run step pause tick", "Failed", "Failed", false, {}},
      {"stop leaves failed", "Test.Fail\n", "run tick", "stop", "Failed", "Idle", false, {"8", "0", "halted"}},
      {"deadline reached", kDelay, "run tick +60000", "tick", "Delaying", "Running", true, {"8", "0"}},
      {"deadline not yet reached", kDelay, "run tick +59999", "tick", "Delaying", "Delaying", true, {"8:00:01"}},
      {"step ends the delay", kDelay, "run tick", "step", "Delaying", "Running", true, {"8", "0"}},
      {"pause while delaying", kDelay, "run tick", "pause", "Delaying", "PausedInDelay", false, {"0"}},
      {"run from paused in delay", kDelay, "run tick pause", "run", "PausedInDelay", "Delaying", true,
       {"8:01:01", "0"}},
      {"step from paused in delay", kDelay, "run tick pause", "step", "PausedInDelay", "Paused", false, {"8", "0"}},
      {"the awaited global appears", kWait, "run tick set:g", "tick", "Waiting", "Running", true, {"0"}},
      {"another global does not end the wait", kWait, "run tick set:h", "tick", "Waiting", "Waiting", true, {}},
      {"pause while waiting does nothing", kWait, "run tick", "pause", "Waiting", "Waiting", true, {}},
      {"stop ends the wait", kWait, "run tick", "stop", "Waiting", "Idle", false, {"8", "0", "halted"}},
      {"a stepped wait keeps its line and ticks", kWait, "", "step", "Idle", "Waiting", true, {"0"}},
      {"a stepped wait ends paused", kWait, "step set:g", "tick", "Waiting", "Paused", false, {"0"}},
      {"stop ends a stepped wait", kWait, "step", "stop", "Waiting", "Idle", false, {"8", "0", "halted"}},
      {"the last statement stops", "print \"a\"\n", "run", "tick", "Running", "Idle", false,
       {"4:a", "8", "0", "halted"}},
      {"a missing file", kTwoPrints, "", "load-missing", "Idle", "LoadFailed", false,
       {"13:0", "8", "1", "3:Failed to open file missing.qvb"}},
      {"run and step do nothing after a failed load", kTwoPrints, "load-missing", "run step pause tick",
       "LoadFailed", "LoadFailed", false, {}},
      {"stop leaves a failed load", kTwoPrints, "load-missing", "stop", "LoadFailed", "Idle", false,
       {"8", "0", "halted"}},
      {"an empty program does not run", "// nothing\n\n", "", "run step tick", "Idle", "Idle", false, {}},
  };
  for (const Transition& row : rows) {
    SCOPED_TRACE(row.name);
    // The global numbers outlive an engine. A "g" left by an earlier row would end the next wait
    // for it at once.
    GlobalNumbers().clear();
    NewEngine(row.source);
    Do(row.setup);
    EXPECT_EQ(State(), row.from);
    // Empties the recorder, so that the events of the setup do not count towards the trigger.
    recorder.Take();
    Do(row.trigger);
    EXPECT_EQ(State(), row.to);
    EXPECT_EQ(engine->IsEnabled(), row.timerOn);
    // The match is exact in order and number, so a row with an empty list demands that the trigger
    // causes no event at all.
    EXPECT_THAT(recorder.Take(), ElementsAreArray(row.events));
  }
}

TEST_F(RunStates, StepRunsOneStatementAndKeepsTheTimerOff) {
  NewEngine("$a = 1\n$b = 2\n$c = 3\n");
  engine->Step();
  EXPECT_EQ(State(), "Paused");
  // The current line counts from 1 and names the statement that comes next, not the one that has
  // just run.
  EXPECT_EQ(engine->GetCurrentLine(), 2);
  EXPECT_EQ(Var("a"), "1");
  // The second assignment has not run yet; a variable without an assignment so far reads as 0.
  EXPECT_EQ(Var("b"), "0");
  EXPECT_FALSE(engine->IsEnabled());
}

TEST_F(RunStates, AStepIntoAWaitGoesOnFromTheLineAfterIt) {
  GlobalNumbers().clear();
  NewEngine(std::string(kWait) + "print \"c\"\n");
  engine->Step();
  EXPECT_EQ(engine->GetCurrentLine(), 1);
  GlobalNumbers()["g"] = cNumber(1, 0);
  Tick();
  EXPECT_EQ(engine->GetCurrentLine(), 2);
  recorder.Take();
  engine->Step();
  EXPECT_THAT(recorder.Take(), ElementsAreArray({"4:b", "0"}));
  EXPECT_EQ(engine->GetCurrentLine(), 3);
}

TEST_F(RunStates, ProgramErrorsArePostedAndForwardedWithoutChangingTheState) {
  bustest::BusTest::Make("warnings", {}, cc_Warning);
  // The print after the error keeps the program from ending in this tick, so that a state changed
  // by the error could be told from a normal end.
  NewEngine("Test.Error \"boom\"\nprint \"b\"\n");
  engine->Run();
  Tick();
  EXPECT_EQ(State(), "Running");
  EXPECT_THAT(log, ::testing::Contains(::testing::HasSubstr("AddError:boom")));
  EXPECT_THAT(recorder.Take(), ElementsAreArray({"12:boom", "0"}));
}

TEST_F(RunStates, UserInteractionsReachTheOwnersWithTheTimerOff) {
  // Without rapid execution each tick runs one statement, so three ticks ask all three questions.
  // Each "ask" entry carries the timer's state at the moment of the question.
  NewEngine("input YN $yes \"sure?\"\ninput $v [0]-[10] \"value\"\ninput OK \"done\"\n");
  engine->Run();
  Tick(3);
  EXPECT_THAT(recorder.Take(), ::testing::IsSupersetOf({"ask 1 timer off", "ask 2 timer off", "ask 0 timer off"}));
  // The answers were stored before the program went on.
  NewEngine("input YN $yes \"sure?\"\ninput $v [0]-[10] \"value\"\ndelay 1\n");
  engine->Run();
  Tick(3);
  // The recorder's answers must be in the variables by now. The delay in the last line keeps the
  // program alive, so that they can still be read.
  EXPECT_EQ(Var("yes"), "1");
  EXPECT_EQ(Var("v"), "4.25");
  // The timer was off only during the questions; the delay needs it on again.
  EXPECT_TRUE(engine->IsEnabled());
  // Stepped while paused, the question is still asked, and the timer stays off afterwards.
  NewEngine("print \"a\"\ninput OK \"done\"\n");
  engine->Step();
  // Drops the events of the print, so that the question found below belongs to the second step.
  recorder.Take();
  engine->Step();
  EXPECT_THAT(recorder.Take(), ::testing::Contains("ask 0 timer off"));
  EXPECT_FALSE(engine->IsEnabled());
}

TEST_F(RunStates, TimingStatementsStepWhilePausedAreIgnored) {
  const char* const programs[] = {"print \"a\"\ndelay 60\nprint \"b\"\n", "print \"a\"\nstop\nprint \"b\"\n",
                                  "print \"a\"\nat 100\nprint \"b\"\n"};
  for (const char* program : programs) {
    SCOPED_TRACE(program);
    NewEngine(program);
    engine->Step();
    engine->Step();
    EXPECT_EQ(State(), "Paused");
    EXPECT_EQ(engine->GetCurrentLine(), 3);
  }
}

TEST_F(RunStates, ListenerTableHoldsTwoHundredAndRemovalLeavesAGap) {
  NewEngine(kTwoPrints);
  // With the recorder in the first of the 200 entries, more[0] to more[198] take the other 199,
  // and more[199] and more[200] find no room. Removing more[5] leaves a hole that does not count
  // as room, so adding it again has no effect.
  std::vector<Recorder> more(201);
  for (Recorder& r : more) engine->AddEventListener(&r);  // the recorder took the first entry
  engine->RemoveEventListener(&more[5]);
  engine->AddEventListener(&more[5]);  // the freed entry is not reused and the table is full
  engine->Step();
  EXPECT_FALSE(recorder.events.empty());
  EXPECT_FALSE(more[198].events.empty());
  EXPECT_TRUE(more[199].events.empty());
  EXPECT_TRUE(more[5].events.empty());
}

TEST_F(RunStates, CloseTellsTheListenersAndDeletesTheEngine) {
  NewEngine(kTwoPrints);
  engine->Run();
  // Close deletes the engine, so the fixture must give up its ownership first; otherwise the
  // engine would be deleted twice. The events are those of a stop, followed by "2" as the last
  // one.
  engine.release()->Close();
  EXPECT_THAT(recorder.Take(), ElementsAreArray({"8", "0", "halted", "2"}));
}

TEST_F(RunStates, ReleasedResourcesTakeDownEveryWindowByItsKind) {
  struct Window : cBatchWindowBase {
    void VariableChanged(const wxString& name, const wxString& value) override {
      seen.push_back((name + "=" + value).utf8_string());
    }
    std::vector<std::string> seen;
  };
  // Notes which take-down call arrives for which window, so that both the order and the match of
  // kind and call can be checked.
  struct Host : cBatchWindowHost {
    void DestroyFrame(cBatchWindowBase* w) override { log.push_back("destroy " + Name(w)); }
    void RemovePage(cBatchWindowBase* w) override { log.push_back("remove " + Name(w)); }
    void ForgetWebWindow(cBatchWindowBase* w) override { log.push_back("forget " + Name(w)); }
    // Anything that is neither the frame nor the tab counts as the web window, so both pointers
    // must be set before the engine takes windows down.
    std::string Name(cBatchWindowBase* w) { return w == frame ? "frame" : w == tab ? "tab" : "web"; }
    cBatchWindowBase* frame = nullptr;
    cBatchWindowBase* tab = nullptr;
    std::vector<std::string> log;
  };
  Window frame, tab, web;
  Host host;
  host.frame = &frame;
  host.tab = &tab;
  NewEngine("$x = 5\nprint \"a\"\n");
  engine->SetWindowHost(&host);
  // Run comes before the windows and the tick after them, so the assignment of $x happens while
  // all levels stand and is told to each window.
  engine->Run();
  EXPECT_TRUE(engine->PushWindow({&frame, eBatchWindowKind::Frame}));
  EXPECT_TRUE(engine->PushWindow({&tab, eBatchWindowKind::NotebookTab}));
  EXPECT_TRUE(engine->PushWindow({&web, eBatchWindowKind::WebWindow}));
  // Frame, tab and web fill three levels, and i from 3 to 9 adds seven more, which makes ten. The
  // next push must return false. The same window may stand on several levels.
  for (int i = 3; i < 10; ++i) EXPECT_TRUE(engine->PushWindow({&web, eBatchWindowKind::WebWindow}));
  EXPECT_FALSE(engine->PushWindow({&web, eBatchWindowKind::WebWindow}));
  // Gives the engine a buffer to release, so that the empty map at the end of the program says
  // something.
  engine->Buffers()["b"] = {{cNumber(1, 0)}};
  Tick();
  EXPECT_THAT(frame.seen, ElementsAreArray({"x=5"}));
  EXPECT_THAT(web.seen, ::testing::Each("x=5"));
  Tick();  // the end of the program
  EXPECT_EQ(engine->WindowCount(), 0u);
  EXPECT_TRUE(engine->Buffers().empty());
  // One entry for each level and not for each window: web stands on eight levels and is forgotten
  // eight times. The order runs from the bottom level up.
  ASSERT_EQ(host.log.size(), 10u);
  EXPECT_EQ(host.log[0], "destroy frame");
  EXPECT_EQ(host.log[1], "remove tab");
  EXPECT_EQ(host.log[2], "forget web");
}

TEST_F(RunStates, DriverWaitEndsWhenItsQueueIsEmpty) {
  // The engine takes ownership of the driver, so its state lives in variables of the test, reached
  // through pointers. The test can then change and read them without touching the driver, and they
  // must outlive the engine's use of it.
  struct Driver : cQueuedDriver {
    bool IsIdle() const override { return *idle; }
    void Abandon() override { ++*abandoned; }
    bool* idle;
    int* abandoned;
  };
  bool idle = false;
  int abandoned = 0;
  NewEngine("Test.WaitDriver\nprint \"b\"\nTest.WaitDriver\nprint \"c\"\n");
  engine->Run();
  auto driver = std::make_unique<Driver>();
  driver->idle = &idle;
  driver->abandoned = &abandoned;
  engine->SetDriver(std::move(driver));
  // The first tick begins the wait, the second finds the driver still busy and must stay in it.
  Tick(2);
  EXPECT_EQ(State(), "Waiting");
  idle = true;
  Tick();
  EXPECT_EQ(State(), "Running");
  // A wait that ends because the queue ran empty must not abandon the driver.
  EXPECT_EQ(abandoned, 0);
  // The user's stop ends a wait that the driver would never end by itself.
  idle = false;
  // These ticks print "b", begin the second wait and find the driver busy again.
  Tick(3);
  EXPECT_EQ(State(), "Waiting");
  engine->Stop();
  EXPECT_EQ(State(), "Idle");
  // Stop during the wait calls Abandon exactly once, as the counter was still 0 before it.
  EXPECT_EQ(abandoned, 1);
  EXPECT_NE(engine->Driver(), nullptr);  // the driver stays open after a stop
}

// The tick's budget: one statement, ten with rapid execution, never two in a row that begin on one line, and
// nothing once the stopwatch shows more than 4 ms.
class TickBudget : public EngineTest {};

TEST_F(TickBudget, RapidExecutionRunsTenStatementsAndAlternatesALoop) {
  struct Row {
    const char* name;
    bool rapid;
    int ticks;
    const char* variable;
    const char* expected;
  };
  // $k is the eleventh statement, one more than a rapid tick allows. The delay keeps the program
  // from ending, so that its variables can be read afterwards.
  const std::string tenLines = "$a = 1\n$b = 1\n$c = 1\n$d = 1\n$e = 1\n$f = 1\n$g = 1\n$h = 1\n$i = 1\n$j = 1\n$k = 1\ndelay 100\n";
  // Of ten statements the first sets $n and the second enters the loop. After that inc and the
  // loop's closing line take turns, so inc is the third, fifth, seventh and ninth, and $n ends at
  // 4.
  const char* const loop = "$n = 0\nwhile 1\ninc $n\nwend\n";
  const struct {
    Row row;
    std::string source;
  } cases[] = {
      {{"without rapid execution one statement a tick", false, 1, "b", "0"}, tenLines},
      {{"ten statements in one tick", true, 1, "j", "1"}, tenLines},
      {{"the eleventh waits for the next tick", true, 1, "k", "0"}, tenLines},
      {{"the next tick runs it", true, 2, "k", "1"}, tenLines},
      {{"a two-line loop runs its lines alternately", true, 1, "n", "4"}, loop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row.name);
    NewEngine(c.source);
    engine->Run();
    // Must follow Run, because the compile in Run clears rapid execution.
    engine->SetRapidExecution(c.row.rapid);
    Tick(c.row.ticks);
    EXPECT_EQ(Var(c.row.variable), c.row.expected);
  }
}

TEST_F(TickBudget, StatementsOfOneLineRunOncePerTick) {
  int reads = 0;
  // The clock returns its own number of reads. These few microseconds stay far below the limit, so
  // the stopwatch does not end the tick, and the count tells how far the statement loop got.
  cBatchEngine::SetStopwatchClock([&reads] { return ++reads; });
  // "until 0" jumps back to the statement after the do, which is the until line itself. From the
  // second tick on, the next statement therefore begins on the line just run, and the tick must
  // end there.
  NewEngine("do\nuntil 0\n");
  engine->Run();
  engine->SetRapidExecution(true);
  Tick();  // the do line, then the until line
  reads = 0;
  Tick();
  // The start, the until line, and the check that finds the same line again.
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(engine->GetCurrentLine(), 2);
}

TEST_F(TickBudget, TheStopwatchEndsTheTickAfterFourMilliseconds) {
  struct Row {
    int64_t elapsedAfterThird;
    const char* fourth;
  };
  // The elapsed microseconds are cut to whole milliseconds: 4999 gives 4, which is not more than
  // 4, so the fourth statement runs; 5000 gives 5 and ends the tick.
  const Row rows[] = {{4999, "1"}, {5000, "0"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.elapsedAfterThird);
    // Reads one to four are the start and the checks before $a, $b and $c, all at time 0. The
    // fifth, before $d, is the first to return the row's time.
    int reads = 0;
    // Read once at the start and once before each statement.
    cBatchEngine::SetStopwatchClock([&reads, &row] { return ++reads > 4 ? row.elapsedAfterThird : 0; });
    NewEngine("$a = 1\n$b = 1\n$c = 1\n$d = 1\n$e = 1\ndelay 100\n");
    engine->Run();
    engine->SetRapidExecution(true);
    Tick();
    EXPECT_EQ(Var("c"), "1");
    EXPECT_EQ(Var("d"), row.fourth);
  }
}

TEST_F(TickBudget, AListenerThatStopsDuringABroadcastEndsTheLoop) {
  NewEngine("print \"a\"\nprint \"b\"\nprint \"c\"\n");
  // Stops the engine from inside the broadcast of the print, while the statement loop is still
  // running.
  recorder.onEvent = [this](cBatchEvent& event) {
    if (event.code == cEngineEvent::output) engine->Stop();
  };
  engine->Run();
  // With rapid execution the loop would go on to the other prints in the same tick, so only the
  // stop can hold them back.
  engine->SetRapidExecution(true);
  Tick();
  EXPECT_EQ(State(), "Idle");
  // The stop reports "8", "0" and "halted" within the broadcast of "4:a". The last "0" comes from
  // the loop as it winds up afterwards.
  EXPECT_THAT(recorder.Take(), ElementsAreArray({"4:a", "8", "0", "halted", "0"}));
  Tick();
  EXPECT_TRUE(recorder.Take().empty());
}

TEST_F(TickBudget, CompileClearsRapidExecution) {
  NewEngine(kTwoPrints);
  // Set before the first Run, which still has to compile the program and clears the setting in
  // doing so.
  engine->SetRapidExecution(true);
  engine->Run();
  EXPECT_FALSE(engine->IsRapidExecution());
}

// When a timing statement lets the program go on: the clock is moved to one millisecond before the expected
// moment (still delaying) and then to it (running).
class Timing : public EngineTest {
 protected:
  // Measures from the clock as it stands at the call. Both moments are set from start and not
  // added up, so the early look does not lengthen the wait. A wait of 0 has no earlier moment, so
  // only the tick at once is checked.
  void ExpectEndsAfter(int64_t ms) {
    const int64_t start = clock.now;
    if (ms > 0) {
      clock.now = start + ms - 1;
      Tick();
      EXPECT_EQ(State(), "Delaying") << "at " << ms - 1 << " ms";
    }
    clock.now = start + ms;
    Tick();
    // Asks only that the delay is over, whatever state follows it.
    EXPECT_NE(State(), "Delaying") << "at " << ms << " ms";
  }
};

// The clock stands at second 80000 of the day. "at 80060" is 60 s away; 10 s of running and 20 s
// of pause leave 30 s, as its deadline stays fixed. "delay 60" stops counting during the pause and
// keeps 50 s. A contdelay counts from the last deadline: 3 s after it 7 of 10 s remain, 12 s after
// it none.
TEST_F(Timing, DelaysAndPausesEndWhenTheTableSays) {
  struct Row {
    const char* name;
    const char* source;
    const char* before;  // between the timing statement and the measured wait
    int64_t waitMs;      // from the clock after "before"
  };
  // The clock starts at 22:13:20 UTC.
  const Row rows[] = {
      {"delay of 1.5 seconds", "delay 1.5\nprint \"b\"\n", "", 1500},
      // 7 / 10 / 10 / 10 * 1000 is 6.999... in floating point: the cut toward zero makes it 6.
      {"the fraction of a millisecond is cut off, not rounded", "delay 0.007\nprint \"b\"\n", "", 6},
      {"negative delay ends at the next tick", "delay -5\nprint \"b\"\n", "", 0},
      {"60 s delay paused for 20 s ends 20 s later", "delay 60\nprint \"b\"\n", "+10000 pause +20000 run", 50000},
      {"\"at\" paused for 20 s keeps its deadline", "at 80060\nprint \"b\"\n", "+10000 pause +20000 run", 30000},
      {"timed wait paused for 20 s keeps its deadline", "print \"a\"\nprint \"b\"\nprint \"c\"\n",
       "waitms:60000 +10000 pause +20000 run", 30000},
      {"first contdelay after a compile is a delay", "contdelay 10\nprint \"b\"\n", "", 10000},
      {"contdelay 3 s after the last deadline ends 7 s later", "delay 1\ncontdelay 10\nprint \"b\"\n",
       "+1000 tick +3000 tick", 7000},
      {"contdelay 12 s after the last deadline ends at once", "delay 1\ncontdelay 10\nprint \"b\"\n",
       "+1000 tick +12000 tick", 0},
      {"\"at\" of the current second waits a whole day", "at 80000\nprint \"b\"\n", "", 86400000},
      {"\"at\" one second later waits a second", "at 80001\nprint \"b\"\n", "", 1000},
      {"\"at\" 25 hours is 1 o'clock", "at 90000\nprint \"b\"\n", "", 86400000 - 80000000 + 3600000},
  };
  // The "at" rows depend on the local time of day, so the zone is fixed to make them hold on any
  // machine.
  setenv("TZ", "UTC", 1);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row moves the clock, so it is set back to the same instant before the next engine is
    // made.
    clock.now = 1'700'000'000'000;
    NewEngine(row.source);
    engine->Run();
    // This tick runs the first statement, which is the timing statement in all rows but the timed
    // wait, where it is a print.
    Tick();
    std::istringstream words(row.before);
    std::string a;
    while (words >> a) {
      if (a == "pause") engine->Pause();
      else if (a == "run") engine->Run();
      else if (a == "tick") Tick();
      else if (a[0] == '+') clock.now += std::stoll(a.substr(1));
      else {
        // Any word not matched above is taken as "waitms:N"; the seven characters of the prefix
        // are cut off to get N.
        cBatchInteractionSingleParameterNoReturn<unsigned int> wait(cBatchInteraction::waitMs,
                                                                    unsigned(std::stoul(a.substr(7))));
        engine->OnBatchInteraction(wait);
      }
    }
    ExpectEndsAfter(row.waitMs);
  }
  unsetenv("TZ");
}

// On a timer that rests while nothing runs: Run wakes it, every tick of the run comes 10 ms after the last, so
// "delay 0.007" ends on the tick after the one that started it, as on a timer that never rests, and the ended
// program lets the timer rest again.
TEST_F(Timing, RunWakesARestingTimerAndEveryTickOfTheRunComesAfterTenMilliseconds) {
  // Static, because the lambda for SetClock uses it without a capture. The assignment below sets
  // it back to 0 when the test runs again in the same process.
  static int64_t timerUs = 0;
  timerUs = 0;
  cGlobalTimerHelper::SetClock([] { return timerUs; });
  NewEngine("delay 0.007\nprint \"b\"\n");
  cGlobalTimerHelper& timer = *cGlobalTimerHelper::Instance();
  timer.Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
  // Plays one event of the real timer: both clocks, one in microseconds and one in milliseconds,
  // move on by the interval now set, before Notify passes the tick on.
  auto event = [&] {
    const int ms = timer.GetInterval();
    timerUs += int64_t{ms} * 1000;
    clock.now += ms;
    timer.Notify();
  };
  // Nothing runs yet, so this many quiet ticks send the timer to rest. The test needs it resting
  // to see Run wake it.
  for (int i = 0; i < cGlobalTimerHelper::quietTicksBeforeRest; ++i) event();
  ASSERT_TRUE(timer.IsResting());
  engine->Run();
  EXPECT_FALSE(timer.IsResting());
  std::vector<std::string> states;
  std::vector<int> intervals;
  // The limit of ten ends the loop even if the program never gets back to Idle.
  while (State() != "Idle" && states.size() < 10) {
    // Read before the event, because the tick itself may change the interval, for instance when
    // the timer goes to rest.
    intervals.push_back(timer.GetInterval());
    event();
    states.push_back(State());
  }
  // The first tick runs the delay. The next comes 10 ms later, past the 6 ms deadline, and returns
  // to Running. The third prints "b" and ends the program.
  EXPECT_THAT(states, ElementsAreArray({"Delaying", "Running", "Idle"}));
  EXPECT_THAT(intervals, ElementsAreArray({10, 10, 10}));
  for (int i = 0; i < cGlobalTimerHelper::quietTicksBeforeRest; ++i) event();
  EXPECT_TRUE(timer.IsResting());
  // The timer is shared by the whole process, so its own clock and its normal period are put back
  // for the tests that follow.
  cGlobalTimerHelper::SetClock(nullptr);
  timer.Start(cGlobalTimerHelper::periodMs, wxTIMER_CONTINUOUS);
}

TEST_F(Timing, DelayTextShowsTheWholeSecondsLeftPlusOne) {
  struct Row {
    int64_t msLeft;
    const char* text;
  };
  // 89999 ms are 89 whole seconds, plus one is 90, shown as 01:30. 3725400 ms give 3726 s, or
  // 1:02:06. The hours appear only from 3600 s on, so 3599000 ms already show 1:00:00.
  const Row rows[] = {{89999, "01:30"}, {3725400, "1:02:06"}, {0, "00:01"}, {3599000, "1:00:00"}, {59999, "01:00"}};
  for (const Row& row : rows) EXPECT_EQ(DelayText(uint64_t(row.msLeft) / 1000), row.text) << row.msLeft;
  // The engine shows it again only when the whole seconds change.
  NewEngine("delay 90\nprint \"b\"\n");
  engine->Run();
  Tick();
  EXPECT_THAT(recorder.Take(), ElementsAreArray({"8:01:31", "0"}));
  // 89999 ms are left now, so the whole seconds drop from 90 to 89 and a new text is due.
  clock.now += 1;
  Tick();
  EXPECT_THAT(recorder.Take(), ElementsAreArray({"8:01:30"}));
  // 89001 ms are left, still 89 whole seconds, so nothing may be sent.
  clock.now += 998;
  Tick();
  EXPECT_TRUE(recorder.Take().empty());
  NewEngine("delay 3725.4\nprint \"b\"\n");
  engine->Run();
  Tick();
  // Of 3725400 ms, 3724799 are left after these 601 ms. That is 3724 whole seconds, plus one 3725,
  // shown as 1:02:05.
  clock.now += 1000 - 400 + 1;
  Tick();
  EXPECT_THAT(recorder.Take(), ElementsAreArray({"8:1:02:06", "0", "8:1:02:05"}));
}

// The local time of day of fixed instants comes from python3's zoneinfo; the expected wait follows the
// engine's rule on that time of day, an hour off on a day whose clock changes.
TEST_F(Timing, AtWaitsFromTheLocalTimeOfDay) {
  qvtest::ProcessResult reference = qvtest::RunPython("tests/engine/run/at_reference.py");
  ASSERT_EQ(reference.status, 0);
  std::istringstream rows(reference.out);
  std::string zone;
  int64_t instant = 0, target = 0, wait = 0;
  int count = 0;
  // Each row holds four fields separated by blanks: the zone's name, the instant in milliseconds,
  // the second of the day for "at", and the expected wait in milliseconds.
  while (rows >> zone >> instant >> target >> wait) {
    SCOPED_TRACE(zone + " " + std::to_string(instant) + " at " + std::to_string(target));
    // The zone must be in place before the tick that runs the "at" statement, as that is when the
    // local time of day is taken.
    setenv("TZ", zone.c_str(), 1);
    clock.now = instant;
    NewEngine("at " + std::to_string(target) + "\nprint \"b\"\n");
    engine->Run();
    Tick();
    ExpectEndsAfter(wait);
    ++count;
  }
  unsetenv("TZ");
  // Without a single row the loop would check nothing and the test would still pass.
  EXPECT_GT(count, 0);
}

}  // namespace runstates_test

// The built-in variables with a fixed clock: calendar against zoneinfo in three zones, the stopwatch, the
// current device and the sun times.
#include "batch/builtins.h"

#include "batch/batchclock.h"
#include "batch/suntimes.h"
#include "batch/variables.h"
#include "tests/core/busfakes.h"
#include "tests/support/referencerows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace builtins_test {

// Reads, assigns and steps the built-in variables by name through a cVariables scope, while the
// tests move the clock by hand and set the time zone. The fixture installs the clock before it
// makes the scope, since the stopwatch starts with the scope, and takes both down in the reverse
// order. What an assignment to CurrentChannel posts ends up in the fixture's log, and its steps in
// the fake collection. Time stands still between two changes of the clock, so exact texts can be
// compared.
class FixedClock : public cBatchClock {
 public:
  int64_t NowMs() const override { return now; }
  int64_t now = 1706706309000;  // 2024-01-31 13:05:09 UTC
};

// Records the steps that CurrentChannel's inc and dec ask of the device collection.
class SteppingCollection : public bustest::FakeDeviceCollection {
 public:
  void SelectAdjacentDevice(bool forward) override { steps.push_back(forward ? "forward" : "backward"); }
  std::vector<std::string> steps;
};

// Sets TZ for one test and puts the old zone back afterwards.
class ZoneGuard {
 public:
  ZoneGuard() {
    // Copied into a string, because a later setenv may invalidate the pointer from getenv. An
    // empty optional means that TZ was not set at all, which differs from an empty TZ.
    if (const char* tz = getenv("TZ")) saved = tz;
  }
  ~ZoneGuard() {
    if (saved) {
      setenv("TZ", saved->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    // Changing the environment alone need not reach the C library's zone data; tzset makes it read
    // TZ again.
    tzset();
  }
  void Set(const std::string& zone) {
    setenv("TZ", zone.c_str(), 1);
    tzset();
  }

 private:
  std::optional<std::string> saved;
};

class BuiltIns : public bustest::BusTest {
 public:
  BuiltIns() {
    SetBatchClock(&clock);
    scope = std::make_unique<cVariables>();
    stepping.Add(2);
    stepping.Add(3);
    stepping.Add(5, true);
    Make("rec", {ch_Info, ch_CCRequest});
  }
  ~BuiltIns() override {
    // The scope goes first, so that it never exists without the fixed clock it was made under.
    scope.reset();
    SetBatchClock(nullptr);
  }
  cNumber Read(const char* name) { return scope->GetNumericValue(cVTVar(name, scope.get())); }
  std::string Text(const char* name) { return Read(name).Format().utf8_string(); }
  void Assign(const char* name, cNumber v) { scope->SetNumericValue(cVTVar(name, scope.get()), v); }
  void Step(const char* name, bool up) { scope->StepValue(cVTVar(name, scope.get()), up); }
  void Declare(const char* name, cNumber v) {
    scope->DeclareVariable(cValuePointer(new cVTVar(name, scope.get())));
    Assign(name, v);
  }

  FixedClock clock;
  SteppingCollection stepping;  // made after the fixture's own collection, so it is the one in use
  ZoneGuard zone;
  std::unique_ptr<cVariables> scope;
};

TEST_F(BuiltIns, CalendarMatchesZoneinfo) {
  const char* names[] = {"NOW", "YEAR", "MONTH", "DAYOFMONTH", "DATE", "DAYOFWEEK"};
  auto rows = qvtest::ReferenceRows("tests/batch/builtins_reference.py");
  // Without a lower bound, an empty reference table would pass without comparing anything.
  ASSERT_GT(rows.size(), 40u);
  for (const auto& row : rows) {
    ASSERT_EQ(row.size(), 10u);
    zone.Set(row[0]);
    clock.now = std::stoll(row[1]);
    std::string where = row[0] + " at " + row[1];
    // Columns 2 to 7 follow the order of names, so DATE as a number is in column 6; its text form
    // is in column 8, checked below.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Text(names[i]), row[2 + i]) << names[i] << ", " << where;
    EXPECT_EQ(scope->GetStringValue("DATE").utf8_string(), row[8]) << where;
    EXPECT_EQ(scope->GetStringValue("TIME").utf8_string(), row[9]) << where;
  }
}

TEST_F(BuiltIns, ReadOnlyNamesIgnoreAssignmentsAndSteps) {
  zone.Set("UTC");
  for (const char* name : {"NOW", "YEAR", "MONTH", "DAYOFMONTH", "DATE", "DAYOFWEEK", "CALCSUNRISE", "CALCSUNSET"}) {
    std::string before = Text(name);
    Assign(name, cNumber(1999, 0));
    Step(name, true);
    Step(name, false);
    EXPECT_EQ(Text(name), before) << name;
  }
  // Ignored means silently: neither the assignments nor the steps may post a warning.
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Text("Year"), "0") << "built-in names are case-sensitive";
  cVTVarCh timerOfDevice("TIMER", scope.get());
  timerOfDevice.SetChannel(cValuePointer(new cVTChannel(2)));
  EXPECT_FALSE(IsBuiltInVariable(timerOfDevice));
  EXPECT_FALSE(IsBuiltInVariable(cVTVar("TIME", scope.get()))) << "TIME is a string built-in only";
}

TEST_F(BuiltIns, Stopwatch) {
  // The moments build on each other, so their order matters; each advances the clock, then
  // assigns, then steps, then reads. TIMER = 2.0005 is 2000.5 ms, kept as 2000. TIMER = -5 puts
  // the start 5000 ms ahead of the clock, and the negative difference has no value until 4999 + 1
  // ms have passed. From 0, 2147483647 ms is the last readable count; another 1 + 2147483648 ms
  // complete 2^32 and read 0 again.
  struct Moment {
    const char* what;
    int64_t advanceMs;
    std::optional<cNumber> assign;
    int stepBy;  // +1 inc, -1 dec, 0 none
    const char* reads;
  } moments[] = {
      {"starts with the scope", 0, {}, 0, "0"},
      {"1.5 s later", 1500, {}, 0, "1.5"},
      {"TIMER = 0", 0, cNumber(0, 0), 0, "0"},
      {"1.5 s after the restart", 1500, {}, 0, "1.5"},
      {"TIMER = 10 reads 10 at once", 0, cNumber(10, 0), 0, "10"},
      {"and counts on", 250, {}, 0, "10.25"},
      {"inc adds one second", 0, {}, +1, "11.25"},
      {"dec takes one away", 0, {}, -1, "10.25"},
      {"TIMER = 2.0005 keeps whole milliseconds", 0, cNumber(20005, 4), 0, "2"},
      {"TIMER = -5 wraps: no value", 0, cNumber(-5, 0), 0, "-"},
      {"still wrapped", 4999, {}, 0, "-"},
      {"counts up from 0 after five seconds", 1, {}, 0, "0"},
      {"the range ends at 2147483.647 s", 2147483647, {}, 0, "2147483.647"},
      {"one millisecond more has no value", 1, {}, 0, "-"},
      {"the 32-bit difference wraps to 0", 4294967296 - 2147483648, {}, 0, "0"},
      {"a value-less assignment changes nothing", 0, cNumber::None(), 0, "0"},
  };
  for (const auto& s : moments) {
    clock.now += s.advanceMs;
    if (s.assign) Assign("TIMER", *s.assign);
    if (s.stepBy != 0) Step("TIMER", s.stepBy > 0);
    EXPECT_EQ(Text("TIMER"), s.reads) << s.what;
  }
  // The local hides the stopwatch, so 99 must go to the local alone; after the pop, TIMER still
  // reads 0.
  scope->PushLocalFrame({"TIMER"});
  Assign("TIMER", cNumber(99, 0));
  EXPECT_EQ(Text("TIMER"), "99") << "a local named TIMER";
  scope->PopLocalFrame();
  EXPECT_EQ(Text("TIMER"), "0");
  scope->Reset();
  clock.now += 3000;
  EXPECT_EQ(Text("TIMER"), "3") << "Reset leaves the stopwatch alone";
}

TEST_F(BuiltIns, CurrentChannel) {
  // The cases run in order on one collection: 2.4 selects device 2, and the refused numbers after
  // it leave that selection, hence the repeated "2". cNumber(25, 1) is 25 with one decimal, 2.5.
  struct Case {
    const char* what;
    cNumber assign;
    const char* reads;
    std::vector<std::string> posts;
  } cases[] = {
      {"2.5 asks for device 3", cNumber(25, 1), "3", {"rec CurrentChannel 25 3"}},
      {"2.4 asks for device 2", cNumber(24, 1), "2", {"rec CurrentChannel 25 2"}},
      {"no device 99", cNumber(99, 0), "2", {"rec Warning 24 AddError:Unknown Device: 99"}},
      {"-2.5 rounds away from zero", cNumber(-25, 1), "2", {"rec Warning 24 AddError:Unknown Device: - 3"}},
      {"device 5 is virtual", cNumber(5, 0), "2", {"rec Warning 24 AddError:Unknown Device: 5"}},
      {"no value", cNumber::None(), "2", {}},
  };
  for (const auto& c : cases) {
    log.clear();
    Assign("CurrentChannel", c.assign);
    EXPECT_EQ(Text("CurrentChannel"), c.reads) << c.what;
    EXPECT_EQ(log, c.posts) << c.what;
  }
  Step("CurrentChannel", true);
  Step("CurrentChannel", false);
  EXPECT_EQ(stepping.steps, (std::vector<std::string>{"forward", "backward"}));
}

TEST_F(BuiltIns, SunTimesFromProgramVariables) {
  // Times are in seconds: 70496 is 19:34:56 and 29839 is 8:17:19. At latitude 80 in June the sun
  // does not set, so there is no sunrise to give. With no position declared, the result must equal
  // that for 0, 0 on day 172, which is 21 June 2025.
  struct Case {
    const char* zone;
    int64_t now;
    std::optional<cNumber> latitude, longitude;
    const char* name;
    std::string reads;
  } cases[] = {
      {"America/Los_Angeles", 1750507200000, cNumber(378, 1), cNumber(-1224, 1), "CALCSUNSET", "70496"},
      {"Europe/Berlin", 1735732800000, cNumber(525, 1), cNumber(134, 1), "CALCSUNRISE", "29839"},
      {"Europe/Berlin", 1750507200000, cNumber(80, 0), cNumber(15, 0), "CALCSUNRISE", "-"},
      {"UTC", 1750507200000, {}, {}, "CALCSUNRISE", std::to_string(SunTimeSeconds(0, 0, 172, 0, true))},
  };
  for (const auto& c : cases) {
    zone.Set(c.zone);
    clock.now = c.now;
    // A new scope for each case, or the position declared by one would still be there in the last,
    // which needs none.
    scope = std::make_unique<cVariables>();
    if (c.latitude) Declare("DEVICELATITUDE", *c.latitude);
    if (c.longitude) Declare("DEVICELONGITUDE", *c.longitude);
    EXPECT_EQ(Text(c.name), c.reads) << c.name << " in " << c.zone;
  }
  // A subroutine's locals are the position too.
  zone.Set("America/Los_Angeles");
  clock.now = 1750507200000;
  scope = std::make_unique<cVariables>();
  // Same zone, moment and position as the first case, now held in locals only, so the sunset must
  // be the same.
  scope->PushLocalFrame({"DEVICELATITUDE", "DEVICELONGITUDE"});
  Assign("DEVICELATITUDE", cNumber(378, 1));
  Assign("DEVICELONGITUDE", cNumber(-1224, 1));
  EXPECT_EQ(Text("CALCSUNSET"), "70496");
}

}  // namespace builtins_test

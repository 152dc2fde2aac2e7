// The status item of the bus fluorometer: what each state bit drives (switches, posts, queued jobs), the
// pulse watchdog, the clock, the online record and the delay of sequential pulses.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace status_test {

// Adds nothing to the fixture but the suite's name; the tests feed status items with Answer and
// read the effects back from the fixture's recorder (posts), port (jobs) and data (records).
class BusStatusTest : public BusTovFixture {};

// One status item and its whole effect. The table clears the recorder between before and the item,
// but not the port, so a before that posts is harmless while one that queues jobs could show up in
// jobs.
struct StatusCase {
  const char* name;
  std::function<void(cBusTov&)> before;
  StatusFields fields;
  std::vector<std::string> posts;  // channels 0 and 10
  std::vector<std::string> jobs;
};

// The table calls before without testing it, and an empty std::function would throw, so rows
// without preparation need this callable.
const std::function<void(cBusTov&)> kNothing = [](cBusTov&) {
};

TEST_F(BusStatusTest, EachStateBitAsATable) {
  // Leaves the device current with step 2 already reported, so the item under test is the second
  // one with that step. It captures this because Answer belongs to the fixture.
  const std::function<void(cBusTov&)> stepTwoOnCurrent = [this](cBusTov& d) {
    HearCurrent(d);
    Answer(StatusItem({.b = 0x08, .mode = 7, .step = 2}));
  };
  // A field left out keeps the StatusFields default. The bit 0x02 of c is inverted: clear means
  // EPAR on. So c = 0x06 is 0x02 (EPAR stays off) plus 0x04 (settings changed), while c = 0x10 in
  // the mirrored row switches FOM on and, with 0x02 missing, EPAR too. In the same row a = 0x0a
  // gives A (0x02) and MLF (0x08), and b = 0x12 gives M (0x02) and FR (0x10).
  const StatusCase cases[] = {
      {"idle", kNothing, {}, {}, {}},
      {"result ready clears the bit and polls R", kNothing, {.b = 0x04}, {}, {"Fff00fb00 id=-1", "R id=1"}},
      {"settings changed re-reads them", kNothing, {.c = 0x06}, {}, {"H5dfb00 id=-1", "S id=1"}},
      {"light list changed re-reads it", kNothing, {.c = 0x03}, {}, {"H5dfe00 id=-1", "L tag=L id=1"}},
      {"pulse started on the instrument", kNothing, {.a = 0x01}, {"10 S=1 @2"}, {}},
      {"Fo/Fm pulse started on the instrument", kNothing, {.a = 0x01, .c = 0x0a}, {"10 S=1 @2", "10 FOFM=1 @2"}, {}},
      {"pulse bit while S is 1 changes nothing", [](cBusTov& d) { d.SetSwitchValue("S", 1); }, {.a = 0x01}, {}, {}},
      {"mirrored switches",
       kNothing,
       {.a = 0x0a, .b = 0x12, .c = 0x10},
       {"10 A=1 @2", "10 M=1 @2", "10 FR=1 @2", "10 MLF=1 @2", "10 FOM=1 @2", "10 EPAR=1 @2"},
       {}},
      {"a pending echo drops the first differing report",
       [](cBusTov& d) { d.MarkSwitchEchoPending("A"); },
       {.a = 0x02},
       {},
       {}},
      {"light curve starts", kNothing, {.b = 0x08, .mode = 3}, {"10 LC=1 @2", "0 ProgressNumber=9"}, {}},
      {"light curve with recovery starts",
       kNothing,
       {.b = 0x08, .mode = 4},
       {"10 LCR=1 @2", "10 MAINCURVERUNN=1 @2", "0 ProgressNumber=16"},
       {}},
      {"induction curve starts", kNothing, {.b = 0x08, .mode = 5}, {"10 IC=1 @2", "0 ProgressNumber=14"}, {}},
      {"ETR program starts without a progress number", kNothing, {.b = 0x08, .mode = 2}, {"10 AY=1 @2"}, {}},
      {"a program mode that matches no switch starts nothing", kNothing, {.b = 0x08, .mode = 7}, {}, {}},
      {"a curve started here is not announced again",
       [](cBusTov& d) { d.MarkSwitchEchoPending("LC"); },
       {.b = 0x08, .mode = 3},
       {},
       {}},
      {"curve end", [](cBusTov& d) { d.SetSwitchValue("LC", 1); }, {}, {"10 LC=0 @2", "0 ProgressNumber=0"}, {}},
      {"curve end waits while a pulse result is pending",
       [](cBusTov& d) { d.SetSwitchValue("LC", 1), d.SetSwitchValue("S", 1); },
       {},
       {},
       {}},
      {"the ETR program ends at once", [](cBusTov& d) { d.SetSwitchValue("AY", 1); }, {}, {"10 AY=0 @2"}, {}},
      {"the current device posts its progress step",
       HearCurrent,
       {.b = 0x08, .mode = 7, .step = 2},
       {"0 ProgressItem=2"},
       {}},
      {"a device that is not current keeps its progress to itself",
       kNothing,
       {.b = 0x08, .mode = 7, .step = 2},
       {},
       {}},
      {"an unchanged step is not posted again", stepTwoOnCurrent, {.b = 0x08, .mode = 7, .step = 2}, {}, {}},
      {"the step falls to 0 when the program ends", stepTwoOnCurrent, {.step = 2}, {"0 ProgressItem=0"}, {}},
  };
  for (const StatusCase& c : cases) {
    // The rows that expect id=1 hold only if the job ids start over with every Make().
    cBusTov& device = Make();
    c.before(device);
    recorder->Clear();
    Answer(StatusItem(c.fields));
    EXPECT_EQ(recorder->Lines({ch_Unknown, ch_Status}), c.posts) << c.name;
    EXPECT_EQ(Jobs(), c.jobs) << c.name;
    // Whatever the bits say and whether or not jobs were queued, an item leaves the countdown to
    // the next poll at 18.
    EXPECT_EQ(device.PollCountdown(), 18) << c.name;
  }
}

// Two conditions end a curve: the program bit has gone and no pulse result is outstanding. The
// test lets the first come true while S is still 1, then delivers the pulse result.
TEST_F(BusStatusTest, CurveEndWaitsForThePulseTraceAndLastStepClearsMainCurve) {
  cBusTov& device = Make();
  device.SetSwitchValue("LCR", 1);
  device.SetSwitchValue("MAINCURVERUNN", 1);
  device.SetSwitchValue("S", 1);
  Answer(StatusItem({.b = 0x08, .mode = 4, .step = 9}));
  recorder->Clear();
  // 0x0c is the running program (0x08) plus a ready result (0x04). Together with step 9 this ends
  // the main curve while the recovery goes on, so only MAINCURVERUNN falls.
  Answer(StatusItem({.b = 0x0c, .mode = 4, .step = 9}));
  EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 MAINCURVERUNN=0 @2"})
      << "the result of the last light step";
  recorder->Clear();
  // The program bit is gone, but S holds the end back: LCR stays 1 and RunningCurve keeps the name
  // for later.
  Answer(StatusItem({}));
  EXPECT_EQ(device.RunningCurve(), "LCR");
  EXPECT_EQ(device.SettingValue("LCR"), 1);
  device.OnSatGraph("");
  EXPECT_EQ(device.SettingValue("LCR"), 1) << "no pending record: nothing ends";
  // This answer releases the held end: LCR, the remembered name and S are all reset within the one
  // call.
  Answer("R" + std::string(32, '0') + "KP0001");
  EXPECT_EQ(device.SettingValue("LCR"), 0);
  EXPECT_EQ(device.RunningCurve(), "");
  EXPECT_EQ(device.SettingValue("S"), 0);
}

TEST_F(BusStatusTest, WatchdogSetsSBackAfterThe31stItemWithoutPulse) {
  cBusTov& device = Make();
  device.SetSwitchValue("S", 1);
  // The count is set explicitly so that the limit is measured from 0: 30 items leave S alone, the
  // next one resets it.
  device.SetWatchdogCount(0);
  for (int i = 1; i <= 30; ++i) Answer(StatusItem({}));
  EXPECT_EQ(device.SettingValue("S"), 1) << "after 30 items";
  recorder->Clear();
  Answer(StatusItem({}));
  EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 S=0 @2"});
}

TEST_F(BusStatusTest, ClockProgressAndSIIntPar) {
  cBusTov& device = Make();
  // 755 tenths are 75.5 seconds, shown as 1:15 with the fraction dropped; 90 is in whole seconds
  // and gives 1:30. C is 1 for a clock that is not 0.
  Answer(StatusItem({.b = 0x08, .pc = 755, .clock = 90}));
  EXPECT_EQ(recorder->Lines({ch_OtherVars, ch_Status}),
            (std::vector<std::string>{"16 CC=1:30 @-1", "10 C=1 @-1", "16 PC=1:15 @2", "16 OVCount=1 @2"}))
      << "PC in tenths of seconds while a program runs";
  recorder->Clear();
  // The tail of 28 zeros and four digits adds 32 characters, which makes 64; 0x0042 is 66. PC is
  // missing from the posts because 755 has not changed.
  Answer(StatusItem({.b = 0x08, .pc = 755, .clock = 0}, std::string(28, '0') + "0042"));
  EXPECT_EQ(recorder->Lines({ch_OtherVars, ch_Status}),
            (std::vector<std::string>{"16 CC=0:00 @-1", "10 C=0 @-1", "16 SIIntPar=66 @-1", "16 OVCount=2 @2"}))
      << "a 64-character item reports SIIntPar";
  recorder->Clear();
  device.SetClockMasterFlag(false);
  Answer(StatusItem({.pc = 755}, std::string(31, '0')));
  EXPECT_EQ(recorder->Lines({ch_OtherVars, ch_Status}), (std::vector<std::string>{"16 PC=0:00 @2", "16 OVCount=3 @2"}))
      << "no clock without the master flag; no SIIntPar from 63 characters; PC reads 0 once the program ended";
}

TEST_F(BusStatusTest, OnlineRecordsByResolutionAndRop) {
  struct Row {
    const char* name;
    bool rop;
    int resolution;
    int items;
    size_t records;
  };
  const Row rows[] = {
      {"ROP off", false, 100, 3, 0},
      {"resolution 100", true, 100, 3, 3},
      {"resolution 500", true, 500, 3, 3},
      {"resolution 10 waits for the sampling tick", true, 10, 3, 0},
  };
  // The last row must stay last: the code after the loop goes on with its device, with ROP on and
  // resolution 10.
  for (const Row& r : rows) {
    Make();
    data.records.clear();
    PostStatus("ROP", r.rop ? 1 : 0);
    PostChartResolution(r.resolution);
    for (int i = 0; i < r.items; ++i) Answer(StatusItem({}));
    EXPECT_EQ(data.records.size(), r.records) << r.name;
  }
  cBusTov& device = *tov;
  // The ticks only make a record due; the next item writes it and uses the permission up, so the
  // second item adds none.
  for (int i = 0; i < 180; ++i) device.OnSlowTick();
  EXPECT_TRUE(device.RecordNow());
  Answer(StatusItem({}));
  Answer(StatusItem({}));
  ASSERT_EQ(data.records.size(), 1u) << "one record per 180 ticks at resolution 10";
  const cMeasure* online = data.Measure(0);
  ASSERT_NE(online, nullptr);
  EXPECT_EQ(online->GetValue(vt_cFt), 0x0123);
  EXPECT_EQ(online->GetValue(vt_cPar), 0x32);
  EXPECT_EQ(online->GetValue(vt_cTemp), 0xfa);
}

// Address 2 is one step past the first address, hence 1 x 30 ticks.
TEST_F(BusStatusTest, SequentialPulsesWaitThirtyTicksPerAddressStep) {
  cBusTov& device = Make();
  device.SetSequentialMeasurement(true);
  device.StartSaturationPulse();
  EXPECT_EQ(device.PulseDelayTicks(), 30) << "address 2";
  EXPECT_TRUE(Jobs().empty());
  for (int i = 0; i < 29; ++i) device.OnSlowTick();
  // Other jobs may be queued during the wait, so only a pulse at the head of the queue is ruled
  // out.
  EXPECT_TRUE(Jobs().empty() || Jobs()[0] != "B01 id=2");
  port.Clear();
  // The port is emptied and the countdown fixed before the 30th tick, so the exact comparison can
  // ask for the pulse and nothing else.
  device.SetPollCountdown(0);
  device.OnSlowTick();
  EXPECT_EQ(Jobs(), std::vector<std::string>{"B01 id=2"});
  port.Clear();
  device.SetSequentialMeasurement(false);
  device.StartSaturationPulse();
  EXPECT_EQ(Jobs(), std::vector<std::string>{"B01 id=2"}) << "without sequential measurements at once";
}

}  // namespace status_test
}  // namespace qvtest

// The measurement clock on a fake stopwatch, who drives it, and the hot-plug probe with its answers.
#include <gtest/gtest.h>

#include "core/devicetypes.h"
#include "core/globaltimer.h"
#include "tests/devices/groupdevices.h"
#include "tests/devices/support/fakeport.h"

namespace qvtest {
namespace deviceclock_test {

using Lines = std::vector<std::string>;

// Checks the periodic measurement clock and the search for newly plugged devices, both driven by
// the slow tick of the collection. The clock tests replace the time source with a number they
// advance by hand, start and stop the clock through the status command C, and read countdown and
// action lines from the recorder. The probe tests count ticks without moving the time, look at the
// job queued on a fake port and feed an answer back. Devices must exist before either part does
// anything, because they decide who drives the clock and which ports are probed.
class ClockTest : public GroupFixture {
 protected:
  ClockTest() : port({4}) {
    // The lambda reads the member at each call, so changing now is all it takes to move the
    // collection's time.
    collection->SetClockSource([this] { return now; });
  }

  // Two devices let the collection drive the clock; "CW" is the common interval.
  void TwoDevicesWithInterval(int seconds, int ci = NO_VALUE) {
    for (int number : {2, 3}) {
      GroupDevice& d = Real(number);
      d.Define("CW", 10, 2400, 10, seconds);
      if (ci != NO_VALUE) d.Define("CI", 0, 9, 1, ci);
    }
    // The variables are defined after the devices were created, so the collection has to be
    // rebuilt before the interval is posted to it.
    Rebuild();
    recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "CW", seconds, -1));
    // A failed ASSERT leaves this helper but not the test that called it, so the lines after the
    // call would still run.
    ASSERT_TRUE(collection->ClockByCollection());
  }
  void Clock(int value) { recorder->Post(std::make_unique<cVarCommand>(ch_Status, "C", value, -1)); }
  // The slow ticks of ms milliseconds, one per 50 ms.
  void Advance(int ms) {
    // The time moves before the tick, so the tick sees the new value. A duration that is no
    // multiple of 50 is rounded up: 120 ms gives three ticks and 150 ms.
    for (int t = 0; t < ms; t += 50) {
      now += 50;
      recorder->Run([&] { collection->OnSlowTick(); });
    }
  }
  Lines Countdowns() const {
    Lines out;
    for (const std::string& line : recorder->Lines({ch_OtherVars}))
      if (line.rfind("16 CC=", 0) == 0) out.push_back(line);
    return out;
  }
  // Keeps the global deferred lines, which is how the clock posts its action; what is passed on to
  // single devices carries their number and drops out.
  Lines Actions() const {
    Lines out;
    for (const std::string& line : recorder->Lines({ch_Status}))
      if (line.find("@-1 deferred") != std::string::npos) out.push_back(line);
    return out;
  }

  int64_t now = 1000000;
  FakePort port;  // takes the probe jobs of the ticks
};

TEST_F(ClockTest, StartFiresAtOnceThenCountsDownAndFiresEveryInterval) {
  TwoDevicesWithInterval(60);
  recorder->Clear();
  {
    StdoutCapture out;
    Clock(1);
    // The action comes back to the collection, which forwards it to both devices.
    EXPECT_EQ(out.Lines(),
              (Lines{"***** Receive clock status update", "Clock control mode is true", "Clock status change to 1",
                     "Starting clock", "Set status S to 1", "Set status S to 1"}));
  }
  EXPECT_EQ(Actions(), Lines{"10 S=1 @-1 deferred"}) << "no CI: the pulse";
  Advance(60000);
  Lines countdowns = Countdowns();
  ASSERT_EQ(countdowns.size(), 61u);
  EXPECT_EQ(countdowns.front(), "16 CC=1:00 @-1");
  EXPECT_EQ(countdowns[59], "16 CC=0:01 @-1");
  EXPECT_EQ(countdowns[60], "16 CC=1:00 @-1") << "the next period";
  EXPECT_EQ(Actions().size(), 2u) << "fired again after 60 s";

  recorder->Clear();
  {
    StdoutCapture out;
    // A second start while the clock runs must not restart the period or fire again; the trace
    // shows the command received and nothing more.
    Clock(1);
    EXPECT_EQ(out.Lines(), (Lines{"***** Receive clock status update", "Clock control mode is true"}));
  }
  EXPECT_TRUE(Actions().empty());
  Clock(0);
  EXPECT_EQ(Countdowns(), Lines{"16 CC=0:00 @-1"});
  recorder->Clear();
  Advance(2000);
  EXPECT_TRUE(Countdowns().empty()) << "stopped";
}

TEST_F(ClockTest, ClockIntervalSelectsTheAction) {
  struct Row {
    int ci;
    const char* action;  // empty: none
  } rows[] = {{0, ""}, {1, "S"}, {2, "AY"}, {3, "LC"}, {4, "LCR"}, {5, "IC"}, {6, "ICR"}, {7, ""}};
  TwoDevicesWithInterval(60, 1);
  for (const Row& row : rows) {
    recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "CI", row.ci, -1));
    recorder->Clear();
    // Fires directly, without ticks, so the row depends on CI alone. The log was cleared after
    // posting CI, which leaves nothing but the action to find.
    recorder->Run([&] { collection->FireClockAction(); });
    Lines expected;
    if (*row.action) expected.push_back("10 " + std::string(row.action) + "=1 @-1 deferred");
    EXPECT_EQ(Actions(), expected) << "CI=" << row.ci;
  }
}

TEST_F(ClockTest, WithoutAnIntervalTheClockFiresAndCountsNothing) {
  TwoDevicesWithInterval(60);
  // A dash sent as text takes the value away again, and the interval becomes NO_VALUE and not 0.
  recorder->Post(std::make_unique<cVarCommand>(ch_Setting, "CW", wxString("-"), -1));
  ASSERT_EQ(collection->ClockInterval(), NO_VALUE);
  recorder->Clear();
  Clock(1);
  Advance(3000);
  EXPECT_TRUE(Actions().empty());
  EXPECT_TRUE(Countdowns().empty());
}

TEST_F(ClockTest, LoggerDrivesTheClockAndTheCollectionOnlyNotesIt) {
  GroupDevice& a = Real(2);
  // The logger, type 9 at number 0, becomes clock master, and the device that was there before
  // loses the role.
  Create(0, 9, false);
  EXPECT_FALSE(collection->ClockByCollection());
  EXPECT_FALSE(a.IsClockMaster());
  EXPECT_TRUE(collection->FindDevice(0)->IsClockMaster());
  recorder->Clear();
  {
    StdoutCapture out;
    Clock(1);
    EXPECT_EQ(out.Lines(), (Lines{"***** Receive clock status update", "Clock control mode is false"}));
  }
  // The running state is still recorded, although the collection neither counts down nor fires.
  EXPECT_TRUE(collection->ClockRunning());
  Advance(2000);
  EXPECT_TRUE(Actions().empty());
  EXPECT_TRUE(Countdowns().empty());
}

TEST_F(ClockTest, ClockControlGoesToALoneCapableDeviceOrToTheCollection) {
  // No devices: nothing to decide.
  collection->AssignClockControl();
  EXPECT_FALSE(collection->ClockByCollection());

  GroupDevice::nextCanDriveClock = true;
  GroupDevice& a = Real(2);
  // The flag is taken away first, so the call of SetClockMaster logged below can be traced to the
  // assignment.
  a.SetClockMasterFlag(false);
  a.calls.clear();
  collection->AssignClockControl();
  EXPECT_EQ(a.calls, Lines{"SetClockMaster 1"});
  EXPECT_FALSE(collection->ClockByCollection());

  // The switch is static and applies to devices created from here on, so it is reset before the
  // second one. Creating that device moves the control to the collection without a further call.
  GroupDevice::nextCanDriveClock = false;
  Real(3);
  EXPECT_TRUE(collection->ClockByCollection());
  EXPECT_FALSE(a.IsClockMaster());
  EXPECT_EQ(a.calls, (Lines{"SetClockMaster 1", "SetClockMaster 0"}));
}

class ProbeTest : public GroupFixture {
 protected:
  ProbeTest() : port({4, 5}) {}
  void Tick(int count) {
    for (int i = 0; i < count; ++i) recorder->Run([&] { collection->OnSlowTick(); });
  }
  // Hands in an answer as the port would, with the request id -1 that the probe jobs carry, and
  // checks the collection's invariants after each one.
  void Answer(int status, const wxString& command, const wxString& answer, int portIndex) {
    recorder->Run([&] { collection->OnComAnswer(status, -1, command, answer, 0, portIndex); });
    ExpectCollectionInvariants(*collection);
  }
  FakePort port;
};

// The countdown runs in ticks: 39 leave the port empty and the 40th sends the probe. It then stays
// off until an answer comes, even a failed one, so one probe at most is under way.
TEST_F(ProbeTest, FirstProbePortArmsTheProbeWhichAsksTheNextFreeAddress) {
  EXPECT_EQ(collection->ProbeCountdown(), 0);
  Real(1);
  EXPECT_EQ(collection->ProbeCountdown(), 40);
  Tick(39);
  EXPECT_TRUE(port.Lines(4).empty());
  Tick(1);
  EXPECT_EQ(port.Lines(4), Lines{"2 V tag= notify=1 id=-1"}) << "1 is taken";
  Tick(100);
  EXPECT_EQ(port.Jobs().size(), 1u) << "no answer, no further probe";
  Answer(2, "02V", "", 4);
  EXPECT_EQ(collection->ProbeCountdown(), 40) << "a failed probe re-arms";
}

// Address 2 is taken, so the 30 rounds use up 3 to 32 and the next probe has to be the one for
// address 1.
TEST_F(ProbeTest, LookForJobForAddressOneIsFramedWithItsCrc) {
  Real(2);
  // The cycle begins after address 1 and comes round to it after 32.
  for (int i = 0; i < 30; ++i) {
    Tick(40);
    Answer(2, "xxV", "", 4);
  }
  port.Clear();
  Tick(40);
  ASSERT_EQ(port.Jobs().size(), 1u);
  EXPECT_EQ(port.Jobs()[0].command, "01V31\r");
}

TEST_F(ProbeTest, AnswerCreatesTheDeviceWithNumberModelAndFirmware) {
  Real(1);
  wxString code = DeviceTypeCode(1);
  // The answer repeats the address and command, followed by the type code and the firmware as
  // hexadecimal text: "12" becomes 0x12. The new device also takes the port index the answer came
  // from.
  Answer(1, "05V", "05V" + code + "12ab\r", 3);
  cDevice* found = collection->FindDevice(5);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ModelNumber(), 1);
  EXPECT_EQ(found->FirmwareVersion(), 0x12);
  EXPECT_EQ(found->PortIndex(), 3);
  EXPECT_FALSE(found->IsVirtual());
  EXPECT_EQ(collection->ProbeCountdown(), 40);
  // Answers to other jobs are not probe answers.
  Answer(1, "05O", "05V" + code + "12ab\r", 3);
  EXPECT_EQ(collection->Count(), 2);
}

// The 28 rounds cover addresses 2 to 29. The next three belong to real devices, so the search
// wraps to 1, which is free for probing because its device is virtual.
TEST_F(ProbeTest, AddressSearchSkipsRealDevicesAndWraps) {
  for (int number : {30, 31, 32}) Real(number);
  Create(1, 1, true);  // a virtual device does not block its number
  // The last address probed is 29: the next free one after the three is 1.
  for (int i = 0; i < 28; ++i) {
    Tick(40);
    Answer(2, "xxV", "", 4);
  }
  port.Clear();
  Tick(40);
  EXPECT_EQ(port.Lines(4), Lines{"1 V tag= notify=1 id=-1"});
  EXPECT_EQ(port.Lines(5), Lines{}) << "only ports of devices are probed";
}

TEST_F(ProbeTest, AllAddressesTakenSendsNothing) {
  for (int number = 1; number <= 32; ++number) Real(number);
  port.Clear();
  Tick(40);
  EXPECT_TRUE(port.Jobs().empty());
}

// A refused instrument is not created and so is found again by later probes; the notice is
// therefore remembered by instrument and firmware. Three identical answers give one notice, and
// the same number with 0x11 gives another.
TEST_F(ProbeTest, OutdatedFirmwareOfAProbeFindIsShownOncePerInstrument) {
  Real(1);
  wxString code = DeviceTypeCode(26);
  for (int i = 0; i < 3; ++i) Answer(1, "07V", "07V" + code + "10ab\r", 4);
  EXPECT_EQ(notices.size(), 1u);
  Answer(1, "07V", "07V" + code + "11ab\r", 4);
  EXPECT_EQ(notices.size(), 2u) << "other firmware";
  // While a box is open, a probe find shows none.
  collection->SetUserNotifier([this, code](const wxString&, const wxString&) {
    notices.push_back("box");
    Answer(1, "08V", "08V" + code + "10ab\r", 4);
  });
  Answer(1, "09V", "09V" + code + "10ab\r", 4);
  EXPECT_EQ(notices.size(), 3u);
  // The device search still shows it.
  cFoundDevice searched;
  // Number 7 with firmware 0x10 was already reported by the probe. A search record is still shown,
  // so the remembered notices hold back probe finds alone.
  searched.id.Set(26, 7, 0x10);
  recorder->Run([&] { collection->CreateDeviceFromId(4, searched); });
  EXPECT_EQ(notices.size(), 4u);
}

}  // namespace deviceclock_test
}  // namespace qvtest

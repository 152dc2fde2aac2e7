// The dispatch of classic replies by request id and the 22-byte status record: failures, the virtual
// device, the switch bits, the pulse, idle curves, the leaf-clip calibration, the clock, the current device's
// progress step and the live values; and the watch of a triggered pulse with its re-sends and its end.
#include <algorithm>

#include <gtest/gtest.h>

#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace status_test {

// Without arguments this is the idle reply: no switch bit, no activity and step 0.
std::string Status(std::initializer_list<std::pair<size_t, int>> set = {}) { return Bytes(22, set); }

// Has() compares the whole line, while Count() takes a prefix and so also finds lines whose value
// or ending is left open.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
int Count(const std::vector<std::string>& lines, const std::string& prefix) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); }));
}

using ClassicStatus = ClassicFixture;

TEST_F(ClassicStatus, EachSwitchBitIsMirroredOnTheModelsThatHaveIt) {
  struct Row {
    int model;
    size_t byte;
    int mask;
    const char* name;
    bool mirrored;
  };
  // The same bit has different names by model. Byte 1, mask 0x02 is MLB on 19 and 23, AUTO64HZ on
  // 24 and AUTO100KHZ on 22, and on 21 it must not show up as MLB. Byte 4, mask 0x01 is D on 21
  // and 22 but not on 19. A change to one model's table can therefore break another's row.
  const Row rows[] = {
      // clang-format off
    {19, 0, 0x01, "MLF",        true},
    {19, 0, 0x02, "M",          true},
    {19, 0, 0x40, "A",          true},
    {22, 1, 0x40, "FR",         true},
    {19, 1, 0x02, "MLB",        true},
    {23, 1, 0x02, "MLB",        true},
    {24, 1, 0x02, "AUTO64HZ",   true},
    {22, 1, 0x02, "AUTO100KHZ", true},
    {21, 1, 0x02, "MLB",        false},
    {24, 2, 0x02, "ACTHAL",     true},
    {24, 4, 0x08, "SATACTLED",  true},
    {21, 2, 0x02, "MPA",        true},
    {21, 3, 0x01, "PM",         true},
    {21, 4, 0x01, "D",          true},
    {22, 4, 0x01, "D",          true},
    {19, 4, 0x01, "D",          false},
    {19, 2, 0x08, "EPAR",       true},
    {35, 2, 0x80, "BEEP",       true},
      // clang-format on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(row.model));
    cClassicTov& device = Model(row.model);
    Answer(clIdStatus, Status({{row.byte, row.mask}}));
    EXPECT_EQ(Has(recorder->Lines({ch_Status}), std::string("10 ") + row.name + "=1 @3"), row.mirrored);
    // A status reply sets the countdown to the next poll to 18.
    EXPECT_EQ(device.PollCountdown(), 18);
    recorder->Clear();
    // The same byte again changes no setting, so no line may follow; otherwise every poll would
    // repeat all switches.
    Answer(clIdStatus, Status({{row.byte, row.mask}}));
    EXPECT_EQ(Count(recorder->Lines({ch_Status}), std::string("10 ") + row.name + "="), 0) << "announced once";
  }
}

TEST_F(ClassicStatus, ThePulseBitSetsAndEndsS) {
  cClassicTov& device = Make();
  Answer(clIdStatus, Status({{1, 0x01}}));
  EXPECT_EQ(Count(recorder->Lines({ch_Status}), "10 S=1 @3"), 1);
  Answer(clIdStatus, Status({{1, 0x01}}));
  EXPECT_EQ(Count(recorder->Lines({ch_Status}), "10 S=1 @3"), 1) << "the same byte again announces nothing";
  EXPECT_EQ(device.SettingValue("S"), 1);
  // Empties the recorded calls, so the next check sees only what the falling bit causes.
  TakeCalls();
  Answer(clIdStatus, Status());
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SetSwitchSetting S=0"});
}

TEST_F(ClassicStatus, IdleRepliesEndARunningCurveOnTheThird) {
  cClassicTov& device = Make();
  device.SetSwitchSetting("LC", 1);
  // Switching the curve on leaves an echo pending, and this call uses it up. Otherwise the third
  // idle reply would be spent on the echo and LC would end only on the fourth, as IC does below.
  device.IsSwitchEchoFree("LC");
  recorder->Clear();
  Answer(clIdStatus, Status());
  Answer(clIdStatus, Status());
  EXPECT_EQ(device.SettingValue("LC"), 1) << "two idle replies";
  Answer(clIdStatus, Status());
  EXPECT_EQ(device.SettingValue("LC"), 0);
  EXPECT_TRUE(Has(recorder->Lines({ch_Status}), "10 LC=0 @3"));

  // Activity resets the count; a pending echo keeps the curve once more.
  device.SetSwitchSetting("IC", 1);
  // Bit 0x10 in byte 2 counts as activity and puts the idle count back to 0. The three idle
  // replies that follow reach the limit but meet the pending echo, so the fourth ends the curve.
  Answer(clIdStatus, Status({{2, 0x10}}));
  for (int i = 0; i < 3; ++i) Answer(clIdStatus, Status());
  EXPECT_EQ(device.SettingValue("IC"), 1) << "the echo of its own start is spent first";
  Answer(clIdStatus, Status());
  EXPECT_EQ(device.SettingValue("IC"), 0);
}

TEST_F(ClassicStatus, NoCurveEndsInTheReplyThatEndsThePulse) {
  cClassicTov& device = Make();
  device.SetSwitchSetting("LC", 1);
  device.IsSwitchEchoFree("LC");
  // Three replies with nothing but the pulse bit, as many as would end an idle curve, and then one
  // without it: LC has to survive both.
  for (int i = 0; i < 3; ++i) Answer(clIdStatus, Status({{1, 0x01}}));
  EXPECT_EQ(device.SettingValue("S"), 1);
  Answer(clIdStatus, Status());
  EXPECT_EQ(device.SettingValue("LC"), 1) << "the pulse just ended; S stays 1 until its trace";
}

TEST_F(ClassicStatus, AReadyRecordIsAskedForWithItsKindAndTraced) {
  struct Row {
    int byte1, byte3;
    const char* call;
  };
  // Byte 1 needs 0x08 besides 0x04 before a record is asked for, so the last row requests nothing
  // although its byte 3 equals that of the first. With byte 3 at 0x24 the request is for two
  // records of the Fo/Fm kind, with 0 for a single plain one.
  const Row rows[] = {
      {0x0c, 0x24, "RequestOcBlock two=1 fofm=1"},
      {0x0c, 0x00, "RequestOcBlock two=0 fofm=0"},
      {0x04, 0x24, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    Make();
    testing::internal::CaptureStdout();
    Answer(clIdStatus, Status({{0, 0x10}, {1, row.byte1}, {3, row.byte3}}));
    const std::string out = testing::internal::GetCapturedStdout();
    const auto calls = TakeCalls();
    EXPECT_EQ(Has(calls, row.call), *row.call != 0);
    // The trace is checked only where a record was requested. It prints the first five status
    // bytes as two hex digits each, so the first row reads 10, 0c, 00, 24, 00.
    if (*row.call) {
      EXPECT_NE(out.find(std::string("Flagbytes: 10, ") + (row.byte1 == 0x0c ? "0c" : "04") + ", 00, " +
                         (row.byte3 ? "24" : "00") + ", 00"),
                std::string::npos)
          << out;
    }
  }
}

TEST_F(ClassicStatus, TheCalibrationStepsDriveTheLightAndTheEnd) {
  cClassicTov& device = Make();
  // Bit 0x10 in byte 3 reports the calibration and byte 19 its step. Step 13 posts no progress,
  // yet it is above 3 and so still switches the light on.
  Answer(clIdStatus, Status({{3, 0x10}, {19, 13}}));
  EXPECT_TRUE(Has(recorder->Lines({ch_Status}), "10 LCALIB=1 @3"));
  EXPECT_EQ(Count(recorder->Lines({ch_OtherVars}), "16 LCALIBProgress"), 0) << "step 13";
  EXPECT_EQ(device.SettingValue("MLF"), 1) << "a step above 3";
  recorder->Clear();
  TakeCalls();
  // Step 4 is posted. MLF is already 1, so the device must not switch it again on each further
  // reply.
  Answer(clIdStatus, Status({{3, 0x10}, {19, 4}}));
  EXPECT_TRUE(Has(recorder->Lines({ch_OtherVars}), "16 LCALIBProgress=4 @3"));
  EXPECT_EQ(Count(TakeCalls(), "SetSwitchSetting MLF"), 0) << "switched on once";
  // The calibration bit is gone while byte 0 still reports MLF as on. The end of the calibration
  // has to switch the light off itself and then fetches the light list anew.
  Answer(clIdStatus, Status({{0, 0x01}}));
  const auto calls = TakeCalls();
  EXPECT_TRUE(Has(calls, "SetSwitchSetting MLF=0"));
  EXPECT_TRUE(Has(calls, "RequestLightList"));
  EXPECT_EQ(device.SettingValue("LCALIB"), 0);
}

TEST_F(ClassicStatus, ClockCountersLiveValuesAndSettingsChange) {
  cClassicTov& device = Make();
  device.SetClockMasterFlag(true);
  // Words are high byte first: bytes 5 and 6 are 0x012c = 300 for Ft, bytes 9 and 10 are 0x00fa =
  // 250 for the temperature. The counters are seconds shown as minutes and seconds: 65 in byte 15
  // gives PC 1:05, and 90 in byte 18 gives CC 1:30. The 0x55 in byte 16 must not leak into either.
  Answer(clIdStatus, Status({{0, 0x28},
                             {1, 0x10},
                             {5, 0x01},
                             {6, 0x2c},
                             {7, 0x00},
                             {8, 0x32},
                             {9, 0x00},
                             {10, 0xfa},
                             {15, 65},
                             {16, 0x55},
                             {17, 0x00},
                             {18, 90},
                             {19, 4}}));
  const auto lines = recorder->Lines();
  // C and CC are logged with -1 in place of the device's 3, unlike PC and OVCount.
  EXPECT_TRUE(Has(lines, "10 C=1 @-1"));
  EXPECT_TRUE(Has(lines, "16 CC=1:30 @-1"));
  EXPECT_TRUE(Has(lines, "16 PC=1:05 @3"));
  EXPECT_TRUE(Has(lines, "16 OVCount=1 @3"));
  EXPECT_TRUE(Has(TakeCalls(), "RequestParameters"));
  // This cast is not checked at run time, so it holds only as long as Make() builds the recording
  // form of this class.
  auto& vell = static_cast<Recording<cVellTov>&>(device);
  EXPECT_EQ(vell.OnlineFt(), 300);
  EXPECT_EQ(vell.OnlineTemperature(), 250);
  // 0x03e9 = 1001 tenths is refused here just as it is in a pulse record.
  Answer(clIdStatus, Status({{9, 0x03}, {10, 0xe9}}));
  EXPECT_EQ(vell.OnlineTemperature(), NO_VALUE) << "1001";

  auto& karsel = static_cast<Recording<cKarselTov>&>(Make<cKarselTov>());
  // The same word gave 250 on the device above. Here it is the depth, so no temperature may be
  // read from it.
  Answer(clIdStatus, Status({{9, 0x00}, {10, 0xfa}}));
  EXPECT_EQ(karsel.OnlineTemperature(), NO_VALUE) << "the depth model has none";
}

TEST_F(ClassicStatus, OnlyTheCurrentDevicePostsItsProgressStep) {
  // Each call also clears the recorder, so every expectation covers just the replies since the
  // call before.
  auto progress = [&] {
    std::vector<std::string> lines;
    for (const std::string& line : recorder->Lines({ch_Unknown}))
      if (line.starts_with("0 ProgressItem")) lines.push_back(line);
    recorder->Clear();
    return lines;
  };
  Make();
  const std::string running = Status({{2, 0x20}, {19, 5}});
  Answer(clIdStatus, running);
  EXPECT_EQ(progress(), std::vector<std::string>{}) << "not the current device";
  MakeTovCurrent();
  // Making the device current may log lines of its own; they are dropped before the next reply.
  recorder->Clear();
  Answer(clIdStatus, Status({{2, 0x20}, {19, 6}}));
  EXPECT_EQ(progress(), std::vector<std::string>{"0 ProgressItem=6"});
  // Another activity bit with an unchanged step: the step is compared with the last one posted,
  // not the whole reply.
  Answer(clIdStatus, Status({{0, 0x80}, {19, 6}}));
  EXPECT_EQ(progress(), std::vector<std::string>{}) << "the same step";
  // Byte 19 says 7, but no activity bit is set, so the step counts as 0 and the display is reset.
  Answer(clIdStatus, Status({{19, 7}}));
  EXPECT_EQ(progress(), std::vector<std::string>{"0 ProgressItem=0"}) << "without activity the step is 0";
}

TEST_F(ClassicStatus, TheOnlineRecordGoesOutWithRopAndCarriesTheDepthOnModel23) {
  Delivered data;
  Make<cKarselTov>();
  Answer(clIdStatus, Status({{9, 0x00}, {10, 0x64}}));
  EXPECT_TRUE(data.records.empty()) << "without online recording";
  // Only with ROP on does a status reply deliver an online record; the same kind of reply before
  // it delivered none.
  PostStatus("ROP", 1);
  // 0x0032 = 50 is the PAR and 0x0064 = 100 becomes the depth -100.
  Answer(clIdStatus, Status({{7, 0x00}, {8, 0x32}, {9, 0x00}, {10, 0x64}}));
  ASSERT_EQ(data.records.size(), 1u);
  const auto* record = data.At<cMeasure>(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetValue(vt_cDepth), -100);
  EXPECT_EQ(record->GetValue(vt_cPar), 50);
}

TEST_F(ClassicStatus, FailuresVirtualizeExceptForMemoryBlocks) {
  cClassicTov& device = Make();
  // A failed status request means the device is gone. A failed memory block does not, so the two
  // failures below must leave the channel real.
  Fail(clIdStatus);
  EXPECT_EQ(recorder->Lines(), std::vector<std::string>{"1 VirtualizeChannel #3"});
  recorder->Clear();
  Fail(clIdNextBlock);
  Fail(clIdSpareBlock);
  EXPECT_EQ(Count(recorder->Lines(), "1 VirtualizeChannel"), 0);
  recorder->Run([&] { device.Virtualize(); });
  // Drops the lines of the virtualization itself, so the log shows only whether the reply was
  // ignored.
  recorder->Clear();
  Answer(clIdStatus, Status({{1, 0x01}}));
  EXPECT_TRUE(recorder->Lines().empty()) << "a virtual device ignores replies";
}

TEST_F(ClassicStatus, APulseIsWatchedResentTwiceAndThenGivenUp) {
  cClassicTov& device = Make();
  // Setting S sends the pulse and the first watch poll. The count runs from 0 while the watch is
  // on and is -1 when it is off.
  recorder->Run([&] { device.SetSwitchSetting("S", 1); });
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"s\\r id=-1", "& id=16"}));
  EXPECT_EQ(device.PulsePollCount(), 0);
  // Each round takes 51 replies without a pulse bit: 50 only poll again, the 51st sends the pulse
  // once more and starts a new round. With the first pulse that makes three, and the watch gives
  // up on reply 3 * 51 = 153.
  for (int resend = 0; resend < 2; ++resend) {
    SCOPED_TRACE(resend);
    for (int i = 0; i < 50; ++i) {
      // Cleared before every reply, so the jobs seen are the answer to that reply alone.
      port.Clear();
      Answer(clIdPulseWatch, Status());
      ASSERT_EQ(Jobs(), std::vector<std::string>{"& id=16"}) << "reply " << i;
    }
    port.Clear();
    Answer(clIdPulseWatch, Status());
    EXPECT_EQ(Jobs(), (std::vector<std::string>{"s\\r id=-1", "& id=16"})) << "the 51st sends the pulse again";
  }
  for (int i = 0; i < 50; ++i) Answer(clIdPulseWatch, Status());
  port.Clear();
  recorder->Clear();
  // The 51st reply of the last round ends everything at once: no further poll, S back to 0 and one
  // warning, so S cannot stay on after a pulse that never came.
  Answer(clIdPulseWatch, Status());
  EXPECT_TRUE(Jobs().empty());
  EXPECT_EQ(device.PulsePollCount(), -1);
  EXPECT_EQ(device.SettingValue("S"), 0);
  const auto lines = recorder->Lines();
  EXPECT_TRUE(Has(lines, "10 S=0 @3"));
  EXPECT_EQ(Count(lines, "24 AddWarning #3, VELL-TOV: "), 1);
  EXPECT_EQ(recorder->log.back().value, 2);
}

TEST_F(ClassicStatus, ThePulseWatchEndsOnEitherBitAndCountsStatusReplies) {
  // Each bit is tried alone, 0x01 for a running pulse and 0x04 for its record, since either one
  // proves that the pulse was carried out.
  for (int bits : {0x01, 0x04}) {
    cClassicTov& device = Make();
    device.SendSaturationPulse();
    Answer(clIdStatus, Status());
    EXPECT_EQ(device.PulsePollCount(), 0) << "a status reply with the count 0 is not watched";
    // The watch reply raises the count to 1. From then on plain status replies count too, so the
    // next one makes it 2.
    Answer(clIdPulseWatch, Status());
    Answer(clIdStatus, Status());
    EXPECT_EQ(device.PulsePollCount(), 2);
    port.Clear();
    Answer(clIdPulseWatch, Status({{1, bits}}));
    EXPECT_EQ(device.PulsePollCount(), -1);
    // Neither another watch poll nor a repeated pulse may follow once the bit has been seen.
    EXPECT_TRUE(Jobs().empty());
  }
}

}  // namespace status_test
}  // namespace qvtest

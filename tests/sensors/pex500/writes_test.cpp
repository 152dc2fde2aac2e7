// What each setting change sends to the light meter: numeric and on/off settings, profile calibrations and
// units, the single measurement, the input assignment, profile names and leaf clip, the interval clock,
// the reset, and the comment records that an assignment change writes.
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "support/testsupport.h"
#include "tests/sensors/pex500/pex500fixture.h"

namespace qvtest {
namespace writes_test {

// Selects the entry point that a case goes through: three direct calls on the meter, or a variable
// command posted on the settings channel to the meter's address or on the status channel to -1.
enum How { Numeric, Status, Switch, Variable, StatusVariable };

// One change on a fresh meter and its full effect. An empty job list is an expectation too: the
// change must send nothing at all.
struct WriteCase {
  How how;
  const char* name;
  int value;
  const char* text;  // the text of a variable command; null sends the value
  // Firmware and clock flag are fixed when the meter is made, while the clock control flag is set
  // on it afterwards.
  int firmware;
  bool noClock;
  bool clockMaster;
  std::vector<std::string> jobs;
  const char* comment;  // "" for none
};

// SW takes a two-digit register and one byte in two's complement, so -15 goes out as f1 and -125
// as 83. CW is sent in tens to fit that byte: 2400 becomes 240, f0. XW takes the profile in hex
// and three bytes, so 12345 becomes 003039. Profile numbers outside 1 to 10, unknown names and
// NO_VALUE send nothing, and units need more than firmware 13.
const std::vector<WriteCase>& Cases() {
  // Names go out as exactly eight bytes, filled with blanks or cut, and a character without a code
  // becomes 3f. Out-of-range numbers are handled differently here: a name for profile 12 is
  // written to profile 10, and an assignment of 99 becomes 10, of 0 becomes 1, while the
  // calibration of profile 11 is dropped. An empty name sends nothing on a fresh meter, whose
  // names are already empty. The comment record names the profile by letter, a for 1 to j for 10,
  // followed by its description.
  static const std::vector<WriteCase> cases = {
      {Numeric, "TG", -15, nullptr, 14, false, true, {"SW07f1 id=-1 reply=SW"}, ""},
      {Numeric, "TG", 100, nullptr, 14, false, true, {"SW0764 id=-1 reply=SW"}, ""},
      {Numeric, "TO", -125, nullptr, 14, false, true, {"SW0483 id=-1 reply=SW"}, ""},
      {Numeric, "SarnLCTG", 5, nullptr, 14, false, true, {"SW2205 id=-1 reply=SW"}, ""},
      {Numeric, "SarnLCTO", 6, nullptr, 14, false, true, {"SW2306 id=-1 reply=SW"}, ""},
      {Numeric, "SarnLCPC", 10000, nullptr, 14, false, true, {"XW0b002710 id=-1 reply=XW"}, ""},
      {Numeric, "SarnLCPO", -1, nullptr, 14, false, true, {"SW06ff id=-1 reply=SW"}, ""},
      {Numeric, "LCTG", 1, nullptr, 14, false, true, {"SW0801 id=-1 reply=SW"}, ""},
      {Numeric, "LCTO", 2, nullptr, 14, false, true, {"SW0502 id=-1 reply=SW"}, ""},
      {Numeric, "LCPG", 3, nullptr, 14, false, true, {"SW0a03 id=-1 reply=SW"}, ""},
      {Numeric, "LCPO", 4, nullptr, 14, false, true, {"SW0904 id=-1 reply=SW"}, ""},
      {Numeric, "ASTG", 7, nullptr, 14, false, true, {"SW2007 id=-1 reply=SW"}, ""},
      {Numeric, "ASTO", 8, nullptr, 14, false, true, {"SW2108 id=-1 reply=SW"}, ""},
      {Numeric, "ASHG", 9, nullptr, 14, false, true, {"SW1e09 id=-1 reply=SW"}, ""},
      {Numeric, "ASHO", 10, nullptr, 14, false, true, {"SW1f0a id=-1 reply=SW"}, ""},
      {Numeric, "DISPLAY", 20, nullptr, 14, false, true, {"SW0f14 id=-1 reply=SW"}, ""},
      {Numeric, "RANGE", 5, nullptr, 14, false, true, {"SW1905 id=-1 reply=SW"}, ""},
      {Numeric, "BATT", 1, nullptr, 14, false, true, {"SW0b01 id=-1 reply=SW"}, ""},
      {Numeric, "TEMPUNIT", 1, nullptr, 14, false, true, {"SW1401 id=-1 reply=SW"}, ""},
      {Numeric, "CW", 2400, nullptr, 14, false, true, {"SW11f0 id=-1 reply=SW"}, ""},
      {Numeric, "CW", 10, nullptr, 14, false, true, {"SW1101 id=-1 reply=SW"}, ""},
      {Numeric, "CW", 2400, nullptr, 14, true, true, {}, ""},
      {Numeric, "TG", NO_VALUE, nullptr, 14, false, true, {}, ""},
      {Numeric, "NOSUCH", 1, nullptr, 14, false, true, {}, ""},
      {Numeric, "PARPROFILE3_CAL", 12345, nullptr, 14, false, true, {"XW03003039 id=-1 reply=XW"}, ""},
      {Numeric, "PARPROFILE10_CAL", 1, nullptr, 14, false, true, {"XW0a000001 id=-1 reply=XW"}, ""},
      {Numeric, "PARPROFILE11_CAL", 1, nullptr, 14, false, true, {}, ""},
      {Numeric, "PARPROFILE0_CAL", 1, nullptr, 14, false, true, {}, ""},
      {Numeric, "PARPROFILEx_CAL", 1, nullptr, 14, false, true, {}, ""},
      {Numeric, "PARUNIT10", 2, nullptr, 14, false, true, {"XU0a02 id=-1 reply=XU"}, ""},
      {Numeric, "PARUNIT3", 1, nullptr, 13, false, true, {}, ""},
      {Numeric, "PARUNIT3", 1, nullptr, 14, false, true, {"XU0301 id=-1 reply=XU"}, ""},
      {Numeric, "PARUNIT11", 1, nullptr, 14, false, true, {}, ""},
      {Status, "DAMP", 1, nullptr, 14, false, true, {"SW1501 id=-1 reply=SW"}, ""},
      {Status, "DAMP", 0, nullptr, 14, false, true, {"SW1500 id=-1 reply=SW"}, ""},
      {Status, "LED", 1, nullptr, 14, false, true, {"SW0d01 id=-1 reply=SW"}, ""},
      {Status, "AUTOOFF", 1, nullptr, 14, false, true, {"SW1001 id=-1 reply=SW"}, ""},
      {Status, "AUTORANGE", 0, nullptr, 14, false, true, {"SW1a00 id=-1 reply=SW"}, ""},
      {Status, "BEEP", 1, nullptr, 14, false, true, {"SW0c01 id=-1 reply=SW"}, ""},
      {Switch, "S", 1, nullptr, 14, false, true, {"B01 id=-1"}, ""},
      {Switch, "s", 1, nullptr, 14, false, true, {"B01 id=-1"}, ""},
      {Switch, "S", 0, nullptr, 14, false, true, {}, ""},
      {Switch, "M", 1, nullptr, 14, false, true, {}, ""},
      {Variable, "LEAFCLIP", 1, nullptr, 14, false, true, {"SW0201 id=-1 reply=SW"}, "#5 Leafclip: Vell-TOV LC"},
      {Variable, "LEAFCLIP", 0, nullptr, 14, false, true, {"SW0200 id=-1 reply=SW"}, "#5 Leafclip: Monitoring LC"},
      {Variable, "LEAFCLIP", 2, nullptr, 14, false, true, {}, ""},
      {Variable, "PARPROFILE2_DESCR", 0, "Sun", 14, false, true, {"XD0253756e2020202020 id=-1 reply=XD"}, ""},
      {Variable, "PARPROFILE10_DESCR", 0, "", 14, false, true, {}, ""},
      {Variable, "PARPROFILE12_DESCR", 0, "Shade", 14, false, true, {"XD0a5368616465202020 id=-1 reply=XD"}, ""},
      {Variable, "PARPROFILE1_DESCR", 0, "12345678901", 14, false, true, {"XD013132333435363738 id=-1 reply=XD"}, ""},
      // The meter's own code page, as its "Z" comment: "\u00e4" is e4, "\u20ac" is 80, "\u0141" has none.
      {Variable, "PARPROFILE3_DESCR", 0, "\u00e4\u20ac\u0141", 14, false, true, {"XD03e4803f2020202020 id=-1 reply=XD"}, ""},
      {Variable, "PAR1SENSOR", 2, nullptr, 14, false, true, {"SW0002 id=-1 reply=SW"}, "#5 Input 1(PAR): b: "},
      {Variable, "PAR2SENSOR", 0, nullptr, 14, false, true, {"SW0101 id=-1 reply=SW"}, "#5 Input 2(PAR): a: "},
      {Variable, "PAR2SENSOR", 99, nullptr, 14, false, true, {"SW010a id=-1 reply=SW"}, "#5 Input 2(PAR): j: "},
      {Variable, "PAR3SENSOR", 1, nullptr, 14, false, true, {}, ""},
      {StatusVariable, "C", 1, nullptr, 14, false, true, {"CS01 id=-1 reply=CS"}, ""},
      {StatusVariable, "C", 0, nullptr, 14, false, true, {"CS00 id=-1 reply=CS"}, ""},
      {StatusVariable, "C", 1, nullptr, 14, false, false, {}, ""},
  };
  return cases;
}

std::string Describe(const WriteCase& c) {
  // The text may be null, and building a string from a null pointer is undefined, so the value
  // stands in for it. The flags appear only where they differ from the usual case.
  return std::string(c.name) + "=" + (c.text ? c.text : std::to_string(c.value)) + " fw" + std::to_string(c.firmware) +
         (c.noClock ? " no-clock" : "") + (c.clockMaster ? "" : " no-clock-control");
}

class PexWrites : public PexFixture {};

TEST_F(PexWrites, EachChangeSendsItsCommand) {
  for (const WriteCase& c : Cases()) {
    SCOPED_TRACE(Describe(c));
    // Each case needs its own meter, because some writes are skipped when the value is already
    // stored, and a comment left by an earlier case would be taken for this one's.
    Make(c.firmware, c.noClock);
    pex->SetClockMasterFlag(c.clockMaster);
    // Drops whatever the set-up queued, so that the comparison below sees only the jobs of this
    // change.
    port.Clear();
    switch (c.how) {
      case Numeric: recorder->Run([&] { pex->SetNumericSetting(c.name, c.value); }); break;
      case Status: recorder->Run([&] { pex->ApplyStatusValue(c.name, c.value); }); break;
      case Switch: recorder->Run([&] { pex->SetSwitchSetting(c.name, c.value); }); break;
      case Variable:
        // The text is decoded as UTF-8 explicitly, so the case with characters outside ASCII does
        // not depend on the locale of the test run.
        Post(c.text ? std::make_unique<cVarCommand>(ch_Setting, c.name, wxString::FromUTF8(c.text), kPexAddress)
                    : std::make_unique<cVarCommand>(ch_Setting, c.name, c.value, kPexAddress));
        break;
      // The meter has not been made current here, yet it acts on the clock switch sent to -1. A
      // setting sent to -1 would not reach it.
      case StatusVariable: Post(std::make_unique<cVarCommand>(ch_Status, c.name, c.value, -1)); break;
    }
    EXPECT_EQ(Jobs(), c.jobs);
    // Null means that no comment was written, which the table gives as an empty text.
    const cSync* comment = data.Comment(0);
    EXPECT_EQ(comment ? comment->GetDescription().utf8_string() : std::string(), c.comment);
  }
}

TEST_F(PexWrites, RepeatedAssignmentSendsWithoutSecondComment) {
  Make();
  Post(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", 1, kPexAddress));
  Post(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", 1, kPexAddress));
  // The leaf clip is sent again even when it has not changed; only the second comment record is
  // held back.
  EXPECT_EQ(JobTexts(), (std::vector<std::string>{"SW0201", "SW0201"}));
  EXPECT_EQ(data.records.size(), 1u);
  port.Clear();
  Post(std::make_unique<cVarCommand>(ch_Setting, "PARPROFILE2_DESCR", wxString("Sun"), kPexAddress));
  Post(std::make_unique<cVarCommand>(ch_Setting, "PARPROFILE2_DESCR", wxString("Sun"), kPexAddress));
  Post(std::make_unique<cVarCommand>(ch_Setting, "PAR1SENSOR", 2, kPexAddress));
  Post(std::make_unique<cVarCommand>(ch_Setting, "PAR1SENSOR", 2, kPexAddress));
  // Names and input assignments behave otherwise than the leaf clip: the repeated value sends no
  // job at all, so four posts leave two jobs.
  EXPECT_EQ(JobTexts(), (std::vector<std::string>{"XD0253756e2020202020", "SW0002"}));
  ASSERT_EQ(data.records.size(), 2u);
  // Record 0 is still the leaf clip comment. The new one shows the name Sun, because profile 2 was
  // named before the input was assigned to it; in the other order the text after the letter would
  // be empty.
  EXPECT_EQ(data.Comment(1)->GetDescription(), "#5 Input 1(PAR): b: Sun");
}

TEST_F(PexWrites, OtherDevicesAndVirtualMetersSendNothing) {
  Make();
  // The meter listens at address 5, so 6 belongs to another device.
  Post(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", 1, 6));
  Post(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", 1, -1));
  EXPECT_TRUE(Jobs().empty()) << "-1 reaches only the current meter";
  MakeCurrent();
  Post(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", 1, -1));
  EXPECT_EQ(JobTexts(), std::vector<std::string>{"SW0201"});
  recorder->Run([&] { pex->Virtualize(); });
  port.Clear();
  // These calls reach the meter directly and pass no address check, so only its virtual state can
  // keep them from sending.
  recorder->Run([&] {
    pex->SetNumericSetting("TG", 5);
    pex->SetSwitchSetting("S", 1);
    pex->RequestSettingsAgain();
    pex->SetClockMaster(false);
  });
  // The address matches and the value differs from the stored one, which leaves the virtual state
  // as the only reason for silence.
  Post(std::make_unique<cVarCommand>(ch_Setting, "LEAFCLIP", 0, kPexAddress));
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(PexWrites, SingleMeasurementShowsAtOnceAndEndsWithItsAnswer) {
  Make();
  recorder->Run([&] { pex->SetSwitchSetting("S", 1); });
  // The switch reads 1 as soon as the measurement is requested, before the meter has answered.
  EXPECT_EQ(pex->SettingValue("S"), 1);
  EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 S=1 @5"});
  recorder->Clear();
  // An R answer ends the measurement and puts the switch back to 0, even with all its digits zero.
  Answer("R0000" + std::string(64, '0') + "0000");
  EXPECT_EQ(pex->SettingValue("S"), 0);
  EXPECT_EQ(recorder->Lines({ch_Status}), std::vector<std::string>{"10 S=0 @5"});
}

TEST_F(PexWrites, ResetForgetsValuesAndReadsThemAgain) {
  Make();
  // Calibration 500, eight zero bytes for the name and a unit, so that there is a stored value for
  // the reset to forget.
  Answer("XR03" + Int24ToHexRaw(500) + std::string(16, '0') + "01");
  ASSERT_EQ(pex->VariableValue("PARPROFILE3_CAL"), 500);
  port.Clear();
  recorder->Run([&] { pex->RequestSettingsAgain(); });
  // This reset sends D00 and then reads only the settings again. The calibration stays without a
  // value until a profile answer arrives.
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"D00 id=-1", "SR id=1"}));
  EXPECT_EQ(pex->VariableValue("PARPROFILE3_CAL"), NO_VALUE);

  port.Clear();
  Post(std::make_unique<cCommand>(ch_Unknown, "ResetSettingsSystem"));
  EXPECT_TRUE(Jobs().empty()) << "only the current meter";
  MakeCurrent();
  Post(std::make_unique<cCommand>(ch_Unknown, "ResetSettingsSystem"));
  // The system reset sends D01 instead, and reads the ten profiles before the settings. Entry 0b
  // from the start jobs is not among them.
  std::vector<std::string> expected = {"D01"};
  for (const char* n : {"01", "02", "03", "04", "05", "06", "07", "08", "09", "0a"}) expected.push_back(std::string("XR") + n);
  expected.push_back("SR");
  EXPECT_EQ(JobTexts(), expected);
}

TEST_F(PexWrites, LosingClockControlStopsTheMetersClock) {
  Make();
  recorder->Run([&] {
    pex->SetClockMaster(true);
    pex->SetClockMaster(false);
  });
  // Gaining control sends nothing; losing it sends a single stop. That job is quiet, unlike the
  // same CS00 when it comes from the clock switch.
  EXPECT_EQ(Jobs(), std::vector<std::string>{"CS00 id=-1 quiet reply=CS"});
}

TEST_F(PexWrites, CommentIsWrittenAfterItsLastChange) {
  Make();
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString("Leaf"), kPexAddress));
  // The delay is 150 ticks and starts anew with each change. The first text would have been due 50
  // ticks into the next wait, so the 149 silent ticks below prove the restart.
  Ticks(100);
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString("Leaf 1"), kPexAddress));
  port.Clear();
  Ticks(149);
  // Polls may be queued during the wait, so the test looks only for a comment job and does not ask
  // for an empty list.
  for (const std::string& job : JobTexts()) EXPECT_NE(job[0], 'Z');
  port.Clear();
  Ticks(1);
  // The comment goes out as twenty bytes filled with zeros, not with blanks as profile names are.
  // Only the later text is sent.
  EXPECT_EQ(Jobs(), std::vector<std::string>{"Z4c65616620310000000000000000000000000000 tag=Z id=-1 quiet"});
}

TEST_F(PexWrites, CommentUploadIsTheCodePageOfPython) {
  Make();
  // One text covers three things: characters whose code differs from Unicode, one that has no
  // code, and a length beyond the twenty bytes of the upload.
  ExpectCommentUploadAsPython("Bl\u00e4tter \u20ac5 \u0141 and more than twenty");
}

}  // namespace writes_test
}  // namespace qvtest

// The light meter's identity, settings and profile answers: identity texts and comment, the input
// assignment with its comment record, every settings field, and the profiles with their firmware gate.
#include <gtest/gtest.h>

#include "tests/sensors/pex500/pex500fixture.h"

namespace qvtest {
namespace identity_test {

// Builds identity, settings and profile answers byte by byte and checks where each field ends up
// in the meter. The helpers produce the hex bodies: texts in fields of fixed width, settings by
// position, profiles with number, calibration, description and unit. The tests pass them in as bus
// answers and then read the meter's variables, the comment records and the posts. Two of them also
// check that values read from the meter are not written back to it. A text field here is 20 bytes,
// filled with zero bytes or cut.
std::string TextField(const std::string& text) {
  std::string bytes = text;
  bytes.resize(20, '\0');
  return BytesToHexRaw(bytes);
}

// A settings answer body: every byte 0 except the given ones (positions in the whole answer).
std::string Settings(std::initializer_list<std::pair<int, int>> bytes) {
  // 74 zeros are 37 bytes in hex, 76 characters with the SR. The pair {4, 2} writes 02 right
  // behind the SR. Each replacement swaps two digits for two, so the later positions stay where
  // they are.
  std::string body = "SR" + std::string(74, '0');
  for (auto [at, value] : bytes) body.replace(size_t(at - 2), 2, ByteToHexRaw(value));
  return body;
}

// The description takes exactly 8 bytes, filled with blanks or cut. Number 3 with calibration
// 12345 starts with XR03 003039.
std::string Profile(int n, int calibration, const std::string& description, int unit) {
  std::string d = description;
  d.resize(8, ' ');
  return "XR" + ByteToHexRaw(n) + Int24ToHexRaw(calibration) + BytesToHexRaw(d) + ByteToHexRaw(unit);
}

class PexIdentity : public PexFixture {};

TEST_F(PexIdentity, IdentityTextsAndComment) {
  Make();
  MakeCurrent();
  // The length 14 is given because the text contains a zero byte, which would otherwise end it.
  // The meter stops at that byte and trims the blanks, so zz is lost. The byte e4 is read as an
  // umlaut, and the comment, unlike the model texts, keeps its outer blanks.
  Answer("TR" + TextField(std::string("  PEX-500  \0zz", 14)) + TextField(" 13 ") + TextField("SN\xe4 7") +
         TextField("  my leaf "));
  EXPECT_EQ(pex->ModelDescription(), "PEX-500");
  EXPECT_EQ(pex->ModelNumberText(), "13");
  EXPECT_EQ(pex->SerialNumber(), wxString::FromUTF8("SN\u00e4 7"));
  EXPECT_EQ(pex->Comment(), "  my leaf ");
  const auto lines = recorder->Lines({ch_OtherVars});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "16 DeviceComment=  my leaf  @5"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "16 DeviceComment=  my leaf  @-1"), lines.end());
  EXPECT_TRUE(Jobs().empty()) << "the comment read is not written back";
  // An upload would come with a delay, 150 ticks in the pH tests, so an empty queue right after
  // the answer is not proof enough.
  Ticks(200);
  for (const std::string& job : JobTexts()) EXPECT_NE(job[0], 'Z');
}

TEST_F(PexIdentity, SettingsFieldsReachTheirVariables) {
  Make();
  // Offsets are signed bytes: f1 is -15 and ff is -1. The 80 for TG would be -128 and is limited
  // to -100. The clock interval counts in steps of 10 s, so 12 hex = 18 gives 180.
  Answer(Settings({{12, 0xf1}, {14, 2},  {16, 3},  {18, 0x80}, {20, 5},  {22, 6},  {24, 7},  {26, 1},
                   {28, 1},    {30, 0},  {34, 20}, {36, 1},    {38, 0x12}, {44, 1}, {46, 1}, {54, 5},
                   {56, 1},    {64, 9},  {66, 10}, {68, 11},   {70, 12}, {72, 13}, {74, 0xff}}));
  const std::pair<const char*, int> expected[] = {
      {"TO", -15},  {"LCTO", 2},    {"SarnLCPO", 3}, {"TG", -100},   {"LCTG", 5},       {"LCPO", 6},
      {"LCPG", 7},  {"BATT", 1},    {"DISPLAY", 20}, {"CW", 180},    {"TEMPUNIT", 1},   {"RANGE", 5},
      {"ASHG", 9},  {"ASHO", 10},   {"ASTG", 11},    {"ASTO", 12},   {"SarnLCTG", 13},  {"SarnLCTO", -1}};
  for (auto [name, value] : expected) EXPECT_EQ(pex->VariableValue(name), value) << name;
  // These five are kept as status values and are therefore read by another call than the settings
  // above.
  const std::pair<const char*, int> status[] = {{"BEEP", 1}, {"LED", 0}, {"AUTOOFF", 1}, {"DAMP", 1}, {"AUTORANGE", 1}};
  for (auto [name, value] : status) EXPECT_EQ(pex->StatusValue(name), value) << name;
  EXPECT_TRUE(Jobs().empty()) << "values from the meter are not sent back";
}

TEST_F(PexIdentity, NoClockMeterSkipsTheClockInterval) {
  Make(14, true);
  // The interval byte is filled in on purpose: even so it must not create a CW entry.
  Answer(Settings({{38, 0x12}}));
  EXPECT_EQ(pex->Definitions().IndexOf("CW"), -1);
}

// The steps run on one meter, and each comment names just what changed against the step before.
// Profiles 2 and 3 appear as b and c, numbers beyond the profiles as question marks, and an
// unknown clip type has an empty name. In the third step input 1 is removed without being
// mentioned.
TEST_F(PexIdentity, AssignmentChangesWriteOneComment) {
  struct {
    std::initializer_list<std::pair<int, int>> fields;
    const char* comment;  // "" for none
    int par1;
    int par2;
    int clip;
  } const steps[] = {
      {{{4, 2}, {6, 0}, {8, 1}}, "#5 Input 1(PAR): b: Quantum; Leafclip: Vell-TOV LC", 2, 0, 1},
      {{{4, 2}, {6, 0}, {8, 1}}, "", 2, 0, 1},
      {{{4, 0}, {6, 3}, {8, 1}}, "#5 Input 2(PAR): c: ", 0, 3, 1},
      {{{4, 11}, {6, 200}, {8, 0}}, "#5 Input 1(PAR): ?: ?; Input 2(PAR): ?: ?; Leafclip: Monitoring LC", 11, 200, 0},
      {{{4, 11}, {6, 200}, {8, 7}}, "#5 Leafclip: ", 11, 200, 7},
  };
  Make();
  MakeCurrent();
  // Gives profile 2 its description, which the first comment quotes. Profile 3 has none, so the
  // text after its letter stays empty.
  Answer(Profile(2, 100, "Quantum", 0));
  data.records.clear();
  int index = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(index++);
    data.records.clear();
    recorder->Clear();
    Answer(Settings(step.fields), 777);
    const cSync* comment = data.Comment(0);
    EXPECT_EQ(comment ? comment->GetDescription().utf8_string() : std::string(), step.comment);
    if (comment) {
      // The comment carries the arrival time of the answer that caused it.
      EXPECT_EQ(comment->GetTime(), 777);
    }
    EXPECT_EQ(pex->Par1Sensor(), step.par1);
    EXPECT_EQ(pex->Par2Sensor(), step.par2);
    EXPECT_EQ(pex->LeafclipType(), step.clip);
  }
  // The recorder was last cleared before the final step, so this post belongs to clip type 7.
  const auto lines = recorder->Lines({ch_Setting});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "11 LEAFCLIP=7 @-1"), lines.end());
}

TEST_F(PexIdentity, ProfilesFillDescriptionCalibrationAndUnit) {
  struct {
    int firmware;
    std::string body;
    int n;
    const char* description;
    int calibration;
    int unit;  // NO_VALUE: untouched
    bool posted;
  } const cases[] = {
      {14, Profile(3, 12345, "Sun", 2), 3, "Sun", 12345, 2, true},
      {13, Profile(3, 12345, "Sun", 2), 3, "Sun", 12345, NO_VALUE, true},
      {14, Profile(10, 7, "", 1), 10, "", 7, 1, false},
      {14, Profile(1, 7, "\xe4\x80 x", 0), 1, "\u00e4\u20ac x", 7, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    // The firmware decides about the unit: 14 stores it, while 13 leaves it at NO_VALUE although
    // the answer contains one.
    Make(c.firmware);
    MakeCurrent();
    Answer(c.body);
    EXPECT_EQ(pex->ParProfileDescr(c.n), wxString::FromUTF8(c.description));
    EXPECT_EQ(pex->VariableValue(wxString::Format("PARPROFILE%d_CAL", c.n)), c.calibration);
    EXPECT_EQ(pex->VariableValue(wxString::Format("PARUNIT%d", c.n)), c.unit);
    // Looks at the first setting post. The profile whose description is all blanks ends up empty
    // and posts no description.
    EXPECT_EQ(recorder->Lines({ch_Setting}).size() > 0 &&
                  recorder->Lines({ch_Setting})[0].find("_DESCR") != std::string::npos,
              c.posted);
  }
  Make();
  // Number 11 is no ordinary profile: its calibration goes to SarnLCPC, and its description must
  // not reach any of the ten others.
  Answer(Profile(11, 4321, "ignored", 1));
  EXPECT_EQ(pex->VariableValue("SarnLCPC"), 4321);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(pex->ParProfileDescr(n), "");
}

}  // namespace identity_test
}  // namespace qvtest

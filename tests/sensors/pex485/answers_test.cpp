// The pH module's answers as one table: answer text, status flags, "ROP", chart resolution and a measurement
// the program started in; records with their ids and values, the posts of the switch, measure number and
// comment, the value posts and the polls that follow out. Then the identity texts through the code page.
#include <algorithm>

#include <gtest/gtest.h>

#include "devices/replyfields.h"
#include "tests/sensors/pex485/phfixture.h"

namespace qvtest {
namespace answers_test {

// Passed as the answer's time for each row of the table, so records read t=5000000. Chart records
// carry the time of their first sample: the last one falls on this time, so five samples 200 ms
// apart start at 5000000 - 4 * 200 = 4999200.
constexpr int64_t kAt = 5'000'000;

// An empty records, posts or jobs list is itself a check: those three are compared whole, so a row
// that leaves one out demands that the answer causes none. The values are only searched for, so
// other value posts may come without failing the row.
struct AnswerCase {
  const char* name;
  std::string answer;
  bool rop = false;
  int resolution = 0;      // a "ChartResolution" before the answer; 0: none came, not even the collection's
  bool triggered = false;  // "S" switched on before the answer
  int inputs = 3;          // bit 0: input 1 attached, bit 1: input 2
  std::vector<std::string> records{};
  std::vector<std::string> posts{};   // channels 10, 14, 16 and 21
  std::vector<std::string> values{};  // value posts that must be among those on channel 12
  std::vector<std::string> jobs{};
};

// Fields not set here keep the defaults of PhReadings, so 39=703 and 40 to 42 still appear in the
// expected record. With both PAR readings 0 the ratio has no value and its field is written as
// "33=-".
PhReadings Edges() {
  PhReadings r;
  r.par1 = 0;
  r.par2 = 0;
  r.temperature = -200;                     // "ff38"
  r.ph[0] = 700;                            // "02bc"
  r.ph[1] = -32768;                         // "8000": a value here
  r.ph[2] = -1;                             // "ffff"
  r.electrode[3] = 0x7fff;
  return r;
}

PhReadings Inputs(int par1, int par2) {
  PhReadings r;
  r.par1 = par1;
  r.par2 = par2;
  return r;
}

// Built from the PhReadings defaults: 31 is the module temperature, 36 to 39 are the pH values and
// 40 to 43 the electrode temperatures. The full chart record appends both PAR readings and their
// ratio in thousandths, 800 * 1000 / 1000 = 800.
const std::string kShortPho = "PHO t=5000000 #0 31=215 36=700 37=701 38=702 39=703 40=200 41=201 42=202 43=203";
const std::string kPh = "PH t=5000000 #0 46=215 45=800 47=1000 48=800 51=700 52=701 53=702 54=703 55=200 56=201 "
                        "57=202 58=203";

// Each sample is twelve hex digits, six for each input. Input 1 rises by 100 while input 2 stays
// at 400, so the first ratio is 100 * 1000 / 400 = 250. The fifth sample has 0 for input 2 to test
// the division, whose ratio is expected as 0.
std::string Samples(int n) {
  std::string body = "KX";
  for (int i = 0; i < n; ++i) body += Int24ToHexRaw(100 * (i + 1)) + Int24ToHexRaw(i == 4 ? 0 : 400);
  return body;
}

// clang-format off
const AnswerCase kAnswers[] = {
  {.name = "status flags ask for settings, measurement and calibrations", .answer = PhStatus(0x07), .posts = {"14 MN=1 @-1"},
   .jobs = {"SR id=1", "R id=1", "XR00 id=1", "XR01 id=1"}},
  {.name = "a measurement the program started keeps the number", .answer = PhStatus(0x02), .triggered = true, .jobs = {"R id=1"}},
  {.name = "other flag bits are ignored", .answer = PhStatus(0xf8)},
  {.name = "no chart record without ROP", .answer = PhStatus(0), .resolution = 100,
   .values = {"12 cph1=7.00 @3", "12 cuPar1=80.0 @3", "12 cuAtt=80.0 @3"}},
  {.name = "ROP at 100 ms: the full chart record", .answer = PhStatus(0), .rop = true, .resolution = 100,
   .records = {kShortPho + " 32=1000 33=800 30=800"}},
  {.name = "ROP at 500 ms: the short chart record", .answer = PhStatus(0), .rop = true, .resolution = 500, .records = {kShortPho}},
  {.name = "ROP before any chart resolution: no chart record", .answer = PhStatus(0), .rop = true},
  {.name = "signed fields, 8000 is a value, no ratio of two zeros", .answer = PhStatus(0, Edges()), .rop = true, .resolution = 100,
   .records = {"PHO t=5000000 #0 31=-200 36=700 37=-32768 38=-1 39=703 40=200 41=201 42=202 43=32767 32=0 33=- 30=0"},
   .values = {"12 cph2=- 327.68 @3", "12 cuTemp=- 20.0 @3"}},
  {.name = "a short status answer reads its missing fields as 0", .answer = "O01" + Int24ToHexRaw(500), .rop = true, .resolution = 100,
   .records = {"PHO t=5000000 #0 31=0 36=0 37=0 38=0 39=0 40=0 41=0 42=0 43=0 32=0 33=0 30=500"},
   .jobs = {"SR id=1"}},
  {.name = "a measurement ends the switch and is filed", .answer = PhMeasurement(), .triggered = true, .records = {kPh},
   .posts = {"10 S=0 @3"}, .values = {"12 ph1=7.00 @3", "12 uAtt=80.0 @3"}},
  {.name = "a measurement while S is 0 posts no switch", .answer = PhMeasurement(), .records = {kPh}, .values = {"12 ph4=7.03 @3"}},
  {.name = "chart samples of both inputs and their ratio", .answer = Samples(5),
   .records = {"MO t=4999200 #0 30/200: 100,200,300,400,500", "MO t=4999200 #0 32/200: 400,400,400,400,0",
               "MO t=4999200 #0 33/200: 250,500,750,1000,0"}},
  {.name = "chart samples of input 2 alone", .answer = Samples(2), .inputs = 2, .records = {"MO t=4999800 #0 32/200: 400,400"}},
  {.name = "chart samples of no input", .answer = Samples(2), .inputs = 0},
  {.name = "a chart answer too short for a sample", .answer = "KX" + std::string(11, '0')},
  {.name = "an echo changes nothing", .answer = "SW"},
};
// clang-format on

class PhAnswers : public PhFixture {};

// Every row builds its module anew, so no setting, switch or measure number is carried over from
// the row before.
TEST_F(PhAnswers, TableOfAnswers) {
  for (const AnswerCase& c : kAnswers) {
    SCOPED_TRACE(c.name);
    // The collection tells every new device its chart resolution.
    collection.reset();
    // This has to come before Make(), since a module gets its first resolution while it is being
    // created. The post after Make() then puts the row's own number in its place.
    if (c.resolution) collection = std::make_unique<TestCollection>();
    Make();
    if (c.resolution) Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", c.resolution, -1));
    Post(std::make_unique<cVarCommand>(ch_Status, "ROP", c.rop ? 1 : 0, -1));
    // Inputs count as attached unless told otherwise, so only the missing ones are posted: inputs
    // = 2 has bit 0 clear and sends PAR1SENSOR=0 alone.
    for (int input : {1, 2})
      if (!(c.inputs & input))
        Post(std::make_unique<cVarCommand>(ch_Setting, wxString::Format("PAR%dSENSOR", input), 0, kPhAddress));
    if (c.triggered) recorder->Run([&] { ph->SetSwitchSetting("S", 1); });
    // The setup posts commands and may queue jobs of its own, above all when "S" is switched on.
    // Clearing after it and right before the answer leaves only the answer's effects to compare.
    port.Clear();
    recorder->Clear();
    data.records.clear();
    Answer(c.answer, kAt);
    std::vector<std::string> records = Records();
    // Entries that Records() gives merely as "other" are dropped, so the rows need not list them.
    std::erase(records, "other");
    EXPECT_EQ(records, c.records);
    EXPECT_EQ(recorder->Lines({ch_Status, ch_Devices, ch_OtherVars, ch_ValList}), c.posts);
    const auto values = recorder->Lines({ch_ValueVar});
    for (const std::string& v : c.values) EXPECT_NE(std::find(values.begin(), values.end(), v), values.end()) << v;
    EXPECT_EQ(Jobs(), c.jobs);
  }
}

TEST_F(PhAnswers, StatusRenewsTheOnlineRecordAndReloadsTheCountdown) {
  Make();
  Answer(PhStatus(0x02));
  EXPECT_EQ(ph->MeasureNumber(), 1);
  Answer(PhStatus(0x02));
  EXPECT_EQ(ph->MeasureNumber(), 2) << "each measurement the module starts counts";
  ASSERT_NE(ph->LastOnlineMeasure(), nullptr);
  // Two status answers with flag 0x02 came without a trigger from the program, so the number went
  // from 0 to 2, and the renewed record carries the later one.
  EXPECT_EQ(RecordLine(*ph->LastOnlineMeasure()),
            "PHO t=1000000 #2 31=215 36=700 37=701 38=702 39=703 40=200 41=201 42=202 43=203 32=1000 33=800 30=800");
  EXPECT_EQ(ph->PollCountdown(), 18);
  Answer(PhMeasurement(), 7000);
  ASSERT_NE(ph->LastMeasure(), nullptr);
  EXPECT_EQ(ph->LastMeasureTime(), 7000) << "the module's measurements carry no age";
  EXPECT_EQ(ph->LastMeasure()->GetMeasureNumber(), 2);
  // One value for each of the eleven readings, plus the ratio of the two inputs.
  EXPECT_EQ(ph->LastValues().size(), 12u);
}

TEST_F(PhAnswers, RegistersAndCalibrationsAreStoredNotSentBack) {
  Make();
  std::string registers = "SR";
  // Each register holds its own index, so a name read from the wrong place shows a wrong number.
  // Three differ: 0x09 and 0x0a hold 127 and -128, which are clamped to 100 and -100, and 0x0c
  // holds 0x55, which must not turn up under any name in the table below.
  for (int r = 0; r <= 0x14; ++r) registers += ByteToHexRaw(r == 0x0c ? 0x55 : r == 0x09 ? 0x7f : r == 0x0a ? 0x80 : r);
  Answer(registers);
  struct Expected {
    const char* name;
    int value;
  } expected[] = {{"TCO", 0},  {"TO", 1},     {"TCG", 2},    {"TG", 3},     {"PH1O", 4},   {"PH2O", 5},
                  {"PH3O", 6}, {"PH4O", 7},   {"PH1G", 8},   {"PH2G", 100}, {"PH3G", -100}, {"PH4G", 11},
                  {"PH1TO", 13}, {"PH2TO", 14}, {"PH3TO", 15}, {"PH4TO", 16}, {"PH1TG", 17}, {"PH2TG", 18},
                  {"PH3TG", 19}, {"PH4TG", 20}};
  for (const Expected& e : expected) EXPECT_EQ(ph->VariableValue(e.name), e.value) << e.name;
  EXPECT_EQ(ph->Definitions()[ph->Definitions().IndexOf("TCO")].hasValue, true) << "a register 00 is a value";
  Answer("XR00" + Int24ToHexRaw(12345));
  // The six digits are read without a sign, as 16777215, and cut to 100000; a signed reading would
  // give -1.
  Answer("XR02" + Int24ToHexRaw(0xffffff));
  EXPECT_EQ(ph->VariableValue("PAR1CAL"), 12345);
  EXPECT_EQ(ph->VariableValue("PAR2CAL"), 100000) << "any other channel is input 2, clamped";
  EXPECT_TRUE(Jobs().empty()) << "nothing goes back to the module";
}

TEST_F(PhAnswers, IdentityTextsThroughTheCodePage) {
  Make();
  MakeCurrent();
  // Pads each text with zero bytes to the field width of 20 before the hex conversion, so the next
  // field starts at its proper place.
  auto field = [](const std::string& bytes) {
    std::string padded = bytes;
    padded.resize(20, '\0');
    return BytesToHexRaw(padded);
  };
  // The explicit length 3 keeps the leading zero byte, at which a plain literal would end. The
  // literal is split because "\012" would be read as a single octal escape. Byte e4 becomes a
  // letter, while 81 has no character in the code page and becomes "?".
  Answer("TR" + field("  PEX-485pH ") + field(std::string("\0" "12", 3)) + field("SN 1 ") + field("Teich \xe4\x81 "));
  EXPECT_EQ(ph->ModelDescription(), "PEX-485pH");
  EXPECT_EQ(ph->ModelNumberText(), "") << "a first byte 0 ends the field";
  EXPECT_EQ(ph->SerialNumber(), "SN 1");
  EXPECT_EQ(ph->Comment(), wxString::FromUTF8("Teich \u00e4? ")) << "the comment keeps its blanks";
  const auto lines = recorder->Lines({ch_OtherVars});
  EXPECT_NE(std::find(lines.begin(), lines.end(), "16 DeviceComment=Teich \u00e4?  @3"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "16 DeviceComment=Teich \u00e4?  @-1"), lines.end());
  // The comment set by the first answer must be emptied here, not kept.
  Answer("TR" + field("PEX"));
  EXPECT_EQ(ph->Comment(), "") << "a short answer gives empty fields";
}

// The module's four-digit fields against the bus fluorometers' reader of the same width: only "8000" differs.
TEST_F(PhAnswers, FourDigitFieldsBesideTheFluorometerReader) {
  // The row 8001 stands beside 8000 to show that the fluorometer reader gives up just that one
  // pattern, not the lowest values in general.
  struct Field {
    const char* text;
    int32_t module;
    int32_t fluorometer;
  } fields[] = {
      {"02bc", 700, 700},       {"ff38", -200, -200}, {"ffff", -1, -1},       {"7fff", 32767, 32767},
      {"8000", -32768, NO_VALUE}, {"8001", -32767, -32767}, {"0000", 0, 0},
  };
  Make();
  for (const Field& f : fields) {
    // The sixteen zeros fill both PAR readings (six digits each) and the module temperature
    // (four), which puts the tested text into the field of pH 1.
    Answer("O00" + std::string(16, '0') + f.text);
    ASSERT_NE(ph->LastOnlineMeasure(), nullptr);
    EXPECT_EQ(ph->LastOnlineMeasure()->GetValue(vt_cph1), f.module) << f.text;
    EXPECT_EQ(HexWordValue(f.text, hexPlain, 1), f.fluorometer) << f.text;
  }
}

}  // namespace answers_test
}  // namespace qvtest

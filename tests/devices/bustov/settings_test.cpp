// The settings reply of the bus fluorometer: the settings item with its firmware gates, the gain replies
// "G" and "GA", the sensor configuration "KS" (each block type, and the password block kept out of every
// trace) and the identity.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commandnametable.h"
#include "core/devicecollection.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace settings_test {

// Builds reply texts in which each field sits at a fixed character position or in a
// length-prefixed block, lets the device decode them, and compares the stored settings, posted
// lines and queued jobs. Most tests are tables that call Make() for each row; the fixture's tov
// then still points to the last row's device, which some checks after a loop rely on. Settings a
// device does not register itself are added before the reply is decoded. The last test follows a
// device from a failed poll to virtual and back.
class BusSettingsTest : public BusTovFixture {};

// A model whose CW reaches 3600 and that has no FZ register.
class LongCwTov : public cBusTov {
 public:
  LongCwTov() : cBusTov(3, 70, true, kTovPort, kTovAddress, "", 0, true, true, false, true) {}
  bool AllowsLongCw() const override { return true; }
  bool HasFZRegister() const override { return false; }
};

// 70 characters of "0" with the given fields put in at their positions.
std::string SettingsItem(const std::map<int, std::string>& fields, size_t length = 70) {
  // Fields a test does not mention therefore read as zero, which for AI is an invalid value that
  // the decoder corrects.
  std::string item(length, '0');
  // Each field must lie inside the given length: a start beyond the end throws, and digits running
  // over the end would lengthen the item. The fields at 92 and 96 need a length of 100 for that
  // reason.
  for (const auto& [at, digits] : fields) item.replace(at, digits.size(), digits);
  return item;
}

// The keys are character positions, so a two-digit field is one byte and a four-digit field a
// word. Examples of the factors: 04 at 6 gives AW 20, 06 at 26 gives CW 60, 0a at 12 gives LG 20,
// and the signed word fffe at 14 gives LO -2. The single byte 07 at 60 yields three settings: DAY
// 1, SLO 1 and G 2.
const std::map<int, std::string> kAllFields = {
    // clang-format off
    {0, "02"},  {4, "03"},  {6, "04"},  {8, "05"},  {10, "03"}, {12, "0a"}, {14, "fffe"}, {18, "05"},
    {20, "0010"}, {24, "32"}, {26, "06"}, {28, "0100"}, {32, "07"}, {34, "08"}, {38, "09"}, {40, "02"},
    {42, "03"}, {44, "04"}, {46, "03"}, {48, "02"}, {50, "0b"}, {52, "0c"}, {58, "14"}, {60, "07"},
    {62, "05"}, {64, "0a"}, {66, "0003"},
    // clang-format on
};

struct SettingsCase {
  const char* name;
  TovOptions options;
  std::map<int, std::string> fields;
  // Only the names listed here are checked; NO_VALUE asserts that the setting holds nothing after
  // the decode.
  std::map<std::string, int> values;  // settings and switches afterwards
  std::vector<std::string> jobs;
};

// Looks a name up among the switches first and falls back to the numeric variables, so a row can
// list DAY and AW side by side.
int Value(const cDevice& device, const std::string& name) {
  int index = device.IndexOfSetting(name);
  if (index >= 0) return device.SwitchValues()[index];
  return device.VariableValue(name);
}

TEST_F(BusSettingsTest, SettingsItemAsATable) {
  // AI is accepted up to 0c, which is 12. Both 00 and 0d are replaced by 5, and a C5505 job writes
  // the correction back to the device. Rows that expect no jobs must therefore fill position 4.
  const SettingsCase cases[] = {
      {"every field with its factor",
       {70, true, true},
       kAllFields,
       {{"MI", 2},   {"AI", 3},   {"AW", 20}, {"SI", 5},   {"SW", 6},   {"LG", 20},  {"LO", -2},  {"TG", 10},
        {"TO", 16},  {"EF", 50},  {"CW", 60}, {"FZ", 256}, {"MLC", 7},  {"FRI", 8},  {"MEA", 9},  {"LCW", 10},
        {"ICW", 15}, {"ICD", 20}, {"CI", 3},  {"LCI", 2},  {"TRM", 11}, {"TRA", 12}, {"ICL", 20}, {"DAY", 1},
        {"SLO", 1},  {"G", 2},    {"FRW", 5}, {"ITG", 20}, {"ITO", 3}},
       {}},
      {"AI 00 is corrected to 5", {70}, {{4, "00"}}, {{"AI", 5}}, {"C5505 tag=C55 id=-1"}},
      {"AI 0d is corrected to 5", {70}, {{4, "0d"}}, {{"AI", 5}}, {"C5505 tag=C55 id=-1"}},
      {"AI 0c is taken", {70}, {{4, "0c"}}, {{"AI", 12}}, {}},
      {"firmware 64 ends after FRI", {64, true, true}, kAllFields, {{"FRI", 8}, {"G", NO_VALUE}}, {}},
      {"firmware 65: ICL, DAY and G but not SLO",
       {65, false, true},
       kAllFields,
       {{"ICL", 20}, {"DAY", 1}, {"G", 2}},
       {}},
      {"firmware 66 adds SLO", {66, false, true}, kAllFields, {{"SLO", 1}}, {}},
      {"far-red firmware 68 stores FRW", {68, true, true}, kAllFields, {{"FRW", 5}}, {}},
      {"a short item clears what it lacks", {70}, {{4, "03"}, {6, "04"}}, {{"AW", 20}, {"ITO", NO_VALUE}}, {}},
  };
  for (const SettingsCase& c : cases) {
    cBusTov& device = Make(c.options);
    // The word "short" in a row's name selects the 40-character item, so renaming that row changes
    // its input. At 40 characters AW at position 6 is still present, while ITO at 66 is missing
    // and must end as NO_VALUE.
    std::string item =
        std::string(c.name).find("short") != std::string::npos ? SettingsItem(c.fields, 40) : SettingsItem(c.fields);
    device.DecodeSettingsItem(item);
    for (const auto& [name, value] : c.values) EXPECT_EQ(Value(device, name), value) << c.name << ": " << name;
    EXPECT_EQ(Jobs(), c.jobs) << c.name;
    for (const std::string& line : recorder->Lines({ch_Setting, ch_Status}))
      EXPECT_EQ(line.find(" @-1"), std::string::npos) << c.name << ": not current, nothing global: " << line;
  }
  recorder->Clear();
  // Runs on the device of the last row, whose short item did not reach position 60. The first call
  // changes DAY to 1 and the second brings the same value, so one announcement is expected from
  // the two.
  tov->DecodeSettingsItem(SettingsItem({{60, "01"}}));
  tov->DecodeSettingsItem(SettingsItem({{60, "01"}}));
  std::vector<std::string> status = recorder->Lines({ch_Status});
  EXPECT_EQ(std::count(status.begin(), status.end(), "10 DAY=1 @2"), 1) << "DAY unchanged is not announced again";
}

TEST_F(BusSettingsTest, TheSameCharactersAreFZOrTheLongCW) {
  // Make() builds the plain model, so this device is put into the fixture by hand and needs its
  // own BuildSettingsList() before anything can be decoded into it.
  tov = std::make_unique<LongCwTov>();
  tov->BuildSettingsList();
  tov->DecodeSettingsItem(SettingsItem({{28, "0100"}}));
  // 0100 is 256 and is stored times 10 as CW on this model. The plain model below reads the same
  // characters as FZ 256 and takes CW from the byte at 26 instead: 06 gives 60.
  EXPECT_EQ(tov->VariableValue("CW"), 2560);
  EXPECT_EQ(tov->Definitions().IndexOf("FZ"), -1);
  cBusTov& plain = Make();
  plain.DecodeSettingsItem(SettingsItem({{28, "0100"}, {26, "06"}}));
  EXPECT_EQ(plain.VariableValue("FZ"), 256);
  EXPECT_EQ(plain.VariableValue("CW"), 60);
}

TEST_F(BusSettingsTest, GainRepliesByGenerationAndFirmware) {
  // Each row names one setting to check; the body includes the letter that selects the reply type,
  // because it goes through Answer() and not straight to a decoder.
  struct Row {
    const char* name;
    TovOptions options;
    std::string body;
    const char* setting;
    int value;
  };
  // Up to firmware 64 the G reply counts: 0040 has bit 6 set and gives 2, 0001 gives 1. From 65 on
  // G comes from the settings item, so the separate reply must not store anything. With the fourth
  // option set, position 18 is GA instead of TG, and LG and TG are whole words at 92 and 96: 01f4
  // is 500.
  const Row rows[] = {
      {"G with bit 6 on firmware 64", {64, false, true}, "G0040", "G", 2},
      {"G without bit 6", {64, false, true}, "G0001", "G", 1},
      {"G ignored from firmware 65", {65, false, true}, "G0040", "G", NO_VALUE},
      {"GA from the settings reply", {70, true, false, true}, "S" + SettingsItem({{18, "03"}}), "GA", 3},
      {"LG and TG as words", {70, true, false, true}, "S" + SettingsItem({{92, "01f4"}, {96, "0064"}}, 100), "LG", 500},
  };
  for (const Row& r : rows) {
    cBusTov& device = Make(r.options);
    Answer(r.body);
    EXPECT_EQ(device.VariableValue(r.setting), r.value) << r.name;
  }
  // Checks the second word of the last row, so the row with LG and TG has to stay at the end of
  // the table.
  EXPECT_EQ(tov->VariableValue("TG"), 100);
}

// Hears the descriptions of everything posted on the channels a settings page reads.
class DescriptionCatcher : public cCommandProcessor {
 public:
  // Subscribing in the constructor means that only commands posted while the object exists are
  // heard; it has to be created before the reply is delivered.
  DescriptionCatcher() { Subscribe({ch_OtherVars, ch_Setting, ch_Status, ch_Info}, cc_None, false); }
  void OnVariableCommand(cVarCommand* c) override {
    descriptions += c->GetDescription().utf8_string() + "\n";
    // Keeps the real text apart from the description, so that one test can show both that the
    // password reaches its receiver and that its description does not reveal it.
    if (c->name == "WIFI_PW" || c->name == "UPLOAD_PASSWORD") posted += c->text.utf8_string() + ";";
  }
  void OnPlainCommand(cCommand* c) override { descriptions += c->GetDescription().utf8_string() + "\n"; }
  std::string descriptions;
  std::string posted;
};

// Pads to a fixed number of bytes, two digits each, so that the next field starts where the
// decoder expects it.
std::string HexOf(const std::string& text, size_t bytes) { return BytesToHexPadded(text, int(bytes)); }

TEST_F(BusSettingsTest, PasswordBlockIsPostedButNeverTraced) {
  const std::string wifi = "s3cr3t-W1fi-pass", upload = "Up!oad-9";
  // 32 + 32 + 16 + 16 bytes are 96, which makes 192 digits and still fits the one-byte length.
  std::string block = HexOf("lab-net", 32) + HexOf(wifi, 32) + HexOf("account", 16) + HexOf(upload, 16);
  // After the password block come an algae block, an unknown type and one more known block. 27 has
  // four bits set, and all four algae variables registered below are expected at 1. Type 99 is
  // skipped by its length here, whereas in a sensor-data item an unknown type ends the decoding.
  std::string item = "KS80" + ByteToHexRaw(int(block.size())) + block + "2302" + "27" + "9904abcd" + "2102" + "01";
  cBusTov& device = Make();
  for (const char* name :
       {"ALGAE_REF_CYANO_ACTIVE", "ALGAE_REF_GREEN_ACTIVE", "ALGAE_REF_BROWN_ACTIVE", "ALGAE_INCLUDE_SAT_PULSE"}) {
    cVariableDefinition d;
    d.name = name;
    d.max = 1;
    device.AddVariable(d);
  }
  DescriptionCatcher catcher;
  // Capturing starts after the device is built and stops right after the reply, so the exact
  // comparison of the output below covers the decoding alone.
  testing::internal::CaptureStdout();
  Answer("S" + SettingsItem({{4, "03"}}) + item);
  std::string out = testing::internal::GetCapturedStdout();
  // The passwords are searched for as hex too, because the reply carries them that way and a trace
  // of the raw text would give them away. The hex is unpadded so that it is found whatever follows
  // it.
  for (const std::string& secret : {wifi, upload, BytesToHexRaw(wifi), BytesToHexRaw(upload)}) {
    EXPECT_EQ(out.find(secret), std::string::npos) << "standard output holds " << secret;
    EXPECT_EQ(catcher.descriptions.find(secret), std::string::npos) << "a description holds " << secret;
  }
  // The order is part of the check: the WiFi password is posted before the upload password.
  EXPECT_EQ(catcher.posted, wifi + ";" + upload + ";") << "the settings page still gets both";
  // The name has to be recognised with a device number behind it as well as without.
  EXPECT_TRUE(cCommandNameTable::IsSecret("WIFI_PW(#2)"));
  EXPECT_TRUE(cCommandNameTable::IsSecret("UPLOAD_PASSWORD"));
  // 153 is the type byte 99 in decimal. Comparing the whole output also proves that nothing else
  // was printed.
  EXPECT_EQ(out, "Unknown KS sensor type 153\n") << "the unknown block is skipped by its length";
  for (const char* name :
       {"ALGAE_REF_CYANO_ACTIVE", "ALGAE_REF_GREEN_ACTIVE", "ALGAE_REF_BROWN_ACTIVE", "ALGAE_INCLUDE_SAT_PULSE"})
    EXPECT_EQ(device.VariableValue(name), 1) << name;
  EXPECT_NE(device.Sensors().FindByKind(8), nullptr) << "the block after the unknown one is decoded";
}

// Without the sensor subsystem's makers a plain sensor registers no settings, and the spectrometer's belong to
// the second-generation models: the device is given every setting the blocks fill, over the whole range of a
// word read either way, so that what is stored is what was read.
void AddConfigurationSettings(cBusTov& device) {
  for (const char* name :
       {"SPEC_INTTIME", "SPEC_AVG", "SPEC_MODE", "ODUNIT", "FTPARCALIB", "FTPAR2CALIB", "FTPAR3CALIB", "FTPAR4CALIB",
        "PORO_FLOW_SP", "PORO_EMISSIVITY", "PORO_LEAFAREA", "PORO_STABILITY_ACTIVE", "PORO_GPS_ACTIVE",
        "PORO_CO2AMBIENT", "PORO_PRESSUREREF", "PORO_STABILITY_INTERVAL", "PORO_STABILITY_DELTA",
        "PORO_STABILITY_TIMEOUT", "PORO_YIELDPLUSPORO_INTERVAL"}) {
    cVariableDefinition d;
    d.name = name;
    d.min = -32768;
    d.max = 65535;
    device.AddVariable(d);
  }
  // Auto range is a status and not a numeric setting, so it is registered separately and later
  // read through StatusValue.
  device.AddStatusVariable("SPEC_AUTORANGE", true);
}

// The collection as the bus sees it while only the device under test is connected, so that it can become the
// current channel.
class OnlyTheTov : public cDeviceCollection {
 public:
  // Remembers the collection in place and installs itself; the object must outlive every decode
  // that looks the device up.
  OnlyTheTov() : previous(GetDeviceCollection()) { SetDeviceCollection(this); }
  // Puts the earlier collection back, since the global pointer would otherwise refer to a
  // destroyed object in the tests that follow.
  ~OnlyTheTov() override { SetDeviceCollection(previous); }
  int DeviceIndex(int deviceNumber) const override { return deviceNumber == kTovAddress ? 0 : -1; }
  // Has to agree with DeviceIndex: the one address with an index is the one that is not virtual.
  bool IsVirtualDevice(int deviceNumber) const override { return deviceNumber != kTovAddress; }
  void SelectAdjacentDevice(bool) override {}

 private:
  // Borrowed, not owned; it is only handed back.
  cDeviceCollection* previous;
};

struct ConfigurationCase {
  const char* name;
  int firmware;
  std::string blocks;  // the item text after "KS"
  // Where a row chains several blocks, this is the sensor of the last one, so finding it shows
  // that the blocks before it were stepped over by the right length.
  int sensorKind;      // the sensor the blocks attach
  std::map<std::string, int> values;
  bool madeCurrent;  // the device becomes the current channel
};

// Each row sends a complete settings reply with the KS item behind it. The order of the rows
// matters: the first porometer block makes the device current and later ones do not, so the
// firmware 169 row must come before the other porometer rows.
TEST_F(BusSettingsTest, ConfigurationBlocksAsATable) {
  // Porometer words in their order: flow, emissivity, leaf area, flags, CO2, pressure, stability interval,
  // delta and timeout, a spare word, and the yield interval that firmware 169 adds.
  auto porometer = [](const std::string& flags) {
    // The length 2c is 44 digits, the 11 words that follow. 04d2 is the spare word, and the last
    // one, 003c, is the yield interval of 60.
    return "302c" + std::string("0064") + "251c" + "0028" + flags + "0190" + "2792" + "0005" + "0014" + "0078" +
           "04d2" + "003c";
  };
  const std::map<std::string, int> kPorometerWords = {{"PORO_FLOW_SP", 100},        {"PORO_EMISSIVITY", 9500},
                                                      {"PORO_LEAFAREA", 40},        {"PORO_CO2AMBIENT", 400},
                                                      {"PORO_PRESSUREREF", 10130},  {"PORO_STABILITY_INTERVAL", 5},
                                                      {"PORO_STABILITY_DELTA", 20}, {"PORO_STABILITY_TIMEOUT", 120}};
  // insert() leaves existing keys alone, so a value given by the row wins over the shared list.
  auto with = [](std::map<std::string, int> values, const std::map<std::string, int>& more) {
    values.insert(more.begin(), more.end());
    return values;
  };
  // The same digits are read differently by block. Spectrometer words are unsigned, so 9c40 is
  // 40000, while PAR and porometer words are signed, so fffb is -5 and 8000 is -32768, a real
  // value here and not a missing one. Auto range is bit 2, so 0004 turns it on and fffb, every
  // other bit, leaves it off. A word cut short is read from the digits present, 07 as 7, and a
  // missing one becomes 0.
  const ConfigurationCase cases[] = {
      {"spectrometer: bit 2 is auto range, then time, averages and mode",
       70,
       "5010" + std::string("0004") + "01f4" + "0008" + "0003",
       7,
       {{"SPEC_AUTORANGE", 1}, {"SPEC_INTTIME", 500}, {"SPEC_AVG", 8}, {"SPEC_MODE", 3}},
       false},
      {"spectrometer: every bit but 2 leaves auto range off; the words unsigned",
       70,
       "5010" + std::string("fffb") + "9c40" + "0001" + "0000",
       7,
       {{"SPEC_AUTORANGE", 0}, {"SPEC_INTTIME", 40000}, {"SPEC_AVG", 1}, {"SPEC_MODE", 0}},
       false},
      {"optical density unit", 70, "1104" + std::string("0001"), 5, {{"ODUNIT", 1}}, false},
      {"four PAR calibrations in turn",
       70,
       "2010" + std::string("03e8") + "07d0" + "0bb8" + "0fa0",
       9,
       {{"FTPARCALIB", 1000}, {"FTPAR2CALIB", 2000}, {"FTPAR3CALIB", 3000}, {"FTPAR4CALIB", 4000}},
       false},
      {"PAR calibrations are signed",
       70,
       "2010" + std::string("fffb") + "0064" + "8000" + "4e20",
       9,
       {{"FTPARCALIB", -5}, {"FTPAR2CALIB", 100}, {"FTPAR3CALIB", -32768}, {"FTPAR4CALIB", 20000}},
       false},
      {"porometer on firmware 169: the yield interval, GPS on, made current", 169, porometer("0002"), 11,
       with(kPorometerWords,
            {{"PORO_STABILITY_ACTIVE", 0}, {"PORO_GPS_ACTIVE", 1}, {"PORO_YIELDPLUSPORO_INTERVAL", 60}}),
       true},
      {"porometer on firmware 168: no yield interval, stability on, current only once", 168, porometer("0001"), 11,
       with(kPorometerWords,
            {{"PORO_STABILITY_ACTIVE", 1}, {"PORO_GPS_ACTIVE", 0}, {"PORO_YIELDPLUSPORO_INTERVAL", NO_VALUE}}),
       false},
      {"porometer words are signed",
       169,
       "302c" + std::string("ffd8") + "251c" + "0028" + "0000" + "0190" + "2792" + "0005" + "0014" + "0078" + "04d2" +
           "ffff",
       11,
       {{"PORO_FLOW_SP", -40}, {"PORO_YIELDPLUSPORO_INTERVAL", -1}},
       false},
      // A chain that ends early reads what is there: the missing mode word reads as no digits.
      {"spectrometer block declared 16 digits with 12 present",
       70,
       "5010" + std::string("0004") + "01f4" + "0008",
       7,
       {{"SPEC_AUTORANGE", 1}, {"SPEC_INTTIME", 500}, {"SPEC_AVG", 8}, {"SPEC_MODE", 0}},
       false},
      {"optical density block declared 4 digits with 2 present",
       70,
       "1104" + std::string("03"),
       5,
       {{"ODUNIT", 3}},
       false},
      {"a short last block after a whole one",
       70,
       "1104" + std::string("0002") + "2010" + "03e8" + "07",
       9,
       {{"ODUNIT", 2}, {"FTPARCALIB", 1000}, {"FTPAR2CALIB", 7}, {"FTPAR3CALIB", 0}},
       false},
      {"blocks one after the other by their lengths",
       70,
       "1104" + std::string("0000") + "5010" + "0004" + "0064" + "0002" + "0001" + "2010" + "0064" + "00c8" + "012c" +
           "0190",
       9,
       {{"ODUNIT", 0},
        {"SPEC_AUTORANGE", 1},
        {"SPEC_INTTIME", 100},
        {"SPEC_AVG", 2},
        {"SPEC_MODE", 1},
        {"FTPARCALIB", 100},
        {"FTPAR2CALIB", 200},
        {"FTPAR3CALIB", 300},
        {"FTPAR4CALIB", 400}},
       false},
  };
  // No case of this suite before this one decodes a porometer block: the first porometer row is the first
  // in the run.
  OnlyTheTov only;
  for (const ConfigurationCase& c : cases) {
    cBusTov& device = Make({c.firmware});
    AddConfigurationSettings(device);
    // AI is set to 03 so that the settings item in front is valid and the row exercises only the
    // KS blocks.
    Answer("S" + SettingsItem({{4, "03"}}) + "KS" + c.blocks);
    EXPECT_NE(device.Sensors().FindByKind(c.sensorKind), nullptr) << c.name;
    for (const auto& [name, value] : c.values) {
      int actual = name == "SPEC_AUTORANGE" ? device.StatusValue(name) : device.VariableValue(name);
      EXPECT_EQ(actual, value) << c.name << ": " << name;
    }
    // Becoming current shows as request, process and finish, in that order, each naming device 2.
    // Rows not made current must post none of the three.
    std::vector<std::string> current = recorder->Lines({ch_CCRequest, ch_CCProcess, ch_CCFinish});
    EXPECT_EQ(current,
              c.madeCurrent ? (std::vector<std::string>{"25 CC 2", "26 CC 2", "27 CC 2"}) : std::vector<std::string>{})
        << c.name;
  }
}

TEST_F(BusSettingsTest, IdentityTexts) {
  // Each identity text is 20 bytes, or 40 digits, filled up by HexOf.
  auto text = [](const std::string& s) {
    return HexOf(s, 20);
  };
  const std::string allFf(40, 'f');
  struct Row {
    const char* name;
    // The four texts lie back to back without separators, in the order model, serial, description,
    // comment. A field written by hand must come to exactly 40 digits, as 4142c3a9 with 32 zeros
    // does, or the comment behind it would be read from the wrong place.
    std::string fields;
    const char* model;
    const char* serial;
    const char* description;
    const char* comment;
  };
  // A text ends at a 0 byte or at any byte from 128 up; 7f is the last value taken. The text
  // behind a shortened one must still be read, which the comment "x" checks. The expected "AB\x7f"
  // and "C" are separate literals because C is a hex digit and would be absorbed into the escape.
  const Row rows[] = {
      // clang-format off
      {"four texts, trailing blanks removed", text("12") + text("S-0042") + text("Leaf TOV   ") + text("plot 7"),
       "12", "S-0042", "Leaf TOV", "plot 7"},
      // clang-format on
      {"all 0xff is empty", text("12") + text("S-1") + text("Leaf") + allFf, "12", "S-1", "Leaf", ""},
      {"a byte of 128 or more ends the text", text("12") + text("S-1") + "4142c3a9" + std::string(32, '0') + text("x"),
       "12", "S-1", "AB", "x"},
      {"the byte 128 itself ends the text", text("12") + text("S-1") + "414280" + std::string(34, '0') + text("x"),
       "12", "S-1", "AB", "x"},
      {"the byte 127 does not", text("12") + text("S-1") + "41427f43" + std::string(32, '0') + text("x"), "12", "S-1",
       "AB\x7f"
       "C",
       "x"},
      {"a 0 byte ends the text", text("12") + text("S-1") + "41420043" + std::string(32, '0') + text("x"), "12", "S-1",
       "AB", "x"},
  };
  for (const Row& r : rows) {
    cBusTov& device = Make();
    Answer("T" + r.fields);
    EXPECT_EQ(device.ModelNumberText(), r.model) << r.name;
    EXPECT_EQ(device.SerialNumber(), r.serial) << r.name;
    EXPECT_EQ(device.ModelDescription(), r.description) << r.name;
    EXPECT_EQ(device.Comment(), r.comment) << r.name;
    std::vector<std::string> lines = recorder->Lines({ch_OtherVars});
    // The comment is posted even when it is empty, as "16 DeviceComment= @2", so a listener can
    // clear an older text.
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("16 DeviceComment=") + r.comment + " @2"), lines.end())
        << r.name;
  }
}

TEST_F(BusSettingsTest, FailedPollVirtualizesAndAnswersToAVirtualDeviceAreIgnored) {
  cBusTov& device = Make();
  // The timeout itself only posts the request to virtualize; the test then calls Virtualize()
  // directly, as nothing here acts on that request.
  tov->OnComAnswer(comStatusTimedOut, busIdDecoded, wxString(), wxString(), 0, kTovPort);
  EXPECT_EQ(recorder->Lines({ch_ChannelList}), std::vector<std::string>{"1 VirtualizeChannel #2"});
  device.Virtualize();
  EXPECT_FALSE(device.IsEnabled()) << "a virtual device does not tick";
  recorder->Clear();
  // The same kinds of answer that a live device would process must now post nothing at all,
  // whether they are status or batch replies.
  Answer(StatusItem({.a = 1}));
  EXPECT_TRUE(recorder->Lines().empty());
  Answer("ReplyOfTheBatch", busIdBatch);
  EXPECT_TRUE(recorder->Lines().empty());
  // Building the settings list again ends the virtual state for this purpose: the next batch reply
  // is expected to be passed on.
  device.BuildSettingsList();
  // The id set here comes back in the brackets of the response line, which is how a reply is
  // matched to its request.
  device.SetBatchRequestId(7);
  recorder->Clear();
  Answer("Xyz12", busIdBatch);
  EXPECT_EQ(recorder->Lines({ch_Unknown}), std::vector<std::string>{"0 ReceivedBatchBusComJobResponse(7)=Xyz12"});
}

}  // namespace settings_test
}  // namespace qvtest

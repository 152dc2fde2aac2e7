// The bus commands of the numeric settings (every row of the command table, the second generation's own
// registers, the conditions) and of the switch bits; the pass-through texts and who may post them.
#include <gtest/gtest.h>

#include "core/tools/novalue.h"
#include "devices/bustov/settingcommands.h"
#include "devices/passthrough.h"

namespace settingcommands_test {

// Targets of the rows: a plain bus fluorometer, one with far red, G and firmware 68, the second generation.
enum Target { Plain, Rich, Old, Second, CwOff, Ci89 };

// Builds the target that decides which form a command takes. Plain is the default target with
// firmware 64; CwOff and Ci89 differ from it in one flag each. Rich and Old differ only in the
// firmware, so a setting that gives them different texts depends on the version: G=2 is H73ff04 at
// 68 and Fff00ff40 at 64, and FRW is sent at 68 only.
cBusSettingTarget MakeTarget(Target t) {
  cBusSettingTarget target;
  target.firmware = 64;
  // The braces fill the members by position and replace the whole target, including the firmware
  // set above. A member inserted into cBusSettingTarget would shift the meaning of these lists.
  if (t == Rich) target = {68, true, true, false, true, false, false};
  if (t == Old) target = {64, true, true, false, true, false, false};
  if (t == Second) target = {100, true, false, false, false, false, true};
  if (t == CwOff) target.cwOmitted = true;
  if (t == Ci89) target.ciEightAndNine = true;
  return target;
}

struct NumericCase {
  const char* name;
  // The value in the user's unit; the text carries the register's unit in hex. AW 250 is divided
  // by 5 to 50, hex 32, and AW 4 rounds down to 00. SW 20 is multiplied by 5 to 100, hex 64. CW 12
  // is multiplied by 10 to 120, hex 0078. TG 7 is halved to 03, and TO -5 becomes the two's
  // complement word fffb. NO_VALUE for SW is sent as 00.
  int value;
  Target target;
  const char* text;  // "" sends nothing
  // For the long form this is the leading part of the text without the value: C55 for C5507, but
  // eight characters, KI011100, for KI0111000002.
  const char* tag;   // "~" for the short form
};

// clang-format off
const NumericCase kNumericCases[] = {
  {"AI",             7,    Plain,  "C5507",    "C55"},
  {"AW",             250,  Plain,  "C5a32",    "C5a"},
  {"AW",             4,    Plain,  "C5a00",    "C5a"},
  {"SW",             20,   Plain,  "C5964",    "C59"},
  {"SI",             12,   Plain,  "C560c",    "C56"},
  {"MI",             3,    Plain,  "C5403",    "C54"},
  {"MEA",            9,    Plain,  "C5f09",    "C5f"},
  {"FRI",            5,    Rich,   "C5705",    "C57"},
  {"FRI",            5,    Plain,  "",         ""},
  {"EF",             100,  Plain,  "C6e64",    "C6e"},
  {"TO",             -5,   Plain,  "I22fffb",  "I22"},
  {"TG",             7,    Plain,  "C6603",    "C66"},
  {"ITO",            300,  Plain,  "I31012c",  "I31"},
  {"ITG",            9,    Plain,  "C6b04",    "C6b"},
  {"LO",             16,   Plain,  "I0e0010",  "I0e"},
  {"LG",             11,   Plain,  "C5c05",    "C5c"},
  {"FZ",             4096, Plain,  "I1d1000",  "I1d"},
  {"FZ",             4096, Second, "",         ""},
  {"TRM",            254,  Plain,  "C67fe",    "C67"},
  {"TRA",            1,    Plain,  "C6801",    "C68"},
  {"MLC",            50,   Plain,  "I210032",  "I21"},
  {"LCW",            600,  Plain,  "I1f0078",  "I1f"},  // in units of 5 s, as the settings reply reads it
  {"LCI",            2,    Plain,  "C6102",    "C61"},
  {"ICW",            5,    Plain,  "I0d0001",  "I0d"},
  {"ICD",            10,   Plain,  "I0a0002",  "I0a"},
  {"ICL",            13,   Plain,  "I2a000d",  "I2a"},
  {"CI",             9,    Plain,  "C5b01",    "C5b"},
  {"CI",             8,    Plain,  "C5b01",    "C5b"},
  {"CI",             7,    Plain,  "C5b07",    "C5b"},
  {"CI",             9,    Ci89,   "C5b09",    "C5b"},
  {"CTPUINT",        3,    Plain,  "C1f03",    "C1f"},
  {"SPEC_INTTIME",   1000, Plain,  "Ia103e8",  "Ia1"},
  {"SPEC_AVG",       4,    Plain,  "Ia20004",  "Ia2"},
  {"SPEC_MODE",      1,    Plain,  "Ia30001",  "Ia3"},
  {"PARGAINPROFILE", 2,    Plain,  "C4a02",    "C4a"},
  {"PARGAIN_RED",    1,    Plain,  "Iec0001",  "Iec"},
  {"PARGAIN_GREEN",  2,    Plain,  "Ied0002",  "Ied"},
  {"PARGAIN_BLUE",   3,    Plain,  "Iee0003",  "Iee"},
  {"PARGAIN_WHITE",  4,    Plain,  "Ief0004",  "Ief"},
  {"PARGAIN_CUSTOM", 5,    Plain,  "If00005",  "If0"},
  {"CTRL3INT",       100,  Plain,  "C3264",    "C32"},
  {"CTRL1INT",       1,    Plain,  "C3001",    "C30"},
  {"CTRLB2INT",      1,    Plain,  "C3901",    "C39"},
  {"CTRLB1INT",      1,    Plain,  "C3801",    "C38"},
  {"CTRL3X",         1,    Plain,  "",         ""},
  {"G",              2,    Old,    "Fff00ff40", "~"},
  {"G",              1,    Old,    "Fff00bf00", "~"},
  {"G",              2,    Rich,   "H73ff04",  "~"},
  {"G",              1,    Rich,   "H73fb00",  "~"},
  {"G",              2,    Plain,  "",         ""},
  {"CW",             12,   Plain,  "I0b0078",  "I0b"},
  {"CW",             12,   CwOff,  "",         ""},
  {"FRW",            9,    Rich,   "C5209",    "C52"},
  {"FRW",            9,    Old,    "",         ""},
  {"ODUNIT",         2,    Plain,  "KI0111000002", "KI011100"},
  {"PMG",            3,    Plain,  "KI0121000003", "KI012100"},
  {"FTPARCALIB",     1000, Plain,  "KI01200003e8", "KI012000"},
  {"FTPAR2CALIB",    1000, Plain,  "KI01200103e8", "KI012001"},
  {"FTPAR3CALIB",    1000, Plain,  "KI01200203e8", "KI012002"},
  {"FTPAR4CALIB",    1000, Plain,  "KI01200303e8", "KI012003"},
  {"LG",             11,   Second, "If7000b",  "~"},
  {"LG",             -1,   Second, "If7ffff",  "~"},
  {"TG",             7,    Second, "If60007",  "~"},
  {"GA",             3,    Second, "C1b03",    "~"},
  {"GA",             3,    Plain,  "",         ""},
  {"AI",             7,    Second, "C5507",    "C55"},
  {"DISPLAYONLY",    1,    Plain,  "",         ""},
  {"ai",             7,    Plain,  "",         ""},
  {"SW",             NO_VALUE, Plain, "C5900", "C59"},
};
// clang-format on

TEST(BusNumericSettingCommand, EveryRowOfTheTable) {
  // Names match exactly, so "ai" gives an empty text just as the unlisted DISPLAYONLY does. CI 8
  // and 9 both fall back to 01 unless the target has ciEightAndNine, while 7 passes unchanged.
  for (const NumericCase& c : kNumericCases) {
    cBusSettingCommand got = BusNumericSettingCommand(c.name, c.value, MakeTarget(c.target));
    // Target is an unscoped enum, so to_string prints its position: 0 is Plain, 3 is Second.
    std::string where = std::string(c.name) + "=" + std::to_string(c.value) + " target " + std::to_string(c.target);
    EXPECT_EQ(got.text, c.text) << where;
    // When nothing is to be sent, the tag and the form carry no meaning and are not compared.
    if (!*c.text) continue;
    bool shortForm = std::string(c.tag) == "~";
    EXPECT_EQ(got.shortForm, shortForm) << where;
    // A short-form command must leave the tag empty; the "~" is only this table's marker and is
    // never expected from the function.
    EXPECT_EQ(got.tag, shortForm ? "" : c.tag) << where;
  }
}

// The digits of the H rows pair up as a mask of bits to keep and a mask of bits to set: DAY on is
// ff01, which keeps everything and sets bit 0, and off is fe00, which clears bit 0 alone. DAY and
// SLO share register 73, so a wrong keep mask would disturb the other switch. The F rows hold two
// such pairs: M changes the second, A the first. EPAR is inverted, since switching it on clears
// the bit.
TEST(BusSwitchCommand, BitMapOfTheSwitches) {
  struct Row {
    const char* name;
    // An empty text means there is no command: FOFM has one for on but none for off, and "S" and
    // the lower-case "lc_fofm" have neither.
    const char* on;
    const char* off;
  } rows[] = {
      // clang-format off
      {"DAY", "H73ff01", "H73fe00"},     {"SLO", "H73ff02", "H73fd00"},     {"LC_FOFM", "H49ff04", "H49fb00"},
      {"IC_FOFM", "H49ff08", "H49f700"}, {"EPAR", "H5dfd00", "H5dff02"},    {"FOFM", "H5dff08", ""},
      {"PUMP", "Fff00ff40", "Fff00bf00"}, {"M", "Fff00ff02", "Fff00fd00"},  {"FR", "Fff00ff10", "Fff00ef00"},
      {"A", "Fff02ff00", "Ffd00ff00"},    {"MLF", "Fff08ff00", "Ff700ff00"}, {"AY", "B02", "B00"},
      {"lc_fofm", "", ""},                {"S", "", ""},
      // clang-format on
  };
  for (const Row& row : rows) {
    EXPECT_EQ(BusSwitchCommand(row.name, true), row.on) << row.name;
    EXPECT_EQ(BusSwitchCommand(row.name, false), row.off) << row.name;
  }
}

// The first number must equal the receiving device as a whole, so #12 is not taken by device 1. In
// the secondary form the second number is the bus address, accepted from 0 to 255. The request id
// must be a number; "abc", "y" and an empty pair of brackets are refused. The command is
// everything after the first equals sign, which is why X=Y arrives whole.
TEST(PassThrough, TextsForThisDeviceOnly) {
  struct Row {
    const char* text;
    int device;
    bool queued;
    // Rows that are not queued hold 0, 0 and an empty command only as filler; the loop never
    // compares them.
    int address, id;
    const char* command;
  } rows[] = {
      {"BatchSendBusComJob(#2)(7)=V", 2, true, 2, 7, "V"},
      {"BatchSendBusComJob(#12)(3)=T", 1, false, 0, 0, ""},
      {"BatchSendBusComJob(#12)(3)=T", 12, true, 12, 3, "T"},
      {"BatchSendBusComJob(#2)(3)=X=Y", 2, true, 2, 3, "X=Y"},
      {"BatchSendSecondaryBusComJob(#1)(#5)(7)=V", 1, true, 5, 7, "V"},
      {"BatchSendSecondaryBusComJob(#1)(#0)(7)=V", 1, true, 0, 7, "V"},
      {"BatchSendSecondaryBusComJob(#1)(#255)(7)=V", 1, true, 255, 7, "V"},
      {"BatchSendSecondaryBusComJob(#1)(#256)(7)=V", 1, false, 0, 0, ""},
      {"BatchSendSecondaryBusComJob(#1)(#x)(7)=V", 1, false, 0, 0, ""},
      {"BatchSendSecondaryBusComJob(#1)(#-1)(7)=V", 1, false, 0, 0, ""},
      {"BatchSendSecondaryBusComJob(#1)(#5)(y)=V", 1, false, 0, 0, ""},
      {"BatchSendBusComJob(#2)(abc)=V", 2, false, 0, 0, ""},
      {"BatchSendBusComJob(#2)()=V", 2, false, 0, 0, ""},
      {"batchsendbuscomjob(#2)(7)=V", 2, false, 0, 0, ""},
  };
  for (const Row& row : rows) {
    std::optional<cPassThroughRequest> got = ParsePassThrough(row.text, row.device);
    // An ASSERT, because the optional is dereferenced below; a wrong outcome ends the test at that
    // row.
    ASSERT_EQ(got.has_value(), row.queued) << row.text << " on " << row.device;
    if (!got) continue;
    EXPECT_EQ(got->address, row.address) << row.text;
    EXPECT_EQ(got->requestId, row.id) << row.text;
    EXPECT_EQ(got->command, row.command) << row.text;
  }
}

// The text alone does not decide: both forms are tried with every listed source, and only User and
// Batch may pass.
TEST(PassThrough, OnlyTheUserAndTheBatchEngineMayPostIt) {
  const char* texts[] = {"BatchSendBusComJob(#2)(7)=V", "BatchSendSecondaryBusComJob(#2)(#5)(7)=V"};
  struct Row {
    eCommandLineSource source;
    bool allowed;
    // clang-format off
  } rows[] = {{eCommandLineSource::User, true},  {eCommandLineSource::Batch, true}, {eCommandLineSource::Ipc, false},
              {eCommandLineSource::Http, false}, {eCommandLineSource::Remote, false}};
  // clang-format on
  for (const char* text : texts) {
    for (const Row& row : rows)
      EXPECT_EQ(PassThroughSourceAllowed(cSourcedCommand(ch_Unknown, text, row.source)), row.allowed)
          << text << " from " << CommandLineSourceName(row.source);
    // A plain cCommand carries no source and is refused, so code that forwards a pass-through must
    // keep the cSourcedCommand or the text is dropped.
    EXPECT_FALSE(PassThroughSourceAllowed(cCommand(ch_Unknown, text))) << text << " of unknown origin";
  }
}

}  // namespace settingcommands_test

// Changed settings and plain commands of the second generation as one table (what changes, with its value,
// firmware and current flag; the jobs queued and the progress posts), then the clock poll on hand-driven
// ticks, the state replay, the identity announcement, the coloured light list and the online values.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/tools/hexformat.h"
#include "core/varcommand.h"
#include "tests/models/bus2/vell2fixture.h"

namespace qvtest {
namespace settingcommands_test {

// Calls the entry points of a second-generation device directly and compares the text of the jobs
// it queues, whole and in order. Call selects the entry point for a table row; the Commands test
// makes a new device for the row, runs the call inside recorder->Run and then compares jobs and
// progress posts, where an empty list means that nothing may go out. The later tests cover what
// one call cannot show: sequences of replies, ticks and posts on one device, mostly with Clear()
// between the preparation and the part that is checked.
enum Call { cStatus, cNumeric, cSwitch, cBeep, cSatHook, cAutoRange, cReset, cStartup, cPlain };

// Rows are filled by position, so one that sets a late field must spell out those before it: "{},
// 0x90, true" gives no progress posts, the usual firmware and a current device. With the defaults
// a row describes a device that is not current and lacks the extended hardware.
struct CommandCase {
  const char* what;
  Call call;
  const char* name;  // the setting, or the plain command's text
  // For a reset, 0 expects "B41" and 1 expects "B42". A plain command's row puts the channel here,
  // because the same text can act on one channel and be ignored on another: "SPEC_CALIBDARK" sends
  // "B86" on ch_Unknown and nothing on ch_Progress.
  int value;         // the value, the reset's system flag, or the plain command's channel
  std::vector<std::string> jobs;
  std::vector<std::string> progress = {};
  // The two firmware values are written in different bases: 0x90 is 144, so it is the higher one
  // next to the decimal 99 of the start-up row.
  int firmware = 0x90;
  bool current = false;
  bool extended = false;
};

// Both endings begin with a space because they are appended directly to the command text or its
// tag.
const std::string kEchoed = " notify=0 id=-1";
const std::string kAnswered = " notify=1 id=-1";
// For commands whose tag is their whole text: "B50" becomes "B50 tag=B50 notify=1 id=-1". Jobs
// with a shorter tag, such as "C1f05 tag=C1f", or with none are written out in the table.
std::string Tagged(const std::string& text) { return text + " tag=" + text + kAnswered; }

// clang-format off
const CommandCase kCases[] = {
  // Status variables.
  {"CTRL3 on",                 cStatus,  "CTRL3",        1,   {"H1aff04" + kEchoed}},
  {"CTRL3 off",                cStatus,  "CTRL3",        0,   {"H1afb00" + kEchoed}},
  {"CTRL1 on",                 cStatus,  "CTRL1",        1,   {"H1aff01" + kEchoed}},
  {"CTRLB8 on",                cStatus,  "CTRLB8",       1,   {"H10ff80" + kEchoed}},
  {"CTRLB8 off",               cStatus,  "CTRLB8",       0,   {"H107f00" + kEchoed}},
  {"any non-zero is on",       cStatus,  "STIR",         2,   {"H12ff02" + kEchoed}},
  {"STIR off",                 cStatus,  "STIR",         0,   {"H12fd00" + kEchoed}},
  {"CTPU",                     cStatus,  "CTPU",         1,   {"H12ff04" + kEchoed}},
  {"CTPUREV masked value",     cStatus,  "CTPUREV",      64,  {"H73ff40" + kEchoed}},
  {"CTPUREV off",              cStatus,  "CTPUREV",      0,   {"H73bf00" + kEchoed}},
  {"STIC off",                 cStatus,  "STIC",         0,   {"H12f700" + kEchoed}},
  {"LPAL on",                  cStatus,  "LPAL",         1,   {"H12ff10" + kEchoed}},
  {"LOM off",                  cStatus,  "LOM",          0,   {"H12df00" + kEchoed}},
  {"EPARONLY off",             cStatus,  "EPARONLY",     0,   {"H737f00" + kEchoed}},
  {"PORO_PUMP on",             cStatus,  "PORO_PUMP",    1,   {"KF003000ffff0100" + kEchoed}},
  {"PORO_PUMP off",            cStatus,  "PORO_PUMP",    0,   {"KF003000feff0000" + kEchoed}},
  {"PORO_FLUSH on",            cStatus,  "PORO_FLUSH",   1,   {"KF003000ffff0400" + kEchoed}},
  {"PORO_FLUSH off",           cStatus,  "PORO_FLUSH",   0,   {"KF003000fbff0000" + kEchoed}},
  {"SPEC_AUTORANGE off",       cStatus,  "SPEC_AUTORANGE", 0, {"Ha0fb00" + kEchoed}},
  {"SPEC_SATHOOK status bit 1",cStatus,  "SPEC_SATHOOK", 1,   {"H49ff02" + kEchoed}},
  {"SPEC_SATHOOK status off",  cStatus,  "SPEC_SATHOOK", 0,   {"H49fd00" + kEchoed}},
  {"SPEC_MEASURE on",          cStatus,  "SPEC_MEASURE", 1,   {Tagged("B50")}},
  {"SPEC_MEASURE off sends nothing", cStatus, "SPEC_MEASURE", 0, {}},
  {"LP on",                    cStatus,  "LP",           1,   {"H46ff01" + kEchoed}},
  {"LP off",                   cStatus,  "LP",           0,   {"H46fe00" + kEchoed}},
  {"unknown status name",      cStatus,  "CTRL9",        1,   {}},
  {"LLCALIB on",               cStatus,  "LLCALIB",      1,   {Tagged("B40")}, {"ProgressWindowOpen=12;Abort;Calibrate PAR list"}},
  {"LLCALIB off",              cStatus,  "LLCALIB",      0,   {"B00" + kEchoed, "L tag=L notify=1 id=1"}, {"ProgressWindowClose"}},
  {"FOCALIB on",               cStatus,  "FOCALIB",      1,   {Tagged("B43")}, {"ProgressWindowOpen=8;Abort;Calibrate F-Offset"}},
  {"IPARCALIB off",            cStatus,  "IPARCALIB",    0,   {"B00" + kEchoed}, {"ProgressWindowClose"}},
  // Numeric settings.
  {"OXYMI",                    cNumeric, "OXYMI",        3,   {"C1803" + kEchoed}},
  {"OXYCT times ten",          cNumeric, "OXYCT",        25,  {"If800fa" + kEchoed}},
  {"PYPHCT times ten",         cNumeric, "PYPHCT",       -1,  {"If8fff6" + kEchoed}},
  {"OXYCP",                    cNumeric, "OXYCP",        300, {"If9012c" + kEchoed}},
  {"PYPHCS",                   cNumeric, "PYPHCS",       1,   {"Ifa0001" + kEchoed}},
  {"OXYCH",                    cNumeric, "OXYCH",        1,   {"Ie70001" + kEchoed}},
  {"PYPHTS",                   cNumeric, "PYPHTS",       2,   {"Ie80002" + kEchoed}},
  {"OXYPS",                    cNumeric, "OXYPS",        3,   {"Ie90003" + kEchoed}},
  {"OXYHS",                    cNumeric, "OXYHS",        4,   {"Iea0004" + kEchoed}},
  {"OXYOUT",                   cNumeric, "OXYOUT",       5,   {"Ieb0005" + kEchoed}},
  {"ILG",                      cNumeric, "ILG",          4000,{"Ie40fa0" + kEchoed}},
  {"ILO negative",             cNumeric, "ILO",          -300,{"Ie5fed4" + kEchoed}},
  {"LG2 extended",             cNumeric, "LG2",          16,  {"Ifb0010" + kEchoed}, {}, 0x90, false, true},
  {"LO2 extended",             cNumeric, "LO2",          -1,  {"Ifcffff" + kEchoed}, {}, 0x90, false, true},
  {"LG2 without definition",   cNumeric, "LG2",          16,  {}},
  {"AF",                       cNumeric, "AF",           100, {"Ife0064" + kEchoed}},
  {"LCL",                      cNumeric, "LCL",          12,  {"C1d0c" + kEchoed}},
  {"DL",                       cNumeric, "DL",           5,   {"C1e05" + kEchoed}},
  {"LPI",                      cNumeric, "LPI",          1000,{"If403e8" + kEchoed}},
  {"LPR",                      cNumeric, "LPR",          10,  {"C140a" + kEchoed}},
  {"LPG",                      cNumeric, "LPG",          11,  {"C150b" + kEchoed}},
  {"LPB",                      cNumeric, "LPB",          12,  {"C160c" + kEchoed}},
  {"LPW",                      cNumeric, "LPW",          100, {"C1764" + kEchoed}},
  {"LPMODE",                   cNumeric, "LPMODE",       1,   {"C4701" + kEchoed}},
  {"STSP",                     cNumeric, "STSP",         50,  {"C1932" + kEchoed}},
  {"TRSA",                     cNumeric, "TRSA",         254, {"C20fe" + kEchoed}},
  {"TRFR",                     cNumeric, "TRFR",         1,   {"C2101" + kEchoed}},
  {"STOT 12.5",                cNumeric, "STOT",         125, {"Id004e2" + kEchoed}},
  {"STRT times ten",           cNumeric, "STRT",         5,   {"Id10032" + kEchoed}},
  {"STOT cleared sends nothing", cNumeric, "STOT",       NO_VALUE, {}},
  {"OXYCT cleared sends nothing", cNumeric, "OXYCT",     NO_VALUE, {}},
  {"ILG cleared sends nothing", cNumeric, "ILG",         NO_VALUE, {}},
  {"MLC2",                     cNumeric, "MLC2",         20,  {"I400014" + kEchoed}},
  {"EPARSEL",                  cNumeric, "EPARSEL",      2,   {"C4502" + kEchoed}, {}, 0x90, false, true},
  {"DEVICEMODE_RUN10",         cNumeric, "DEVICEMODE_RUN10", -2, {"I80fffe" + kEchoed}},
  {"PORO_FLOW_SP",             cNumeric, "PORO_FLOW_SP", 1,   {"KI0030010001" + kEchoed}},
  {"PORO_EMISSIVITY",          cNumeric, "PORO_EMISSIVITY", 2, {"KI0030020002" + kEchoed}},
  {"PORO_LEAFAREA",            cNumeric, "PORO_LEAFAREA", 3,  {"KI0030030003" + kEchoed}},
  {"PORO_CO2AMBIENT",          cNumeric, "PORO_CO2AMBIENT", 4, {"KI0030050004" + kEchoed}},
  {"PORO_PRESSUREREF",         cNumeric, "PORO_PRESSUREREF", 5, {"KI0030060005" + kEchoed}},
  {"PORO_STABILITY_INTERVAL",  cNumeric, "PORO_STABILITY_INTERVAL", 6, {"KI0030070006" + kEchoed}},
  {"PORO_YIELDPLUSPORO_INTERVAL", cNumeric, "PORO_YIELDPLUSPORO_INTERVAL", 7, {"KI00300b0007" + kEchoed}},
  {"PORO_STABILITY_DELTA",     cNumeric, "PORO_STABILITY_DELTA", 8, {"KI0030080008" + kEchoed}},
  {"PORO_STABILITY_TIMEOUT",   cNumeric, "PORO_STABILITY_TIMEOUT", 9, {"KI0030090009" + kEchoed}},
  {"PORO_STABILITY_ACTIVE on", cNumeric, "PORO_STABILITY_ACTIVE", 1, {"KF003004ffff0001" + kEchoed}},
  {"PORO_STABILITY_ACTIVE off",cNumeric, "PORO_STABILITY_ACTIVE", 0, {"KF003004fffe0000" + kEchoed}},
  {"PORO_GPS_ACTIVE on",       cNumeric, "PORO_GPS_ACTIVE", 3, {"KF003004ffff0002" + kEchoed}},
  {"PORO_GPS_ACTIVE off",      cNumeric, "PORO_GPS_ACTIVE", 0, {"KF003004fffd0000" + kEchoed}},
  {"CTRL1INT",                 cNumeric, "CTRL1INT",     10,  {"C300a" + kEchoed}},
  {"CTRL8INT",                 cNumeric, "CTRL8INT",     10,  {"C370a" + kEchoed}},
  {"CTRLB2INT",                cNumeric, "CTRLB2INT",    50,  {"C3932" + kEchoed}},
  {"CTRLB8INT",                cNumeric, "CTRLB8INT",    1,   {"C3f01" + kEchoed}},
  {"MLCOL only with its settings", cNumeric, "MLCOL",    1,   {}},
  {"CTPUINT goes to the base", cNumeric, "CTPUINT",      5,   {"C1f05 tag=C1f" + kEchoed}},
  {"SPEC_INTTIME goes to the base", cNumeric, "SPEC_INTTIME", 5, {"Ia10005 tag=Ia1" + kEchoed}},
  {"PARGAIN_RED goes to the base", cNumeric, "PARGAIN_RED", 5, {"Iec0005 tag=Iec" + kEchoed}},
  // Switches, reset and start-up.
  {"BEEP on",                  cBeep,    "",             1,   {"H73ff08" + kEchoed}},
  {"BEEP off",                 cBeep,    "",             0,   {"H73f700" + kEchoed}},
  {"SPEC_SATHOOK switch bit 0",cSatHook, "",             1,   {"H49ff01" + kEchoed}},
  {"SPEC_SATHOOK switch off",  cSatHook, "",             0,   {"H49fe00" + kEchoed}},
  {"SPEC_SATHOOK switched on", cSwitch,  "SPEC_SATHOOK", 1,   {"H49ff01" + kEchoed}},
  {"BEEP switched on",         cSwitch,  "BEEP",         1,   {"H73ff08" + kEchoed}},
  // The collection announces status values not known yet as -1, and this name is a switch too.
  {"an unknown value switches nothing", cSwitch, "SPEC_SATHOOK", -1, {}},
  {"auto range on",            cAutoRange, "",           1,   {"Ha0ff04" + kEchoed}},
  {"auto range off",           cAutoRange, "",           0,   {"Ha0fb00" + kEchoed}},
  {"reset",                    cReset,   "",             0,   {Tagged("B41"), "S notify=1 id=1"}},
  {"reset with the system",    cReset,   "",             1,   {Tagged("B42"), "S notify=1 id=1"}},
  // The message flag is cleared after the first status reply (answers_test.cpp).
  {"start-up, new firmware",   cStartup, "",             0,   {"Fff00fb00" + kEchoed, "T tag=T notify=1 id=1", "L tag=L notify=1 id=1",
                                                               "SE notify=1 id=1"}},
  {"start-up, firmware 99",    cStartup, "",             0,   {"Fff00fb00" + kEchoed, "T tag=T notify=1 id=1", "S tag=S notify=1 id=1",
                                                               "L tag=L notify=1 id=1", "SE notify=1 id=1"}, {}, 99},
  // Plain commands.
  {"Calibrate Oxy 2",          cPlain,   "CalibrateOxy2",      ch_SettingsAdmin, {Tagged("B81")}, {}, 0x90, true},
  {"Calibrate Oxy 1.9 is 1",   cPlain,   "CalibrateOxy1.9",    ch_SettingsAdmin, {Tagged("B80")}, {}, 0x90, true},
  {"Calibrate PyPH 1",         cPlain,   "CalibratePyPH1",     ch_SettingsAdmin, {Tagged("B82")}, {}, 0x90, true},
  {"Calibrate PyPH 2",         cPlain,   "CalibratePyPH2",     ch_SettingsAdmin, {Tagged("B83")}, {}, 0x90, true},
  {"Calibrate PyPH 3 nothing", cPlain,   "CalibratePyPH3",     ch_SettingsAdmin, {}, {}, 0x90, true},
  {"Calibrate other word",     cPlain,   "CalibrateCO2 1",     ch_SettingsAdmin, {}, {}, 0x90, true},
  {"Calibrate, not current",   cPlain,   "CalibrateOxy1",      ch_SettingsAdmin, {}},
  {"PORO_STORE not current",   cPlain,   "PORO_STORE",         ch_SettingsAdmin, {Tagged("B70")}},
  {"PORO_STORE current",       cPlain,   "PORO_STORE",         ch_SettingsAdmin, {}, {}, 0x90, true},
  {"PORO_MATCH any channel",   cPlain,   "PORO_MATCH",         ch_Unknown,       {Tagged("B71")}},
  {"PORO_CALIBRATE_PRESSURE",  cPlain,   "PORO_CALIBRATE_PRESSURE", ch_Devices,  {Tagged("B72")}},
  {"PORO_STORE on 22 nothing", cPlain,   "PORO_STORE",         ch_Progress,      {}},
  {"SPEC_CALIBDARK",           cPlain,   "SPEC_CALIBDARK",     ch_Unknown,       {"B86 notify=1 id=2"}},
  {"SPEC_REFLECTZERO",         cPlain,   "SPEC_REFLECTZERO",   ch_Unknown,       {"B87 notify=1 id=2"}},
  {"SPEC_CALIBDARK on 22",     cPlain,   "SPEC_CALIBDARK",     ch_Progress,      {}},
  {"SPEC_CALIBDARK on 15",     cPlain,   "SPEC_CALIBDARK",     ch_SettingsAdmin, {}},
  {"ClearDeviceMemory current",cPlain,   "ClearDeviceMemory",  ch_Unknown,       {"MD" + kEchoed}, {}, 0x90, true},
  {"ClearDeviceMemory not",    cPlain,   "ClearDeviceMemory",  ch_Unknown,       {}},
  {"abort with none running",  cPlain,   "ProgressWindowAborted", ch_Progress,   {}},
  {"settings reset with the system", cPlain, "ResetSettingsSystem", ch_SettingsAdmin, {Tagged("B42"), "S notify=1 id=1"}, {}, 0x90, true},
  {"settings reset, not current", cPlain, "ResetSettingsSystem", ch_SettingsAdmin, {}},
};
// clang-format on

class Vell2CommandTest : public Vell2Fixture {};

TEST_F(Vell2CommandTest, Commands) {
  for (const CommandCase& c : kCases) {
    SCOPED_TRACE(c.what);
    // The order here is firmware, extended, current, while CommandCase holds current before
    // extended. Both are bool, so a swap would compile and quietly test the wrong device.
    Make({c.firmware, c.extended, c.current});
    // The sensor modules define their calibration settings; here the test stands in for them.
    if (c.call == cNumeric && tov->Definitions().IndexOf(c.name) < 0 && wxString(c.name).StartsWith("O"))
      tov->AddVariable([&] {
        // Only names that begin with "O" or, further down, "P" are added. "LG2" and "MLCOL" must
        // stay undefined, since their rows expect that a setting without a definition sends
        // nothing. The limits here span a signed 16-bit word, so that values such as 300 for
        // "OXYCP" fit.
        cVariableDefinition d;
        d.name = c.name;
        d.min = -32768;
        d.max = 32767;
        return d;
      }());
    if (c.call == cNumeric && wxString(c.name).StartsWith("P") && tov->Definitions().IndexOf(c.name) < 0) {
      cVariableDefinition d;
      d.name = c.name;
      d.max = 100;
      tov->AddVariable(d);
    }
    // There is no Clear() between Make() and this call, so the rows that expect no jobs also
    // depend on Make() leaving the job list empty.
    recorder->Run([&] {
      switch (c.call) {
        // For a switched bit the expected job ends in ff and the bit for on, and in the bit's
        // complement and 00 for off: "CTRL3" is bit 04, so on gives "ff04" and off "fb00". Any
        // value but 0 counts as on, which is why "CTPUREV" with its masked value 64 sends "ff40".
        case cStatus: tov->ApplyStatusValue(c.name, c.value); break;
        // Values go out as hex, negative ones in two's complement: -300 for "ILO" is "fed4". Some
        // are multiplied by ten first: 25 for "OXYCT" becomes 250, "00fa", and 125 for "STOT"
        // becomes 1250, "04e2". NO_VALUE must send nothing in any of the three rows that try it,
        // whether or not the setting is scaled.
        case cNumeric: tov->SetNumericSetting(c.name, c.value); break;
        // Goes by name and takes the raw value, so -1 can still be told from on. The direct switch
        // calls below take a bool, and "value != 0" would turn -1 into on.
        case cSwitch: tov->SetSwitchSetting(c.name, c.value); break;
        case cBeep: tov->SendSwitchBEEP(c.value != 0); break;
        // The switch "SPEC_SATHOOK" uses bit 0 (01), the status variable of the same name bit 1
        // (02). Both travel in an "H49" command, so the rows keep the two apart.
        case cSatHook: tov->SendSwitchSPEC_SATHOOK(c.value != 0); break;
        // Off must give the same job as the status variable "SPEC_AUTORANGE" set to 0, "Ha0fb00".
        case cAutoRange: tov->SendSpecAutoRange(c.value != 0); break;
        // The reset is followed by "S", which reads the settings dump again. The plain command
        // "ResetSettingsSystem" has to give the same two jobs as a reset with the system flag.
        case cReset: tov->SendResetSettings(c.value != 0); break;
        // With firmware 99 an "S" is queued between "T" and "L". With 0x90 it is absent here,
        // because the change byte in the first status reply asks for it (answers_test.cpp).
        case cStartup: tov->StartupQueries(); break;
        case cPlain: {
          cCommand command(c.value, c.name);
          // The command is a local object passed by address, so it lives only until the end of
          // this case.
          tov->OnPlainCommand(&command);
          break;
        }
      }
    });
    // Text, tag, notify flag, request id and order are all compared, so an extra job fails the row
    // just as a missing one does.
    EXPECT_EQ(Jobs(), c.jobs);
    std::vector<std::string> progress;
    // Cuts the channel number and the space after it, "22 ", which works because this channel has
    // two digits.
    for (const std::string& line : recorder->Lines({ch_Progress})) progress.push_back(line.substr(3));
    EXPECT_EQ(progress, c.progress);
    // The device is destroyed before the next row makes its own, so no status, setting or flag
    // carries over.
    tov.reset();
  }
}

// One call for each route: status value, numeric setting and plain command. On a live device every
// one of them would queue a job: "H12ff02" for "STIR", "Ie40001" for "ILG" and "B86" for the
// calibration.
TEST_F(Vell2CommandTest, VirtualSendsNothing) {
  Make();
  tov->Virtualize();
  // Discards whatever making and virtualizing the device left behind, so that the empty list
  // speaks for the three calls alone.
  Clear();
  recorder->Run([&] {
    tov->ApplyStatusValue("STIR", 1);
    tov->SetNumericSetting("ILG", 1);
    cCommand command(ch_Unknown, "SPEC_CALIBDARK");
    tov->OnPlainCommand(&command);
  });
  EXPECT_TRUE(Jobs().empty());
}

// The reported "LP" right after sending it may still be the old state: it is dropped once.
TEST_F(Vell2CommandTest, LpReportAfterSendingIsDroppedOnce) {
  // Firmware 99 ignores the change byte of the status reply, so these replies do not set off reads
  // of the settings blocks.
  Make({99});
  recorder->Run([&] { tov->ApplyStatusValue("LP", 1); });
  Answer(Body("O", 60, {{57, "00"}}));
  // The value is still -1, not known: sending 1 did not store it, and the first report with bit 0
  // clear was dropped.
  EXPECT_EQ(tov->StatusValue("LP"), -1);
  Answer(Body("O", 60, {{57, "00"}}));
  // The same reply again is now taken. Dropping more than one would hide a real change made at the
  // device.
  EXPECT_EQ(tov->StatusValue("LP"), 0);
}

TEST_F(Vell2CommandTest, AbortSwitchesTheRunningCalibrationsOff) {
  Make({99});
  // Sets the states directly, without a status reply, so that two calibrations count as running at
  // once. "FOCALIB" is left alone and must not show up in the result.
  tov->SetStatusValue("LLCALIB", 1, true, false, -1);
  tov->SetStatusValue("IPARCALIB", 1, true, false, -1);
  // Setting the two states may post as well; those lines must not mix with the ones the abort
  // causes.
  Clear();
  recorder->Run([&] {
    cCommand command(ch_Progress, "ProgressWindowAborted");
    tov->OnPlainCommand(&command);
  });
  // The abort does not send the stop itself here but posts the value 0 for each running
  // calibration, in this order and deferred. The table rows for "LLCALIB" and "IPARCALIB" off show
  // the jobs that such a 0 leads to.
  EXPECT_EQ(recorder->Lines({ch_Status}),
            (std::vector<std::string>{"10 LLCALIB=0 @-1 deferred", "10 IPARCALIB=0 @-1 deferred"}));
}

TEST_F(Vell2CommandTest, ClockPollOnHandDrivenTicks) {
  Make();
  auto polls = [&] {
    int n = 0;
    // The space after "AR" belongs to the prefix, and rfind with position 0 matches only at the
    // start of the job. Other jobs queued by the ticks are not counted.
    for (const std::string& job : Jobs())
      if (job.rfind("AR ", 0) == 0) ++n;
    return n;
  };
  tov->OnSlowTick();
  EXPECT_EQ(polls(), 0) << "the first poll goes out on the second tick";
  tov->OnSlowTick();
  EXPECT_EQ(polls(), 1);
  EXPECT_EQ(Jobs().back(), "AR notify=1 id=5");
  // Four times the normal interval of 50 ticks, so a timer that ignored the outstanding poll would
  // show up.
  for (int k = 0; k < 200; ++k) tov->OnSlowTick();
  EXPECT_EQ(polls(), 1) << "no second poll while one is outstanding";
  // The reply must carry id 5, the id of the poll; with another id the clock is not decoded. The
  // count of 50 starts at this point, whatever number of ticks went by before.
  Answer("AR00000000", 5);
  for (int k = 0; k < 49; ++k) tov->OnSlowTick();
  EXPECT_EQ(polls(), 1);
  // The job list is not cleared in this test, so 2 is the total: the poll of the second tick and
  // this one, on tick 50 after the reply.
  tov->OnSlowTick();
  EXPECT_EQ(polls(), 2) << "50 ticks after the reply";
}

TEST_F(Vell2CommandTest, StateCommandsAndIdentity) {
  // The device is made current, so the clock lines are expected twice, for its own number 2 and
  // for -1.
  Make({0x90, false, true});
  EXPECT_TRUE(StateLines(tov->GetStateCommands()).size() > 0);
  for (const std::string& line : StateLines(tov->GetStateCommands()))
    EXPECT_EQ(line.find("DeviceTime"), std::string::npos) << "no clock yet: " << line;
  // The bytes come lowest first: 78 56 34 12 is 0x12345678, or 305419896 seconds since 1970, which
  // is 22:51:36 on 1979-09-05 in UTC.
  Answer("AR78563412", 5);
  std::vector<std::string> clock;
  for (const std::string& line : StateLines(tov->GetStateCommands()))
    if (line.find("DeviceTime") != std::string::npos || line.find("DeviceDate") != std::string::npos)
      clock.push_back(line);
  // The order is part of the check: time before date, first for the device's number, then for -1.
  EXPECT_EQ(clock, (std::vector<std::string>{"17 DeviceTime=22:51:36 @2", "17 DeviceDate=1979-09-05 @2",
                                             "17 DeviceTime=22:51:36 @-1", "17 DeviceDate=1979-09-05 @-1"}));
  // Gives the announcement something to report: the offset value 7 at character 51 and, with the
  // next reply, a light list. Both come before Clear(), as a reply may post these values by
  // itself.
  Answer(Body("O", 60, {{51, "0007"}}));
  Answer("L000000000000" + std::string(52, '0'));
  Clear();
  recorder->Run([&] { tov->AnnounceIdentity(); });
  std::vector<std::string> lines = recorder->Lines({ch_OtherVars, ch_ValueVar});
  bool colours = false, fofs = false;
  for (const std::string& line : lines) {
    colours = colours || line.find("LightListColours") != std::string::npos;
    // The copy for number 2 alone is not enough; the one for -1, which listeners to the current
    // device get, must be there.
    fofs = fofs || (line.find("cFOFS") != std::string::npos && line.find("@-1") != std::string::npos);
  }
  EXPECT_TRUE(colours);
  EXPECT_TRUE(fofs);
}

// The measurement clock follows "C" on any channel while the device is the clock master.
TEST_F(Vell2CommandTest, MeasurementClockSwitch) {
  Make();
  // Posted through the router instead of calling the device, so the test also covers that the
  // device listens. The first job shows that a device from Make() starts as clock master.
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "C", 1, -1));
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"I0c0001 tag=I0c" + kEchoed}));
  tov->SetClockMasterFlag(false);
  Clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "C", 0, -1));
  EXPECT_TRUE(Jobs().empty());
}

// The byte names give positions in the reply as ParseLightList gets it, with two address digits
// and "L" in front: byte3 follows directly, a fixed "00" stands at 5, and the 13 entries begin at
// 11.
struct LightListCase {
  const char* what;
  std::string byte3, byte7, byte9;
  std::vector<int> colours;
};

// Bit 7 of byte3 decides first: when it is set, all 13 colours are 1, whatever the other bytes
// hold. Otherwise bits 0 to 7 of byte9 give entries 0 to 7 and bits 0 to 4 of byte7 entries 8 to
// 12, a set bit as 2 and a clear one as 0. In the second case 05 marks entries 0 and 2, and 12
// marks 9 and 12.
TEST_F(Vell2CommandTest, ParseLightList) {
  // clang-format off
  const LightListCase cases[] = {
    {"plain list",            "80", "ff", "ff", std::vector<int>(13, 1)},
    {"bits of 9 then 7",      "00", "12", "05", {2, 0, 2, 0, 0, 0, 0, 0, 0, 2, 0, 0, 2}},
    {"every bit set",         "7f", "1f", "ff", std::vector<int>(13, 2)},
  };
  // clang-format on
  for (const LightListCase& c : cases) {
    SCOPED_TRACE(c.what);
    Make({0x90, false, true});
    std::string entries;
    // Every entry differs, from 1 for the first to 1201 for the last, so a reading shifted by one
    // word would be noticed.
    for (int k = 0; k < 13; ++k) entries += WordToHexRaw(100 * k + 1);
    std::string body = "L" + c.byte3 + "00" + c.byte7 + c.byte9 + entries;
    // The parser is called directly here, so the address digits "02" have to be put in front by
    // hand.
    recorder->Run([&] { tov->ParseLightList("02" + body); });
    EXPECT_EQ(tov->LightListColours(), c.colours);
    EXPECT_EQ(tov->LightList()[0], 1);
    EXPECT_EQ(tov->LightList()[12], 1201);
    EXPECT_EQ(recorder->Lines({ch_OtherVars}).size(), 2u) << "the list and its colours for the current device";
    tov.reset();
  }
  Make();
  // The header is complete but only the first of the 13 words follows.
  recorder->Run([&] { tov->ParseLightList("02L80000000" + WordToHexRaw(7)); });
  EXPECT_EQ(tov->LightList()[0], 7);
  EXPECT_EQ(tov->LightList()[1], 0) << "a short reply leaves 0";
  EXPECT_TRUE(recorder->Lines({ch_OtherVars}).empty()) << "not current";
}

// The model must add four values whatever the length of the reply, because a missing one would
// move those after it to the wrong id.
TEST_F(Vell2CommandTest, OnlineValuesStayPairedWithTheirIds) {
  Make();
  struct OnlineCase {
    size_t length;
    std::vector<int> values;
  };
  // The four words stand at 32, 36, 40 and 44: 210, 50, 8000 for no value, and 5. Length 46 cuts
  // the last word in half, which must give NO_VALUE and not the number its two digits would make;
  // 40 ends right after the second word, and 20 before the first.
  const std::string words = std::string(32, '0') + "00d2" + "0032" + "8000" + "0005";
  const OnlineCase cases[] = {{48, {210, 50, NO_VALUE, 5}}, {46, {210, 50, NO_VALUE, NO_VALUE}},
                              {40, {210, 50, NO_VALUE, NO_VALUE}}, {20, {NO_VALUE, NO_VALUE, NO_VALUE, NO_VALUE}}};
  for (const OnlineCase& c : cases) {
    // One device serves all the cases and its list is compared whole, so the values of the
    // previous case have to go first.
    tov->ExtraOnlineValues().clear();
    tov->AddModelOnlineValues(words.substr(0, c.length));
    EXPECT_EQ(tov->ExtraOnlineValues(), c.values) << c.length;
  }
}

}  // namespace settingcommands_test
}  // namespace qvtest

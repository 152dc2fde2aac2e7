// The commands of the algae family: the light-panel switch and the flag bits of registers 12 and 1a ("H"
// with an AND and an OR mask), the numeric settings as byte ("C") or word ("I") writes, and the sensor
// calibrations ("B80"-"B85").
#include <cstdio>

#include "comm/busjobs.h"
#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "models/algae/algaetov.h"

namespace {

// A flag of a one-byte register: "H" + register + AND mask + OR mask sets or clears its bit.
struct cFlagBit {
  const char* name;
  int bit;
};
const cFlagBit kRegister12Flags[] = {
    {"LP", 0x01}, {"STIR", 0x02}, {"CTPU", 0x04}, {"STIC", 0x08}, {"LPAL", 0x10}, {"LOM", 0x20},
};
constexpr int kControlOutputs = 8;

std::string FlagCommand(const char* reg, int bit, bool on) {
  char text[16];
  if (on)
    std::snprintf(text, sizeof text, "H%sff%02x", reg, bit);
  else
    std::snprintf(text, sizeof text, "H%s%02x00", reg, 0xff - bit);
  return text;
}

// How a numeric setting is written: its command, a byte or a word, and the factor of the instrument's unit.
struct cNumericWrite {
  const char* name;
  const char* command;
  bool word;
  int factor;
};
const cNumericWrite kNumericWrites[] = {
    // clang-format off
  {"LPI",    "If4", true,  1},
  {"LPR",    "C14", false, 1},
  {"LPG",    "C15", false, 1},
  {"LPB",    "C16", false, 1},
  {"LPW",    "C17", false, 1},
  {"OXYMI",  "C18", false, 1},
  {"OXYCT",  "If8", true,  10},
  {"PYPHCT", "If8", true,  10},
  {"STOT",   "Id0", true,  10},
  {"STRT",   "Id1", true,  10},
  {"STSP",   "C19", false, 1},
  {"OXYCP",  "If9", true,  1},
  {"PYPHCP", "If9", true,  1},
  {"OXYCS",  "Ifa", true,  1},
  {"PYPHCS", "Ifa", true,  1},
  {"PHC1",   "Ie0", true,  1},
  {"PHC2",   "Ie1", true,  1},
  {"AUXC1",  "Ie2", true,  1},
  {"AUXC2",  "Ie3", true,  1},
    // clang-format on
};

// The calibration steps by sensor word, in the order the words are tried.
struct cCalibration {
  const char* sensor;
  const char* steps[2];
};
const cCalibration kCalibrations[] = {
    {"Oxy", {"B80", "B81"}},
    {"PH", {"B82", "B83"}},
    {"Aux", {"B84", "B85"}},
};

}  // namespace

void cSorvTov::SendAcknowledged(const std::string& command) {
  SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, command, std::string(), std::string(), false,
                                                        busIdEchoed));
}

void cSorvTov::SetSwitchSetting(const wxString& name, int value) {
  if (IndexOfSetting(name) < 0 || isVirtual) return;
  if (name != "LP") {
    cBusTov2::SetSwitchSetting(name, value);
    return;
  }
  if (SettingValue(name) == value) return;
  SendAcknowledged(FlagCommand("12", kRegister12Flags[0].bit, value != 0));
  StoreSwitchQuietly(name, value);
  PostSwitch(name, value);
  MarkSwitchEchoPending(name);
}

void cSorvTov::ApplyStatusValue(const wxString& name, int value) {
  if (isVirtual) return;
  if (name.StartsWith("CTRL")) {
    const int n = ParseFixedPoint(name.Mid(4), 0);
    if (n >= 1 && n <= kControlOutputs) SendAcknowledged(FlagCommand("1a", 1 << (n - 1), value != 0));
    return;
  }
  // "LP" is a switch, not a status flag: it goes through SetSwitchSetting.
  for (const cFlagBit& flag : kRegister12Flags) {
    if (name != flag.name || wxString(flag.name) == "LP") continue;
    SendAcknowledged(FlagCommand("12", flag.bit, value != 0));
    return;
  }
}

void cSorvTov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual || definitions.IndexOf(name) < 0) return;
  for (const cNumericWrite& row : kNumericWrites) {
    if (name != row.name) continue;
    // A setting without a value has nothing to write; tenfold it would not even fit the word.
    if (value == NO_VALUE) return;
    const int sent = value * row.factor;
    char text[16];
    std::snprintf(text, sizeof text, row.word ? "%s%04x" : "%s%02x", row.command, sent & (row.word ? 0xffff : 0xff));
    SendJob(portIndex, std::make_unique<cBusEchoedComJob>(deviceNumber, text, std::string()));
    return;
  }
  cBusTov2::SetNumericSetting(name, value);
}

void cSorvTov::OnPlainCommand(cCommand* command) {
  cBusTov2::OnPlainCommand(command);
  if (isVirtual || command->channel != ch_SettingsAdmin || !current) return;
  const wxString& text = command->text;
  if (!text.StartsWith("Calibrate")) return;
  const wxString rest = text.Mid(9);
  for (const cCalibration& calibration : kCalibrations) {
    if (!rest.StartsWith(calibration.sensor)) continue;
    const int step = ParseFixedPoint(rest.Mid(wxString(calibration.sensor).size()), 0);
    if (step == 1 || step == 2) SendAcknowledged(calibration.steps[step - 1]);
    return;
  }
}

// The commands of a classic fluorometer: its settings list, the two ways a command goes out (plain, or as an
// echoed setting whose reply repeats the value), and the switch, curve, pulse, Fo/Fm, light-list, reset and
// flag senders that the fluorometer's switch handling calls.
#include "comm/classicjobs.h"
#include "core/tools/fixedpoint.h"
#include "devices/tovvariables.h"
#include "models/classictov/classictov.h"

namespace {

// The variables of the settings list, in the order they are added, with the models that have them.
struct cClassicVariable {
  cTovVariableRow row;
  cClassicModelSet models;
};
const cClassicVariable kClassicVariables[] = {
    // clang-format off
  // name       min  max step dec coarse time   common  models
  {{"G",          1,  12,  1,  0,  1, false, true }, kAllClassicModels},
  {{"DL",         1,   3,  1,  0,  1, false, true }, ClassicModels({19, 23})},
  {{"AF",        50, 150,  1,  2,  1, false, false}, ClassicModels({19, 22, 23, 24})},
  {{"FRI",        1,  12,  1,  0,  1, false, true }, ClassicModels({21, 22, 24, 35})},
  {{"FRW",        5, 600,  5,  0, 10, true,  true }, ClassicModels({21, 22, 24, 35})},
  {{"PMG",        1,  30,  1,  0,  1, false, true }, ClassicModels({21})},
  {{"AA",         1,  12,  1,  0,  1, false, true }, ClassicModels({21})},
  {{"MI",         1,  12,  1,  0,  1, false, true }, ClassicModels({21})},
  {{"DEPTHO",  -300, 300,  1,  1, 10, false, false}, ClassicModels({23})},
  {{"DEPTHG",     0, 500,  2,  2,  4, false, false}, ClassicModels({23})},
  {{"TRM",        0, 254,  1,  0, 10, false, false}, ClassicModels({35})},
  {{"MLC",        0, 254,  1,  0, 10, false, false}, ClassicModels({35})},
    // clang-format on
};

// The command of a switch sender: its letters, the models that have it, and whether the instrument echoes
// the value (else a plain command with the digit).
struct cClassicSwitchCommand {
  // The key SendSwitchRow looks for. The first match ends the search, so a name may stand in the
  // table only once.
  const char* operation;
  const char* code;
  cClassicModelSet models;
  // Chooses between SendEchoedSetting and SendTextCommand; a wrong value would make the job wait
  // for an echo that does not come, or ignore one that does.
  bool echoed;
};
// Different operations may share a code: MPA and ACTHAL both send "m+a", MLB and AUTOFREQUENCY
// both "mb". The search therefore goes by operation and not by code, and the model set is judged
// for the row found.
const cClassicSwitchCommand kSwitchCommands[] = {
    // clang-format off
  {"M",             "m",   kAllClassicModels,            true },
  {"MLF",           "mf",  kAllClassicModels,            true },
  {"A",             "a",   kAllClassicModels,            true },
  {"FR",            "fr",  kAllClassicModels,            true },
  {"MLB",           "mb",  ClassicModels({19, 23}),      true },
  {"D",             "da",  ClassicModels({21, 22, 24}),  true },
  {"EPAR",          "le",  kAllClassicModels,            true },
  {"PM",            "pm",  ClassicModels({21}),          true },
  {"MPA",           "m+a", kAllClassicModels,            true },
  {"AY",            "ay",  kAllClassicModels,            false},
  {"BEEP",          "be",  kAllClassicModels,            true },
  {"FOM",           "fom", kAllClassicModels,            true },
  {"ACTHAL",        "m+a", kAllClassicModels,            true },
  {"SATACTLED",     "a+s", kAllClassicModels,            true },
  {"AUTOFREQUENCY", "mb",  kAllClassicModels,            true },
  {"LCALIB",        "lec", kAllClassicModels,            false},
    // clang-format on
};

// One letter for each step, from A to M, in the "ll" commands.
constexpr size_t kLightListSteps = 13;

}  // namespace

// Needs modelNumber to be set already, since it decides which rows are added.
void cClassicTov::BuildSettingsList() {
  for (const cClassicVariable& variable : kClassicVariables)
    if (InClassicModels(variable.models, modelNumber)) AddVariable(MakeDefinition(variable.row));
  // Starts the counter partway, so the first clock query comes after 42 slow ticks and the later
  // ones after 90.
  clockQueryTicks = 48;
  SetupTovVariables();
}

// For commands without an expected answer. The text goes out as it is, so the caller has to add
// the CR.
void cClassicTov::SendTextCommand(const std::string& text) {
  SendJob(portIndex, std::make_unique<cComJob>(deviceNumber, text, std::string(), false, clIdNoReply));
}

// Adds the CR itself, unlike SendTextCommand. For code "m" and value "1" it sends "m1" with CR,
// and the echo it expects is the value with CR LF.
void cClassicTov::SendEchoedSetting(const std::string& code, const std::string& valueText) {
  SendJob(portIndex, std::make_unique<cEchoedComJob>(deviceNumber, code + valueText + "\r", code, false, clIdNoReply,
                                                     valueText + "\r\n"));
}

void cClassicTov::SendSwitchRow(const char* operation, bool on) {
  for (const cClassicSwitchCommand& row : kSwitchCommands) {
    if (std::string(operation) != row.operation) continue;
    // A switch this model does not have is dropped without a command, so the callers need no model
    // check.
    if (!InClassicModels(row.models, modelNumber)) return;
    const std::string digit = on ? "1" : "0";
    if (row.echoed)
      SendEchoedSetting(row.code, digit);
    else
      SendTextCommand(row.code + digit + "\r");
    return;
  }
}

// The senders below only pass a name on to the table. It has to match an operation there letter
// for letter, because an unknown name sends nothing and raises no error.
void cClassicTov::SendSwitchM(bool on) { SendSwitchRow("M", on); }
void cClassicTov::SendSwitchMLF(bool on) { SendSwitchRow("MLF", on); }
void cClassicTov::SendSwitchA(bool on) { SendSwitchRow("A", on); }
void cClassicTov::SendSwitchFR(bool on) { SendSwitchRow("FR", on); }
void cClassicTov::SendSwitchMLB(bool on) { SendSwitchRow("MLB", on); }
void cClassicTov::SendSwitchD(bool on) { SendSwitchRow("D", on); }
void cClassicTov::SendSwitchEPAR(bool on) { SendSwitchRow("EPAR", on); }
void cClassicTov::SendSwitchPM(bool on) { SendSwitchRow("PM", on); }
void cClassicTov::SendSwitchMPA(bool on) { SendSwitchRow("MPA", on); }
void cClassicTov::SendSwitchAY(bool on) { SendSwitchRow("AY", on); }
void cClassicTov::SendSwitchFOM(bool on) { SendSwitchRow("FOM", on); }
void cClassicTov::SendSwitchACTHAL(bool on) { SendSwitchRow("ACTHAL", on); }
void cClassicTov::SendSwitchSATACTLED(bool on) { SendSwitchRow("SATACTLED", on); }
void cClassicTov::SendSwitchAutoFrequency(bool on) { SendSwitchRow("AUTOFREQUENCY", on); }
void cClassicTov::SendLCalib(bool on) { SendSwitchRow("LCALIB", on); }

void cClassicTov::SendSwitchBEEP(bool on) {
  SendSwitchRow("BEEP", on);
  // Turning the beep on sends a second command after the setting; turning it off sends the setting
  // alone.
  if (on) SendTextCommand("bp\r");
}

void cClassicTov::StartLightCurve() { SendTextCommand("lc1\r"); }
void cClassicTov::StartLightCurveWithRecovery() { SendTextCommand("lc+1\r"); }
void cClassicTov::StartInductionCurve() { SendTextCommand("ic1\r"); }
void cClassicTov::StartInductionCurveWithRecovery() { SendTextCommand("ic+1\r"); }
void cClassicTov::StopCurve() { SendTextCommand("b\r"); }

void cClassicTov::SendResetSettings(bool system) {
  // Only model 35 has the separate system reset; on the others a system request sends the ordinary
  // one.
  SendTextCommand(system && modelNumber == 35 ? "pazsys\r" : "paz\r");
}

void cClassicTov::SendClockSwitch(bool on) {
  // Built directly because the job is given "c" as its third argument, which SendTextCommand
  // leaves empty.
  SendJob(portIndex, std::make_unique<cComJob>(deviceNumber, on ? "c1\r" : "c0\r", "c", false, clIdNoReply));
}

// The command is a plain one, so the S switch is set here by hand: stored quietly, shown, and
// marked as waiting for its echo. DecodeSatGraph puts it back to 0 when the trace has arrived.
void cClassicTov::StartFoFm() {
  SendTextCommand("fms\r");
  StoreSwitchQuietly("S", 1);
  PostSwitch("S", 1);
  MarkSwitchEchoPending("S");
  // The watchdog count starts again with the new pulse, so that waiting time from before is not
  // charged to it.
  watchdogCount = 0;
}

void cClassicTov::OnLightListChange(const std::vector<int>& values) {
  // The instrument has 13 steps; further levels have nowhere to go.
  for (size_t i = 0; i < values.size() && i < kLightListSteps && i < lightList.size(); ++i) {
    // Only levels that differ from the known list are sent, which keeps a change of one step to
    // one command.
    if (values[i] == lightList[i]) continue;
    // Stored at once without waiting for a reply, so the same list given again sends nothing.
    lightList[i] = values[i];
    // The step is named by its letter: index 2 with level 100 goes out as "llC100" and CR.
    SendTextCommand("ll" + std::string(1, char('A' + i)) + FormatFixedPointRaw(values[i], 0, false) + "\r");
  }
}

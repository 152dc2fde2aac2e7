// cNembTov and its colour variants: the depth sensor, pump, "PM" and "D" switches, five settings and the
// extra values of the pulse result.
#include <string>

#include "core/tools/hexformat.h"
#include "core/tools/hexparse.h"
#include "core/tools/traceline.h"
#include "devices/replyfields.h"
#include "devices/tovvariables.h"
#include "models/ringtov/ringtov.h"

namespace {

// A setting: its variable, where the settings reply holds it and how, and its register command.
enum eSettingField { sfUnsigned, sfDouble, sfSigned, sfByteOrNone };
struct cNembSetting {
  cTovVariableRow row;
  size_t at;
  eSettingField field;
  const char* command;  // its first three characters are the job's tag
};
// In the order of the settings list; the settings reply is read in the order of kSettingsReplyOrder.
// clang-format off
const cNembSetting kNembSettings[] = {
  //  name         min   max  step dec kind  time   common   at  field         command
  {{"PMG",         1,    30,  1,   0,  1,    false, true },  59, sfUnsigned,   "C71"},
  {{"TRS",         0,    254, 1,   0,  10,   false, false},  57, sfByteOrNone, "C6a"},
  {{"PUMPDELAY",   1,    20,  1,   0,  1,    false, true },  87, sfUnsigned,   "C11"},
  {{"DEPTHO",      -300, 300, 1,   1,  10,   false, false},  91, sfSigned,     "I45"},
  {{"DEPTHG",      0,    500, 2,   2,  4,    false, false},  89, sfDouble,     "C13"},
};
// clang-format on
const char* const kSettingsReplyOrder[] = {"PMG", "PUMPDELAY", "DEPTHG", "DEPTHO", "TRS"};

// The switches the status reply mirrors, in the order it is read: byte position, bit.
struct cNembSwitchBit {
  const char* name;
  size_t at;
  int mask;
};
// clang-format off
const cNembSwitchBit kSwitchBits[] = {
  {"PM",   21, 0x40},
  {"D",    41, 0x01},
  {"PUMP", 17, 0x40},
};
// clang-format on
constexpr size_t kPmiByte = 39;  // "cPMI" of the status reply

// Result reply positions of the extra values.
constexpr size_t kNembResultDepth = 39;
constexpr size_t kNembResultBattery = 35;
constexpr size_t kNembResultGain = 37;
constexpr size_t kNembItemDepth = 32;  // the online depth, counted after the status item's letter

const cNembSetting* FindSetting(const wxString& name) {
  for (const cNembSetting& setting : kNembSettings)
    if (name == setting.row.name) return &setting;
  return nullptr;
}

// The field is in the reply's data in full.
bool HoldsField(const wxString& data, size_t at, size_t digits) { return data.length() >= at + digits; }

}  // namespace

cNembTov::cNembTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber, const wxString& comment,
                   int spare, bool cwOmitted, const cRingModel& model)
    : cRingTov(model, 6, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  extraSatIds = {vt_Depth, vt_cUbat, vt_PmGain};
  extraSatValues.assign(extraSatIds.size(), 0);
  extraOnlineIds = {vt_cDepth};
  for (int id : {vt_Depth, vt_cUbat, vt_PmGain, vt_cDepth}) AddValueType(id);
  for (const char* name : {"PM", "PUMP", "D"}) AddSwitchSetting(name);
  Complete(true);
}

void cNembTov::BuildSettingsList() {
  cBusTov::BuildSettingsList();
  for (const cNembSetting& setting : kNembSettings) AddVariable(MakeDefinition(setting.row));
  QueuePoll("ML", "", ringIdMemory);
}

std::vector<int> cNembTov::GetValueIds() const {
  std::vector<int> ids = cBusTov::GetValueIds();
  ids.insert(ids.end(), {vt_cPMI, vt_cDepth});
  return ids;
}

void cNembTov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual) return;
  const cNembSetting* setting = FindSetting(name == "PumpDelay" ? wxString("PUMPDELAY") : name);
  if (!setting) {
    cBusTov::SetNumericSetting(name, value);
    return;
  }
  // A setting without a value writes nothing to the instrument.
  if (value == NO_VALUE) return;
  std::string digits;
  switch (setting->field) {
    case sfSigned: digits = WordToHexRaw(value); break;
    case sfDouble: digits = ByteToHexRaw(value / 2); break;
    default: digits = ByteToHexRaw(value); break;
  }
  QueueEchoed(setting->command + digits, setting->command);
}

void cNembTov::SendSwitchPM(bool on) { QueueEchoed(on ? "H5dff40" : "H5dbf00", ""); }
void cNembTov::SendSwitchD(bool on) { QueueEchoed(on ? "H12ff01" : "H12fe00", ""); }

void cNembTov::AddModelOnlineValues(const wxString& statusItem) {
  extraOnlineValues.push_back(HexWordValue(statusItem.Mid(kNembItemDepth, 4), hexPlain, 1));
}

bool cNembTov::DecodeModelReply(const wxString& code, const wxString& answer) {
  if (code.StartsWith("O")) {
    DecodeStatusFields(answer);
    return true;
  }
  if (code.StartsWith("S")) {
    DecodeSettingsFields(answer);
    return true;
  }
  return false;
}

void cNembTov::DecodeStatusFields(const wxString& answer) {
  for (const cNembSwitchBit& bit : kSwitchBits) {
    if (HoldsField(answer, bit.at, 2))
      SetSwitchValue(bit.name, (ParseHexUnsigned(answer.Mid(bit.at, 2)) & bit.mask) ? 1 : 0);
    if (wxString(bit.name) == "PM" && HoldsField(answer, kPmiByte, 2))
      PostValue(vt_cPMI, ParseHexUnsigned(answer.Mid(kPmiByte, 2)));
  }
}

void cNembTov::DecodeSettingsFields(const wxString& answer) {
  for (const char* name : kSettingsReplyOrder) {
    const cNembSetting& setting = *FindSetting(name);
    const size_t digits = setting.field == sfSigned ? 4 : 2;
    if (!HoldsField(answer, setting.at, digits)) {
      WriteTraceLine(std::string("Settings reply too short for ") + name);
      continue;
    }
    const wxString field = answer.Mid(setting.at, digits);
    int value = 0;
    switch (setting.field) {
      case sfUnsigned: value = ParseHexUnsigned(field); break;
      case sfDouble: value = 2 * ParseHexUnsigned(field); break;
      case sfSigned: value = ParseHexSigned(field); break;
      case sfByteOrNone: value = HexByteValue(field, hexPlain, 1); break;
    }
    SetVariable(name, value, true, false);
  }
}

void cNembTov::TakeResultFields(const wxString& answer) {
  // "8000" is the sensor's no-value, as for every other word.
  extraSatValues = {HexWordValue(answer.Mid(kNembResultDepth, 4), hexPlain, 1),
                    ParseHexUnsigned(answer.Mid(kNembResultBattery, 2)),
                    ParseHexUnsigned(answer.Mid(kNembResultGain, 2))};
}

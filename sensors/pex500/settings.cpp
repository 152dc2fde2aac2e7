// What a setting change sends to the light meter: the numeric settings, the on/off settings, the single
// measurement switch and the reset, each as its bus command.
#include "sensors/pex500/pex500.h"

#include "core/tools/decimaltext.h"
#include "core/tools/hexformat.h"
#include "core/tools/novalue.h"
#include "core/varcommand.h"

namespace {

enum eFieldWidth { field8, field24 };

struct PexSettingRow {
  const char* name;
  const char* command;  // letters and code
  eFieldWidth width;
};

// clang-format off
const PexSettingRow kNumericRows[] = {
    {"TG",       "SW07", field8},  {"TO",       "SW04", field8},  {"SarnLCTG", "SW22", field8},
    {"SarnLCTO", "SW23", field8},  {"SarnLCPC", "XW0b", field24}, {"SarnLCPO", "SW06", field8},
    {"LCTG",     "SW08", field8},  {"LCTO",     "SW05", field8},  {"LCPG",     "SW0a", field8},
    {"LCPO",     "SW09", field8},  {"ASTG",     "SW20", field8},  {"ASTO",     "SW21", field8},
    {"ASHG",     "SW1e", field8},  {"ASHO",     "SW1f", field8},  {"DISPLAY",  "SW0f", field8},
    {"RANGE",    "SW19", field8},  {"BATT",     "SW0b", field8},  {"TEMPUNIT", "SW14", field8},
};
const PexSettingRow kStatusRows[] = {
    {"DAMP", "SW15", field8}, {"LED", "SW0d", field8}, {"AUTOOFF", "SW10", field8},
    {"AUTORANGE", "SW1a", field8}, {"BEEP", "SW0c", field8},
};
// clang-format on

constexpr int kUnitFirmware = 13;  // units are written only above it

std::string Field(eFieldWidth width, int value) { return width == field24 ? Int24ToHexRaw(value) : ByteToHexRaw(value); }

// The profile number of "PARPROFILE" n "_CAL", 0 for another name, NO_VALUE for no number.
int CalibrationProfile(const wxString& name) {
  if (!name.StartsWith("PARPROFILE")) return 0;
  const int at = name.Find("_CAL");
  if (at != 11 && at != 12) return 0;
  return ParseIntOrNone(name.Mid(10, size_t(at - 10)), false);
}

}  // namespace

void cPex500::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual) return;
  // A cleared value has nothing to write.
  if (value == NO_VALUE) return;
  if (int n = CalibrationProfile(name); n != 0) {
    if (n >= 1 && n <= kPex500Profiles) QueueEchoed("XW" + ByteToHexRaw(n) + Int24ToHexRaw(value), "XW");
    return;
  }
  if (name.StartsWith("PARUNIT")) {
    const int n = ParseIntOrNone(name.Mid(7), false);
    if (firmwareVersion > kUnitFirmware && n >= 1 && n <= kPex500Profiles)
      QueueEchoed("XU" + ByteToHexRaw(n) + ByteToHexRaw(value), "XU");
    return;
  }
  if (name == "CW") {
    if (!cwOmitted) QueueEchoed("SW11" + ByteToHexRaw(value / 10), "SW");
    return;
  }
  for (const PexSettingRow& row : kNumericRows) {
    if (name != row.name) continue;
    const std::string command = row.command;
    QueueEchoed(command + Field(row.width, value), command.substr(0, 2));
    return;
  }
}

void cPex500::ApplyStatusValue(const wxString& name, int value) {
  for (const PexSettingRow& row : kStatusRows) {
    if (name != row.name) continue;
    QueueEchoed(row.command + ByteToHexRaw(value), "SW");
    return;
  }
}

void cPex500::SetSwitchSetting(const wxString& name, int value) {
  // "S" is the only switch of the meter.
  const int index = name.CmpNoCase("S") == 0 ? IndexOfSetting("S") : -1;
  if (index < 0 || isVirtual || value != 1) return;
  pcTriggeredMeasure = true;
  QueuePoll("B01", pexIdEchoed);
  switchValues[size_t(index)] = 1;
  PostCommand(std::make_unique<cVarCommand>(ch_Status, "S", 1, deviceNumber));
}

void cPex500::RequestSettingsAgain() {
  if (isVirtual) return;
  for (int i = 0; i < definitions.GetCount(); ++i) definitions[i].hasValue = false;
  QueueEchoed("D00", "");
  QueuePoll("SR");
}

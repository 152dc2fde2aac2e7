#include "devices/bustov/settingcommands.h"

#include <cstdint>

#include "core/tools/hexformat.h"
#include "devices/tovfirmware.h"

namespace {

enum eCondition { cdNone, cdFarRed, cdFzRegister, cdFarRedWidth };
// The byte (2 digits) or word (4 digits) form of the register command.
enum eForm { fmByte, fmWord };

// Register settings: name, form, register, factor, divisor, condition. The widths and the delay of the
// curves are written in the units of 5 s that the settings reply reports them in, so that a value written
// back reads back the same.
struct cRegisterRow {
  const char* name;
  eForm form;
  const char* reg;
  int factor;
  int divisor;
  eCondition condition;
};

// clang-format off
const cRegisterRow kRegisterRows[] = {
  // name              form    reg   ×  ÷  condition
  {"AI",               fmByte, "55", 1, 1, cdNone},
  {"AW",               fmByte, "5a", 1, 5, cdNone},
  {"SW",               fmByte, "59", 5, 1, cdNone},
  {"SI",               fmByte, "56", 1, 1, cdNone},
  {"MI",               fmByte, "54", 1, 1, cdNone},
  {"MEA",              fmByte, "5f", 1, 1, cdNone},
  {"FRI",              fmByte, "57", 1, 1, cdFarRed},
  {"EF",               fmByte, "6e", 1, 1, cdNone},
  {"TO",               fmWord, "22", 1, 1, cdNone},
  {"TG",               fmByte, "66", 1, 2, cdNone},
  {"ITO",              fmWord, "31", 1, 1, cdNone},
  {"ITG",              fmByte, "6b", 1, 2, cdNone},
  {"LO",               fmWord, "0e", 1, 1, cdNone},
  {"LG",               fmByte, "5c", 1, 2, cdNone},
  {"FZ",               fmWord, "1d", 1, 1, cdFzRegister},
  {"TRM",              fmByte, "67", 1, 1, cdNone},
  {"TRA",              fmByte, "68", 1, 1, cdNone},
  {"MLC",              fmWord, "21", 1, 1, cdNone},
  {"LCW",              fmWord, "1f", 1, 5, cdNone},
  {"LCI",              fmByte, "61", 1, 1, cdNone},
  {"ICW",              fmWord, "0d", 1, 5, cdNone},
  {"ICD",              fmWord, "0a", 1, 5, cdNone},
  {"ICL",              fmWord, "2a", 1, 1, cdNone},
  {"CTPUINT",          fmByte, "1f", 1, 1, cdNone},
  {"SPEC_INTTIME",     fmWord, "a1", 1, 1, cdNone},
  {"SPEC_AVG",         fmWord, "a2", 1, 1, cdNone},
  {"SPEC_MODE",        fmWord, "a3", 1, 1, cdNone},
  {"PARGAINPROFILE",   fmByte, "4a", 1, 1, cdNone},
  {"PARGAIN_RED",      fmWord, "ec", 1, 1, cdNone},
  {"PARGAIN_GREEN",    fmWord, "ed", 1, 1, cdNone},
  {"PARGAIN_BLUE",     fmWord, "ee", 1, 1, cdNone},
  {"PARGAIN_WHITE",    fmWord, "ef", 1, 1, cdNone},
  {"PARGAIN_CUSTOM",   fmWord, "f0", 1, 1, cdNone},
  {"FRW",              fmByte, "52", 1, 1, cdFarRedWidth},
};

// Words written into an attached sensor module: name, module type code, index.
struct cSensorRow {
  const char* name;
  const char* type;
  const char* index;
};

const cSensorRow kSensorRows[] = {
  // name           type  index
  {"ODUNIT",        "11", "00"},
  {"PMG",           "21", "00"},
  {"FTPARCALIB",    "20", "00"},
  {"FTPAR2CALIB",   "20", "01"},
  {"FTPAR3CALIB",   "20", "02"},
  {"FTPAR4CALIB",   "20", "03"},
};

// The second bus generation's own registers (short form): name, form, register.
struct cSecondGenerationRow {
  const char* name;
  eForm form;
  const char* reg;
};

const cSecondGenerationRow kSecondGenerationRows[] = {
  {"LG",   fmWord, "f7"},
  {"TG",   fmWord, "f6"},
  {"GA",   fmByte, "1b"},
};

// Switch bits: name, on command, off command (empty: none).
struct cSwitchRow {
  const char* name;
  const char* on;
  const char* off;
};

const cSwitchRow kSwitchRows[] = {
  // switch     on            off
  {"DAY",       "H73ff01",    "H73fe00"},
  {"SLO",       "H73ff02",    "H73fd00"},
  {"LC_FOFM",   "H49ff04",    "H49fb00"},
  {"IC_FOFM",   "H49ff08",    "H49f700"},
  {"EPAR",      "H5dfd00",    "H5dff02"},
  {"FOFM",      "H5dff08",    ""},
  {"PUMP",      "Fff00ff40",  "Fff00bf00"},
  {"M",         "Fff00ff02",  "Fff00fd00"},
  {"FR",        "Fff00ff10",  "Fff00ef00"},
  {"A",         "Fff02ff00",  "Ffd00ff00"},
  {"MLF",       "Fff08ff00",  "Ff700ff00"},
  {"AY",        "B02",        "B00"},
};
// clang-format on

// Only the low 8 or 16 bits go out; the product is taken in 64 bits so that no value overflows.
std::string Digits(eForm form, int64_t value) {
  auto low = static_cast<int32_t>(value & 0xffff);
  return form == fmByte ? ByteToHexRaw(low) : WordToHexRaw(low);
}

bool ConditionHolds(eCondition condition, const cBusSettingTarget& t) {
  switch (condition) {
    case cdNone: return true;
    case cdFarRed: return t.farRed;
    case cdFzRegister: return t.hasFzRegister;
    case cdFarRedWidth: return t.farRed && FirmwareHas(t.firmware, fwFarRedWidth);
  }
  return false;
}

// A full-form register command, tagged with its letter and register.
cBusSettingCommand Tagged(const std::string& text) { return {text, text.substr(0, 3), false}; }

// "CTRL" d "INT" and "CTRLB" d "INT": the control registers 47 + d and 55 + d.
cBusSettingCommand ControlRegisterCommand(const wxString& name, int value) {
  if (!name.StartsWith("CTRL") || !name.EndsWith("INT")) return {};
  bool b = name.StartsWith("CTRLB");
  size_t position = b ? 5 : 4;
  if (name.length() <= position) return {};
  int digit = int(name[position].GetValue()) - '0';
  return Tagged("C" + ByteToHexRaw((b ? 55 : 47) + digit) + ByteToHexRaw(value));
}

}  // namespace

cBusSettingCommand BusNumericSettingCommand(const wxString& name, int value, const cBusSettingTarget& target) {
  if (target.secondGeneration)
    for (const cSecondGenerationRow& row : kSecondGenerationRows)
      if (name == row.name)
        return {std::string(row.form == fmByte ? "C" : "I") + row.reg + Digits(row.form, value), std::string(), true};
  for (const cRegisterRow& row : kRegisterRows)
    if (name == row.name && ConditionHolds(row.condition, target))
      return Tagged(std::string(row.form == fmByte ? "C" : "I") + row.reg +
                    Digits(row.form, int64_t(value) * row.factor / row.divisor));
  if (name == "CI") {
    int ci = !target.ciEightAndNine && (value == 8 || value == 9) ? 1 : value;
    return Tagged("C5b" + ByteToHexRaw(ci));
  }
  if (cBusSettingCommand control = ControlRegisterCommand(name, value); !control.text.empty()) return control;
  if (name == "G") {
    if (!target.gCapable) return {};
    bool high = value >= 2;
    bool byRegister = FirmwareHas(target.firmware, fwGainRegister);
    std::string text = byRegister ? (high ? "H73ff04" : "H73fb00") : (high ? "Fff00ff40" : "Fff00bf00");
    return {text, std::string(), true};
  }
  if (name == "CW")
    return target.cwOmitted ? cBusSettingCommand{} : Tagged("I0b" + Digits(fmWord, int64_t(value) * 10));
  for (const cSensorRow& row : kSensorRows) {
    if (name != row.name) continue;
    std::string tag = std::string("KI01") + row.type + row.index;
    return {tag + WordToHexRaw(value), tag, false};
  }
  return {};
}

std::string BusSwitchCommand(const wxString& name, bool on) {
  for (const cSwitchRow& row : kSwitchRows)
    if (name == row.name) return on ? row.on : row.off;
  return std::string();
}

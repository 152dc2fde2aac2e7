// The settings item of the "S" reply: every reported value goes into the device's store and is announced,
// never sent back. Which fields exist depends on the firmware and the model's options.
#include "core/tools/hexparse.h"
#include "devices/bustov/bustov.h"
#include "devices/replyfields.h"

namespace {

// A byte field takes two hex digits of the item and a word field four.
enum FieldKind { fkByte, fkWord };

// Positions count hex digits, so a byte advances them by two. The factor turns instrument units
// into stored ones: "AW" digits "03" with factor 5 become 15, which BusNumericSettingCommand
// divides by 5 again when writing.
struct SettingField {
  const char* name;
  int position;
  FieldKind kind;
  int factor;  // 1: the field as read
};

// clang-format off
const SettingField kSettingFields[] = {
  {"MI",    0, fkByte,  1},
  {"AI",    4, fkByte,  1},
  {"AW",    6, fkByte,  5},
  {"SI",    8, fkByte,  1},
  {"LO",   14, fkWord,  1},
  {"TO",   20, fkWord,  1},
  {"EF",   24, fkByte,  1},
  {"CW",   26, fkByte, 10},  // short form
  {"FZ",   28, fkWord,  1},
  {"CWL",  28, fkWord, 10},  // CW, long form
  {"MLC",  32, fkByte,  1},
  {"FRI",  34, fkByte,  1},
  {"MEA",  38, fkByte,  1},
  {"LCW",  40, fkByte,  5},
  {"ICW",  42, fkByte,  5},
  {"ICD",  44, fkByte,  5},
  {"CI",   46, fkByte,  1},
  {"LCI",  48, fkByte,  1},
  {"TRM",  50, fkByte,  1},
  {"TRA",  52, fkByte,  1},
  {"ICL",  58, fkByte,  1},
  {"FRW",  62, fkByte,  1},
  {"ITG",  64, fkByte,  2},
  {"ITO",  66, fkWord,  1},
};
// clang-format on
constexpr int kFlagsPosition = 60;
constexpr int kSwPosition = 10;

// Finds the row by name and yields NO_VALUE for a name without one, so a new setting needs its
// table row first.
int ReadField(const wxString& item, const char* name) {
  for (const SettingField& field : kSettingFields) {
    if (wxString(field.name) != name) continue;
    wxString text = item.Mid(field.position);
    int mode = field.factor == 1 ? hexPlain : hexMultiply;
    return field.kind == fkByte ? HexByteValue(text, mode, field.factor) : HexWordValue(text, mode, field.factor);
  }
  return NO_VALUE;
}

}  // namespace

// Writing "LG" halves the value, so this doubles it: 30 goes out as 0f and reads back as 30, but
// 31 also reads back as 30.
int cBusTov::ReadLgSetting(const wxString& item) const { return HexByteValue(item.Mid(12), hexMultiply, 2); }
int cBusTov::ReadTgSetting(const wxString& item) const { return HexByteValue(item.Mid(18), hexMultiply, 2); }
int cBusTov::ReadSwSetting(const wxString& two) const { return HexByteValue(two, hexMultiply, 2); }

void cBusTov::DecodeSettingsItem(const wxString& item) {
  auto store = [&](const char* name) {
    SetVariable(name, ReadField(item, name), true, false);
  };
  // An "AI" outside 1 to 12 is replaced by 5 in the store, and the same 5 is written to register
  // 55 so that instrument and store agree.
  int ai = ReadField(item, "AI");
  if (ai >= 1 && ai <= 12) {
    SetVariable("AI", ai, true, false);
  } else {
    SetVariable("AI", 5, true, false);
    QueueEchoed("C5505", "C55");
  }
  for (const char* name : {"MEA", "MI", "EF", "AW", "SI"}) store(name);
  SetVariable("SW", ReadSwSetting(item.Mid(kSwPosition, 2)), true, false);
  for (const char* name : {"LCW", "LCI", "ICW", "ICD", "CI"}) store(name);
  SetVariable("LG", ReadLgSetting(item), true, false);
  SetVariable("TG", ReadTgSetting(item), true, false);
  store("LO");
  store("TO");
  if (HasFZRegister()) store("FZ");
  for (const char* name : {"TRM", "TRA", "MLC"}) store(name);
  // The long form reads the word at 28, the same digits as "FZ"; the short form reads the byte at
  // 26.
  if (!cwOmitted) SetVariable("CW", ReadField(item, AllowsLongCw() ? "CWL" : "CW"), true, false);
  if (farRed) store("FRI");
  if (!HasFeature(fwSettingsExtension)) return;
  store("ICL");
  // Bit 0 is "DAY", bit 1 "SLO" and bit 2 the high gain: flags 05 give "DAY" on, "SLO" off and "G"
  // 2.
  int flags = ParseHex(item.Mid(kFlagsPosition, 2), false);
  StoreSwitch("DAY", flags & 0x01);
  if (HasFeature(fwSlowSwitch)) StoreSwitch("SLO", (flags >> 1) & 0x01);
  if (gCapable) SetVariable("G", (flags & 0x04) ? 2 : 1, true, false);
  if (farRed) {
    if (!HasFeature(fwFarRedWidth)) return;
    store("FRW");
  }
  // BuildSettingsList defines "ITO" and "ITG" under this same feature, so both conditions must
  // change together.
  if (!HasFeature(fwInductionTiming)) return;
  store("ITG");
  store("ITO");
}

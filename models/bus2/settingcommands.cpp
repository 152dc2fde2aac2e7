// Changed settings of the second generation as register commands: status flags as bit changes of byte
// registers ("H"), of the porometer's registers ("KF") or as actions ("B"), numeric settings as byte ("C")
// and word ("I", "KI") writes. The instrument's answer carries nothing: the next settings dump shows what it
// holds.
#include <iterator>

#include "core/tools/hexformat.h"
#include "core/tools/codepage.h"
#include "models/bus2/vell2tov.h"

namespace {

// Each command ends in a keep mask and a set mask. STIR on sends ff02, which keeps all bits and
// sets bit 1; off sends fd00, which clears that bit and sets none. Settings that share a register,
// such as STIR and CTPU in register 12, therefore leave each other's bits alone. The KF rows do
// the same with masks of four digits.
struct cStatusCommandRow {
  const char* name;
  const char* on;
  const char* off;
};

// clang-format off
const cStatusCommandRow kStatusCommands[] = {
  {"PORO_PUMP",      "KF003000ffff0100", "KF003000feff0000"},
  {"PORO_FLUSH",     "KF003000ffff0400", "KF003000fbff0000"},
  {"STIR",           "H12ff02",          "H12fd00"},
  {"CTPU",           "H12ff04",          "H12fb00"},
  {"CTPUREV",        "H73ff40",          "H73bf00"},
  {"STIC",           "H12ff08",          "H12f700"},
  {"LPAL",           "H12ff10",          "H12ef00"},
  {"LOM",            "H12ff20",          "H12df00"},
  {"EPARONLY",       "H73ff80",          "H737f00"},
  {"SPEC_AUTORANGE", "Ha0ff04",          "Ha0fb00"},
  {"SPEC_SATHOOK",   "H49ff02",          "H49fd00"},
  {"LP",             "H46ff01",          "H46fe00"},
};
// clang-format on

enum eField { fByte, fWord, fWordTimesTen };
// gExtended needs the extended hardware flag and gMlcol a true HasMlcolSettings. A row whose gate
// is closed drops the write, and the name is not passed on to the base class either.
enum eGate { gAlways, gExtended, gMlcol };

// Names of different sensors can share one register: OXYCT and PYPHCT both write If8.
// SetNumericSetting first checks that the device defines the name, so a setting the device lacks
// cannot overwrite the register.
struct cNumericCommandRow {
  const char* name;
  const char* command;
  // Sets the width of the hex field after the command: a byte, a word, or a word holding ten times
  // the setting.
  eField field;
  eGate gate;
};

// clang-format off
const cNumericCommandRow kNumericCommands[] = {
  {"OXYMI",                       "C18",      fByte,         gAlways},
  {"OXYCT",                       "If8",      fWordTimesTen, gAlways},
  {"PYPHCT",                      "If8",      fWordTimesTen, gAlways},
  {"OXYCP",                       "If9",      fWord,         gAlways},
  {"PYPHCP",                      "If9",      fWord,         gAlways},
  {"OXYCS",                       "Ifa",      fWord,         gAlways},
  {"PYPHCS",                      "Ifa",      fWord,         gAlways},
  {"OXYCH",                       "Ie7",      fWord,         gAlways},
  {"OXYTS",                       "Ie8",      fWord,         gAlways},
  {"PYPHTS",                      "Ie8",      fWord,         gAlways},
  {"OXYPS",                       "Ie9",      fWord,         gAlways},
  {"PYPHPS",                      "Ie9",      fWord,         gAlways},
  {"OXYHS",                       "Iea",      fWord,         gAlways},
  {"OXYOUT",                      "Ieb",      fWord,         gAlways},
  {"ILG",                         "Ie4",      fWord,         gAlways},
  {"ILO",                         "Ie5",      fWord,         gAlways},
  {"LG2",                         "Ifb",      fWord,         gExtended},
  {"LO2",                         "Ifc",      fWord,         gExtended},
  {"AF",                          "Ife",      fWord,         gAlways},
  {"LCL",                         "C1d",      fByte,         gAlways},
  {"DL",                          "C1e",      fByte,         gAlways},
  {"LPI",                         "If4",      fWord,         gAlways},
  {"LPR",                         "C14",      fByte,         gAlways},
  {"LPG",                         "C15",      fByte,         gAlways},
  {"LPB",                         "C16",      fByte,         gAlways},
  {"LPW",                         "C17",      fByte,         gAlways},
  {"LPMODE",                      "C47",      fByte,         gAlways},
  {"STSP",                        "C19",      fByte,         gAlways},
  {"TRSA",                        "C20",      fByte,         gAlways},
  {"TRFR",                        "C21",      fByte,         gAlways},
  {"STOT",                        "Id0",      fWordTimesTen, gAlways},
  {"STRT",                        "Id1",      fWordTimesTen, gAlways},
  {"MLC2",                        "I40",      fWord,         gAlways},
  {"EPARSEL",                     "C45",      fByte,         gAlways},
  {"DEVICEMODE_RUN10",            "I80",      fWord,         gAlways},
  {"PORO_FLOW_SP",                "KI003001", fWord,         gAlways},
  {"PORO_EMISSIVITY",             "KI003002", fWord,         gAlways},
  {"PORO_LEAFAREA",               "KI003003", fWord,         gAlways},
  {"PORO_CO2AMBIENT",             "KI003005", fWord,         gAlways},
  {"PORO_PRESSUREREF",            "KI003006", fWord,         gAlways},
  {"PORO_STABILITY_INTERVAL",     "KI003007", fWord,         gAlways},
  {"PORO_YIELDPLUSPORO_INTERVAL", "KI00300b", fWord,         gAlways},
  {"PORO_STABILITY_DELTA",        "KI003008", fWord,         gAlways},
  {"PORO_STABILITY_TIMEOUT",      "KI003009", fWord,         gAlways},
  {"MLCOL",                       "C11",      fByte,         gMlcol},
  {"TRM2",                        "C23",      fByte,         gMlcol},
  {"TRA2",                        "C24",      fByte,         gMlcol},
  {"TRSA2",                       "C25",      fByte,         gMlcol},
};

// Porometer flags: the bit-change tail when on and when off.
const cStatusCommandRow kPorometerFlags[] = {
  {"PORO_STABILITY_ACTIVE", "KF003004ffff0001", "KF003004fffe0000"},
  {"PORO_GPS_ACTIVE",       "KF003004ffff0002", "KF003004fffd0000"},
};
// clang-format on

constexpr int kCtrlBitRegister = 0x1a;
constexpr int kCtrlbBitRegister = 0x10;
// Both bases lie one below the first register because outputs count from 1: CTRL1 to CTRL8 use
// 0x30 to 0x37, and CTRLB1 to CTRLB8 follow at 0x38 to 0x3f.
constexpr int kCtrlIntensityBase = 0x2f;
constexpr int kCtrlbIntensityBase = 0x37;

// The output number of "CTRLn" or "CTRLBn" names (1 to 8) with its register base, 0 for another name.
int OutputNumber(const wxString& name, bool& bank) {
  // The longer prefix has to be tried first, since "CTRLB1" also starts with "CTRL" and its B
  // would then be read as the digit.
  bank = name.StartsWith("CTRLB");
  if (!bank && !name.StartsWith("CTRL")) return 0;
  size_t at = bank ? 5 : 4;
  if (name.length() <= at) return 0;
  // One digit is read and whatever follows it is ignored, so "CTRL1INT" gives 1 as well; the
  // callers check the rest of the name themselves.
  wxChar digit = name[at];
  return digit >= '1' && digit <= '8' ? digit - '0' : 0;
}

}  // namespace

// Tries the output names first, then the table, the measurement and the calibrations; the first
// match ends the search, and an unknown name does nothing.
void cBasicVell2Tov::ApplyStatusValue(const wxString& name, int value) {
  if (isVirtual) return;
  bool on = value != 0;
  bool bank = false;
  int output = OutputNumber(name, bank);
  // The exact length keeps intensity names such as "CTRL1INT" out of the on and off path.
  if (output > 0 && name.length() == (bank ? 6u : 5u)) {
    int bit = 1 << (output - 1);
    int reg = bank ? kCtrlbBitRegister : kCtrlBitRegister;
    std::string hex = ByteToHexRaw(reg);
    // CTRLB3 has bit value 4 in register 10: on sends H10ff04, and off sends the keep mask 251 in
    // hex followed by 00.
    QueueEchoed("H" + hex + (on ? "ff" + ByteToHexRaw(bit) : ByteToHexRaw(255 - bit) + "00"), "");
    return;
  }
  for (const cStatusCommandRow& row : kStatusCommands) {
    if (name != row.name) continue;
    QueueEchoed(on ? row.on : row.off, "");
    if (name == "LP") lpReportPending = true;
    return;
  }
  if (name == "SPEC_MEASURE") {
    // Only the start is sent; switching this status off queues nothing.
    if (on) QueueTagged("B50");
    return;
  }
  for (const cVell2Calibration& calibration : kVell2Calibrations) {
    if (name != calibration.statusVariable) continue;
    // Starting opens the window before the action is queued, which also sets the progress back to
    // 0. The other branch serves an abort too, because OnPlainCommand turns that into a status of
    // 0.
    if (on) {
      OpenCalibrationWindow(calibration);
      QueueTagged(calibration.action);
    } else {
      StopCurve();
      CloseCalibrationWindow(calibration);
    }
    return;
  }
}

// Looks the name up in the numeric table, then among the porometer flags, then as an output
// intensity. A defined name that none of them knows goes on to the base class.
void cBasicVell2Tov::SetNumericSetting(const wxString& name, int value) {
  if (isVirtual || definitions.IndexOf(name) < 0) return;
  // A cleared setting has nothing to write: 0 or a scaled no-value would change the instrument.
  if (value == NO_VALUE) return;
  for (const cNumericCommandRow& row : kNumericCommands) {
    if (name != row.name) continue;
    if (row.gate == gExtended && !extendedHardware) return;
    if (row.gate == gMlcol && !HasMlcolSettings()) return;
    // STOT, STRT and the two CT settings are held in tenths of what the register takes: a value of
    // 25 is written as 250.
    std::string field = row.field == fByte ? ByteToHexRaw(value)
                                           : WordToHexRaw(row.field == fWordTimesTen ? value * 10 : value);
    QueueEchoed(row.command + field, "");
    return;
  }
  // These two flags are numeric settings, not status variables, which is why they are handled here
  // with bit changes instead of a written value.
  for (const cStatusCommandRow& row : kPorometerFlags) {
    if (name == row.name) {
      QueueEchoed(value != 0 ? row.on : row.off, "");
      return;
    }
  }
  bool bank = false;
  int output = OutputNumber(name, bank);
  // The suffix tells an intensity from the plain output switch. CTRLB2INT gives output 2 and so
  // register 0x37 + 2 = 0x39, with the value as one byte.
  if (output > 0 && name.EndsWith("INT")) {
    int reg = (bank ? kCtrlbIntensityBase : kCtrlIntensityBase) + output;
    QueueEchoed("C" + ByteToHexRaw(reg) + ByteToHexRaw(value), "");
    return;
  }
  cBusTov2::SetNumericSetting(name, value);
}

void cBasicVell2Tov::SendResetSettings(bool system) {
  // The reset goes into the queue ahead of the settings poll, so that the dump read back shows the
  // values after it. In the reverse order the program would go on showing the old ones.
  QueueTagged(system ? "B42" : "B41");
  QueuePoll("S", "", busIdDecoded);
}

// Bit 3 of register 73, which also holds CTPUREV and EPARONLY; the keep mask leaves those two
// unchanged.
void cBasicVell2Tov::SendSwitchBEEP(bool on) { QueueEchoed(on ? "H73ff08" : "H73f700", ""); }
// Moves bit 0 of register 49, while the status variable of the same name moves bit 1 of it.
void cBasicVell2Tov::SendSwitchSPEC_SATHOOK(bool on) { QueueEchoed(on ? "H49ff01" : "H49fe00", ""); }
// Sends the same two commands as the SPEC_AUTORANGE row of the status table.
void cBasicVell2Tov::SendSpecAutoRange(bool on) { QueueEchoed(on ? "Ha0ff04" : "Ha0fb00", ""); }

void cBasicVell2Tov::StartupQueries() {
  cBusTov2::StartupQueries();
  startupMessageClearOwed = true;
  // Queued after the base class's own queries, as an addition to them.
  QueuePoll("SE", "", busIdDecoded);
}

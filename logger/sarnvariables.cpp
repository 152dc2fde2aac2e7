/*
 * Turns names into the numbers that the generated code carries and hands out expression registers
 * while compiling. Lookups try the predefined table first and the program's own variables second,
 * so a predefined name wins. Pushing and popping only move a counter; the emitting methods write
 * their register numbers from it, so pushes and pops have to follow the order in which the emitted
 * code will run. The predefined table is shared by the whole program, while names, registers and
 * labels belong to one object.
 */
#include "logger/sarnvariables.h"

#include "core/tools/fixedpoint.h"

namespace {

// clang-format off
constexpr SarnPredefinedRow sarnPredefinedRows[] = {
    // device settings
    {"AI", 1, 256, 0}, {"A", 1, 257, 0}, {"MI", 1, 259, 0}, {"EF", 1, 260, 0}, {"SLO", 1, 261, 0},
    {"MEA", 1, 263, 0}, {"G", 1, 264, 0}, {"CI", 1, 265, 0}, {"FOM", 1, 266, 0}, {"SI", 1, 267, 0},
    {"SW", 1, 268, 0}, {"FRI", 1, 269, 0}, {"FRW", 1, 270, 0}, {"DAY", 1, 272, 0}, {"ICD", 1, 273, 0},
    {"ICW", 1, 274, 0}, {"ICL", 1, 275, 0}, {"LCW", 1, 276, 0}, {"LCI", 1, 277, 0}, {"EPAR", 1, 278, 0},
    {"DCT", 1, 279, 0}, {"FR", 1, 280, 0}, {"MLF", 1, 281, 0}, {"M", 1, 282, 0}, {"ICR", 1, 284, 0},
    {"IC", 1, 285, 0}, {"LCR", 1, 286, 0}, {"LC", 1, 287, 0}, {"AY", 1, 288, 0}, {"AW", 1, 291, 0},
    // special settings
    {"C", 1, 0x8800, 0}, {"FOFM", 1, 34817, 0}, {"S", 1, 34818, 0}, {"DT", 1, 34819, 0},
    {"CC", 1, 34820, 0}, {"CurrentChannel", 1, 34822, 0}, {"CW", 1, 34823, 0},
    {"DEVICELATITUDE", 1, 34826, 0}, {"DEVICELONGITUDE", 1, 34827, 0}, {"TIMEOFFSET", 1, 34828, 0},
    // computed values
    {"NOW", 2, 34821, 0}, {"CALCSUNRISE", 2, 34824, 0}, {"CALCSUNSET", 2, 34825, 0},
    // measured values
    {"cFt", 2, 384, 1}, {"cPar", 2, 385, 2}, {"cTemp", 2, 386, 3}, {"F", 2, 387, 6},
    {"FmPrime", 2, 388, 7}, {"PAR", 2, 389, 8}, {"Temp", 2, 390, 9}, {"YII", 2, 391, 10},
    {"ETR", 2, 392, 11}, {"Fo", 2, 393, 23}, {"Fm", 2, 394, 24}, {"Fv", 2, 395, 25},
    {"EtrFactor", 2, 396, 13}, {"FoPrime", 2, 397, 12}, {"qP", 2, 398, 16}, {"qN", 2, 399, 17},
    {"qL", 2, 400, 18}, {"NPQ", 2, 401, 19}, {"YNO", 2, 402, 20}, {"YNPQ", 2, 403, 21},
    {"cUbat", 2, 404, 197}, {"cAirHum", 2, 405, 63}, {"AirHum", 2, 406, 75},
};
// clang-format on

std::map<wxString, SarnPredefined>& PredefinedTable() {
  static std::map<wxString, SarnPredefined> table;
  return table;
}

}  // namespace

const SarnPredefinedRow* SarnPredefinedRows(size_t& count) {
  count = std::size(sarnPredefinedRows);
  return sarnPredefinedRows;
}

// Clearing first makes a repeated call give the same table. The row's valueType is not carried
// over, so it can only be read from the rows themselves.
void InitSarnPredefinedVariables() {
  auto& table = PredefinedTable();
  table.clear();
  for (const auto& row : sarnPredefinedRows) table[row.name] = SarnPredefined{row.kind, row.code};
}

bool IsSarnPredefinedTableEmpty() { return PredefinedTable().empty(); }

// An unknown name gives the default entry, so callers test kind for 0 and not the code.
SarnPredefined LookupSarnPredefined(const wxString& name) {
  auto& table = PredefinedTable();
  if (table.empty()) InitSarnPredefinedVariables();
  auto found = table.find(name);
  return found == table.end() ? SarnPredefined{} : found->second;
}

bool cSarnVariables::IsKnownVariable(const wxString& name) const {
  return LookupSarnPredefined(name).kind != 0 || names.count(name) != 0;
}

// The two kinds of result cannot be confused: user registers end at 118 and the predefined codes
// start at 256.
int32_t cSarnVariables::GetRegister(const wxString& name) const {
  SarnPredefined predefined = LookupSarnPredefined(name);
  if (predefined.kind != 0) return predefined.code;
  auto found = names.find(name);
  return found == names.end() ? -1 : firstRegister + found->second;
}

int32_t cSarnVariables::AddVariable(const wxString& name) {
  if (IsKnownVariable(name)) return GetRegister(name);
  // The 29th new name arrives with count 28, passes because 29 is below 30, and gets register 118.
  // The next one finds 30 and is refused.
  if (count + 1 >= capacity) return -1;
  names[name] = count++;
  return firstRegister + names[name];
}

// A reference is a plain name or "##name|channel". "##F|#3" gives kind 2, code 387 and channel
// number 3; "##F|x" gives the register of x as the channel. After "##" an unknown name keeps the
// default kind 3, because user variables are not looked up there.
SarnOperand cSarnBatchVariables::ResolveOperand(const wxString& reference) const {
  SarnOperand result;
  if (reference.StartsWith("##")) {
    wxString rest = reference.Mid(2);
    result.name = rest.BeforeFirst('|');
    SarnPredefined predefined = LookupSarnPredefined(result.name);
    if (predefined.kind != 0) {
      result.kind = predefined.kind;
      result.reg = predefined.code;
      wxString channelText = rest.Find('|') == wxNOT_FOUND ? wxString() : rest.AfterFirst('|');
      if (channelText.StartsWith("#")) {
        result.channelKind = 1;
        result.channel = ParseFixedPoint(channelText.Mid(1), 0);
      } else {
        result.channelKind = 2;
        result.channel = GetRegister(channelText);
      }
    }
  } else {
    result.name = reference;
    SarnPredefined predefined = LookupSarnPredefined(reference);
    result.kind = predefined.kind;
    result.reg = predefined.kind != 0 ? predefined.code : GetRegister(reference);
  }
  if (result.reg < 0) result.kind = 3;
  // The cast turns the -1 of an unknown channel variable into a huge number, so one comparison
  // catches it. A predefined name used as the channel fails here too, its code being at least 256.
  if (static_cast<uint32_t>(result.channel) > 255) result.channelKind = 3;
  return result;
}

// A refused push leaves the counter at 89, so there is nothing to pop for it. The limit equals the
// first user register; raising it alone would let expressions overwrite variables.
int32_t cSarnBatchVariables::PushRegister() {
  int32_t next = registerCounter + 1;
  if (next >= registerLimit) return -1;
  registerCounter = next;
  return next;
}

int32_t cSarnBatchVariables::PopRegister() {
  int32_t top = registerCounter;
  if (top >= 0) --registerCounter;
  return top;
}

bool cSarnBatchVariables::AppendUnaryOp(wxString& code, const wxString& mnemonic, const wxString& tag) const {
  if (registerCounter < 0) {
    code.clear();
    return false;
  }
  code += mnemonic;
  code += wxString::Format(",%d#", registerCounter);
  code += tag;
  code += '\n';
  return true;
}

// The left operand was pushed first, so its code must run before the right one's. With top 5,
// mnemonic ADD and tag 12, the line is "ADD,4,5#12" and register 4 becomes the top. The pop comes
// before the check, so a lone register is released even on failure.
bool cSarnBatchVariables::AppendBinaryOp(wxString& code, const wxString& mnemonic, const wxString& rightCode,
                                         const wxString& tag) {
  int32_t top = registerCounter;
  if (top >= 0) --registerCounter;
  if (top < 1) {
    code.clear();
    return false;
  }
  code += rightCode;
  code += mnemonic;
  code += wxString::Format(",%d,%d#", top - 1, top);
  code += tag;
  code += '\n';
  return true;
}

// Compares in a scratch register, since LT overwrites its first operand. With top 2 the code
// copies register 1 to 3, tests it against 2, and copies 2 over 1 unless 1 was smaller. A full
// stack or fewer than two values gives empty text and leaves the counter as it was.
wxString cSarnBatchVariables::EmitKeepSmaller(const wxString& tag) {
  int32_t v0 = registerCounter;
  int32_t scratch = PushRegister();
  if (scratch < 0) return {};
  if (scratch < 2) {
    registerCounter = v0;
    return {};
  }
  int32_t label = NewLabel();
  // Releases the scratch and the upper value in one step.
  registerCounter = v0 - 1;
  wxString line = "#" + tag + "\n";
  return wxString::Format("MOV,%d,%d", scratch, v0 - 1) + line + wxString::Format("LT,%d,%d", scratch, v0) + line +
         wxString::Format("JT,%d,JUMPTO%d", scratch, label) + line + wxString::Format("MOV,%d,%d", v0 - 1, v0) + line +
         wxString::Format("LABEL%d|", label);
}

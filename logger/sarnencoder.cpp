/*
 * Turns one assembled instruction such as "MOV,1,2" into a fixed-width hex record.
 * EncodeSarnInstruction splits the text at its commas, looks the mnemonic up in a table shared by
 * the whole program, encodes each operand by the kind that the table gives for its place, and adds
 * the zero fill and the line word. The lookup fills the table when it finds it empty, so no setup
 * call has to come first. An operand that does not encode comes back as an empty string, which
 * fails the whole instruction.
 */
#include "logger/sarnencoder.h"

#include <map>

#include "batch/number.h"
#include "core/tools/fixedpoint.h"
#include "logger/sarntrace.h"

namespace {

struct SarnInstructionRow {
  const char* mnemonic;
  int32_t opcode;
  std::vector<int32_t> kinds;
};

std::map<wxString, SarnInstruction>& InstructionTable() {
  static std::map<wxString, SarnInstruction> table;
  return table;
}

wxString HexByte(uint32_t value) {
  static constexpr wchar_t digits[] = L"0123456789abcdef";
  const wchar_t pair[] = {digits[(value >> 4) & 0xfu], digits[value & 0xfu], 0};
  return wxString(pair);
}
// HexByte's masks drop the higher bits: 0x12345 gives "2345".
wxString HexWord(uint32_t value) { return HexByte(value >> 8) + HexByte(value); }

}  // namespace

void InitSarnInstructionTable() {
  // clang-format off
  static const SarnInstructionRow rows[] = {
      {"MOV", 0x80, {0, 0}},     {"MOVD", 0x81, {0, 1}},    {"MOVR", 0x82, {0, 0}},
      {"MOVRD", 0x83, {0, 1}},   {"GET", 0x84, {0, 4, 3}},  {"SET", 0x85, {4, 3, 0}},
      {"SETINC", 0x86, {4, 3}},  {"SETDEC", 0x87, {4, 3}},  {"GETR", 0x88, {0, 0, 3}},
      {"SETR", 0x89, {0, 3, 0}}, {"SETINCR", 0x8A, {0, 3}}, {"SETDECR", 0x8B, {0, 3}},
      {"DELAY", 0x20, {0}},      {"AT", 0x21, {0}},
      {"ADD", 0x40, {0, 0}},     {"SUB", 0x41, {0, 0}},     {"MUL", 0x42, {0, 0}},
      {"DIV", 0x43, {0, 0}},     {"MOD", 0x44, {0, 0}},     {"INC", 0x45, {0}},
      {"DEC", 0x46, {0}},        {"INV", 0x47, {0}},
      {"LT", 0x60, {0, 0}},      {"GT", 0x61, {0, 0}},      {"E", 0x62, {0, 0}},
      {"NE", 0x63, {0, 0}},      {"LE", 0x64, {0, 0}},      {"GE", 0x65, {0, 0}},
      {"JT", 0x30, {0, 2}},      {"JF", 0x31, {0, 2}},      {"JMP", 0x32, {2}},
      {"JTR", 0x33, {0, 0}},     {"JFR", 0x34, {0, 0}},     {"JMPR", 0x35, {0}},
      {"AND", 0xA0, {0, 0}},     {"OR", 0xA1, {0, 0}},      {"NOT", 0xA2, {0}},
      {"PRINT", 0x13, {2}},      {"LOG", 0x14, {2}},        {"COMMENT", 0x15, {2}},
      {"STOP", 0xFE, {}},        {"END", 0xFF, {}},
  };
  // clang-format on
  auto& table = InstructionTable();
  // Clearing destroys the entries, so a pointer that FindSarnInstruction returned earlier must not
  // be used after another call of this function.
  table.clear();
  for (const auto& row : rows) table[row.mnemonic] = SarnInstruction{row.opcode, row.kinds};
}

const SarnInstruction* FindSarnInstruction(const wxString& mnemonic) {
  auto& table = InstructionTable();
  if (table.empty()) InitSarnInstructionTable();
  auto found = table.find(mnemonic);
  return found == table.end() ? nullptr : &found->second;
}

// Unlike the lookup and the count, this leaves an empty table empty.
bool IsSarnInstructionTableEmpty() { return InstructionTable().empty(); }

size_t SarnInstructionCount() {
  if (InstructionTable().empty()) InitSarnInstructionTable();
  return InstructionTable().size();
}

wxString EncodeSarnOperand(int32_t kind, const wxString& text) {
  if (kind == 1) {
    cNumber number;
    number.SetFromText(text);
    // A number beyond the fixed-point range would otherwise reach the logger as the marker's digits.
    if (!number.HasValue()) return {};
    // Unsigned, so that a negative number goes out as its two's complement: a scaled value of -1
    // gives "ffffffff", followed by the byte for the decimals.
    auto bits = static_cast<uint32_t>(number.scaled);
    return HexWord(bits >> 16) + HexWord(bits) + HexByte(static_cast<uint32_t>(number.decimals));
  }
  int32_t value = ParseFixedPoint(text, 0);
  if (value == NO_VALUE) return {};
  auto bits = static_cast<uint32_t>(value);
  switch (kind) {
    case 0:
    case 4: return HexByte(bits);
    case 2:
    case 3: return HexWord(bits);
    default: return {};
  }
}

bool EncodeSarnInstruction(const wxString& instruction, int32_t lineWord, wxString& output, wxString* message) {
  auto fail = [&](const wxString& text) {
    SarnTrace(text);
    if (message) *message = text;
    return false;
  };
  std::vector<wxString> pieces;
  // The '\0' turns off wxSplit's escape character. Empty pieces are dropped, so "MOV,,1,2" encodes
  // like "MOV,1,2".
  for (const wxString& piece : wxSplit(instruction, ',', '\0')) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  if (pieces.empty()) return fail("Error: command empty");
  const SarnInstruction* entry = FindSarnInstruction(pieces[0]);
  if (!entry) return fail("Error: Command not found in list: " + pieces[0]);
  // At least the mnemonic is present here, so the unsigned subtraction cannot wrap; STOP alone
  // gives 1 - 1 = 0 and matches its empty list.
  if (pieces.size() - 1 != entry->operandKinds.size()) {
    return fail("Error constructing bytecode: Paramcount does not match (" + instruction + ")");
  }
  // For "MOV,1,2" the text grows as 0080, 01, 02, which is 8 characters, so 20 zeros follow before
  // the line word.
  wxString out = HexWord(static_cast<uint32_t>(entry->opcode));
  for (size_t i = 0; i < entry->operandKinds.size(); ++i) {
    wxString digits = EncodeSarnOperand(entry->operandKinds[i], pieces[i + 1]);
    if (digits.empty()) {
      return fail("Error constructing bytecode in command " + instruction + wxString::Format(", param: %zu", i));
    }
    out += digits;
  }
  // Must come before the padding, whose unsigned count would wrap for a longer text. The widest
  // row, MOVD, takes 4 + 2 + 10 = 16 characters.
  if (out.length() > 28) return fail("Error: Command to long: " + instruction);
  out.Pad(28 - out.length(), '0');
  out += HexWord(static_cast<uint32_t>(lineWord));
  if (out.length() != 32) return fail("Error: complete command to long: " + instruction + ", " + out);
  // Assigned only after the last check, so a failure leaves the caller's output as it was.
  output = out;
  return true;
}

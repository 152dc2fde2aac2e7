// The logger's instruction set and the encoding of one assembled instruction into its 32 hex characters:
// opcode, operands in their kinds' widths, zero fill and the source line's low 16 bits.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <vector>

struct SarnInstruction {
  int32_t opcode = 0;
  std::vector<int32_t> operandKinds;  // 0 register, 1 number, 2 index, 3 predefined code, 4 channel
};

// The program-wide instruction table, filled by the first compiler that finds it empty.
void InitSarnInstructionTable();
bool IsSarnInstructionTableEmpty();
// Null for a mnemonic the logger lacks.
const SarnInstruction* FindSarnInstruction(const wxString& mnemonic);
size_t SarnInstructionCount();

// The operand's hex digits, or empty when the text does not encode in that kind.
wxString EncodeSarnOperand(int32_t kind, const wxString& text);
// On failure false, with the reason in message (also traced).
bool EncodeSarnInstruction(const wxString& instruction, int32_t lineWord, wxString& output,
                           wxString* message = nullptr);

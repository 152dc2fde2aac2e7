// How the code generator writes assembly text: instruction lines with their tags, labels and jump references,
// always appended to the value that grows.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <string>

#include "core/tools/fixedpoint.h"

namespace sarnemit {

// Register numbers, codes and constants in decimal; a negative one (only after an error) as the fixed-point
// text writes it.
inline wxString Number(int32_t value) {
  return value >= 0 ? wxString(std::to_wstring(value)) : FormatFixedPoint(value, 0, true);
}

inline void AppendOperand(wxString& out, const wxString& text) { out += text; }
inline void AppendOperand(wxString& out, const wchar_t* text) { out += text; }
inline void AppendOperand(wxString& out, int32_t value) { out += Number(value); }

// mnemonic,operand,...#tag and a line feed.
template <typename... Operands>
void Line(wxString& out, const wxString& tag, const wchar_t* mnemonic, const Operands&... operands) {
  out += mnemonic;
  ((out += ',', AppendOperand(out, operands)), ...);
  out += '#';
  out += tag;
  out += '\n';
}

// A line without an instruction: labels in front of it bind to the next instruction.
inline void Terminator(wxString& out, const wxString& tag) {
  out += '#';
  out += tag;
  out += '\n';
}

inline void Label(wxString& out, int32_t label) {
  out += L"LABEL";
  out += Number(label);
  out += '|';
}

inline wxString JumpTo(int32_t label) { return L"JUMPTO" + Number(label); }

}  // namespace sarnemit

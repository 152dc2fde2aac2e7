// How a bound control tells its own commands from the rest of the bus traffic. Window-free, so that the
// matching rules are tested without a display.
#pragma once
#include <cstdint>
#include <cwchar>
#include <wx/string.h>

#include "core/varcommand.h"

// A bound variable name, with what the matching compares first kept beside it: the length and the last two
// characters (names of one family, "PAR1" and "PAR2", differ mostly at the end). A command for another name
// is then mostly turned away without reading the bound name's characters, which matters since every
// control of a channel sees every command.
class cBoundName {
 public:
  cBoundName() = default;
  explicit cBoundName(const wxString& name) { *this = name; }
  cBoundName& operator=(const wxString& name) {
    text = name;
    length = name.empty() ? kNoLength : name.length();
    tail = name.empty() ? 0 : Tail(name.wx_str(), length);
    return *this;
  }

  const wxString& Text() const { return text; }
  bool IsEmpty() const { return length == kNoLength; }
  // Equal as a whole: same length, same characters, case-sensitive. The empty name equals nothing.
  bool Matches(const wxString& name) const {
    if (name.length() != length) return false;
    const wxStringCharType* chars = name.wx_str();
    return Tail(chars, length) == tail && std::wmemcmp(chars, text.wx_str(), length) == 0;
  }

 private:
  static constexpr size_t kNoLength = size_t(-1);  // no name has it
  static std::uint64_t Tail(const wxStringCharType* chars, size_t length) {
    const std::uint64_t last = std::uint32_t(chars[length - 1]);
    return length < 2 ? last : last << 32 | std::uint32_t(chars[length - 2]);
  }

  size_t length = kNoLength;
  std::uint64_t tail = 0;
  wxString text;
};

// A control bound to name and device (-1 for the global variable) takes the command only when both agree
// exactly: same device number, same name (case-sensitive, no trimming, no prefix). An empty bound name takes
// nothing.
inline bool MatchesBinding(const cVarCommand& command, const cBoundName& name, int device) {
  return command.device == device && name.Matches(command.name);
}

// The value of a plain command "name=value" for the bound name, with one pair of enclosing double quotes
// taken off; false when the text is not of that form or the bound name is empty.
bool PlainBindingValue(const wxString& text, const wxString& name, wxString& value);

// What a value label shows: the prefix, the value text and the suffix.
wxString ValueLabelText(const wxString& prefix, const wxString& value, const wxString& suffix);
// What a value label shows before its variable has arrived.
wxString ValueLabelPlaceholder(const wxString& prefix, const wxString& suffix);

// The PAR text of the teaching instrument's actinic light level "SI" 1 to 12; empty for any other level,
// which leaves the field as it was.
wxString BramelParText(int level);

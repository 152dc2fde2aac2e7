/*
 * Builds the variable commands. The constructors all end in the protected one that sets every
 * field; they differ in which of value and text is given and which is derived from it. Only the
 * constructor from a bare text clears valueGiven, as its value is just a provisional reading.
 */
#include "core/varcommand.h"

#include "core/commandnametable.h"
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/valuetypes.h"
#include "core/variabledefinition.h"

namespace {

// "-", "- -" and the like: a value text that can only mean "no value".
bool IsOnlyMinusSigns(const wxString& text) {
  // Blanks alone do not count: an empty or blank text keeps the value that ParseDecimal gave.
  bool minus = false;
  for (wxUniChar c : text) {
    if (c == '-')
      minus = true;
    else if (c != ' ')
      return false;
  }
  return minus;
}

}  // namespace

wxString FormatDeviceNumber(int device) { return FormatFixedPoint(device, 0, true); }

cVarCommand::cVarCommand(int channel, const wxString& name, int value, const wxString& text, int device,
                         bool integerValued, bool valueGiven)
    : cBaseCommand(channel, cc_Variable),
      name(name),
      value(value),
      text(text),
      integerValued(integerValued),
      device(device),
      valueGiven(valueGiven) {}

cVarCommand::cVarCommand(int channel, const wxString& name, int value, int device)
    : cVarCommand(channel, name, value, FormatFixedPoint(value, 0, true), device, false, true) {}

cVarCommand::cVarCommand(int channel, const wxString& name, const wxString& text, int device)
    : cVarCommand(channel, name, ParseDecimal(text), text, device, false, false) {
  // Runs after the delegated constructor and replaces the parsed value. The parameter hides the
  // member, hence this->text.
  if (IsOnlyMinusSigns(text)) {
    value = NO_VALUE;
    this->text = "-";
  }
}

cVarCommand::cVarCommand(int channel, const wxString& name, int value, const wxString& text, int device,
                         bool integerValued)
    : cVarCommand(channel, name, value, text, device, integerValued, true) {}

// The definition's number is used only with hasValue, since clearing a setting can leave the old
// number behind. A duration of 90 seconds carries the text "1:30", and integerValued makes the
// store's value text "90".
cVarCommand::cVarCommand(const cVariableDefinition& definition, int device)
    : cVarCommand(ch_Setting, definition.name, definition.hasValue ? definition.value : NO_VALUE,
                  definition.FormatValue(), device, definition.timeFormat != 0, true) {}

cVarCommand::cVarCommand(bool approximate, int valueType, int value, int device)
    : cVarCommand(
          ch_ValueVar, GetValueTypes().GetName(valueType), value,
          value == NO_VALUE ? wxString("-") : GetValueTypes().FormatTypedValue(value, valueType, false, approximate),
          device, false, true) {}

wxString cVarCommand::GetDescription() const {
  // Only the text is masked; the description leaves the numeric value out.
  return "Name = <" + name + "> ; DevId = " + FormatDeviceNumber(device) +
         " ; ValueStr = " + (cCommandNameTable::IsSecret(name) ? wxString("***") : text);
}

namespace {

wxString JoinValues(const std::vector<int>& values) {
  wxString text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ' ';
    text += FormatFixedPoint(values[i], 0, true);
  }
  return text;
}

}  // namespace

// The inherited value is 0 whatever the list holds; the numbers are in values and, joined by
// blanks, in text: 3 and -1 give "3 - 1".
cVarListCommand::cVarListCommand(int channel, const wxString& name, const std::vector<int>& values, int device)
    : cVarCommand(channel, name, 0, JoinValues(values), device, false, true), values(values) {}

wxString cVarListCommand::GetDescription() const { return "Name = <" + name + ">"; }

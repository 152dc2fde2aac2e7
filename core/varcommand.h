// Variable commands: the value of one variable of a device (or of the application, device -1). The router
// hands each one to the variable store before delivering it.
#pragma once
#include <vector>
#include <wx/string.h>

#include "core/commands.h"

class cVarCommand : public cBaseCommand {
 public:
  // The value given; text is the value as a decimal integer ("- 5", "-" for NO_VALUE).
  cVarCommand(int channel, const wxString& name, int value, int device);
  // The text given; value is ParseDecimal of it and receivers parse the text with their own definition.
  // A text of only blanks and minus signs (at least one) becomes NO_VALUE with the text "-".
  cVarCommand(int channel, const wxString& name, const wxString& text, int device);
  // Every field given; used for channel 16 with device -1.
  cVarCommand(int channel, const wxString& name, int value, const wxString& text, int device, bool integerValued);
  // A device setting on channel 11, with the definition's value and text.
  cVarCommand(const cVariableDefinition& definition, int device);
  // A measured value on channel 12, named after its value type and written in its display form.
  cVarCommand(bool approximate, int valueType, int value, int device);

  wxString GetDescription() const override;

  wxString name;  // without device form
  int value;      // fixed point, NO_VALUE for none
  wxString text;  // the value as display text
  // The store's value text is then the value as a plain integer (time-format variables, whose text is "m:ss").
  bool integerValued;
  int device;  // -1 for the application-wide variable
  // Receivers take value as the new value; when clear they parse text with the variable's definition.
  bool valueGiven;

 protected:
  cVarCommand(int channel, const wxString& name, int value, const wxString& text, int device, bool integerValued,
              bool valueGiven);
};

// One name with a list of integer values; channels 16 and 17.
class cVarListCommand : public cVarCommand {
 public:
  cVarListCommand(int channel, const wxString& name, const std::vector<int>& values, int device);
  wxString GetDescription() const override;

  std::vector<int> values;
};

// A device number as the bus writes it: "3", "- 1".
wxString FormatDeviceNumber(int device);

// The identity of one found device, read from the id text that the device search reports.
#pragma once
#include <wx/string.h>

// Id texts: a bus id of exactly 7 characters (address in hex, one letter that is not read, model code,
// firmware in hex: "0aV0b23"), otherwise a classic id (model letter, major digit, one character that is
// not read, two minor digits: "M2.05"); one or two characters are a bare model code.
class cDeviceId {
 public:
  int type = 0;      // device type number (devicetypes.h)
  int address = 0;   // bus address; 1 for classic instruments
  int firmware = 0;  // firmware version

  void Set(int type, int address, int firmware);
  void Parse(const wxString& idText);

  static int TypeFromText(const wxString& idText);
  static int AddressFromText(const wxString& idText);
  // Classic ids give 100 * major + minor; for texts of one or two characters the value is of no meaning.
  static int FirmwareFromText(const wxString& idText);
};

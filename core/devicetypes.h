// Device type numbers 0-40 and their two-character model codes, one-letter classic codes and model names.
#pragma once
#include <wx/string.h>

inline constexpr int kDeviceTypeCount = 41;    // types 0 to 40
inline constexpr int kUnknownDeviceType = 41;  // for every code the table does not know

// The code written for the type (data files); "FF" for types without one and for numbers outside 0-40.
wxString DeviceTypeCode(int type);
// The type of a two-character model code or a one-letter classic code, compared case-sensitively;
// kUnknownDeviceType for every other text.
int DeviceTypeFromCode(const wxString& code);
// The model name; "Other" where the table has none, and for numbers outside 0-40.
wxString DeviceTypeName(int type);
// Types whose bus address the search window offers to change.
bool CanChangeBusAddress(int type);

// One row of the table, as written in devicetypes_table.cpp.
struct cDeviceTypeRow {
  int type;
  const char* codeWritten;
  const char* codesRead[4];  // unused places are nullptr
  const char* modelName;
};
// Rows for types 0 to 40 in order, then the unknown row.
const cDeviceTypeRow* DeviceTypeRows();
inline constexpr int kDeviceTypeRowCount = kDeviceTypeCount + 1;

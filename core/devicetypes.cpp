/*
 * Looks device types up in one shared row table, by number through RowOf and by code through a
 * linear search.
 */
#include "core/devicetypes.h"

namespace {

const cDeviceTypeRow& RowOf(int type) {
  const cDeviceTypeRow* rows = DeviceTypeRows();
  // A negative number or one above 40 lands on row 41, whose code is "FF".
  return type >= 0 && type < kDeviceTypeCount ? rows[type] : rows[kUnknownDeviceType];
}

}  // namespace

wxString DeviceTypeCode(int type) { return wxString::FromAscii(RowOf(type).codeWritten); }

int DeviceTypeFromCode(const wxString& code) {
  if (code.length() != 1 && code.length() != 2) return kUnknownDeviceType;
  const cDeviceTypeRow* rows = DeviceTypeRows();
  for (int type = 0; type < kDeviceTypeCount; ++type) {
    for (const char* read : rows[type].codesRead) {
      // Short code lists end in nullptr, which must not reach the comparison.
      if (read != nullptr && code == read) return type;
    }
  }
  return kUnknownDeviceType;
}

wxString DeviceTypeName(int type) { return wxString::FromAscii(RowOf(type).modelName); }

bool CanChangeBusAddress(int type) { return type == 13 || type == 18 || type == 26; }

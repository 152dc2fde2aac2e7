/*
 * Reads type, address and firmware out of an id text, whose length alone picks the layout: seven
 * characters make a bus id. Parse fills the fields through three static readers that share no
 * state.
 */
#include "core/deviceid.h"

#include "core/devicetypes.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"

namespace {

constexpr size_t kBusIdLength = 7;

}  // namespace

void cDeviceId::Set(int newType, int newAddress, int newFirmware) {
  type = newType;
  address = newAddress;
  firmware = newFirmware;
}

void cDeviceId::Parse(const wxString& idText) {
  type = TypeFromText(idText);
  address = AddressFromText(idText);
  firmware = FirmwareFromText(idText);
}

int cDeviceId::TypeFromText(const wxString& idText) {
  // "0aV0b23" has "0b" at position 3, which is type 29.
  if (idText.length() == kBusIdLength) return DeviceTypeFromCode(idText.Mid(3, 2));
  if (idText.length() == 1 || idText.length() == 2) return DeviceTypeFromCode(idText);
  // "M2.05" is looked up as "M", type 19; an empty text stays empty and gives kUnknownDeviceType.
  return DeviceTypeFromCode(idText.Left(1));
}

int cDeviceId::AddressFromText(const wxString& idText) {
  if (idText.length() == kBusIdLength) return ParseHex(idText.Left(2), false);
  return 1;
}

int cDeviceId::FirmwareFromText(const wxString& idText) {
  // The last two characters, "23" in "0aV0b23", are hex for 35.
  if (idText.length() == kBusIdLength) return ParseHexUnsigned(idText.Mid(5, 2));
  // Unsigned arithmetic: a position that is no digit reads as NO_VALUE, and the sum must not overflow.
  const uint32_t major = static_cast<uint32_t>(ParseFixedPoint(idText.Mid(1, 1), 0));
  const uint32_t minor = static_cast<uint32_t>(ParseFixedPoint(idText.Mid(3, 2), 0));
  // "M2.05" gives 100 * 2 + 5 = 205.
  return static_cast<int>(100u * major + minor);
}

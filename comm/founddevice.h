// One device that the search found, as the configuration step edits it and the device collection receives it.
#pragma once
#include "core/deviceid.h"

#include <wx/string.h>

struct cFoundDevice {
  cDeviceId id;                // type, bus address, firmware version
  bool ignore = false;         // do not create this device
  bool changeAddress = false;  // move the device to newAddress before creating it
  int newAddress = 0;          // read only when changeAddress is set

  static cFoundDevice FromIdText(const wxString& idText) {
    cFoundDevice found;
    found.id.Parse(idText);
    return found;
  }
};

/*
 * Turns device-form names into their parts and back.
 */
#include "core/deviceform.h"

#include "core/tools/fixedpoint.h"

cDeviceForm SplitDeviceForm(const wxString& name) {
  wxString number = name.AfterFirst('#');
  // Without "#", or with nothing after it, there is no character to drop.
  if (!number.empty()) number.RemoveLast();
  return {name.BeforeFirst('('), ParseFixedPoint(number, 0)};
}

wxString DeviceFormName(const wxString& name, int device) {
  return name + "(#" + FormatFixedPoint(device, 0, false) + ")";
}

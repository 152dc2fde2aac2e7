/*
 * Sorts a device by number and category into a result page kind and builds the box title that
 * names the device.
 */
#include "ui/resultpagekind.h"

eResultPageKind ResultPageKindFor(int deviceNumber, int deviceCategory) {
  if (deviceNumber < 0) return rp_Placeholder;
  switch (deviceCategory) {
    case 0: return rp_Fluorometer;
    case 1: return rp_LightMeter;
    default: return rp_Placeholder;
  }
}

wxString DeviceBoxTitle(const wxString& title, int deviceNumber) {
  return title + " (" + (deviceNumber >= 0 ? wxString::Format("#%d", deviceNumber) : wxString("-")) + ")";
}

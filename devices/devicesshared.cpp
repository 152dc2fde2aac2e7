// The group-wide status, the common settings and the clock assignment of the collection, as far as its
// own rebuilds and its factory need them.
#include "devices/devices.h"

const cVariableDefinition* cDevices::GetCommonSetting(const wxString& name) const {
  int index = commonSettings.IndexOf(name);
  return index < 0 ? nullptr : &commonSettings[index];
}

void cDevices::RebuildStatusNames() {}

void cDevices::RebuildCommonSettings() {}

void cDevices::AssignClockControl() {}

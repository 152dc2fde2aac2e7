// A device as the data-file writers see it: number, model, firmware, comment and serial number, with its
// own "D" line.
#pragma once
#include <wx/string.h>

#include "core/devicecollection.h"
#include "data/data.h"

namespace datatest {

class TestDevice : public cDeviceBase {
 public:
  TestDevice(int number, int model, int firmware, const wxString& name) : name(name) {
    deviceNumber = number;
    modelNumber = model;
    firmwareVersion = firmware;
  }
  int DeviceCategory() const override { return 0; }
  wxString ModelName() const override { return name; }
  bool HasMemory() const override { return false; }
  int MemoryKind() const override { return 0; }
  wxString FormatDeviceRecord() const override { return ::FormatDeviceRecord(*this, 0); }
  bool HasSensorModules() const override { return false; }

  wxString name;
};

}  // namespace datatest

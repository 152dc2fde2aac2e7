// What a benchmark that loads a data file gives the data object: device 1, a model 26 that writes data files,
// is the only device and gets no sensors; the data timer is not there.
#pragma once
#include <map>
#include <vector>

#include "data/loaddevices.h"
#include "data/windata.h"

namespace benchsupport {

class cQuietDevices : public cLoadDevices {
 public:
  bool Exists(int number) const override { return number == 1; }
  bool IsVirtual(int) const override { return false; }
  int ModelNumberOf(int number) const override { return number == 1 ? 26 : 41; }
  bool IsTovDevice(int number) const override { return number == 1; }
  bool IsFileDownloadModel(int) const override { return false; }
  std::vector<int> DeviceNumbers() const override { return {1}; }
  bool CreateVirtualDevice(int, int, int, const wxString&, const wxString&, wxString&) override { return false; }
  void AttachSensorsFromMap(const std::map<int, std::vector<int>>&) override {}
  void AddSensor(int, int) override {}
  void AddSensorForCode(int, int) override {}
};

class cNoTimer : public cDataTimer {
 public:
  void Stop() override {}
  void Start() override {}
};

}  // namespace benchsupport

// The device collection as the data-file readers see it, kept in a map, and a fixture with a fresh bus, a
// data object and UTC as the local zone.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/devicecollection.h"
#include "core/devicetypes.h"
#include "data/data.h"
#include "data/fieldtable.h"
#include "data/loaddevices.h"
#include "data/loadprogress.h"
#include "tests/core/busfakes.h"
#include "tests/data/support/testdevice.h"
#include "tests/data/testzone.h"

namespace datatest {

// One device as the fakes below keep it. Connect and CreateVirtualDevice fill it by position, so a
// member added or moved here must be matched in both brace lists.
struct cFakeDevice {
  int type = 0;
  bool isVirtual = false;
  bool tov = true;
  bool fileDownload = false;
  wxString comment;
  wxString serial;
  int variant = 0;
};

class cFakeLoadDevices : public cLoadDevices {
 public:
  // Use a number once only: a second call replaces the map entry but appends the number to order
  // again, so the device would be listed twice.
  void Connect(int number, int type, bool tov = true, bool fileDownload = false) {
    devices[number] = {type, false, tov, fileDownload, wxString(), wxString(), 0};
    order.push_back(number);
  }
  bool Exists(int number) const override { return devices.count(number) > 0; }
  // An unknown number counts as virtual too, so false also tells that the device is present.
  bool IsVirtual(int number) const override { return !Exists(number) || devices.at(number).isVirtual; }
  int ModelNumberOf(int number) const override { return Exists(number) ? devices.at(number).type : 41; }
  bool IsTovDevice(int number) const override { return Exists(number) && devices.at(number).tov; }
  bool IsFileDownloadModel(int number) const override { return Exists(number) && devices.at(number).fileDownload; }
  std::vector<int> DeviceNumbers() const override { return order; }
  // A type of kDeviceTypeCount or above is refused before anything changes, and modelName keeps
  // its old text. An accepted device is stored with tov set, so IsTovDevice holds for it at once.
  bool CreateVirtualDevice(int number, int type, int variant, const wxString& comment, const wxString& serial,
                           wxString& modelName) override {
    if (type >= kDeviceTypeCount) return false;
    devices[number] = {type, true, true, false, comment, serial, variant};
    order.push_back(number);
    modelName = DeviceTypeName(type);
    return true;
  }
  // Only the last map handed over is kept, for a test to compare; no device entry changes.
  void AttachSensorsFromMap(const std::map<int, std::vector<int>>& valueTypes) override { attached = valueTypes; }
  // Calls are logged as text in call order: number 3 with kind 2 gives "3:kind2", while
  // AddSensorForCode with id 2 gives "3:id2".
  void AddSensor(int number, int kind) override {
    sensors.push_back(std::to_string(number) + ":kind" + std::to_string(kind));
  }
  void AddSensorForCode(int number, int id) override {
    sensors.push_back(std::to_string(number) + ":id" + std::to_string(id));
  }

  std::map<int, cFakeDevice> devices;
  // Numbers in the order they were added, where the map sorts them. Each number here needs an
  // entry in devices, as lookups use at(), which throws otherwise.
  std::vector<int> order;
  std::map<int, std::vector<int>> attached;
  std::vector<std::string> sensors;
};

// The collection as a load and the save after it see it: the reader's devices, connected or made virtual
// from the file's "D" lines, are the devices whose "D" lines the data object writes, in collection order.
class cFakeDeviceSet : public cFakeLoadDevices, public cDeviceCollection {
 public:
  using cFakeLoadDevices::Connect;
  // A connected device with what its "D" line shows besides number and type.
  void Connect(int number, int type, int variant, const wxString& comment, const wxString& serial) {
    // The base overload makes the entry, not virtual and with tov set; the lines below add the
    // rest.
    Connect(number, type);
    cFakeDevice& device = devices[number];
    device.variant = variant;
    device.comment = comment;
    device.serial = serial;
  }
  int DeviceIndex(int number) const override {
    const auto at = std::find(order.begin(), order.end(), number);
    return at == order.end() ? -1 : int(at - order.begin());
  }
  bool IsVirtualDevice(int number) const override { return IsVirtual(number); }
  void SelectAdjacentDevice(bool) override {}
  void RemoveVirtualChannels() override {
    // order must be thinned first: its test looks each number up in devices, and at() would throw
    // once the virtual entries are gone.
    std::erase_if(order, [this](int number) { return devices.at(number).isVirtual; });
    std::erase_if(devices, [](const auto& device) { return device.second.isVirtual; });
    // Destroys the objects of the removed devices, so pointers DeviceAt gave for them end here.
    std::erase_if(written, [this](const auto& device) { return !devices.count(device.first); });
  }
  int DeviceCount() const override { return int(order.size()); }
  // The index must lie within 0 to DeviceCount() - 1. The object is made at the first request and
  // refilled from the map at each later one, so a pointer held from before shows new values only
  // after another call.
  const cDeviceBase* DeviceAt(int index) const override {
    const int number = order[size_t(index)];
    const cFakeDevice& device = devices.at(number);
    auto& shown = written[number];
    if (!shown) shown = std::make_unique<TestDevice>(number, 0, 0, wxString());
    shown->modelNumber = device.type;
    shown->firmwareVersion = device.variant;
    shown->name = DeviceTypeName(device.type);
    shown->isVirtual = device.isVirtual;
    shown->comment = device.comment;
    shown->serialNumber = device.serial;
    return shown.get();
  }

 private:
  // Owns what DeviceAt returns; mutable because that const method fills it.
  mutable std::map<int, std::unique_ptr<TestDevice>> written;
};

class cCountingProgress : public cLoadProgress {
 public:
  void Update(int percent) override { shown.push_back(percent); }
  std::vector<int> shown;
};

class LoadTest : public bustest::BusTest {
 protected:
  LoadTest() : zone("UTC") { Make("bus", {ch_Info, ch_Devices}); }

  // Each text must be valid UTF-8, since FromUTF8 turns an invalid one into an empty line.
  static cFieldTable Table(const std::vector<std::string>& lines) {
    wxArrayString texts;
    for (const std::string& line : lines) texts.Add(wxString::FromUTF8(line));
    return cFieldTable(texts);
  }
  // The file lines of the records, device-line syncs left out.
  std::vector<std::string> RecordLines() const {
    std::vector<std::string> lines;
    for (const cRecord* record : data.Entries().Items())
      if (record->GetTypeCode() != 12) lines.push_back(record->ToFileLine(false).utf8_string());
    return lines;
  }
  // Log entries whose text contains part.
  std::vector<std::string> LogWith(const std::string& part) const {
    // The match is case-sensitive, and entries keep their log order.
    std::vector<std::string> found;
    for (const std::string& entry : log)
      if (entry.find(part) != std::string::npos) found.push_back(entry);
    return found;
  }

  // Declared before data, so the zone is set before data is built and outlives it.
  cZone zone;
  cData data;
  cFakeLoadDevices loadDevices;
};

}  // namespace datatest

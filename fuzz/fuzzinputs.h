// What the fuzz targets do with one input, shared with the test that replays the corpus of found inputs: a
// data file's bytes go the way the open dialog takes them (decoded lines, then the native reader or the older
// text export), a chart file's bytes to its importer; every record read is written back as its file line.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/devicetypes.h"
#include "data/data.h"
#include "data/datafilereader.h"
#include "data/fieldtable.h"
#include "data/loaddevices.h"
#include "data/olderimport.h"
#include "data/record.h"
#include "data/windata.h"

namespace qvfuzz {

// Device 1 a connected fluorometer, device 2 a light meter; the file's own devices become virtual ones.
class cDevices : public cLoadDevices {
 public:
  cDevices() : types{{1, 3}, {2, 13}} {}
  bool Exists(int number) const override { return types.count(number) > 0; }
  bool IsVirtual(int number) const override { return number > 2; }
  int ModelNumberOf(int number) const override { return Exists(number) ? types.at(number) : 41; }
  bool IsTovDevice(int number) const override { return number != 2 && Exists(number); }
  bool IsFileDownloadModel(int number) const override { return number == 1; }
  std::vector<int> DeviceNumbers() const override {
    std::vector<int> numbers;
    for (const auto& [number, type] : types) numbers.push_back(number);
    return numbers;
  }
  bool CreateVirtualDevice(int number, int type, int, const wxString&, const wxString&, wxString& name) override {
    if (type < 0 || type >= kDeviceTypeCount) return false;
    types[number] = type;
    name = "virtual";
    return true;
  }
  void AttachSensorsFromMap(const std::map<int, std::vector<int>>&) override {}
  void AddSensor(int, int) override {}
  void AddSensorForCode(int, int) override {}

 private:
  std::map<int, int> types;
};

// The zone with both changes of daylight saving time, set once.
inline void UseZone() {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
}

inline void WriteBack(const cData& data) {
  for (const cRecord* record : data.Entries().Items()) (void)record->ToFileLine(false);
}

// One data object for every input: its making costs more than a small input's reading; each load clears it.
inline cData& Data() {
  static cData data;
  data.SetMode(cData::kModeLoading);
  return data;
}

// The native reader as the command line's named load runs it: every record's line queued, most of them as the
// file's own bytes. What it queues must be, line for line in some order, what its records write; a difference
// ends the process, which the fuzzer reports.
inline void ReadNamedDataFile(const std::string& bytes) {
  static cData data;
  cDevices devices;
  cFieldTable table = cFieldTable::FromFileBytes(bytes);
  data.SetMode(cData::kModeLoadingNamed);
  data.ShareFileBytes(table.Bytes());
  const eLoadResult result = LoadFromCsvFile(data, devices, table, nullptr);
  data.EndSharedFileBytes(std::move(table).TakeBytes());
  data.SetMode(cData::kModeNormal);
  std::vector<std::string> queued, written;
  const std::string_view pending = data.PendingBytes();
  for (size_t at = 0; at < pending.size();) {
    const size_t end = pending.find("\r\n", at);
    if (end == std::string_view::npos) std::abort();
    queued.emplace_back(pending.substr(at, end - at));
    at = end + 2;
  }
  for (const cRecord* record : data.Entries().Items()) {
    std::string line = record->ToFileBytes(false);
    if (!line.empty()) written.push_back(std::move(line));
  }
  // The queue taken, for the next input.
  data.StopRecordFile();
  if (result != eLoadResult::lr_Loaded) return;
  std::sort(queued.begin(), queued.end());
  std::sort(written.begin(), written.end());
  if (queued != written) std::abort();
}

inline void ReadDataFile(const std::string& bytes) {
  cDevices devices;
  cData& data = Data();
  const cFieldTable table = cFieldTable::FromFileBytes(bytes);
  if (table.LineCount() > 0 && IsTextExportHeader(table.LineText(0))) {
    ImportTextExport(data, devices, table.Lines(), 1, nullptr, bytes.size() % 2 == 1);
  } else {
    LoadFromCsvFile(data, devices, table, nullptr);
    ReadNamedDataFile(bytes);
  }
  WriteBack(data);
}

inline void ReadChartFile(const std::string& bytes) {
  cDevices devices;
  cData& data = Data();
  ImportChartFile(data, devices, bytes);
  WriteBack(data);
}

}  // namespace qvfuzz

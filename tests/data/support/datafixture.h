// What the data-object tests share: devices behind the collection interface, record makers, a fixture with
// its own bus, a fixed clock in UTC, a recorder of everything posted, and the index checker.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/devicecollection.h"
#include "core/tools/novalue.h"
#include "core/variablestore.h"
#include "data/data.h"
#include "data/onlinemeasure.h"
#include "data/satmeasure.h"
#include "data/sync.h"
#include "devices/support/busrecorder.h"
#include "tests/data/support/testdevice.h"

namespace datatest {

// Holds the devices in the order they were added, so a device's index is its position in the
// vector. Each sits behind a unique_ptr, so the reference Add returns stays valid while the vector
// grows, until that device is erased or the collection goes.
class TestDevices : public cDeviceCollection {
 public:
  TestDevice& Add(int number, int model = 26, int firmware = 0x87, const wxString& name = "VELL-TOV-II") {
    devices.push_back(std::make_unique<TestDevice>(number, model, firmware, name));
    return *devices.back();
  }
  int DeviceIndex(int number) const override {
    // Add does not check for duplicates; of two devices with the same number, the one added first
    // is found.
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i]->deviceNumber == number) return int(i);
    return -1;
  }
  bool IsVirtualDevice(int number) const override {
    const int i = DeviceIndex(number);
    // A number that is not in the collection counts as virtual. The test for -1 must come first,
    // because size_t(-1) would index far past the vector.
    return i < 0 || devices[size_t(i)]->isVirtual;
  }
  void SelectAdjacentDevice(bool) override {}
  int DeviceCount() const override { return int(devices.size()); }
  // There is no range check: index must lie in 0..DeviceCount()-1, so a -1 from DeviceIndex must
  // not be passed on.
  const cDeviceBase* DeviceAt(int index) const override { return devices[size_t(index)].get(); }
  void RemoveVirtualChannels() override {
    // Later devices move down, so an index taken before this call may name another device or none.
    std::erase_if(devices, [](const std::unique_ptr<TestDevice>& d) { return d->isVirtual; });
  }

  std::vector<std::unique_ptr<TestDevice>> devices;
};

// A record of any type code, for the codes that no record class has.
class TestRecord : public cRecord {
 public:
  TestRecord(int32_t code, int64_t time) : cRecord(code, time) {}
  wxString GetTypeTag() const override { return "T"; }
  wxString ToFileLine(bool) const override { return wxString::Format("T;%lld", (long long)GetTime()); }
};

// The caller owns the returned record; Deliver takes it over.
inline cSatMeasure* Pulse(int64_t t, int device, int number, int32_t par = 100, int32_t f = 500) {
  return new cSatMeasure(t, device, 26, number, f, 1000, par, 235, 84, NO_VALUE, false, ' ', true);
}
inline cOnlineMeasure* Online(int64_t t, int device, int number) {
  return new cOnlineMeasure(t, device, 26, number, 100, 235, 300);
}
inline cSync* Sync(int64_t t, int code, const wxString& description = "mark", const wxString& text = "") {
  return new cSync(t, code, description, text);
}

// Gives 0 for a null pointer and for a record that is no cMeasure.
inline int MeasureNumberOf(const cRecord* r) {
  const auto* m = dynamic_cast<const cMeasure*>(r);
  return m ? m->GetMeasureNumber() : 0;
}
inline int DeviceNumberOf(const cRecord* r) {
  const auto* m = dynamic_cast<const cMeasure*>(r);
  return m ? m->GetDeviceNumber() : 0;
}

// Every invariant of the indexes, worked out again from the entries alone; "" when all hold.
inline std::string CheckIndexes(const cData& data) {
  const cDataEntryList& entries = data.Entries();
  std::ostringstream fault;
  std::vector<int> syncs, lines;
  for (int p = 0; p < entries.GetCount(); ++p) {
    const int code = entries.Item(p)->GetTypeCode();
    // Times compare as unsigned, so a negative time belongs after all others: 5 then -1 passes, -1
    // then 5 is a fault. Equal times pass.
    if (p > 0 && uint64_t(entries.Item(p - 1)->GetTime()) > uint64_t(entries.Item(p)->GetTime()))
      fault << "entry " << p << " earlier than the one before; ";
    // Codes up to 8 enter both lists, 9 to 17 only the report lines, and higher ones neither.
    if (code <= 8) syncs.push_back(p);
    if (code <= 17) lines.push_back(p);
  }
  if (data.SyncIndex() != syncs) fault << "sync index differs; ";
  if (data.ReportLines() != lines) {
    fault << "report lines differ; ";
    // The expected rows below are built from these lines, so comparing them after a mismatch would
    // only repeat the fault.
    return fault.str();
  }
  struct Row {
    int line;
    int number;
    int count;
    bool measure;
    std::set<int> devices;
  };
  std::vector<Row> rows;
  std::map<int, size_t> rowOfNumber;
  for (size_t line = 0; line < lines.size(); ++line) {
    const cRecord* r = entries.Item(lines[line]);
    if (r->GetTypeCode() <= 13) {
      rows.push_back({int(line), 0, 1, false, {}});
      continue;
    }
    const int m = MeasureNumberOf(r);
    auto found = rowOfNumber.find(m);
    if (found == rowOfNumber.end()) {
      // The size before the push is the index of the new row. An index stays right when the vector
      // reallocates; a pointer would not.
      rowOfNumber[m] = rows.size();
      rows.push_back({int(line), m, 1, true, {DeviceNumberOf(r)}});
    } else {
      ++rows[found->second].count;
      rows[found->second].devices.insert(DeviceNumberOf(r));
    }
  }
  std::vector<int> numbers;
  // The map iterates in ascending order, so the data's numbers must be ascending and free of
  // duplicates.
  for (const auto& [m, row] : rowOfNumber) numbers.push_back(m);
  if (data.MeasureNumbers() != numbers) fault << "measure numbers differ; ";
  const auto& actual = data.ReportRows();
  // The loop below indexes both lists with the same i, so their sizes must agree first.
  if (actual.size() != rows.size()) {
    fault << "row count " << actual.size() << " instead of " << rows.size() << "; ";
    return fault.str();
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const cReportRow& a = *actual[i];
    const Row& e = rows[i];
    // As a set, the device numbers compare without regard to order or repeats.
    const std::set<int> devices(a.deviceNumbers.begin(), a.deviceNumbers.end());
    if (a.reportLine != e.line || a.measureRow != e.measure || a.count != e.count ||
        (e.measure && (a.measureNumber != e.number || devices != e.devices)))
      fault << "row " << i << " differs (line " << a.reportLine << "/" << e.line << ", count " << a.count << "/"
            << e.count << "); ";
  }
  return fault.str();
}

inline constexpr int64_t kBaseTime = 1'700'000'000'000;  // 2023-11-14 22:13:20 UTC

// A data object on a bus of its own, with a recorder of what it posts, the collection and a clock set to
// kBaseTime; local time is UTC.
class DataTest : public ::testing::Test {
 protected:
  DataTest() {
    setenv("TZ", "UTC", 1);
    tzset();
    // The overrides point at members of this fixture and are in place before the recorder and the
    // data object are built.
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    table = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(table.get());
    recorder = std::make_unique<qvtest::BusRecorder>();
    data = std::make_unique<cData>();
    data->SetDevices(&devices);
    // The clock reads now at every call, so a test moves time by assigning to it.
    data->SetClock([this] { return now; });
    data->SetNotifier([this](const wxString& caption, const wxString& text) {
      notes.push_back((caption + ": " + text).utf8_string());
    });
    // Drops whatever was recorded during the setup, so a test sees only what follows.
    recorder->Clear();
  }
  ~DataTest() override {
    // Teardown runs in reverse: the data object goes while the recorder and overrides still stand,
    // and the overrides are cleared before the members they point at are destroyed.
    data.reset();
    recorder.reset();
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  // Delivers the record on channel 2 as a device would.
  void Deliver(cRecord* record) {
    // Ownership passes to the command, so the record must come from new and the test must not
    // delete it.
    recorder->Post(std::make_unique<cDataDeliveryCommand>(std::unique_ptr<cDataEntry>(record)));
  }
  std::vector<std::string> Posted(std::initializer_list<int> channels = {}) const { return recorder->Lines(channels); }
  // Posted lines without the data amount on channel 7, which follows every change.
  std::vector<std::string> Announced() const {
    std::vector<std::string> lines;
    for (const std::string& line : recorder->Lines())
      if (line.rfind("7 DataMemoryAmount", 0) != 0) lines.push_back(line);
    return lines;
  }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> table;
  TestDevices devices;
  std::unique_ptr<qvtest::BusRecorder> recorder;
  std::unique_ptr<cData> data;
  int64_t now = kBaseTime;
  std::vector<std::string> notes;
};

}  // namespace datatest

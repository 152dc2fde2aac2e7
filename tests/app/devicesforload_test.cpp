// The device collection as the data-file readers see it, over a real collection with test models: look-ups
// for present and absent numbers, virtual devices for a file's instruments, sensors reaching fluorometers
// only, and a native data file read through it.
#include "app/devicesforload.h"

#include <gtest/gtest.h>

#include "data/data.h"
#include "data/datafilereader.h"
#include "data/fieldtable.h"
#include "data/windata.h"
#include "devices/bustov/bustov.h"
#include "tests/devices/support/testdevices.h"

namespace devicesforload_test {

using qvtest::TestDevice;

// A bus fluorometer; type 26 stands for a model of the stored-file download line.
class cLoadTov : public cBusTov {
 public:
  explicit cLoadTov(const cModelArguments& a)
      : cBusTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, true,
                true, a.cwOmitted, true) {}
  // Models 4 and 26 share this class, so the model number alone decides which of them counts as a
  // file-download model.
  bool UsesFileDownload() const override { return modelNumber == 26; }
  // The number is part of the name, so a created model 4 must report "LoadTov4".
  wxString ModelName() const override { return wxString::Format("LoadTov%d", modelNumber); }
};

// Hands out a bare pointer and keeps none, so deleting the device is left to whoever called the
// maker.
cDevice* MakeLoadTov(const cModelArguments& a) { return new cLoadTov(a); }

class DevicesForLoadTest : public qvtest::DeviceFixture {
 protected:
  // The base fixture is constructed before the adapter member, so the collection exists when it is
  // dereferenced here.
  DevicesForLoadTest() : adapter(*collection) {
    // The makers have to be in place before the first CreateDevice, or models 4 and 26 would not
    // be built as cLoadTov. Model 3 has no override here and comes out as a TestDevice.
    SetModelMakerOverride(4, &MakeLoadTov);
    SetModelMakerOverride(26, &MakeLoadTov);
    Change([&] {
      // The second argument is the device number, the third the model and the fifth the virtual
      // flag; the first 4 is not the model.
      collection->CreateDevice(4, 2, 4, 0x90, false, "", 0);   // a connected fluorometer
      collection->CreateDevice(-1, 5, 3, 0, true, "", 0);      // a virtual test device
      collection->CreateDevice(4, 6, 26, 0x90, false, "", 0);  // a connected file-download model
    });
  }
  cDevice* Device(int number) const { return collection->FindDevice(number); }

  cDevicesForLoad adapter;
};

TEST_F(DevicesForLoadTest, LooksUpPresentAndAbsentNumbers) {
  const struct {
    int number;
    bool exists, isVirtual;
    int model;
    bool tov, fileDownload;
  } rows[] = {
      {2, true, false, 4, true, false},
      {5, true, true, 3, false, false},
      {6, true, false, 26, true, true},
      {9, false, true, cDevices::kNoModel, false, false},  // absent: virtual, no model
  };
  for (const auto& row : rows) {
    EXPECT_EQ(adapter.Exists(row.number), row.exists) << "#" << row.number;
    EXPECT_EQ(adapter.IsVirtual(row.number), row.isVirtual) << "#" << row.number;
    EXPECT_EQ(adapter.ModelNumberOf(row.number), row.model) << "#" << row.number;
    EXPECT_EQ(adapter.IsTovDevice(row.number), row.tov) << "#" << row.number;
    EXPECT_EQ(adapter.IsFileDownloadModel(row.number), row.fileDownload) << "#" << row.number;
  }
  // The comparison minds the order, but the devices were also created as 2, 5, 6, so it does not
  // tell sorted order from creation order.
  EXPECT_EQ(adapter.DeviceNumbers(), (std::vector<int>{2, 5, 6}));
}

TEST_F(DevicesForLoadTest, CreatesVirtualDevicesOrSaysWhyNot) {
  // The rows share one collection and run in order, so each row meant to succeed needs a number
  // that is still free. The modelName of a refused row is not compared.
  const struct {
    const char* name;
    int number, type;
    const char* serial;
    bool created;
    const char* modelName;
  } rows[] = {
      {"fluorometer with serial", 7, 4, "SN-12", true, "LoadTov4"},
      {"test device without serial", 8, 3, "", true, "Test3"},
      {"no model", 9, cDevices::kNoModel, "", false, ""},
      {"model not built", 10, 0, "", false, ""},
      {"number taken", 2, 4, "", false, ""},
  };
  for (const auto& row : rows) {
    // A successful creation must replace this text, so a name that was never filled in shows up as
    // a mismatch.
    wxString modelName = "untouched";
    bool created = false;
    Change([&] {
      // The comment holds quotes and a semicolon, which have a meaning in a data file; passed
      // directly, they must arrive unchanged.
      created = adapter.CreateVirtualDevice(row.number, row.type, 0, "from \"file\"; x", row.serial, modelName);
    });
    EXPECT_EQ(created, row.created) << row.name;
    // A refused row has no new device to look at, and number 2 would find the connected one, which
    // fails the virtual check below.
    if (!row.created) continue;
    EXPECT_EQ(modelName, row.modelName) << row.name;
    cDevice* device = Device(row.number);
    ASSERT_NE(device, nullptr) << row.name;
    EXPECT_TRUE(device->IsVirtual()) << row.name;
    EXPECT_EQ(device->Comment(), "from \"file\"; x") << row.name;
    EXPECT_EQ(device->SerialNumber(), row.serial) << row.name;
  }
  EXPECT_FALSE(Device(2)->IsVirtual()) << "a taken number leaves the connected device as it was";
}

TEST_F(DevicesForLoadTest, SensorsReachFluorometersOnly) {
  auto& testDevice = *dynamic_cast<TestDevice*>(Device(5));
  // Drops the calls recorded so far, so that the comparison at the end sees only those made by
  // this test.
  testDevice.calls.clear();
  Change([&] {
    // The map goes from device number to value types, and 99 has no device. AddSensor takes a
    // sensor kind, whereas AddSensorForCode takes a value type: 117 must give kind 10, as 66 in
    // the map gives kind 6.
    adapter.AttachSensorsFromMap({{2, {66}}, {5, {71}}, {99, {66}}});
    adapter.AddSensor(2, 11);
    adapter.AddSensorForCode(2, 117);
    adapter.AddSensor(5, 11);   // no fluorometer: nothing
    adapter.AddSensor(99, 11);  // no device: nothing
    adapter.AddSensorForCode(99, 117);
  });
  EXPECT_TRUE(Device(2)->HasSensorOfKind(6)) << "from the value-type map";
  EXPECT_TRUE(Device(2)->HasSensorOfKind(11)) << "porometer by kind";
  EXPECT_TRUE(Device(2)->HasSensorOfKind(10)) << "by value type";
  // The map's entry does reach device 5, though it is no fluorometer; the one recorded call shows
  // that AddSensor left it alone.
  EXPECT_EQ(testDevice.calls, (std::vector<std::string>{"AttachSensors 71"}));
  EXPECT_FALSE(testDevice.HasSensorOfKind(11));
}

// The reader keeps the connected device, makes the file's absent instrument virtual with its comment and
// serial number, and refuses a file whose device type differs from a connected one.
TEST_F(DevicesForLoadTest, NativeFileReadThroughTheCollection) {
  const wxString header = "2021-03-04;12:00:00;V;QV1255;Quorvantel (rev 1255) data file";
  const wxString connected = "2021-03-04;12:00:00;D;2;0390;Device: LoadTov4;\"\";";
  // Inside a quoted field a doubled quote stands for one, so the comment must be read as field
  // "7". The code 0400 is not the model number as it stands: model 3 is expected from it.
  const wxString absent = "2021-03-04;12:00:00;D;7;0400;Device: Test3;\"field \"\"7\"\"\";SN-7";
  {
    cData data;
    data.SetDevices(collection.get());
    wxArrayString lines;
    for (const wxString& line : {header, connected, absent}) lines.Add(line);
    // Starts at a value the check would reject, so the test cannot pass unless the load ran and
    // assigned its result.
    eLoadResult result = eLoadResult::lr_DeviceTypeConflict;
    // Reading the file adds device 7 to the collection, so the load runs inside Change like the
    // other modifications.
    Change([&] { result = LoadFromCsvFile(data, adapter, cFieldTable(lines), nullptr); });
    EXPECT_EQ(result, eLoadResult::lr_Loaded);
    cDevice* created = Device(7);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsVirtual());
    EXPECT_EQ(created->ModelNumber(), 3);
    EXPECT_EQ(created->Comment(), "field \"7\"");
    EXPECT_EQ(created->SerialNumber(), "SN-7");
    EXPECT_FALSE(Device(2)->IsVirtual());
  }
  {
    // Overrides the conflict warning to record its numbers, so the test can check which device and
    // types were reported.
    struct cConflicts : cData {
      void WarnDeviceTypeConflict(int number, int fileType, int connectedType) override {
        seen.push_back(wxString::Format("#%d file %d connected %d", number, fileType, connectedType).utf8_string());
      }
      std::vector<std::string> seen;
    } data;
    data.SetDevices(collection.get());
    wxArrayString lines;
    // Number 2 is connected as model 4, while this line's code is expected to read as type 5, so
    // the load must be refused with one warning.
    for (const wxString& line : {header, wxString("2021-03-04;12:00:00;D;2;5000;Device: other;\"\";")}) lines.Add(line);
    eLoadResult result = eLoadResult::lr_Loaded;
    Change([&] { result = LoadFromCsvFile(data, adapter, cFieldTable(lines), nullptr); });
    EXPECT_EQ(result, eLoadResult::lr_DeviceTypeConflict);
    EXPECT_EQ(data.seen, (std::vector<std::string>{"#2 file 5 connected 4"}));
  }
}

}  // namespace devicesforload_test

// The user device as a batch program drives it: made by the factory for type 32, armed by each measure number
// on the Devices channel, one "US" record per measure number that the data object files and the data file
// holds; the newest user device is the default target, the device id picks an older one, and destroying the
// newest drops it.
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/data.h"
#include "data/dynmeasure.h"
#include "sensors/userdevice.h"
#include "tests/data/support/filecheck.h"
#include "tests/sensors/support/sensorowner.h"

namespace qvtest {
namespace userdevice_test {

// Keeps every delivered record.
class Records : public cCommandProcessor {
 public:
  // Subscribing to ch_DataDelivery alone is what makes OnDataDeliveryCommand run, so a Records
  // object has to exist before the measures are added.
  Records() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    // TakeEntry hands the entry over, so this handler now owns it. An entry of another type stays
    // in the smart pointer and is deleted at the end of the handler.
    auto entry = c->TakeEntry();
    if (auto* user = dynamic_cast<cUserDeviceMeasure*>(entry.get())) {
      // Released only after the cast succeeded, because the vector takes over the same object and
      // two owners would delete it twice. The local name hides the member, hence this-> on the
      // next line.
      entry.release();
      this->user.emplace_back(user);
    }
  }
  std::vector<std::unique_ptr<cUserDeviceMeasure>> user;
};

class UserDeviceTest : public SensorFixture {
 protected:
  // Gives null when the factory made something other than a user device for type 32, so the tests
  // assert the result before they use it.
  cUserDevice* CreateUser(int number) {
    cDevice* device = nullptr;
    Change([&] { device = collection->CreateDevice(-1, number, 32, 0, true, "Batch created", 0); });
    return dynamic_cast<cUserDevice*>(device);
  }
  void Post(int channel, const wxString& name, int value, int device = -1) {
    recorder->Post(std::make_unique<cVarCommand>(channel, name, value, device));
  }
  // As the batch command does: to the device the id names, else to the current user device.
  void AddMeasure(int deviceId, const std::array<double, 4>& items) {
    // With no target at all nothing runs and nothing fails, so a test that expects no record must
    // know that a target exists.
    if (cUserDevice* target = cUserDevice::Target(deviceId)) recorder->Run([&] { target->DeliverMeasure(items); });
  }
};

TEST_F(UserDeviceTest, OneRecordPerMeasureNumber) {
  Records records;
  cUserDevice* user = CreateUser(40);
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(cUserDevice::Current(), user);
  EXPECT_EQ(user->ValueTypes(), (std::vector<int>{87, 88, 89, 90}));
  AddMeasure(40, {1, 2, 3, 4});
  EXPECT_TRUE(records.user.empty()) << "no measure number yet";

  Post(ch_Devices, "MN", 5);
  // Raw values are thousandths, rounded: -2.25 becomes -2250, 0.0004 is 0.4 thousandths and
  // becomes 0, and 12345.6785 becomes 12345679.
  AddMeasure(40, {1.5, -2.25, 0.0004, 12345.6785});
  // The first measure used up number 5, so this one must leave no second record.
  AddMeasure(40, {9, 9, 9, 9});
  ASSERT_EQ(records.user.size(), 1u);
  const cUserDeviceMeasure& record = *records.user[0];
  EXPECT_EQ(record.GetTypeCode(), 17);
  EXPECT_EQ(record.GetModelNumber(), 32);
  EXPECT_EQ(record.GetDeviceNumber(), 40);
  EXPECT_EQ(record.GetMeasureNumber(), 5);
  const std::vector<int> expected = {1500, -2250, 0, 12345679};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(record.GetValue(87 + i), expected[i]) << "User" << i + 1;

  // The arrival of a number arms the device, not a change of its value, so 5 after 5 counts as
  // new.
  Post(ch_Devices, "MN", 5);
  AddMeasure(40, {7, 0, 0, 0});
  EXPECT_EQ(records.user.size(), 2u) << "the same number arms it again";
}

TEST_F(UserDeviceTest, OnlyMeasureNumbersOnTheDevicesChannelReachIt) {
  Records records;
  recorder->WatchHandled();
  cUserDevice* user = CreateUser(41);
  ASSERT_NE(user, nullptr);
  // Both posts name device 41 directly, so it is the channel that keeps them out and not the
  // address.
  Post(ch_Status, "MN", 6, 41);
  Post(ch_OtherVars, "MN", 6, 41);
  // Delivered() is true while no measure number waits for its record. It turns false at the
  // accepted number below.
  EXPECT_TRUE(user->Delivered());
  recorder->Clear();
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", wxString("other"), 41));
  Post(ch_OtherVars, "ChartResolution", 500, 41);
  EXPECT_EQ(user->Comment(), "Batch created");
  EXPECT_TRUE(recorder->Lines({ch_OtherVars}).empty()) << "nothing answers them";
  AddMeasure(41, {1, 1, 1, 1});
  EXPECT_TRUE(records.user.empty());
  // Device -1 is enough for the number to reach device 41, and Post returns true for it.
  EXPECT_TRUE(recorder->Post(std::make_unique<cVarCommand>(ch_Devices, "MN", 6, -1)));
  EXPECT_FALSE(user->Delivered());
  EXPECT_EQ(user->MeasureNumber(), 6);
}

TEST_F(UserDeviceTest, TheIdPicksTheUserDeviceAndTheNewestIsTheDefault) {
  Records records;
  cUserDevice* older = CreateUser(42);
  cUserDevice* newer = CreateUser(43);
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  EXPECT_EQ(cUserDevice::Current(), newer) << "the newer one is the target";
  // One number without a device id arms both user devices, so each can deliver one record for it.
  Post(ch_Devices, "MN", 8);
  AddMeasure(42, {1, 0, 0, 0});
  // No device has the number 7, so the call falls back to the newest user device, 43.
  AddMeasure(7, {2, 0, 0, 0});
  ASSERT_EQ(records.user.size(), 2u);
  EXPECT_EQ(records.user[0]->GetDeviceNumber(), 42) << "the id names the older one";
  EXPECT_EQ(records.user[1]->GetDeviceNumber(), 43) << "an id of no user device: the newest";

  {
    // Built directly and not through the collection, so the end of the block destroys it while 42
    // and 43 live on.
    std::unique_ptr<cUserDevice> newest = std::make_unique<cUserDevice>(-1, true, 44, "", false);
    EXPECT_EQ(cUserDevice::Current(), newest.get());
  }
  // The default does not fall back to 43, although that device still exists. Until another user
  // device is made, an unknown id has no target.
  EXPECT_EQ(cUserDevice::Current(), nullptr) << "destroying the newest drops the reference";
  EXPECT_EQ(cUserDevice::Target(7), nullptr);
  EXPECT_EQ(cUserDevice::Target(42), older) << "an existing device is still reached by its id";
  // The devices go with the collection, so older and newer must not be used after this line.
  recorder->Run([&] { collection.reset(); });
  EXPECT_EQ(cUserDevice::Target(42), nullptr);
}

TEST_F(UserDeviceTest, BatchNumbersBecomeRawValuesWithThreeDecimals) {
  struct Row {
    double number;
    int32_t raw;
  };
  // Halves round away from zero: 0.0005 is 0.5 thousandths and becomes 1, -0.0005 becomes -1,
  // while -0.25 thousandths becomes 0. The largest raw value is 2147483647; one thousandth more no
  // longer fits into 32 bits and gives NO_VALUE, as do 1e300 and a NaN.
  const Row rows[] = {{0, 0},
                      {1, 1000},
                      {0.0005, 1},
                      {-0.0005, -1},
                      {0.0015, 2},
                      {-2.5e-4, 0},
                      {2147483.647, 2147483647},
                      {-2147483.647, -2147483647},
                      {2147483.648, NO_VALUE},
                      {-2147483.649, NO_VALUE},
                      {1e300, NO_VALUE},
                      {std::nan(""), NO_VALUE}};
  for (const Row& row : rows) EXPECT_EQ(UserValueFromNumber(row.number), row.raw) << row.number;
}

TEST_F(UserDeviceTest, TheDataFileHoldsOneUsLine) {
  cData data;
  // The data object is tied to the collection before the device is made and the measures arrive,
  // so that it is there to file the record.
  data.SetDevices(collection.get());
  cUserDevice* user = CreateUser(45);
  ASSERT_NE(user, nullptr);
  Post(ch_Devices, "MN", 5);
  AddMeasure(45, {1.5, 2, 3, 4.25});
  AddMeasure(45, {6, 6, 6, 6});
  int filed = 0;
  // Adds the comparison as 0 or 1, which counts the entries tagged "US".
  for (int i = 0; i < data.Entries().GetCount(); ++i) filed += data.Entries().Item(i)->GetTypeTag() == "US";
  EXPECT_EQ(filed, 1) << "the data object filed the record once";
  const std::string folder = TestHome() + "/userdevice";
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/user.tov";
  ASSERT_TRUE(data.SaveDataFile(path));
  const datatest::FileAsRead file = datatest::ReadWithPython(path);
  EXPECT_EQ(file.checks, "bom=0 utf8=1 crlf=1");
  std::vector<std::vector<std::string>> us;
  // The tag stands in the third column, so shorter rows are passed over before it is read.
  for (const auto& row : file.rows)
    if (row.size() > 2 && row[2] == "US") us.push_back(row);
  ASSERT_EQ(us.size(), 1u) << "one user record";
  // The first two columns are left out of the comparison, and the values appear with three
  // decimals, such as 4.25 as "4.250".
  EXPECT_EQ(std::vector<std::string>(us[0].begin() + 2, us[0].end()),
            (std::vector<std::string>{"US", "5", "45", "SP", "User1", "1.500", "User2", "2.000", "User3", "3.000",
                                      "User4", "4.250"}))
      << "tag, measure number, device, slow measure, then the four user values";
}

}  // namespace userdevice_test
}  // namespace qvtest

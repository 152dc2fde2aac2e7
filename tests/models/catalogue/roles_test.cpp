// With every device class present: which device holds the clock role, what a bus fluorometer that loses it
// sends, in which time each class's clock is set, which device takes a logger upload; and the catalogue's
// cases of a model's stored number and firmware-gated clock item.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/sourcedcommand.h"
#include "core/tools/timestamps.h"
#include "devices/devicetime.h"
#include "devices/devices.h"
#include "tests/data/testzone.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"
#include "tests/models/catalogue/catalogueclasses.h"

namespace qvtest {
namespace roles_test {

// Puts the real device classes on a fake port and reads who reports itself clock master and which
// jobs each device queued. Devices made through Create join the collection, where the clock role
// moves as they arrive, so the order of those calls is part of a test. Devices from MakeOfType
// stay outside it and are given the port by hand. The port is cleared before the step under test,
// so that earlier jobs do not count.
constexpr int kRolePort = 4;

class Roles : public DeviceFixture {
 protected:
  Roles() { RegisterEveryModel(); }
  cDevice* Create(int type, int number, bool isVirtual = false, int firmware = 0x90) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(kRolePort, number, type, firmware, isVirtual, "", 0); });
    return device;
  }
  // The jobs a device queued since the last clear.
  std::vector<std::string> JobsOf(const cDevice* device) const {
    // Jobs are matched by the receiver's address alone, in the order the port holds them.
    std::vector<std::string> texts;
    for (const QueuedJob& job : port.Jobs())
      if (job.receiver == device) texts.push_back(job.text);
    return texts;
  }
  // Which of the devices hold the clock role, by model name.
  std::vector<std::string> Masters() const {
    std::vector<std::string> names;
    for (int i = 0; i < collection->Count(); ++i)
      if (collection->At(i)->IsClockMaster()) names.push_back(collection->At(i)->ModelName().utf8_string());
    return names;
  }

  FakePort port{{kRolePort}};
};

TEST_F(Roles, TheLoggerHoldsTheClockWhenPresent) {
  Create(0, 3);
  EXPECT_EQ(Masters(), std::vector<std::string>{"BRAMEL-TOV/C"}) << "a lone bramel drives the clock";
  Create(26, 4);
  EXPECT_TRUE(Masters().empty()) << "two fluorometers: the collection drives it";
  EXPECT_TRUE(collection->ClockByCollection());
  // The three steps build on each other: the logger takes the role over from the collection, not
  // from a fluorometer.
  Create(kSarnDAModel, 0);
  EXPECT_EQ(Masters(), std::vector<std::string>{"Sarn-DA"});
  EXPECT_FALSE(collection->ClockByCollection());
}

TEST_F(Roles, ALoneBramel3NeverHoldsIt) {
  Create(28, 3);
  EXPECT_TRUE(Masters().empty());
}

TEST_F(Roles, LosingTheClockSwitchesOnlyALiveInstrumentsClockOff) {
  cDevice* bramel = Create(0, 3);
  ASSERT_TRUE(bramel->IsClockMaster());
  // Drops the jobs of the creation, so that what is found below was queued while the second
  // fluorometer arrived.
  port.Clear();
  Create(26, 4);
  EXPECT_FALSE(bramel->IsClockMaster());
  const auto sent = JobsOf(bramel);
  // Searched for among the jobs, as others may be queued alongside it.
  EXPECT_NE(std::find(sent.begin(), sent.end(), "I0c0000"), sent.end());

  cDevice* fromFile = Create(0, 5, true);
  ASSERT_NE(fromFile, nullptr);
  port.Clear();
  Create(kSarnDAModel, 0);
  EXPECT_FALSE(fromFile->IsClockMaster());
  EXPECT_TRUE(JobsOf(fromFile).empty()) << "a virtual fluorometer sends nothing";
  EXPECT_TRUE(JobsOf(bramel).empty()) << "its flag was already clear";
}

// Under Berlin's zone the clock digits of "AW" tell UTC from local wall-clock time.
TEST_F(Roles, EachClassSetsItsClockInItsOwnTime) {
  datatest::cZone zone("Europe/Berlin");
  std::vector<std::string> utc;
  std::vector<int> types = {kSarnDAModel};
  for (const CatalogueClass& c : FluorometerClasses()) types.push_back(c.types.front());
  for (int type : types) {
    SCOPED_TRACE(type);
    // The logger gets number 0 and the others 7. The device is made as a live one, since a virtual
    // one would not send its clock.
    std::unique_ptr<cDevice> device = MakeOfType(type, 0x90, false, type == kSarnDAModel ? 0 : 7);
    ASSERT_NE(device, nullptr);
    device->SetPortIndex(kRolePort);
    port.Clear();
    // The clock may tick while the command is handled, so the time is taken on both sides and a
    // match with either is accepted.
    const int64_t before = NowMs();
    recorder->Post(std::make_unique<cCommand>(ch_Unknown, "SyncTime"));
    const int64_t after = NowMs();
    std::vector<std::string> aw;
    // Keeps the jobs that begin with "AW" and cuts these two letters off, which leaves the digits
    // to compare.
    for (const std::string& job : JobsOf(device.get()))
      if (job.rfind("AW", 0) == 0) aw.push_back(job.substr(2));
    ASSERT_EQ(aw.size(), 1u);
    const bool local = aw[0] == DeviceTimeHexAt(before, true) || aw[0] == DeviceTimeHexAt(after, true);
    const bool asUtc = aw[0] == DeviceTimeHexAt(before, false) || aw[0] == DeviceTimeHexAt(after, false);
    // Exactly one reading must fit. Neither means the digits are no time from this moment, and
    // both would mean that the zone gives no difference to tell them apart.
    ASSERT_NE(local, asUtc) << aw[0];
    if (asUtc) utc.push_back(device->ModelName().utf8_string());
  }
  // The order follows the list of types: the logger was put first, and the classes come in the
  // order of the factory's table.
  EXPECT_EQ(utc, (std::vector<std::string>{"Sarn-DA", "LUN-TOV", "WOLDE-TOV"}));
}

TEST_F(Roles, ALoggerUploadIsTakenByOneDevice) {
  cDevice* logger = Create(kSarnDAModel, 0);
  cDevice* gorve = Create(39, 3);
  ASSERT_NE(logger, nullptr);
  ASSERT_NE(gorve, nullptr);
  port.Clear();
  recorder->Post(std::make_unique<cSourcedCommand>(ch_Unknown, "SarnDABatchUpload:\nSW0401\n", eCommandLineSource::Batch));
  const size_t byLogger = JobsOf(logger).size(), byGorve = JobsOf(gorve).size();
  // The sum catches both a double upload and one that nobody takes, while leaving open which
  // device it was.
  EXPECT_EQ(byLogger + byGorve, 1u) << "logger " << byLogger << ", fluorometer " << byGorve;
}

// The stored numbers the model pieces agree on, and the clock item that firmware 169 extends.
TEST_F(Roles, StoredNumbersAndTheExtendedClockItem) {
  // Several types share one stored number: 30, 33 and 34 are stored as 29, and 39 as 36.
  const struct {
    int type;
    int stored;
    const char* name;
  } made[] = {{29, 29, "LUN-TOV"}, {30, 29, "LUN-TOV"}, {33, 29, "LUN-TOV"}, {34, 29, "LUN-TOV"}, {39, 36, "WOLDE-TOV"}};
  for (const auto& row : made) {
    SCOPED_TRACE(row.type);
    // Adding 10 to the type gives each device its own number, from 39 to 49, in the shared
    // collection.
    cDevice* device = Create(row.type, 10 + row.type);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ModelNumber(), row.stored);
    EXPECT_EQ(device->ModelName(), row.name);
  }
  // The same setting, 9, goes out as 01 with firmware 168 and as 09 from 169 on.
  for (auto [firmware, sent] : {std::pair<int, const char*>{168, "C5b01"}, {169, "C5b09"}}) {
    SCOPED_TRACE(firmware);
    std::unique_ptr<cDevice> vell = MakeOfType(26, firmware, false, 9);
    vell->SetPortIndex(kRolePort);
    port.Clear();
    recorder->Run([&] { vell->SetNumericSetting("CI", 9); });
    // The whole list is compared, so the setting must queue this one job and nothing else.
    EXPECT_EQ(JobsOf(vell.get()), std::vector<std::string>{sent});
  }
}

}  // namespace roles_test
}  // namespace qvtest

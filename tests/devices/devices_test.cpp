// The device collection: look-ups and their defaults, the value list, the chart capabilities, its bus
// handlers and replay, and the announcements of channels, groups and modes as devices come, go virtual,
// come back and are removed. The collection's invariants are checked after every change.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comm/comproc.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "devices/bustov/bustov.h"
#include "tests/devices/support/fakeport.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace devices_test {

// Tests the collection through the fixture's helpers: Create adds or revives a device, Lose
// reports it gone, and Change wraps other calls that alter the collection. The usual pattern is to
// clear the recorder, make one change and compare the posted lines in exact order.
class CollectionTest : public DeviceFixture {
 protected:
  // Keeps only channel, group or mode, and warning lines, which print with the prefixes 1, 23 and
  // 24. Requests for the current channel and other traffic are left out, so the tests can compare
  // whole lists.
  std::vector<std::string> Announcements() { return recorder->Lines({ch_ChannelList, ch_DevGroup, ch_Info}); }
};

// An unknown number must get a harmless answer instead of an error: it counts as virtual, with
// index -1, model 41 and category 7. The replay of an empty collection still sends its defaults,
// with -1 for the missing current channel.
TEST_F(CollectionTest, EmptyCollectionGivesTheDefaults) {
  EXPECT_EQ(cDevices::Instance, collection.get());
  EXPECT_EQ(GetDeviceCollection(), collection.get());
  EXPECT_EQ(collection->DeviceIndex(3), -1);
  EXPECT_TRUE(collection->IsVirtualDevice(3));
  EXPECT_FALSE(collection->DeviceQuery(3, 0));
  EXPECT_FALSE(collection->IsTovDevice(3));
  EXPECT_FALSE(collection->IsFileDownloadModel(3));
  EXPECT_EQ(collection->MemoryKindOf(3), 0);
  EXPECT_EQ(collection->ModelNumberOf(3), 41);
  EXPECT_EQ(collection->DeviceCategoryOf(3), 7);
  EXPECT_EQ(collection->FindDevice(3), nullptr);
  EXPECT_TRUE(collection->DeviceNumbers().empty());
  EXPECT_FALSE(collection->AnyDeviceWithMemoryKind(1));
  EXPECT_EQ(collection->CurrentDevicePortName(), "");
  EXPECT_EQ(StateLines(collection->GetStateCommands()),
            (std::vector<std::string>{"25 CC -1", "26 CC -1", "27 CC -1", "16 ChartCapabilities= @-1", "10 ROP=0 @-1",
                                      "16 ChartResolution=100 @-1"}));
  ExpectCollectionInvariants(*collection);

  // Destroying the collection must also clear the global pointer, or later callers would reach a
  // deleted object.
  collection.reset();
  EXPECT_EQ(cDevices::Instance, nullptr);
  EXPECT_EQ(GetDeviceCollection(), nullptr);
}

// Matches the signature of a model maker, so it can replace the one for a model number and put a
// real cBusTov among the test devices.
cDevice* MakeBusTov(const cModelArguments& a) {
  return new cBusTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                     true, true, a.cwOmitted, true);
}

TEST_F(CollectionTest, LookUpsFindTheDevices) {
  TestDevice* fluorometer = Create(3, 3, false);
  TestDevice* sensor = Create(12, 12, true);
  // The override has to be in place before CreateDevice, which looks up the maker for model 4.
  SetModelMakerOverride(4, &MakeBusTov);
  collection->CreateDevice(-1, 20, 4, 0x90, true, "", 0);
  EXPECT_EQ(cComProc::Instance(), nullptr) << "a virtual fluorometer opens no port";
  // The index is the position in order of creation, not the device number: 3, 12 and 20 sit at 0,
  // 1 and 2.
  EXPECT_EQ(collection->DeviceIndex(12), 1);
  EXPECT_FALSE(collection->IsVirtualDevice(3));
  EXPECT_TRUE(collection->IsVirtualDevice(12));
  EXPECT_TRUE(collection->IsTovDevice(20));
  EXPECT_FALSE(collection->IsTovDevice(3)) << "a fluorometer category is no fluorometer class";
  EXPECT_FALSE(collection->IsTovDevice(12));
  EXPECT_EQ(collection->ModelNumberOf(12), 12);
  EXPECT_EQ(collection->DeviceCategoryOf(12), 1);
  EXPECT_EQ(collection->FindDevice(12), sensor);
  EXPECT_EQ(collection->DeviceNumbers(), (std::vector<int>{3, 12, 20}));
  EXPECT_EQ(collection->CurrentDevice(), fluorometer);
}

// The map is keyed by device number, so its order does not matter, and the entry for 99 finds no
// device and is passed over.
TEST_F(CollectionTest, SensorMapAndPortNameOfTheCurrentDevice) {
  TestDevice* first = Create(3, 3, false, 4);
  TestDevice* second = Create(8, 3, true, -1);
  first->calls.clear();
  collection->AttachSensorsFromMap({{8, {2, 5}}, {3, {7}}, {99, {1}}});
  EXPECT_EQ(first->calls, std::vector<std::string>{"AttachSensors 7"});
  EXPECT_EQ(second->calls, std::vector<std::string>{"AttachSensors 2 5"});
  EXPECT_EQ(collection->CurrentDevicePortName(), "") << "no scheduler, no port";
  // Port indexes count from 0 and port names from 1: the current device was created with index 4,
  // which reads as COM5.
  FakePort port({4});
  EXPECT_EQ(collection->CurrentDevicePortName(), "COM5");
}

// The two devices add Fv, YII, Fv and then cFt. The result follows the ids rather than the order
// of adding, and the repeated Fv appears once.
TEST_F(CollectionTest, ValueListHoldsEveryIdOnceInAscendingOrder) {
  TestDevice* first = Create(3, 3, true);
  TestDevice* second = Create(4, 3, true);
  first->AddValueType(vt_Fv);
  first->AddValueType(vt_YII);
  first->AddValueType(vt_Fv);
  second->AddValueType(vt_cFt);
  recorder->Clear();
  Change([&] { collection->RebuildValueList(); });
  EXPECT_EQ(collection->ValueTypes(), (std::vector<int>{vt_cFt, vt_YII, vt_Fv}));
  EXPECT_EQ(recorder->Lines(), std::vector<std::string>{"21 ValueListRebuilt"});
}

// The lists 10, 100 and 100, 1000 merge into 10, 100, 1000. The flag decides whether the result is
// also posted: with true it goes out together with the current resolution, with false it is only
// returned.
TEST_F(CollectionTest, ChartCapabilitiesJoinTheDevicesLists) {
  TestDevice* first = Create(3, 3, true);
  TestDevice* second = Create(4, 3, true);
  first->AddChartResolution(10);
  first->AddChartResolution(100);
  second->AddChartResolution(100);
  second->AddChartResolution(1000);
  recorder->Clear();
  std::vector<int> capabilities;
  Change([&] { capabilities = collection->CollectChartCapabilities(true); });
  EXPECT_EQ(capabilities, (std::vector<int>{10, 100, 1000}));
  EXPECT_EQ(recorder->Lines(),
            (std::vector<std::string>{"16 ChartCapabilities=10 100 1000 @-1", "16 ChartResolution=100 @-1"}));
  recorder->Clear();
  EXPECT_EQ(collection->CollectChartCapabilities(false), capabilities);
  EXPECT_TRUE(recorder->log.empty());
}

TEST_F(CollectionTest, BusVariablesAndReplay) {
  Create(3, 3, false);
  recorder->Post(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", 500, -1));
  recorder->Post(std::make_unique<cVarCommand>(ch_Devices, "MN", 17, -1));
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "ROP", 1, -1));
  EXPECT_EQ(collection->ChartResolution(), 500);
  EXPECT_EQ(collection->MeasureCount(), 17);
  EXPECT_TRUE(collection->RopFlag());
  Change([&] { collection->GoOffline(); });
  // The channel comes first in the replay, ahead of the three CC lines that refer to it. The
  // changed ROP and resolution are replayed in place of the defaults, the measure count of 17 is
  // not part of it, and the offline mode closes the list.
  EXPECT_EQ(StateLines(collection->GetStateCommands()),
            (std::vector<std::string>{"1 AddChannel #3", "25 CC 3", "26 CC 3", "27 CC 3", "16 ChartCapabilities= @-1",
                                      "10 ROP=1 @-1", "16 ChartResolution=500 @-1", "23 Mode=Offline"}));
}

// Neighbours are found by device number and the search runs on past either end: backward from 3
// reaches 250, forward from 250 reaches 3. With a single device it comes back to that device. The
// IsCurrent flag must move along with the collection's current index.
TEST_F(CollectionTest, SelectAdjacentDeviceWrapsAroundTheNumbers) {
  Create(3, 3, false);
  Change([&] { collection->SelectAdjacentDevice(true); });
  EXPECT_EQ(collection->CurrentDevice()->DeviceNumber(), 3) << "the only device";
  Create(250, 3, false);
  Change([&] { collection->SelectAdjacentDevice(false); });
  EXPECT_EQ(collection->CurrentDevice()->DeviceNumber(), 250) << "backward from 3";
  EXPECT_TRUE(collection->At(1)->IsCurrent());
  Change([&] { collection->SelectAdjacentDevice(true); });
  EXPECT_EQ(collection->CurrentDevice()->DeviceNumber(), 3) << "forward from 250";
  EXPECT_TRUE(collection->At(0)->IsCurrent());
}

// Follows group 0 through its changes. The first real device opens the group and single mode, the
// second only switches to multi mode, and a virtual one adds its channel without touching group or
// mode.
TEST_F(CollectionTest, GroupsAndModesOfRealAndVirtualDevices) {
  recorder->Clear();
  Create(3, 3, false);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"1 AddChannel #3", "23 NewGroup 0 3", "23 Mode=SingleChannel"}));
  EXPECT_EQ(table->GetChannel("C"), ch_Status) << "the clock status exists once a real channel does";
  recorder->Clear();
  Create(4, 3, false);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"1 AddChannel #4", "23 Mode=MultiChannel"}));
  recorder->Clear();
  Create(5, 3, true);
  EXPECT_EQ(Announcements(), std::vector<std::string>{"1 AddChannel #5"}) << "virtual beside a real one";
  EXPECT_EQ(collection->GroupState(0), 2);
  EXPECT_EQ(collection->RealChannelCount(), 2);

  recorder->Clear();
  // Device 3 is still real, so the group stays real and only the channel turns virtual; no
  // VirtualizedGroup line may appear.
  Lose(collection->At(1));
  EXPECT_EQ(Announcements(),
            (std::vector<std::string>{"24 AddWarning Device lost: #4: Test3 L0", "1 ChannelVirtualized #4"}));
  EXPECT_EQ(collection->RealChannelCount(), 1);
  recorder->Clear();
  // Creating a number that is already there as a virtual channel revives that entry in its place,
  // at index 1, and takes over the new port index and firmware version.
  Create(4, 3, false, 6, 0x91);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"23 Mode=MultiChannel", "1 DevirtualizeChannel #4"}))
      << "two real channels again";
  EXPECT_EQ(collection->At(1)->PortIndex(), 6);
  EXPECT_EQ(collection->At(1)->FirmwareVersion(), 0x91);
}

// Once offline, a first real device still gets its channel and group, but it must not pull the
// collection out of offline mode.
TEST_F(CollectionTest, OfflineFirstChannelPostsNoSingleMode) {
  Change([&] { collection->GoOffline(); });
  recorder->Clear();
  Create(3, 3, false);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"1 AddChannel #3", "23 NewGroup 0 3"}));
  EXPECT_EQ(collection->Mode(), 1);
}

// Group state 1 means only virtual members, 2 means at least one real one. When the device
// answers, the group is announced as real first, then the mode, then the channel, and the count
// stays at 1 because the entry is reused.
TEST_F(CollectionTest, VirtualGroupTurnsRealWhenItsDeviceAnswers) {
  recorder->Clear();
  Create(12, 12, true);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"1 AddChannel #12", "23 NewGroupVirt 1"}));
  EXPECT_EQ(collection->GroupState(1), 1);
  EXPECT_EQ(collection->CurrentIndex(), -1) << "a virtual channel is not made current";
  recorder->Clear();
  Create(12, 12, false, 7);
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"23 DevirtualizedGroup 1", "23 Mode=SingleChannel",
                                                       "1 DevirtualizeChannel #12"}));
  EXPECT_EQ(collection->Count(), 1);
  EXPECT_EQ(collection->CurrentIndex(), 0) << "with no current channel the revived one becomes it";
  EXPECT_FALSE(collection->At(0)->IsVirtual());
}

TEST_F(CollectionTest, LosingTheCurrentDeviceMovesTheCurrentChannel) {
  Create(3, 3, false);
  Create(4, 3, false);
  Create(12, 12, false);
  ASSERT_EQ(collection->CurrentIndex(), 0);
  recorder->Clear();
  // Device 4 is the next real channel, so the current index moves from 0 to 1 and a request for
  // channel 4 goes out. The lost device keeps its entry at index 0 but gives up its current flag.
  Lose(collection->At(0));
  EXPECT_EQ(collection->CurrentIndex(), 1);
  EXPECT_TRUE(collection->At(1)->IsCurrent());
  EXPECT_FALSE(collection->At(0)->IsCurrent());
  EXPECT_EQ(recorder->Lines({ch_CCRequest}), std::vector<std::string>{"25 CC 4"});
  EXPECT_EQ(Announcements(),
            (std::vector<std::string>{"24 AddWarning Device lost: #3: Test3 L0", "1 ChannelVirtualized #3"}));

  recorder->Clear();
  // Device 12 was the only member of group 1, so this loss also turns the group virtual, which is
  // announced before the channel.
  Lose(collection->At(2));
  EXPECT_EQ(Announcements(), (std::vector<std::string>{"24 AddWarning Device lost: #12: Test12 L0",
                                                       "23 VirtualizedGroup 1", "1 ChannelVirtualized #12"}));
  EXPECT_EQ(collection->CurrentIndex(), 1) << "not the current device";
}

// With no real channel left to move to, the current index falls back to -1. The group line is
// searched for, as other lines may surround it; only the closing channel line has a fixed place.
TEST_F(CollectionTest, LosingTheOnlyRealDeviceLeavesNoCurrentChannel) {
  Create(3, 3, false);
  recorder->Clear();
  Lose(collection->At(0));
  EXPECT_EQ(collection->CurrentIndex(), -1);
  std::vector<std::string> lines = Announcements();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "23 VirtualizedGroup 0"), lines.end());
  EXPECT_EQ(lines.back(), "1 ChannelVirtualized #3");
  EXPECT_EQ(collection->GroupState(0), 1);
  EXPECT_EQ(collection->RealChannelCount(), 0);
}

TEST_F(CollectionTest, LossOfAVirtualOrUnknownDeviceIsIgnored) {
  TestDevice* device = Create(3, 3, false);
  Lose(device);
  recorder->Clear();
  // The first loss may have left calls on the device, so they are dropped to show that the second
  // one does not reach it.
  device->calls.clear();
  Lose(device);
  EXPECT_TRUE(Announcements().empty()) << "lost once, announced once";
  EXPECT_TRUE(device->calls.empty());
  EXPECT_EQ(collection->RealChannelCount(), 0);

  cModelArguments arguments{3, 0, false, -1, 99, "", 0, false};
  // Built directly and not through Create, so the collection does not hold it and must ignore its
  // loss.
  TestDevice stranger(arguments, 0);
  recorder->Clear();
  Lose(&stranger);
  EXPECT_TRUE(Announcements().empty());
}

TEST_F(CollectionTest, RemovingVirtualChannelsKeepsTheRealOnesFound) {
  Create(10, 3, true);
  Create(11, 3, false);
  Create(12, 12, true);
  Create(13, 3, false);
  MakeCurrent(13);
  ASSERT_EQ(collection->CurrentDevice()->DeviceNumber(), 13);
  recorder->Clear();
  // Removal goes from the back to the front, 12 before 10, so the indexes still to be visited stay
  // valid. Group 1 is announced as removed after the channels, since 12 was its only member, while
  // group 0 keeps its real devices 11 and 13.
  Change([&] { collection->RemoveVirtualChannels(); });
  EXPECT_EQ(Announcements(),
            (std::vector<std::string>{"1 RemoveChannel #12", "1 RemoveChannel #10", "23 GroupRemoved 1"}));
  ASSERT_EQ(collection->Count(), 2);
  EXPECT_EQ(collection->DeviceIndex(11), 0);
  EXPECT_EQ(collection->DeviceIndex(13), 1);
  EXPECT_EQ(collection->ModelNumberOf(13), 3);
  EXPECT_FALSE(collection->IsVirtualDevice(13));
  EXPECT_EQ(collection->DeviceIndex(10), -1);
  // The old current index 3 no longer exists in a list of two. The first channel, device 11,
  // becomes current, although 13 is still there at index 1.
  EXPECT_EQ(collection->CurrentIndex(), 0);
  EXPECT_TRUE(collection->At(0)->IsCurrent());
  EXPECT_EQ(collection->GroupState(0), 2);
}

}  // namespace devices_test
}  // namespace qvtest

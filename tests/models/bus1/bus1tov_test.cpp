// The first-generation models through the factory: their numbers, names, switches, clock answers and bus
// channels; the multiplexer's head switch, the head's gains and the selected head in the settings reply.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commandrouter.h"
#include "models/bus1/bus1tov.h"
#include "models/bus2/busmodels.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace bus1tov_test {

// Creates devices in the collection by type number and checks what comes out, then feeds the
// multiplexer variables and hand-written replies. The fixture registers the makers before a test
// body runs and puts null ones in their place afterwards. Creation, commands and replies go
// through recorder->Run; the tests then read the queued jobs from the port, or the values and
// subscriptions from the device and the router.
constexpr int kAddress = kTovAddress;
constexpr int kPort = kTovPort;

class Bus1Test : public BusTovFixture {
 protected:
  Bus1Test() {
    ClearModelMakerOverrides();
    RegisterBusModels();
  }
  ~Bus1Test() override {
    // This list is kept by hand and does not follow kModels: it also names 28 and 36, which no
    // test here builds.
    for (int type : {0, 1, 2, 17, 20, 28, 36, 38}) RegisterModelMaker(type, nullptr);
  }
  // Null comes back both when nothing was created and when the device is no cBusTov, so callers
  // check with ASSERT_NE before they use it.
  cBusTov* Build(int type, bool isVirtual, int number = kAddress) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(kPort, number, type, 0x40, isVirtual, "", 0); });
    return dynamic_cast<cBusTov*>(device);
  }
  void Answer(cBusTov& device, const std::string& body, int requestId = busIdDecoded) {
    recorder->Run([&] { device.OnComAnswer(comStatusAccepted, requestId, wxString(), Frame(body), 0, kPort); });
  }
};

// The type picks the maker and need not equal the reported number: types 1, 2 and 38 all report
// model number 1. The farRed flag stands for two settings, "FR" and "FOM", which must be present
// or absent together.
struct ModelCase {
  int type;
  int modelNumber;
  const char* name;
  bool farRed;
  bool drivesClock;
};

// clang-format off
const ModelCase kModels[] = {
  {0,  0,  "BRAMEL-TOV/C",    true,  true },
  {1,  1,  "SARN-HEAD",       false, false},
  {38, 1,  "MIRDO-TOV",       false, false},
  {2,  1,  "SARN-TOV QUAD",   true,  false},
  {20, 20, "MultichannelTOV", true,  true },
  // Last: its "ROP" and chart resolution reach every device on the bus.
  {17, 17, "BRAMEL-TOV-II",   true,  true },
};
// clang-format on

TEST_F(Bus1Test, ModelsNumbersSwitchesAndChannels) {
  // All devices share one port and stay in one collection during the loop, so each gets its own
  // number, 10 to 15.
  int number = 10;
  for (const ModelCase& c : kModels) {
    SCOPED_TRACE(c.name);
    cBusTov* device = Build(c.type, false, number++);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ModelName(), c.name);
    EXPECT_EQ(device->ModelNumber(), c.modelNumber);
    EXPECT_EQ(device->IndexOfSetting("FR") >= 0, c.farRed);
    EXPECT_EQ(device->IndexOfSetting("FOM") >= 0, c.farRed);
    EXPECT_EQ(device->CanDriveClock(), c.drivesClock);
    EXPECT_TRUE(device->GCapable()) << "the first generation";
    EXPECT_GT(device->Definitions().GetCount(), 0) << "a live device has its list";
    EXPECT_EQ(device->RopFlag(), c.type == 17);
    EXPECT_EQ(device->ChartResolution(), c.type == 17 ? 500 : 100);
    EXPECT_EQ(device->Definitions().IndexOf("CHANNEL") >= 0, c.type == 20);
    for (int channel : {ch_DevSetting, ch_Status, ch_Devices, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish,
                        ch_OtherVars, ch_Setting}) {
      const auto& subscribers = router.Subscribers(channel);
      EXPECT_NE(std::find(subscribers.begin(), subscribers.end(), device), subscribers.end()) << channel;
    }
    const auto& progress = router.Subscribers(ch_Progress);
    EXPECT_EQ(std::find(progress.begin(), progress.end(), device), progress.end());
  }
}

TEST_F(Bus1Test, VirtualModelsBuildNoList) {
  int number = 10;
  for (const ModelCase& c : kModels) {
    cBusTov* device = Build(c.type, true, number++);
    ASSERT_NE(device, nullptr) << c.name;
    EXPECT_EQ(device->Definitions().GetCount(), 0) << c.name;
    EXPECT_EQ(device->PollCountdown(), 0) << c.name;
    // This holds for type 17 too, whose live device does have the flag.
    EXPECT_FALSE(device->RopFlag()) << c.name;
  }
}

TEST_F(Bus1Test, ChannelSwitchesTheHeadAndReadsItsGains) {
  cBusTov* device = Build(20, false);
  ASSERT_NE(device, nullptr);
  // Drops the jobs queued while the device was created, so that the exact comparison below sees
  // the switch alone.
  port.Clear();
  recorder->Run([&] { device->SetVariable("CHANNEL", 2, true, true); });
  // The order matters: the head is selected first, so that the gains read by "YS" are those of the
  // new head.
  EXPECT_EQ(Jobs(), (std::vector<std::string>{"C7202 tag=C72 id=-1", "YS tag=YS id=1"}));
  port.Clear();
  recorder->Run([&] { device->SetVariable("CHANNEL", 9, true, true); });
  EXPECT_EQ(Jobs().front(), "C7203 tag=C72 id=-1") << "clamped to the four heads";

  // The fields in order are LG 40 (64, doubled to 128), LO 0012, TG ff, TO fffe (signed, -2), FZ
  // 0100, TRM 0a and TRA 0b.
  Answer(*device, "YS" "40" "0012" "ff" "fffe" "0100" "0a" "0b");
  EXPECT_EQ(device->VariableValue("LG"), 128) << "twice the byte";
  EXPECT_EQ(device->VariableValue("LO"), 18);
  EXPECT_EQ(device->VariableValue("TG"), NO_VALUE) << "ff has no value, doubled or not";
  EXPECT_EQ(device->VariableValue("TO"), -2);
  EXPECT_EQ(device->VariableValue("FZ"), 256);
  EXPECT_EQ(device->VariableValue("TRM"), 10);
  EXPECT_EQ(device->VariableValue("TRA"), 11);
}

TEST_F(Bus1Test, SettingsReplyKeepsTheSelectedHead) {
  cBusTov* device = Build(20, false);
  ASSERT_NE(device, nullptr);
  std::string dump = "S" + std::string(70, '0');
  // The string has 71 characters, so replacing at position 71 appends.
  dump.replace(71, 2, "02");  // reply characters 73-74
  Answer(*device, dump + "00");
  EXPECT_EQ(device->VariableValue("CHANNEL"), 2);
  // Only one digit of the two-digit head field is there.
  Answer(*device, "S" + std::string(70, '0') + "1");
  EXPECT_EQ(device->VariableValue("CHANNEL"), 2) << "a reply cut short leaves the head";
  const int gain = device->VariableValue("LG");
  // If it were decoded, the byte 20 would make LG 64.
  Answer(*device, "YS" "20" "0000" "20" "0000" "0000" "00" "00", busIdEchoed);
  EXPECT_EQ(device->VariableValue("LG"), gain) << "a YS of another request id is not the head's";
}

}  // namespace bus1tov_test
}  // namespace qvtest

// Bus fluorometers against the simulator on one pty, over the real scheduler and the collection: a pulse
// for all devices reaches both instruments and counts once; switches and settings reach the instrument's
// registers and flag word, whose next reports then agree; a light curve runs and ends; the hot-plug probe
// finds an instrument at a free address; batch pass-through to the device and to another address.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/devicetypes.h"
#include "core/globaltimer.h"
#include "data/measurenumber.h"
#include "data/satmeasure.h"
#include "devices/bustov/bustov.h"
#include "devices/passthrough.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/bustov/simtov.h"
#include "tests/devices/support/testdevices.h"

namespace qvtest {
namespace group_sim_test {

constexpr int kModel = 3;
constexpr int kFirmware = 0x46;

// Takes the pulse records delivered on channel 2: their devices and measure numbers.
class PulseRecords : public cCommandProcessor {
 public:
  PulseRecords() { Subscribe({ch_DataDelivery}, cc_None, false); }
  void OnDataDeliveryCommand(cDataDeliveryCommand* c) override {
    auto entry = c->TakeEntry();
    if (auto* sat = dynamic_cast<cSatMeasure*>(entry.get())) {
      devices.push_back(sat->GetDeviceNumber());
      numbers.push_back(sat->GetMeasureNumber());
    }
  }
  std::vector<int> devices;
  std::vector<int> numbers;
};

// A fluorometer row of the simulator; code, when given, makes it answer the probe "V".
std::string Fluorometer(int address, const std::string& code = "") {
  std::string row = R"({"name": "tov)" + std::to_string(address) + R"(", "model": "fluorometer", "address": )" +
                    std::to_string(address) + R"(, "pulse_items": 2, "program_steps": 2, "firmware": 70,
      "settings": "0003", "result": "01f407d0000000780064000020000032", "kp": "0064012c01f4")";
  if (!code.empty()) row += R"(, "code": ")" + code + R"(")";
  return row + "}";
}

class BusGroupSimTest : public DeviceFixture {
 protected:
  BusGroupSimTest() { SetModelMakerOverride(kModel, &MakeSimTov); }

  cBusTov* Create(int address) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, address, kModel, kFirmware, false, "", 0); });
    return dynamic_cast<cBusTov*>(device);
  }
  // Ticks the scheduler until done() holds; every fifth tick is a slow tick of the devices and the collection.
  bool Run(SimLine& line, const std::function<bool()>& done, int maxTicks = 20000) {
    return line.RunWithSlowTicks(*recorder, done, maxTicks);
  }
  // The commands written to an address, without address and CRC.
  static std::vector<std::string> Sent(const SimLine& line, int address) {
    char prefix[3];
    std::snprintf(prefix, sizeof prefix, "%02x", address);
    std::vector<std::string> commands;
    for (const std::string& r : line.Requests())
      if (r.size() >= 5 && r.compare(0, 2, prefix) == 0) commands.push_back(r.substr(2, r.size() - 5));
    return commands;
  }
  static int Count(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::count(lines.begin(), lines.end(), line));
  }
  static bool Has(const std::vector<std::string>& lines, const std::string& line) { return Count(lines, line) > 0; }
};

TEST_F(BusGroupSimTest, PulseForAllReachesBothInstrumentsAndCountsOnce) {
  SimLine line("[" + Fluorometer(1) + ", " + Fluorometer(2) + "]", "two.json");
  ASSERT_TRUE(line.Open());
  PulseRecords pulses;
  cBusTov* one = Create(1);
  cBusTov* two = Create(2);
  ASSERT_TRUE(one && two);
  ASSERT_TRUE(Run(line, [&] { return one->OnlineValid() && two->OnlineValid(); })) << "both report their status";
  recorder->Clear();

  testing::internal::CaptureStdout();
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1));
  std::string out = testing::internal::GetCapturedStdout();
  int traced = 0;
  for (size_t at = out.find("Set status S to 1"); at != std::string::npos; at = out.find("Set status S to 1", at + 1))
    ++traced;
  EXPECT_EQ(traced, 2) << "one trace line for each device";
  ASSERT_TRUE(Run(line, [&] {
    return pulses.devices.size() == 2 && one->SettingValue("S") == 0 && two->SettingValue("S") == 0;
  })) << "both pulses end in their records";

  // A new device is its own clock master until the collection, which drives the clock for a device that
  // cannot, takes the role and switches the instrument's clock off: after the start-up queries of a model
  // whose settings are built as it is made.
  for (int address : {1, 2}) {
    std::vector<std::string> sent = Sent(line, address);
    auto clockOff = std::find(sent.begin(), sent.end(), "I0c0000");
    EXPECT_EQ(Count(sent, "I0c0000"), 1) << "address " << address;
    EXPECT_LT(std::find(sent.begin(), sent.end(), "T"), clockOff) << "address " << address;
  }
  std::vector<int> from = pulses.devices;
  std::sort(from.begin(), from.end());
  EXPECT_EQ(from, (std::vector<int>{1, 2}));
  for (int address : {1, 2}) EXPECT_EQ(Count(Sent(line, address), "B01"), 1) << "address " << address;
  std::vector<std::string> devices = recorder->Lines({ch_Devices});
  EXPECT_EQ(Count(devices, "14 MN=1 @-1"), 1);
  EXPECT_FALSE(Has(devices, "14 MN=2 @-1")) << "one pulse for all counts once";
  std::vector<std::string> status = recorder->Lines({ch_Status});
  EXPECT_EQ(Count(status, "10 S=1 @-1"), 1) << "the group goes on once";
  EXPECT_EQ(Count(status, "10 S=0 @-1"), 1) << "and off once, after both";
}

// Without the instrument's registers the stale report would be followed by the old state again.
TEST_F(BusGroupSimTest, SwitchesAndSettingsReachTheInstrumentWhoseReportsThenAgree) {
  SimLine line("[" + Fluorometer(1) + "]", "one.json");
  ASSERT_TRUE(line.Open());
  cBusTov* tov = Create(1);
  ASSERT_TRUE(tov);
  // Past the start-up, whose settings reply sets AI by itself.
  ASSERT_TRUE(Run(line, [&] { return tov->OnlineValid() && Count(Sent(line, 1), "O") >= 3; }));
  recorder->Run([&] {
    tov->SetSwitchSetting("M", 1);
    tov->SetSwitchSetting("A", 1);
    tov->SetSwitchSetting("EPAR", 1);
    tov->SetSwitchSetting("FOM", 1);
    tov->SetVariable("AI", 7, false, true);
    tov->SetVariable("LO", -20, false, true);
  });
  size_t polls = Count(Sent(line, 1), "O");
  ASSERT_TRUE(Run(line, [&] { return Count(Sent(line, 1), "O") >= int(polls) + 3; })) << "three more reports";
  for (const char* name : {"M", "A", "EPAR", "FOM"}) EXPECT_EQ(tov->SettingValue(name), 1) << name;
  std::vector<std::string> sent = Sent(line, 1);
  for (const char* command : {"Fff00ff02", "Fff02ff00", "H5dfd00", "H5dff10", "C5507", "I0effec"})
    EXPECT_TRUE(Has(sent, command)) << command;
  // The switches' flag word and state byte C, then the settings' byte and word registers, as the
  // instrument now holds them.
  std::vector<std::string> states = line.States(1);
  std::vector<std::string> expected = {"flag=0002", "flag=0202", "r5d=00", "r5d=10", "r55=07", "w0e=ffec"};
  ASSERT_GE(states.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(states.end() - expected.size(), states.end()), expected);

  recorder->Clear();
  recorder->Run([&] { tov->SetSwitchSetting("LC", 1); });
  ASSERT_TRUE(Run(line, [&] { return tov->SettingValue("LC") == 0; })) << "the curve ends on the instrument";
  EXPECT_TRUE(Has(Sent(line, 1), "B03"));
  states = line.States(1);
  ASSERT_GE(states.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(states.end() - 2, states.end()), (std::vector<std::string>{"mode=3", "mode=0"}))
      << "the instrument ran the curve's program and ended it";
  std::vector<std::string> status = recorder->Lines({ch_Status});
  EXPECT_TRUE(Has(status, "10 LC=1 @-1") && Has(status, "10 LC=0 @-1")) << "the group curve starts and ends";
}

TEST_F(BusGroupSimTest, ProbeFindsAnInstrumentAtAFreeAddress) {
  const std::string code = DeviceTypeCode(kModel).utf8_string();
  SimLine line("[" + Fluorometer(2) + ", " + Fluorometer(5, code) + "]", "probe.json");
  ASSERT_TRUE(line.Open());
  ASSERT_TRUE(Create(2));
  // The cycle begins after address 1 and reaches it again after 32, with a look-for job framed as "01V31".
  auto askedOne = [&] {
    return std::find(line.Requests().begin(), line.Requests().end(), "01V31\r") != line.Requests().end();
  };
  ASSERT_TRUE(Run(
      line, [&] { return collection->FindDevice(5) && askedOne(); }, 60000))
      << "a full cycle";
  EXPECT_FALSE(Has(Sent(line, 2), "V")) << "a real device's address is not probed";
  EXPECT_EQ(Count(Sent(line, 5), "V"), 1) << "once found, address 5 is a real device's";
  for (int free : {3, 4, 6, 32}) EXPECT_EQ(Count(Sent(line, free), "V"), 1) << "address " << free;
  cDevice* found = collection->FindDevice(5);
  EXPECT_EQ(found->ModelNumber(), kModel);
  EXPECT_EQ(found->FirmwareVersion(), kFirmware);
  EXPECT_FALSE(found->IsVirtual());
  EXPECT_EQ(found->PortIndex(), 0);
}

TEST_F(BusGroupSimTest, PassThroughToTheDeviceAndToAnotherAddress) {
  const std::string code = DeviceTypeCode(kModel).utf8_string();
  SimLine line("[" + Fluorometer(2, code) + ", " + Fluorometer(5, code) + "]", "batch.json");
  ASSERT_TRUE(line.Open());
  cBusTov* tov = Create(2);
  ASSERT_TRUE(tov);
  ASSERT_TRUE(Run(line, [&] { return tov->OnlineValid(); }));
  recorder->Clear();
  auto batch = [&](const char* text) {
    recorder->Post(std::make_unique<cSourcedCommand>(ch_Unknown, text, eCommandLineSource::Batch));
  };
  auto replies = [&] {
    std::vector<std::string> lines;
    for (const std::string& l : recorder->Lines({ch_Unknown}))
      if (l.starts_with("0 ReceivedBatchBusComJobResponse(")) lines.push_back(l);
    return lines;
  };
  const std::string answer = "V" + code + "46";
  batch("BatchSendBusComJob(#2)(7)=V");
  batch("BatchSendSecondaryBusComJob(#2)(#5)(8)=V");
  batch("BatchSendSecondaryBusComJob(#2)(#9)(9)=V");  // no instrument there
  batch("BatchSendBusComJob(#2)(10)=Qunknown");       // not answered
  batch("BatchSendSecondaryBusComJob(#2)(#5)(11)=T");
  ASSERT_TRUE(Run(
      line, [&] { return tov->BatchRequestIds().empty(); }, 60000))
      << "every job ended";
  std::vector<std::string> got = replies();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], "0 ReceivedBatchBusComJobResponse(7)=" + answer);
  EXPECT_EQ(got[1], "0 ReceivedBatchBusComJobResponse(8)=" + answer) << "answered from address 5";
  EXPECT_TRUE(got[2].starts_with("0 ReceivedBatchBusComJobResponse(11)=T")) << got[2];
  EXPECT_FALSE(tov->IsVirtual()) << "failed pass-through jobs leave the device alone";
  EXPECT_FALSE(Has(recorder->Lines({ch_ChannelList}), "1 VirtualizeChannel #2"));
  EXPECT_TRUE(Has(Sent(line, 9), "V"));
  size_t polls = Count(Sent(line, 2), "O");
  ASSERT_TRUE(Run(line, [&] { return Count(Sent(line, 2), "O") > int(polls); })) << "polling goes on";
}

// A data set loaded while a pulse runs (an autosave recovered during a measurement): the pulse was counted
// before the load, and its record, which comes after, takes the number after the largest loaded one, as the
// next pulse takes the one after that.
TEST_F(BusGroupSimTest, APulseRunningAcrossALoadTakesANumberBeyondTheLoadedOnes) {
  SimLine line("[" + Fluorometer(1) + "]", "one.json");
  ASSERT_TRUE(line.Open());
  PulseRecords pulses;
  cBusTov* tov = Create(1);
  ASSERT_TRUE(tov);
  ASSERT_TRUE(Run(line, [&] { return tov->OnlineValid(); }));
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1));
  ASSERT_TRUE(Run(line, [&] { return tov->SettingValue("S") == 1; })) << "the pulse runs and is counted";
  ASSERT_EQ(collection->MeasureCount(), 1);
  recorder->Post(MeasureNumberAnnouncement(13));
  ASSERT_TRUE(Run(line, [&] { return pulses.numbers.size() == 1 && tov->SettingValue("S") == 0; }));
  recorder->Post(std::make_unique<cVarCommand>(ch_Status, "S", 1, -1));
  ASSERT_TRUE(Run(line, [&] { return pulses.numbers.size() == 2 && tov->SettingValue("S") == 0; }));
  EXPECT_EQ(pulses.numbers, (std::vector<int>{14, 15}));
}

}  // namespace group_sim_test
}  // namespace qvtest

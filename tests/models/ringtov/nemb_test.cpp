// cNembTov and its colour variants: the ring size by firmware, names and model number, the "PM" switch and its
// one-shot echo, the register commands of the switches and settings, the settings reply, the depth of the
// pulse result and the status item, and "cPMI".
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/models/ringtov/ringfixture.h"

namespace qvtest {
namespace nemb_test {

// A status reply body: the bus fluorometer's item with state bytes B and C, then depth, "cPMI" and register 12.
std::string NembStatus(int b, int c, const std::string& depth = "fe0c", int pmi = 0x2a, int r12 = 0) {
  StatusFields f;
  f.b = b;
  f.c = c;
  // The order is fixed because the reply is read by position. The default depth fe0c is a signed
  // 16-bit word, 65036 - 65536 = -500, and the default 0x2a is read as cPMI 42.
  return StatusItem(f) + depth + ByteToHexRaw(pmi) + ByteToHexRaw(r12);
}

class NembTest : public RingFixture {};

TEST_F(NembTest, RingSizeNamesAndNumbers) {
  struct Row {
    int type;
    int firmware;
    const char* name;
    int ring;
  };
  // The firmwares 64 and 65 lie on either side of the change from 4096 to 16384 records. The
  // colour variants follow the same rule under their own names.
  const Row rows[] = {{kNembType, 64, "Fenro-TOV", 4096},
                      {kNembType, 65, "Fenro-TOV", 16384},
                      {kNembRedType, 70, "Glenmoor-Red", 16384},
                      {kNembBlueType, 64, "Glenmoor-Blue", 4096}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared before Build and not after it, since this test examines what the device sends and
    // posts while it is being built.
    port.Clear();
    recorder->Clear();
    cRingTov* device = Build(row.type, row.firmware, false, true);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ModelName(), row.name);
    EXPECT_EQ(device->ModelNumber(), 6);
    EXPECT_EQ(device->RingSize(), row.ring);
    // The ring size has to be the first memory post of the new device.
    EXPECT_EQ(recorder->Lines({ch_MemDev}).front(), "17 RingBufferSize=" + std::to_string(row.ring) + " @2");
    const std::vector<std::string> jobs = Jobs();
    EXPECT_EQ(std::count(jobs.begin(), jobs.end(), "ML id=1"), 2) << "the list's and the constructor's";
    EXPECT_EQ(device->GetValueIds(), (std::vector<int>{vt_cFt, vt_cPar, vt_cTemp, vt_cUbat, vt_cPMI, vt_cDepth}));
    // ExtraSatValues gives its values in this same order: depth, battery, gain.
    EXPECT_EQ(device->ExtraSatIds(), (std::vector<int>{vt_Depth, vt_cUbat, vt_PmGain}));
    for (const char* name : {"PM", "PUMP", "D", "FR", "FOM"}) EXPECT_GE(device->IndexOfSetting(name), 0) << name;
    EXPECT_FALSE(device->GCapable());
    EXPECT_TRUE(device->HasMemory());
    EXPECT_TRUE(device->CanDriveClock());
    EXPECT_EQ(device->MemoryKind(), 1);
  }
  struct Other {
    int type;
    const char* name;
    int modelNumber;
  };
  for (const Other& other : {Other{kWoldeType, "WOLDE-TOV", 5}, Other{kOldTarvikType, "TARVIK-TOV", 18}}) {
    cRingTov* device = Build(other.type, 70);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->ModelName(), other.name);
    EXPECT_EQ(device->ModelNumber(), other.modelNumber);
    // Only firmware 70 is built here. At firmware 64 the memory table expects RingBufferSize=16384
    // from cWoldeTov.
    EXPECT_EQ(device->RingSize(), 16384) << "at every firmware";
    EXPECT_EQ(device->MemoryKind(), 1);
    EXPECT_TRUE(device->HasMemory()) << other.name;
    EXPECT_TRUE(device->CanDriveClock()) << other.name;
    EXPECT_TRUE(device->GCapable()) << other.name;
  }
}

TEST_F(NembTest, SwitchesAndSettingsBecomeRegisterCommands) {
  cRingTov* device = Build(kNembType, 70);
  ASSERT_NE(device, nullptr);
  struct Row {
    const char* name;
    int value;
    // True sends the row through SetNumericSetting, false through SetSwitchSetting.
    bool variable;
    std::vector<std::string> jobs;
  };
  // The rows share one device, so their order counts: the second PM 1 sends nothing because PM is
  // already on. The switch commands end in two bytes: ff40 turns PM on and bf00 turns it off, so
  // bit 0x40 is set in the second byte or missing from the first. DEPTHG is sent halved, 500 as fa
  // (250), and DEPTHO as a signed word, -300 as fed4. Both spellings of PumpDelay reach the same
  // register, and NO_VALUE sends nothing.
  const Row rows[] = {
      {"PM", 1, false, {"H5dff40 id=-1"}},
      {"PM", 1, false, {}},
      {"PM", 0, false, {"H5dbf00 id=-1"}},
      {"D", 1, false, {"H12ff01 id=-1"}},
      {"D", 0, false, {"H12fe00 id=-1"}},
      {"DEPTHG", 500, true, {"C13fa tag=C13 id=-1"}},
      {"DEPTHO", -300, true, {"I45fed4 tag=I45 id=-1"}},
      {"PMG", 30, true, {"C711e tag=C71 id=-1"}},
      {"TRS", 254, true, {"C6afe tag=C6a id=-1"}},
      {"PumpDelay", 5, true, {"C1105 tag=C11 id=-1"}},
      {"PUMPDELAY", 6, true, {"C1106 tag=C11 id=-1"}},
      {"TRS", NO_VALUE, true, {}},
  };
  for (const Row& row : rows) {
    // Only the jobs are cleared between rows; the device keeps the switch states of the rows
    // before.
    port.Clear();
    recorder->Run([&] {
      if (row.variable)
        device->SetNumericSetting(row.name, row.value);
      else
        device->SetSwitchSetting(row.name, row.value);
    });
    EXPECT_EQ(Jobs(), row.jobs) << row.name << " " << row.value;
  }
}

TEST_F(NembTest, PmEchoOnceThenTheStatusReplyHolds) {
  cRingTov* device = Build(kNembType, 70);
  ASSERT_NE(device, nullptr);
  recorder->Run([&] { device->SetSwitchSetting("PM", 1); });
  // The new state is posted at once, before the instrument has replied.
  EXPECT_EQ(recorder->Lines({ch_Status}), (std::vector<std::string>{"10 PM=1 @2"}));
  // This status shows PM as off. The first such reply after the switch is passed over for PM, and
  // the second one is believed.
  Reply(*device, NembStatus(0, 0x02));
  EXPECT_EQ(device->SettingValue("PM"), 1) << "the instrument's next cycle still shows the old state";
  Reply(*device, NembStatus(0, 0x02));
  EXPECT_EQ(device->SettingValue("PM"), 0) << "the echo is dropped once";
  // Cleared so that the counts below see the posts of the next reply alone.
  recorder->Clear();
  // The last byte is register 12, whose bit 0x01 is the one that H12ff01 sets for D. PM is taken
  // from this reply at once because the echo has been used up.
  Reply(*device, NembStatus(0x40, 0x42, "fe0c", 0x2a, 0x01));
  EXPECT_EQ(device->SettingValue("PM"), 1);
  EXPECT_EQ(device->SettingValue("D"), 1);
  EXPECT_EQ(device->SettingValue("PUMP"), 1);
  const std::vector<std::string> status = recorder->Lines({ch_Status});
  for (const char* line : {"10 PM=1 @2", "10 D=1 @2", "10 PUMP=1 @2"})
    EXPECT_EQ(std::count(status.begin(), status.end(), line), 1) << line;
}

TEST_F(NembTest, PmiDepthAndSettingsFromTheReplies) {
  cRingTov* device = Build(kNembType, 70);
  ASSERT_NE(device, nullptr);
  Reply(*device, NembStatus(0, 0x02));
  const std::vector<std::string> own = recorder->Lines({ch_ValueVar});
  ASSERT_FALSE(own.empty());
  // The 42 is the byte 0x2a of the reply. The post under @2 belongs to the device, and the one
  // under @-1 is the global one.
  EXPECT_EQ(own.front(), "12 cPMI=42 @2");
  EXPECT_EQ(std::count(own.begin(), own.end(), "12 cPMI=42 @-1"), 0) << "not globally while not current";
  // A request with the device's own address makes it the current one, after which the same reply
  // must also give the global value.
  cCurrentChannelCommand request(ch_CCRequest, kTovAddress);
  device->OnCurrentChannelCommand(&request);
  recorder->Clear();
  Reply(*device, NembStatus(0, 0x02));
  const std::vector<std::string> values = recorder->Lines({ch_ValueVar});
  EXPECT_EQ(std::count(values.begin(), values.end(), "12 cPMI=42 @-1"), 1) << "also globally when current";

  std::string settings = "S" + std::string(92, '0');
  // The offsets count from 0 with the letter S included, while the position numbers beside them
  // are two higher: offset 55 is position 57. Each replacement is as long as what it replaces, so
  // later fields stay in place.
  settings.replace(55, 4,
                   "ff"
                   "1e");  // 57-58 TRS, 59-60 PMG
  settings.replace(85, 8,
                   "14"
                   "0a"
                   "fed4");  // 87-88 PUMPDELAY, 89-90 DEPTHG, 91-94 DEPTHO
  Reply(*device, settings);
  // The byte ff means that TRS has no value.
  EXPECT_EQ(device->VariableValue("TRS"), NO_VALUE);
  EXPECT_EQ(device->VariableValue("PMG"), 30);
  EXPECT_EQ(device->VariableValue("PUMPDELAY"), 20);
  // The byte 0a is 10 and is read doubled, the reverse of the halving when DEPTHG is sent.
  // PUMPDELAY is taken as it stands, 0x14 as 20.
  EXPECT_EQ(device->VariableValue("DEPTHG"), 20);
  EXPECT_EQ(device->VariableValue("DEPTHO"), -300);

  struct Result {
    std::string depth;
    int value;
  };
  // The word 8000 marks a missing depth and must not come out as the number -32768.
  for (const Result& r : {Result{"fe0c", -500}, Result{"8000", NO_VALUE}}) {
    port.Clear();
    std::string result = "R" + std::string(40, '0');
    // The eight characters fill the string exactly to its end, 33 + 8 = 41, so the depth is the
    // last field of the result.
    result.replace(33, 8,
                   "c8"
                   "05" +
                       r.depth);  // 35-36 battery, 37-38 gain, 39-42 depth
    Reply(*device, result);
    ASSERT_FALSE(Jobs().empty());
    // The limits are read again before anything else is asked.
    EXPECT_EQ(Jobs().front(), "ML id=1");
    EXPECT_EQ(device->ExtraSatValues(), (std::vector<int>{r.value, 200, 5})) << r.depth;
  }

  struct Online {
    std::string item;
    int depth;
  };
  // The depth takes characters 33 to 36 of the item. With 34 characters the word is incomplete and
  // with 20 it is absent; both must give NO_VALUE and not a number made from part of the word.
  for (const Online& o : {Online{std::string(32, '0') + "fe0c", -500}, Online{std::string(32, '0') + "fe", NO_VALUE},
                          Online{std::string(20, '0'), NO_VALUE}}) {
    // Emptied for each item because the call adds to the list. One entry is expected even without
    // a depth, so the place of the value in the list is kept.
    device->ExtraOnlineValues().clear();
    device->AddModelOnlineValues(o.item);
    EXPECT_EQ(device->ExtraOnlineValues(), (std::vector<int>{o.depth})) << o.item.size();
  }
}

}  // namespace nemb_test
}  // namespace qvtest

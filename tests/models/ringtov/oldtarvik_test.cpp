// cOldTarvikTov: the air-sensor calibrations as commands and from the settings reply, the air values of the
// pulse result and the status item, and the curve marks that a download writes from the records' status bytes.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/satmeasure.h"
#include "data/sync.h"
#include "tests/data/testzone.h"
#include "tests/models/ringtov/ringfixture.h"

namespace qvtest {
namespace oldtarvik_test {

// Drives a cOldTarvikTov through the fake port and checks what comes out: register jobs for
// settings, variable values for a settings reply, extra values for a pulse result or a status
// item, and data records for a memory download. Make hands out a device that the fixture owns, so
// a second call within a test replaces the first device. The port keeps its jobs, so it has to be
// emptied before a step whose jobs are compared.
class OldTarvikTest : public RingFixture {
 protected:
  // The cast gives null when Build fails or makes another model, so the tests assert the pointer
  // before using it.
  cOldTarvikTov* Make(int firmware = 71, bool isVirtual = false) {
    return dynamic_cast<cOldTarvikTov*>(Build(kOldTarvikType, firmware, isVirtual));
  }
};

TEST_F(OldTarvikTest, CalibrationsBecomeRegisterCommands) {
  struct Row {
    const char* name;
    int value;
    std::vector<std::string> jobs;
  };
  // ASTG and ASHG travel halved in one byte, so 254 goes out as 7f and 3 as 01. ASTO and ASHO go
  // out as 16 bits in two's complement, so -1 becomes ffff. NO_VALUE and an unknown name queue no
  // job.
  const Row rows[] = {
      {"ASTG", 254, {"C007f tag=C00 id=-1"}},
      {"ASTG", 500, {"C00fa tag=C00 id=-1"}},
      {"ASTO", -1, {"I40ffff tag=I40 id=-1"}},
      {"ASHO", 300, {"I41012c tag=I41 id=-1"}},
      {"ASHG", 3, {"C0101 tag=C01 id=-1"}},
      {"ASHG", NO_VALUE, {}},
      {"UNDEFINED", 3, {}},
  };
  cOldTarvikTov* device = Make();
  ASSERT_NE(device, nullptr);
  for (const Row& row : rows) {
    port.Clear();
    recorder->Run([&] { device->SetNumericSetting(row.name, row.value); });
    EXPECT_EQ(Jobs(), row.jobs) << row.name << " " << row.value;
  }
  // Build empties the port after the start-up, so a job found below could only come from the
  // setting.
  cOldTarvikTov* lost = Make(71, true);
  ASSERT_NE(lost, nullptr);
  recorder->Run([&] { lost->SetNumericSetting("ASTG", 254); });
  EXPECT_TRUE(Jobs().empty()) << "a virtual device sends nothing";
}

TEST_F(OldTarvikTest, SettingsResultAndOnlineFields) {
  cOldTarvikTov* device = Make();
  ASSERT_NE(device, nullptr);
  std::string settings = "S" + std::string(84, '0');
  // Each offset into the body is two below the character number in the comments. ff is 255,
  // doubled to 510; fed4 is -300 as a signed 16-bit number; 0a is 10, doubled to 20; 012c is 300.
  settings.replace(73, 12,
                   "ff"
                   "fed4"
                   "0a"
                   "012c");  // reply characters 75-86
  Reply(*device, settings);
  EXPECT_EQ(device->VariableValue("ASTG"), 500) << "510 clamped";
  EXPECT_EQ(device->VariableValue("ASTO"), -300);
  EXPECT_EQ(device->VariableValue("ASHG"), 20);
  EXPECT_EQ(device->VariableValue("ASHO"), 300);
  EXPECT_TRUE(Jobs().empty() || Jobs().front().rfind("C0", 0) != 0) << "read values are not written back";
  // This body ends at offset 77, inside the ASTO field at 75-78 and before ASHO at 81-84, so the
  // 300 read earlier has to stay.
  Reply(*device, "S" + std::string(76, '0') + "3");
  EXPECT_EQ(device->VariableValue("ASHO"), 300) << "a reply cut short leaves what it does not hold";

  port.Clear();
  std::string result = "R" + std::string(50, '0');
  result.replace(33, 2, "c8");    // 35-36 battery
  result.replace(43, 4, "00e1");  // 45-48 air temperature
  result.replace(47, 4, "8000");  // 49-52 air humidity
  Reply(*device, result);
  ASSERT_FALSE(Jobs().empty());
  EXPECT_EQ(Jobs().front(), "ML id=1");
  EXPECT_EQ(device->ExtraSatIds(), (std::vector<int>{vt_AirHum, vt_AirTemp, vt_cUbat}));
  // The values follow the order of the ids: 8000 in the humidity field becomes NO_VALUE, 00e1 is
  // 225 and c8 is 200.
  EXPECT_EQ(device->ExtraSatValues(), (std::vector<int>{NO_VALUE, 225, 200}));

  struct Online {
    std::string item;
    std::vector<int> appended;
  };
  // Humidity is appended first although it stands later in the item, at offsets 42-45 against
  // 38-41 for temperature. The second item holds two of the four humidity digits, which gives
  // NO_VALUE and not 2.
  const Online online[] = {
      {std::string(38, '0') + "00e1"
                              "0258",
       {600, 225}},
      {std::string(38, '0') + "00e1"
                              "02",
       {NO_VALUE, 225}},
      {std::string(20, '0'), {NO_VALUE, NO_VALUE}},
  };
  for (const Online& o : online) {
    // AddModelOnlineValues appends to the list, so values of the previous item would otherwise
    // remain in front.
    device->ExtraOnlineValues().clear();
    device->AddModelOnlineValues(o.item);
    EXPECT_EQ(device->ExtraOnlineValues(), o.appended) << o.item.size();
  }
  EXPECT_EQ(device->GetValueIds(), (std::vector<int>{vt_cFt, vt_cPar, vt_cTemp, vt_cUbat, vt_cAirHum, vt_cAirTemp}));
}

TEST_F(OldTarvikTest, ADownloadMarksCurveStartEndAndRecovery) {
  // In UTC the clock reading of 1000000 s is also the instant, 1000000000 ms.
  datatest::cZone zone("UTC");
  cOldTarvikTov* device = Make();
  ASSERT_NE(device, nullptr);
  // The low three bits give the curve, 3 for a light curve and 5 for an induction curve. 0x83 also
  // has bit 7 and gets a start mark; 0x45 has bit 6 and gets the recovery mark. The change from 3
  // to 5 ends the light curve, but the second record, without bit 7, starts nothing. The last
  // curve is closed by the end of the download.
  const int statuses[] = {0x83, 0x05, 0x45, 0x05};
  std::string records;
  for (int k = 0; k < 4; ++k) {
    RecordFields f;
    f.time = 1000000 + 60 * k;
    f.status = statuses[k];
    records += TarvikRecord(f);
  }
  PostList("MemDownload", {0, 3});
  Reply(*device, "MR0000" + records);
  const int64_t t0 = 1000000000;
  const int64_t step = 60000;
  struct Expected {
    int kind;  // -1 for the pulse record
    int64_t time;
    const char* description;
  };
  // A mark lies 1 ms before or after its pulse record, so sorting by time keeps it on the right
  // side.
  const Expected expected[] = {
      {kSyncLightCurveStart, t0 - 1, "Light Curve start"},
      {-1, t0, ""},
      {kSyncLightCurveEnd, t0 + 1, "Light Curve end"},
      {-1, t0 + step, ""},
      {kSyncRecoveryStart, t0 + 2 * step - 1, "Recovery start"},
      {-1, t0 + 2 * step, ""},
      {-1, t0 + 3 * step, ""},
      {kSyncInductionCurveEnd, t0 + 3 * step + 1, "Induction Curve end"},
  };
  ASSERT_EQ(data.records.size(), std::size(expected));
  for (size_t k = 0; k < std::size(expected); ++k) {
    SCOPED_TRACE(k);
    const auto* record = dynamic_cast<const cRecord*>(data.records[k].get());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTime(), expected[k].time);
    if (expected[k].kind < 0) {
      EXPECT_NE(dynamic_cast<const cSatMeasure*>(record), nullptr);
      continue;
    }
    const auto* sync = dynamic_cast<const cSync*>(record);
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->GetTypeCode(), expected[k].kind);
    EXPECT_EQ(sync->GetDescription(), expected[k].description);
    EXPECT_TRUE(sync->GetText().empty());
  }
  EXPECT_EQ(device->PreviousRecordKind(), 1) << "the end of the download starts over";
  const std::vector<std::string> posts = MemoryPosts();
  // The index below subtracts from an unsigned size, which would wrap around with fewer than three
  // posts.
  ASSERT_GE(posts.size(), 3u);
  EXPECT_EQ(posts[posts.size() - 3], "16 DownloadFinished=1 @2");
}

}  // namespace oldtarvik_test
}  // namespace qvtest

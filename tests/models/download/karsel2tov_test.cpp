// The depth model: the offset "DEPTHO" to "Id2", "DEPTHOZ" with the clamped sum sent once, the depth of the
// status reply (none for "8000"), the offset from the settings reply, the depth of a result, the value ids
// and the firmware gate of its factory row.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "data/satmeasure.h"
#include "tests/models/bus2/vell2fixture.h"
#include "tests/models/download/downloadfixture.h"

namespace qvtest {
namespace karsel2tov_test {

class DepthModel : public DownloadFixture {
 public:
  cKarsel2Tov& Make() {
    auto* device = dynamic_cast<cKarsel2Tov*>(Build(27));
    EXPECT_NE(device, nullptr);
    return *device;
  }
  // Keeps only the offset commands, so other jobs of the device don't disturb the comparison.
  std::vector<std::string> Id2() const {
    std::vector<std::string> sent;
    for (const std::string& text : Sent())
      if (text.starts_with("Id2")) sent.push_back(text);
    return sent;
  }
  // Puts the four digits of the depth at position 59 of an "O" reply; they are read as signed, so
  // "ff06" is -250.
  void Status(cDevice& device, const std::string& depth) {
    Answer(device, Body("O", 64, {{59, depth}}), busIdDecoded);
  }
};

TEST_F(DepthModel, OffsetAndZeroingSendTheClampedValueOnce) {
  struct Row {
    const char* name;
    int offset;
    const char* depth;  // of the status reply; null: none came
    int stored;
    std::vector<std::string> sent;
  };
  // The new offset is the old one plus the depth, kept within 0 to 3000: 125 + 40 = 165 is 00a5,
  // 100 - 250 gives 0, and 2900 + 300 gives 3000, which is 0bb8. Without a depth the offset stays
  // as it was and nothing is sent.
  const Row rows[] = {
      {"the offset sum", 125, "0028", 165, {"Id200a5"}},
      {"below 0 is 0", 100, "ff06", 0, {"Id20000"}},
      {"above the range is its end", 2900, "012c", 3000, {"Id20bb8"}},
      {"no depth yet: refused", 125, nullptr, 125, {}},
      {"a depth of no value: refused", 125, "8000", 125, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    cKarsel2Tov& device = Make();
    recorder->Run([&] { device.SetVariable("DEPTHO", row.offset, true, true); });
    if (row.depth) Status(device, row.depth);
    // Setting the offset sends an "Id2" of its own, so it has to be cleared before the zeroing for
    // the count below to hold.
    Clear();
    Post(std::make_unique<cCommand>(ch_Unknown, "DEPTHOZ"));
    EXPECT_EQ(device.VariableValue("DEPTHO"), row.stored);
    EXPECT_EQ(Id2(), row.sent);
    collection = std::make_unique<TestCollection>();
  }
}

TEST_F(DepthModel, OffsetSettingToId2) {
  cKarsel2Tov& device = Make();
  // Both ends of the range are accepted and sent, 0 included.
  for (int value : {3000, 0}) recorder->Run([&] { device.SetVariable("DEPTHO", value, true, true); });
  EXPECT_EQ(Id2(), (std::vector<std::string>{"Id20bb8", "Id20000"}));
  ASSERT_FALSE(port.Jobs().empty());
  EXPECT_EQ(port.Jobs()[0].tag.substr(2), "Id2");
}

TEST_F(DepthModel, RepliesCarryTheDepth) {
  cKarsel2Tov& device = Make();
  // fff6 is -10 as a signed number. The depth is in tenths, so the posted text shows - 1.0.
  Status(device, "fff6");
  EXPECT_EQ(device.DepthReading(), -10);
  const std::vector<std::string> values = Lines({ch_ValueVar});
  EXPECT_TRUE(std::any_of(values.begin(), values.end(),
                          [](const std::string& l) { return l.starts_with("12 cDepth=- 1.0 @2"); }))
      << "posted for the device";
  // A reply without a depth clears the earlier reading; the -10 must not remain.
  Status(device, "8000");
  EXPECT_EQ(device.DepthReading(), NO_VALUE);
  Answer(device, Body("SE", 46, {}), busIdDecoded);
  // 04b0 is 1200. The "SE" reply further down has 0100 at the same position, which would give 256
  // if it were read as the offset.
  Answer(device, Body("S", 152, {{147, "04b0"}}), busIdDecoded);
  EXPECT_EQ(device.VariableValue("DEPTHO"), 1200);
  Answer(device, Body("SE", 160, {{147, "0100"}}), busIdDecoded);
  EXPECT_EQ(device.VariableValue("DEPTHO"), 1200) << "the extended settings reply leaves it";
  Answer(device, Body("R", 64, {{39, "0123"}}), busIdDecoded);
  const std::vector<int>& ids = device.ExtraSatIds();
  // Ids and values are two lists with the same order, so the place of vt_Depth in the first gives
  // its value in the second. The check on the index guards against an id that wasn't found.
  const auto at = std::find(ids.begin(), ids.end(), vt_Depth) - ids.begin();
  ASSERT_LT(size_t(at), ids.size());
  EXPECT_EQ(device.ExtraSatValues()[size_t(at)], 0x123);
}

TEST_F(DepthModel, ValueIdsEndWithTheLiveDepthOnce) {
  cKarsel2Tov& device = Make();
  const std::vector<int> ids = device.GetValueIds();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.back(), vt_cDepth);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), vt_cDepth), 1);
}

TEST_F(DepthModel, FactoryRefusesOldFirmwareLive) {
  // 135 is the first firmware accepted. Build passes 0x90, which is 144, so the other tests are
  // above this limit.
  for (int firmware : {134, 135}) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(kStorePort, 3, 27, firmware, false, "", 0); });
    EXPECT_EQ(device != nullptr, firmware == 135) << firmware;
    collection = std::make_unique<TestCollection>();
  }
  EXPECT_NE(Build(27, true), nullptr) << "a virtual one is always made";
}

}  // namespace karsel2tov_test
}  // namespace qvtest

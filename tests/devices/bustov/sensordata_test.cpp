// The sensor-data item "KO" of the status reply: each block type with the values it posts, the records it
// delivers and the result fetches it queues.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace sensordata_test {

// Feeds hex text to DecodeSensorDataItem and compares what the fixture caught: value lines in the
// recorder, measurement records in data, queued bus jobs and attached sensors. Small helpers build
// both the hex input and the expected lines, so results are compared as plain text. The table test
// gives each item a device from its own Make() call. The second test keeps one device throughout,
// because the ROP status and the measuring flag depend on what was posted or decoded before.
class BusSensorDataTest : public BusTovFixture {};

// The recorder's line of a value variable, as the device would post it.
std::string ValueLine(int type, int value, int device = kTovAddress) {
  // The name, channel and text are taken from a real cVarCommand instead of being spelled out, so
  // a row needs only the type number and the value.
  cVarCommand c(false, type, value, device);
  return RecordedCommand{c.channel, c.kind, c.name, c.text, c.value, c.device}.Line();
}

std::string Words(std::initializer_list<int> words) {
  std::string hex;
  for (int w : words) hex += WordToHexRaw(w);
  return hex;
}

// A porometer block: flags, ready bit, then the values at their places (flow in, flow out as given).
std::string PorometerBlock(int flowIn, int flowOut, bool ready) {
  std::string data = "05" + std::string(ready ? "01" : "00") + LongToHexRaw(1000) + Words({20, flowIn, flowOut}) +
                     "0000" + LongToHexRaw(30) + Words({40, 50}) + "0000" + LongToHexRaw(60) + LongToHexRaw(70) +
                     "00000000" + Words({80});
  // The length byte counts hex characters, not bytes: "1004" is followed by the four characters of
  // one word. It holds at most 255.
  return "30" + ByteToHexRaw(int(data.size())) + data;
}

struct BlockCase {
  const char* name;
  std::string item;
  // Compared as a whole vector, so the order of posting matters as well as the values.
  std::vector<std::string> values;  // channel 12, for the device number
  size_t records;
  std::vector<std::string> jobs;
  int kind;  // the sensor kind attached, 0 for none
};

TEST_F(BusSensorDataTest, BlocksAsATable) {
  // Words are signed and only 8000 itself means no value: 805a is 32858 - 65536 = -32678. A length
  // larger than the remaining text is tolerated, while an unknown type stops the decoding, so the
  // f010 block after 9904abcd posts nothing.
  const BlockCase cases[] = {
      {"pH without value", "10048000", {ValueLine(66, NO_VALUE)}, 0, {}, 6},
      {"pyro pH always records", "6104002a", {ValueLine(66, 42)}, 1, {}, 2},
      {"optical density records only with ROP",
       "110c" + Words({0xfffe, 0x8000, 16}),
       {ValueLine(71, -2), ValueLine(72, NO_VALUE), ValueLine(73, 16)},
       0,
       {},
       5},
      {"photomultiplier", "21040011", {ValueLine(199, 17)}, 0, {}, 8},
      {"auxiliary inputs, 8000 is no value",
       "f010" + Words({0x8000, 0x805a, 1, 2}),
       {ValueLine(117, NO_VALUE), ValueLine(118, -32678), ValueLine(119, 1), ValueLine(120, 2)},
       0,
       {},
       10},
      {"an unknown second block ends the item",
       "10040001" + std::string("9904abcd") + "f010" + Words({1, 2, 3, 4}),
       {ValueLine(66, 1)},
       0,
       {},
       6},
      {"the 0x80 block is skipped", "8004abcd10040003", {ValueLine(66, 3)}, 0, {}, 6},
      {"a block declared longer than the item reads what is there", "10080003", {ValueLine(66, 3)}, 0, {}, 6},
      {"porometer without flow in",
       PorometerBlock(0, 10, false),
       {ValueLine(96, 20), ValueLine(98, 1000), ValueLine(100, 0), ValueLine(101, 10), ValueLine(102, NO_VALUE),
        ValueLine(93, 30), ValueLine(94, 40), ValueLine(95, 50), ValueLine(99, 60), ValueLine(92, 70),
        ValueLine(97, 80)},
       0,
       {},
       11},
      {"porometer result ready",
       PorometerBlock(100, 150, true),
       {ValueLine(96, 20), ValueLine(98, 1000), ValueLine(100, 100), ValueLine(101, 150), ValueLine(102, 100),
        ValueLine(93, 30), ValueLine(94, 40), ValueLine(95, 50), ValueLine(99, 60), ValueLine(92, 70),
        ValueLine(97, 80)},
       0,
       {"KF003000fffe0000 id=-1", "XP id=1"},
       11},
      {"spectrum ready", "500203", {}, 0, {"Ha1fd00 id=-1", "XS id=1"}, 0},
      {"algae result ready",
       "2318" + std::string("0780") + Words({1, 2, 0x8000, 4, 5}),
       {},
       0,
       {"KF002300ff7f0000 id=-1", "XC id=1"},
       0},
  };
  for (const BlockCase& c : cases) {
    cBusTov& device = Make();
    // The records are emptied by hand before each row because the count below is exact.
    data.records.clear();
    device.DecodeSensorDataItem(c.item);
    EXPECT_EQ(recorder->Lines({ch_ValueVar}), c.values) << c.name;
    EXPECT_EQ(data.records.size(), c.records) << c.name;
    EXPECT_EQ(Jobs(), c.jobs) << c.name;
    // Kind 0 asserts that no sensor at all was attached, which the spectrum and algae rows expect.
    if (c.kind)
      EXPECT_NE(device.Sensors().FindByKind(c.kind), nullptr) << c.name;
    else
      EXPECT_EQ(device.Sensors().Count(), 0) << c.name;
  }
}

TEST_F(BusSensorDataTest, RecordsWithRopAndStatusesAndTheAlgaeList) {
  cBusTov& device = Make();
  device.AddStatusVariable("SPEC_MEASURE", true);
  PostStatus("ROP", 1);
  // Two blocks in one item: with ROP at 1 the optical density block now delivers a record, and 01
  // in the 50 block sets the measuring status.
  device.DecodeSensorDataItem("110c" + Words({1, 2, 3}) + "500201");
  EXPECT_EQ(device.StatusValue("SPEC_MEASURE"), 1);
  ASSERT_EQ(data.records.size(), 1u);
  EXPECT_EQ(data.Measure(0)->GetValue(vt_cOD2), 2);
  device.DecodeSensorDataItem("500203");
  EXPECT_EQ(device.StatusValue("SPEC_MEASURE"), 0) << "both bits: fetched and no longer measuring";
  // The 500203 item queued its fetches, so both logs are emptied before the algae item is checked
  // for queuing none.
  recorder->Clear();
  port.Clear();
  device.DecodeSensorDataItem("2318" + std::string("0300") + Words({1, 2, 0x8000, 4, 5}));
  std::vector<std::string> lists = recorder->Lines({ch_OtherVars});
  ASSERT_EQ(lists.size(), 1u);
  // Only the 18 characters up to the equals sign are compared; the list's content is left open.
  EXPECT_EQ(lists[0].substr(0, 18), "16 AlgaeAnalysisF=");
  EXPECT_TRUE(Jobs().empty()) << "no result flag, no fetch";
}

}  // namespace sensordata_test
}  // namespace qvtest

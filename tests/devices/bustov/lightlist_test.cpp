// The light-list reply "L" of a bus fluorometer: 13 intensities into the device's list, published only for
// the current device and again when the device becomes current; broken entries and short replies.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace lightlist_test {

class BusLightListTest : public BusTovFixture {
 protected:
  std::vector<std::string> LightListPosts() const {
    std::vector<std::string> posts;
    for (const std::string& line : recorder->Lines({ch_OtherVars}))
      if (line.rfind("16 LightList=", 0) == 0) posts.push_back(line);
    return posts;
  }
};

// Four hex digits a value with no separator, as the reply carries them: 5 and 12 give "0005000c".
std::string Entries(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += WordToHexRaw(v);
  return text;
}

// The ends of the word range are both here: 0xffff must come out as 65535, not as -1.
const std::vector<int> kSteps = {0, 5, 12, 25, 50, 100, 200, 350, 500, 800, 1200, 2000, 0xffff};

TEST_F(BusLightListTest, RepliesAsATable) {
  struct Row {
    const char* name;
    std::string entries;
    std::vector<int> list;
  };
  // In the second row offset 16 is the fifth entry, 50 or "0032"; "0g3z" without g and z leaves
  // "03". In the third, 44 digits keep eleven entries, "7d" is the twelfth and reads 125, and the
  // thirteenth is 0. The checksum that Frame puts behind the body must not fill that gap.
  const Row rows[] = {
      {"13 steps", Entries(kSteps), kSteps},
      {"a digit that is not hex is passed over",
       Entries(kSteps).substr(0, 16) + "0g3z" + Entries(kSteps).substr(20),
       {0, 5, 12, 25, 0x03, 100, 200, 350, 500, 800, 1200, 2000, 0xffff}},
      {"a short reply: the cut entry reads its digits, the missing one 0, never the checksum",
       Entries(kSteps).substr(0, 11 * 4) + "7d",
       {0, 5, 12, 25, 50, 100, 200, 350, 500, 800, 1200, 0x7d, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new device for each row, so that no entry of an earlier list can hide a missing one.
    cBusTov& device = Make();
    // Comes before the answer, since a device that is not current would store the list without
    // posting it.
    HearCurrent(device);
    recorder->Clear();
    Answer("L" + row.entries);
    EXPECT_EQ(device.LightList(), row.list);
    // The post shows decimal numbers with single spaces, so 0x7d is expected as 125.
    std::string text;
    for (int v : row.list) text += (text.empty() ? "" : " ") + std::to_string(v);
    EXPECT_EQ(LightListPosts(), std::vector<std::string>{"16 LightList=" + text + " @-1"});
  }
}

TEST_F(BusLightListTest, NotCurrentKeepsTheListUntilItBecomesCurrent) {
  cBusTov& device = Make();
  Answer("L" + Entries(kSteps));
  EXPECT_EQ(device.LightList(), kSteps);
  EXPECT_TRUE(LightListPosts().empty()) << "a device that is not current posts nothing";
  // No second reply is sent: the post comes from the list stored above.
  HearCurrent(device);
  EXPECT_EQ(LightListPosts(),
            std::vector<std::string>{"16 LightList=0 5 12 25 50 100 200 350 500 800 1200 2000 65535 @-1"});
}

}  // namespace lightlist_test
}  // namespace qvtest

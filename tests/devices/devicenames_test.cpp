// What a variable name is to the collection, and the map of the main settings delivered as comment records
// to the data object.
#include <gtest/gtest.h>

#include "data/data.h"
#include "tests/devices/groupdevices.h"

namespace qvtest {
namespace devicenames_test {

using Lines = std::vector<std::string>;

class NamesTest : public GroupFixture {
 protected:
  // Device 2 with the common "SI", an own "AI", the status "PH" and the group switches.
  void TwoFluorometers() {
    GroupDevice& a = Real(2);
    GroupDevice& b = Real(10);
    for (GroupDevice* d : {&a, &b}) {
      d->Define("SI", 1, 12, 1, d == &a ? 3 : 4, false);
      d->Define("AI", 1, 12, 1, d == &a ? 5 : 6, false);
    }
    a.Define("EF", 10, 100, 1, 37);
    a.Define("TO", -300, 300, 1);  // no value: left out
    a.AddStatusVariable("PH", true);
    Create(7, 1, true);  // virtual: takes no part
    Rebuild();
  }
};

TEST_F(NamesTest, NamesClassifyByWhoHoldsThem) {
  TwoFluorometers();
  struct Row {
    const char* name;
    int device;  // -2: over all devices
    int expected;
  } rows[] = {
      // clang-format off
      {"S", 2, 3},    {"S", 99, 3},  {"S", -2, 3},   {"EF", 2, 1}, {"EF", -2, 1},
      {"SI", 2, 2},   {"si", 2, 0},  {"SI", -2, 2},  {"PH", 2, 4}, {"PH", -2, 4},
      {"PH", 10, 0},  {"SI", 99, 0}, {"SI", 7, 0},   {"XX", 2, 0}, {"XX", -2, 0},
      // clang-format on
  };
  for (const Row& row : rows) {
    int got = row.device == -2 ? collection->ClassifyVariableNameAnyDevice(row.name)
                               : collection->ClassifyVariableName(row.name, row.device);
    EXPECT_EQ(got, row.expected) << row.name << " for " << row.device;
  }
  EXPECT_TRUE(collection->IsReservedName("LCR"));
  EXPECT_FALSE(collection->IsReservedName("lcr"));
  EXPECT_TRUE(collection->AnyDeviceHasVariable("PH"));
  EXPECT_FALSE(collection->AnyDeviceHasVariable("SI"));
}

TEST_F(NamesTest, NoDevicesGiveAnEmptyMapAndOneEmptyComment) {
  EXPECT_EQ(collection->ClassifyVariableNameAnyDevice("SI"), 0);
  EXPECT_TRUE(collection->BuildVariableNameMap().empty());
  recorder->Run([&] { collection->DeliverVariableNames(); });
  EXPECT_EQ(listener->records, Lines{"11 |"});
}

TEST_F(NamesTest, CommentRecordsGoPlainNamesFirstThenOnePerDeviceIntoTheData) {
  TwoFluorometers();
  cData data;
  recorder->Run([&] { collection->DeliverVariableNames(); });
  EXPECT_EQ(listener->records, (Lines{"11 |EF=37; ", "11 |AI(#2)=5; SI(#2)=3; ", "11 |AI(#10)=6; SI(#10)=4; "}));
  Lines stored;
  for (int i = 0; i < data.Entries().GetCount(); ++i)
    if (auto* sync = dynamic_cast<const cSync*>(data.Entries().Item(i)); sync && sync->GetTypeCode() == 11)
      stored.push_back(sync->GetText().utf8_string());
  EXPECT_EQ(stored, (Lines{"EF=37; ", "AI(#2)=5; SI(#2)=3; ", "AI(#10)=6; SI(#10)=4; "}));
}

TEST_F(NamesTest, NoPasswordReachesTheRecordsWhateverTheDeviceHolds) {
  GroupDevice& a = Real(2);
  a.Define("MEA", 0, 9, 1, 3, false);
  a.Define("WIFI_PW", 0, 999999, 1, 271828, false);
  a.Define("UPLOAD_PASSWORD", 0, 999999, 1, 314159);
  Rebuild();
  recorder->Run([&] { collection->DeliverVariableNames(); });
  EXPECT_EQ(listener->records, (Lines{"11 |", "11 |MEA(#2)=3; "}));
}

}  // namespace devicenames_test
}  // namespace qvtest

// Downloads of the ring-memory models on the simulator's pty with the real scheduler: ranges around the ring
// end of 16384 (4096 for firmware 64) and a reply cut short arrive record for record exactly once under their
// ring index, with one progress step each and "DownloadFinished" after the last; an abort from the window,
// "MemClear" and a silenced instrument in the middle each close the window and end the download once.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/winprogress.h"
#include "tests/devices/support/simline.h"
#include "tests/models/ringtov/ringfixture.h"

namespace qvtest {
namespace download_sim_test {

// A progress window that counts its updates and whose abort button the test presses.
class CountingDialog : public cProgressDialog {
 public:
  explicit CountingDialog(bool& pressed) : pressed(pressed) {}
  bool Update(int) override { return !pressed; }

 private:
  bool& pressed;
};

std::string Instrument(int address, const std::string& family, int ring, const std::string& extra = "") {
  return R"([{"name": "ring", "model": "ring_tov", "address": )" + std::to_string(address) + R"(, "family": ")" +
         family + R"(", "ring_size": )" + std::to_string(ring) + extra + "}]";
}

// The factory's ring models on the simulator line's port 0 (the line brings its own scheduler, so the fake
// port of the other tests is not there).
class RingSimTest : public DeviceFixture {
 protected:
  RingSimTest() : window([this](const wxString&, bool) { return std::make_unique<CountingDialog>(pressed); }) {
    ClearModelMakerOverrides();
    RegisterRingModels();
  }
  ~RingSimTest() override {
    for (int type : {kWoldeType, kNembType, kNembBlueType, kNembRedType, kOldTarvikType})
      RegisterModelMaker(type, nullptr);
  }
  void PostList(const char* name, const std::vector<int>& values, int device) {
    recorder->Post(std::make_unique<cVarListCommand>(ch_MemDev, name, values, device));
  }
  void PostValue(const char* name, int value, int device) {
    recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, name, value, device));
  }
  // Each row's device in a collection of its own, so that no device of an earlier row talks to the new line.
  cRingTov* Connect(SimLine& line, int address, int type, int firmware) {
    collection = std::make_unique<TestCollection>();
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, address, type, firmware, false, "", 0); });
    line.Run([] { return false; }, 200);  // the start-up queries
    data.records.clear();
    return dynamic_cast<cRingTov*>(device);
  }
  static int Count(const SimLine& line, const std::string& command) {
    int n = 0;
    for (const std::string& r : line.Requests()) n += r.size() > 5 && r.substr(2, r.size() - 5) == command;
    return n;
  }

  bool pressed = false;
  cWinProgress window;
  DataCatcher data;
};

TEST_F(RingSimTest, RangesAroundTheRingEndArriveOnceEach) {
  struct Row {
    const char* name;
    const char* family;
    int type;
    int firmware;
    int ring;
    int first, last;
    std::string extra;
  };
  const Row rows[] = {
      {"eight around the end", "wolde", kWoldeType, 0x46, 16384, 16380, 3, ""},
      {"from two before the end", "oldtarvik", kOldTarvikType, 71, 16384, 16382, 9, ""},
      {"a ring of 4096 at firmware 64", "nemb", kNembType, 64, 4096, 4094, 5, ""},
      {"replies cut short", "nemb", kNembType, 70, 16384, 16379, 12, R"(, "cut_chars": 40, "cut_count": 2)"},
      {"WOLDE-TOV records of 32", "wolde", kWoldeType, 0x46, 16384, 100, 111, R"(, "record_chars": 32)"},
      {"Fenro-TOV records of 36", "nemb", kNembType, 70, 16384, 100, 111, R"(, "record_chars": 36)"},
      {"records of 36 cut short", "nemb", kNembType, 70, 16384, 16379, 12,
       R"(, "record_chars": 36, "cut_chars": 40, "cut_count": 2)"},
  };
  int address = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ++address;
    SimLine line(Instrument(address, row.family, row.ring, row.extra), "ringtov.json");
    ASSERT_TRUE(line.Open());
    cRingTov* device = Connect(line, address, row.type, row.firmware);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->RingSize(), row.ring);
    RingCollector got;
    PostList("MemDownload", {row.first, row.last}, address);
    EXPECT_TRUE(window.IsOpen());
    ASSERT_TRUE(line.Run([&] { return got.Count("DownloadFinished=1") > 0; }, 3000)) << "no end";
    line.Run([] { return false; }, 30);
    const std::vector<int> expected = RingRange(row.first, row.last, row.ring);
    EXPECT_EQ(Delivered(data, false), expected);
    EXPECT_EQ(Delivered(data, true), expected) << "each record unshifted";
    // The simulator's record times: 0x5f000000 and 60 s per ring index.
    std::vector<int64_t> times, expectedTimes;
    for (const auto& entry : data.records) times.push_back(dynamic_cast<const cRecord&>(*entry).GetTime());
    for (int index : expected) expectedTimes.push_back(RingRecordTime(0x5f000000u + 60u * uint32_t(index)));
    EXPECT_EQ(times, expectedTimes);
    EXPECT_EQ(got.Count("ProgressWindowProgress=1"), int(expected.size()));
    EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
    EXPECT_EQ(got.events.back(), "ProgressWindowClose");
    EXPECT_FALSE(window.IsOpen());
    EXPECT_TRUE(got.warnings.empty()) << testing::PrintToString(got.warnings);
  }
}

TEST_F(RingSimTest, AbortClearAndSilenceEndTheDownloadOnce) {
  struct Row {
    const char* name;
    std::string extra;
    enum { Abort, Clear, Silence } how;
  };
  const Row rows[] = {
      {"the window's abort", "", Row::Abort},
      {"MemClear", "", Row::Clear},
      {"a silenced instrument", R"(, "faults": [{"kind": "silence", "match": "MR0010"}])", Row::Silence},
  };
  int address = 2;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pressed = false;
    ++address;
    SimLine line(Instrument(address, "wolde", 16384, row.extra), "ringtov.json");
    ASSERT_TRUE(line.Open());
    cRingTov* device = Connect(line, address, kWoldeType, 0x46);
    ASSERT_NE(device, nullptr);
    RingCollector got;
    PostList("MemDownload", {0, 159}, address);
    if (row.how != Row::Silence) {
      ASSERT_TRUE(line.Run([&] { return data.records.size() >= 20; }, 2000));
      if (row.how == Row::Abort)
        pressed = true;
      else
        PostValue("MemClear", 1, address);
    }
    line.Run([&] { return got.Count("DownloadFinished=1") > 0 && !window.IsOpen(); }, 3000);
    line.Run([] { return false; }, 60);
    EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
    EXPECT_EQ(got.Count("ProgressWindowClose"), 1);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_FALSE(device->IsMemoryDownloadRunning());
    EXPECT_LT(Delivered(data, false).size(), 160u);
    if (row.how == Row::Clear) {
      EXPECT_EQ(Count(line, "MC"), 1);
      EXPECT_TRUE(device->MemoryBlockText(0).empty()) << "the cache is emptied";
    }
    if (row.how == Row::Silence) {
      EXPECT_TRUE(device->IsVirtual());
    }
  }
}

// A status item that ends inside the depth (33 or 35 characters) gives the depth no value and keeps its device
// polling; one that holds it gives its value.
TEST_F(RingSimTest, StatusItemsEndingInsideTheDepth) {
  for (const int digits : {33, 35, 36}) {
    SCOPED_TRACE(digits);
    SimLine line(Instrument(3, "nemb", 16384, R"(, "status_digits": )" + std::to_string(digits)), "nemb.json");
    ASSERT_TRUE(line.Open());
    cRingTov* tov = Connect(line, 3, kNembType, 70);
    ASSERT_NE(tov, nullptr);
    ASSERT_TRUE(line.RunWithSlowTicks(*recorder, [&] { return Count(line, "O") >= 6; }, 20000))
        << "the status poll goes on";
    EXPECT_FALSE(tov->IsVirtual());
    ASSERT_TRUE(tov->OnlineValid());
    const std::vector<int>& online = tov->ExtraOnlineValues();
    ASSERT_GE(online.size(), 3u);
    EXPECT_EQ(online[2], digits < 36 ? NO_VALUE : -500) << "the depth after PAR and temperature";
    recorder->Run([&] { collection = std::make_unique<TestCollection>(); });
  }
}

}  // namespace download_sim_test
}  // namespace qvtest

// A model 19 behind the simulator's classic fluorometer on a pty, through the real scheduler: the start-up
// order, a switch whose echo the instrument repeats, a pulse whose first result poll goes unanswered, and a
// memory download of a settings record, measures and a light curve into a data object.
#include <algorithm>

#include <gtest/gtest.h>

#include "data/data.h"
#include "data/satmeasure.h"
#include "tests/devices/support/downloadmodels.h"
#include "tests/devices/support/simline.h"
#include "tests/models/classictov/classicfixture.h"
#include "tests/support/failedasserts.h"

namespace qvtest {
namespace classic_sim_test {

std::string Classic(const std::string& extra) {
  return R"([{"name": "classic", "kind": "binary", "model": "classic_fluorometer", )" + extra + "}]";
}

class ClassicOnTheLine : public DeviceFixture {
 protected:
  ClassicOnTheLine() {
    RegisterClassicModels();
    SetModelMakerOverride(19, nullptr);
    data.SetDevices(collection.get());
  }
  // The device on the line once its start-up queries are answered.
  cClassicTov* Make(SimLine& line) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kClassicNumber, 19, 0x10, false, "", 0); });
    auto* classic = dynamic_cast<cClassicTov*>(device);
    if (classic)
      line.Run([&] { return !line.Requests().empty() && line.Requests().back() == "lr\r" && classic->LightList()[0]; },
               20000);
    line.Run([] { return false; }, 50);
    return classic;
  }
  // Runs the line with a slow tick every five scheduler ticks, as the global timer would.
  bool RunWithTicks(SimLine& line, cClassicTov& device, const std::function<bool()>& done, int maxTicks) {
    int ticks = 0;
    return line.Run(
        [&] {
          if (++ticks % 5 == 0) recorder->Run([&] { device.OnSlowTick(); });
          return done();
        },
        maxTicks);
  }
  std::vector<std::string> Tags() const {
    std::vector<std::string> tags;
    for (int i = 0; i < data.Entries().GetCount(); ++i) tags.push_back(data.Entries().Item(i)->GetTypeTag().utf8_string());
    return tags;
  }
  cData data;
};

TEST_F(ClassicOnTheLine, StartsUpTakesASwitchAndAPulseAfterALostReply) {
  SimLine line(Classic(R"("records": 3, "faults": [{"kind": "silence", "match": "&", "count": 1}])"), "classic19.json");
  ASSERT_TRUE(line.Open());
  cClassicTov* device = Make(line);
  ASSERT_NE(device, nullptr);
  ASSERT_GE(line.Requests().size(), 4u);
  EXPECT_EQ(std::vector<std::string>(line.Requests().begin(), line.Requests().begin() + 4),
            (std::vector<std::string>{"qs\r", "ob4000\r", "me\r", "lr\r"}));
  EXPECT_EQ(device->LightList(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130}));
  EXPECT_EQ(device->MemoryRecordCount(), 3);

  recorder->Run([&] { device->SetSwitchSetting("M", 1); });
  line.Run([&] { return line.Requests().back() == "m1\r"; }, 2000);
  line.Run([] { return false; }, 300);
  EXPECT_EQ(std::count(line.Requests().begin(), line.Requests().end(), "m1\r"), 1) << "the echo was taken";
  EXPECT_FALSE(device->IsVirtual());

  const size_t before = line.Requests().size();
  recorder->Run([&] { device->SetSwitchSetting("S", 1); });
  auto pulse = [&] {
    for (int i = 0; i < data.Entries().GetCount(); ++i)
      if (auto* sat = dynamic_cast<const cSatMeasure*>(data.Entries().Item(i)); sat && sat->GetSatGraph()) return true;
    return false;
  };
  ASSERT_TRUE(RunWithTicks(line, *device, pulse, 20000)) << "no pulse record";
  const std::vector<std::string> sent(line.Requests().begin() + before, line.Requests().end());
  ASSERT_GE(sent.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 4), (std::vector<std::string>{"s\r", "&", "\r", "&"}))
      << "the result poll goes without CR, and after a lost reply with a CR in front";
  EXPECT_NE(std::find(sent.begin(), sent.end(), "oc\r"), sent.end());
  EXPECT_NE(std::find(sent.begin(), sent.end(), "op\r"), sent.end());
  line.Run([] { return false; }, 100);
  EXPECT_EQ(device->SettingValue("S"), 0);
  EXPECT_FALSE(device->IsVirtual());
}

TEST_F(ClassicOnTheLine, DownloadsSettingsMeasuresAndALightCurveIntoTheData) {
  SimLine line(Classic(R"("records": 13, "marks": {"1": "%", "2": "l"})"), "classic19.json");
  ASSERT_TRUE(line.Open());
  cClassicTov* device = Make(line);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->MemoryRecordCount(), 13);
  DownloadCollector got;
  recorder->Post(std::make_unique<cVarCommand>(ch_MemDev, "MemDownload", 1, kClassicNumber));
  ASSERT_TRUE(RunWithTicks(line, *device, [&] { return got.Count("DownloadFinished=1") > 0; }, 400000));
  line.Run([] { return false; }, 50);
  // The data object's own device line and chart start, the settings text before the first measure, the curve
  // of the Fo/Fm record and eight more, then the records after it.
  std::vector<std::string> expected = {"D", "C", "SLCS", "SCHS", "FO"};
  for (int i = 0; i < 8; ++i) expected.push_back("F");
  expected.push_back("SLCE");
  for (int i = 0; i < 3; ++i) expected.push_back("F");
  EXPECT_EQ(Tags(), expected);
  EXPECT_EQ(got.Count("DownloadFinished=1"), 1);
  EXPECT_EQ(got.Count("ProgressWindowClose"), 1);
  EXPECT_TRUE(got.warnings.empty());
  EXPECT_FALSE(device->DownloadRunning());
}

// A clock reply with a byte of 0x80 or above (line noise in "12:34:56") is a text of the code page: no assertion,
// the device stays, and its polls go on.
TEST_F(ClassicOnTheLine, AClockReplyWithAHighByteKeepsThePollsGoing) {
  const AssertsFailTheTest asserts;
  SimLine line(Classic(R"("records": 3, "clock": ["12:3\u00e4:56", "24.1\u0080.25"])"), "classic19clock.json");
  ASSERT_TRUE(line.Open());
  cClassicTov* device = Make(line);
  ASSERT_NE(device, nullptr);
  auto asked = [&](const char* request) {
    return size_t(std::count(line.Requests().begin(), line.Requests().end(), request));
  };
  ASSERT_TRUE(RunWithTicks(line, *device, [&] { return asked("dat\r") > 0; }, 40000)) << "no clock query";
  const size_t polls = asked("&");
  ASSERT_TRUE(RunWithTicks(line, *device, [&] { return asked("&") >= polls + 10; }, 20000)) << "the polls stopped";
  EXPECT_FALSE(device->IsVirtual());
  const std::vector<std::string> memory = recorder->Lines({ch_MemDev});
  EXPECT_NE(std::find(memory.begin(), memory.end(), "17 DeviceTime=12:3\u00e4:56 @3"), memory.end())
      << testing::PrintToString(memory);
  EXPECT_NE(std::find(memory.begin(), memory.end(), "17 DeviceDate=2025-1\u20ac-24 @3"), memory.end())
      << testing::PrintToString(memory);
}

}  // namespace classic_sim_test
}  // namespace qvtest

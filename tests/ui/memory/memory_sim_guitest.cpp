// The memory page end to end on the simulator's pty with the real ring models, scheduler and data object, for
// each model of the ring family: the page lists the instrument and shows its ring panel, the instrument's "ML"
// and clock answers fill the five fields, Download with clear brings every record of the stored range into
// the data object (the first and the last position included), and "Clear Memory" sends "MC".
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "data/measure.h"
#include "data/satmeasure.h"
#include "models/ringtov/ringtov.h"
#include "tests/devices/support/simline.h"
#include "tests/ui/memory/memoryfixture.h"
#include "ui/memory/memorypanel.h"
#include "ui/memory/ringpanel.h"
#include "ui/viewfield.h"

namespace memory_sim_guitest {

constexpr int kAddress = 3;

struct RingModel {
  int type;
  const char* family;  // the simulator's
  const char* name;
};
constexpr RingModel kRingModels[] = {
    {5,  "wolde",     "WOLDE-TOV"},
    {18, "oldtarvik", "TARVIK-TOV"},
    {6,  "nemb",      "Fenro-TOV"},
};

class MemorySimTest : public qvtest::MemoryWindowTest, public testing::WithParamInterface<RingModel> {
 protected:
  MemorySimTest() {
    ClearModelMakerOverrides();
    RegisterRingModels();
  }
  ~MemorySimTest() override {
    for (const RingModel& model : kRingModels) RegisterModelMaker(model.type, nullptr);
  }
  // Runs the line and the device's slow ticks until done holds.
  bool RunUntil(qvtest::SimLine& line, cDevice&, const std::function<bool()>& done, int slowTicks) {
    for (int k = 0; k < slowTicks; ++k) {
      if (done()) return true;
      recorder->Run([] { SlowTicks(1); });
      line.Run([] { return false; }, 5);
    }
    return done();
  }
  static int Count(const qvtest::SimLine& line, const std::string& command) {
    int n = 0;
    for (const std::string& r : line.Requests()) n += r.size() > 5 && r.substr(2, r.size() - 5) == command;
    return n;
  }
};

TEST_P(MemorySimTest, DownloadsThroughTheMemoryPage) {
  const RingModel& model = GetParam();
  qvtest::SimLine line(std::string(R"([{"name": "ring", "model": "ring_tov", "address": 3, "family": ")") +
                           model.family + R"(", "ring_size": 16384, "start": 10, "end": 14, "datasets": 5}])",
                       "memoryring.json");
  ASSERT_TRUE(line.Open());
  cDevice* device = nullptr;
  recorder->Run([&] { device = collection->CreateDevice(0, kAddress, model.type, 0x90, false, "", 0); });
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->HasMemory()) << "the main window makes the memory page only for a device with memory";
  line.Run([] { return false; }, 200);
  cDeviceCommand added("AddChannel", device);
  cMemoryPanel* page = nullptr;
  recorder->Run([&] { page = new cMemoryPanel(frame, &added); });
  EXPECT_EQ(page->Numbers(), (std::vector<int>{kAddress}));
  EXPECT_EQ(page->CurrentType(), ddt_RingBuffer);
  auto* panel = dynamic_cast<cRBPanel*>(page->Panel(ddt_RingBuffer));
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->IsShown());
  ASSERT_TRUE(RunUntil(line, *device, [&] {
    return !panel->StartField()->GetText().empty() && !panel->TimeField()->GetText().empty();
  }, 400)) << "start \"" << panel->StartField()->GetText() << "\", time \"" << panel->TimeField()->GetText() << "\"";
  EXPECT_EQ(panel->StartField()->GetText(), "11") << "positions counted from 1";
  EXPECT_EQ(panel->EndField()->GetText(), "15");
  EXPECT_EQ(panel->DatasetsField()->GetText(), "5");
  EXPECT_EQ(panel->DateField()->GetText(), "1979-09-05");
  EXPECT_EQ(panel->TimeField()->GetText(), "22:51:36");

  Take();
  prompts.targets = {cDataPrompts::dt_Clear};
  qvtest::ClickButton(*panel->DownloadButton());
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "? Download: Clear existing data before Download | Merge with existing data",
                        "17 MemDownload=10 14 @3"}));
  // The instrument's online values come as records of their own; the pulses are the downloaded ones.
  auto pulses = [&] {
    std::multiset<int> fs;
    for (cRecord* record : data.Entries().Items())
      if (auto* pulse = dynamic_cast<cSatMeasure*>(record)) fs.insert(pulse->GetValue(vt_F));
    return fs;
  };
  ASSERT_TRUE(RunUntil(line, *device, [&] { return pulses().size() >= 5; }, 400));
  RunUntil(line, *device, [] { return false; }, 20);
  EXPECT_EQ(pulses(), (std::multiset<int>{10, 11, 12, 13, 14})) << "the first and the last stored position included";
  EXPECT_EQ(data.Mode(), cData::kModeNormal) << "the download ended";

  prompts.answers = {cDataPrompts::a_Yes};
  qvtest::ClickButton(*panel->ClearButton());
  RunUntil(line, *device, [&] { return Count(line, "MC") > 0; }, 100);
  EXPECT_EQ(Count(line, "MC"), 1);
  Take();
}

INSTANTIATE_TEST_SUITE_P(RingModels, MemorySimTest, testing::ValuesIn(kRingModels),
                         [](const testing::TestParamInfo<RingModel>& info) { return std::string(info.param.family); });

}  // namespace memory_sim_guitest

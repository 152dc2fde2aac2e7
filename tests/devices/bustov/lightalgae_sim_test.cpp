// The light list and the algae analysis of a bus fluorometer against the simulator's fluorometer over the
// real scheduler: the light list that the instrument flags is read and published, an algae result becomes
// its record and result list, and a reference read-back fills the reference settings.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/valuetypeids.h"
#include "data/dynmeasure.h"
#include "devices/bustov/bustov.h"
#include "tests/devices/bustov/bustovfixture.h"
#include "tests/devices/support/simline.h"
#include "tests/devices/bustov/simtov.h"

namespace qvtest {
namespace lightalgae_sim_test {

constexpr int kAddress = 6;

// Six names for each group, in the order cyano, green, brown: four F values, then chlorophyll,
// then gain. The array of stored values in the test pairs with this one by index, so a new order
// here needs the same order there.
const char* const kReferenceSettings[] = {
    "ALGAE_REF_CYANO_F450",        "ALGAE_REF_CYANO_F520", "ALGAE_REF_CYANO_F630",        "ALGAE_REF_CYANO_F660",
    "ALGAE_REF_CYANO_CHLOROPHYLL", "ALGAE_REF_CYANO_GAIN", "ALGAE_REF_GREEN_F450",        "ALGAE_REF_GREEN_F520",
    "ALGAE_REF_GREEN_F630",        "ALGAE_REF_GREEN_F660", "ALGAE_REF_GREEN_CHLOROPHYLL", "ALGAE_REF_GREEN_GAIN",
    "ALGAE_REF_BROWN_F450",        "ALGAE_REF_BROWN_F520", "ALGAE_REF_BROWN_F630",        "ALGAE_REF_BROWN_F660",
    "ALGAE_REF_BROWN_CHLOROPHYLL", "ALGAE_REF_BROWN_GAIN",
};

class BusLightAlgaeSim : public DeviceFixture {
 protected:
  // Has to happen before Make, whose cast to SimTov relies on the collection building model 5
  // through this maker.
  BusLightAlgaeSim() { SetModelMakerOverride(5, &MakeSimTov); }
  SimTov* Make() {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(0, kAddress, 5, 70, false, "", 0); });
    auto* tov = dynamic_cast<SimTov*>(device);
    if (!tov) return nullptr;
    // The reference settings must be defined before the read-back can be seen in them. The range
    // leaves ample room for the simulator's values, 1 to 300.
    for (const char* name : kReferenceSettings) {
      cVariableDefinition d;
      d.name = name;
      d.min = -1'000'000;
      d.max = 1'000'000;
      tov->AddVariable(d);
    }
    return tov;
  }
};

// State byte C of 3 is 0x02, "EPAR" off, plus bit 0, which flags the new light list. The arrays of
// three run cyano, green, brown; the null is a green chlorophyll without a result.
const std::string kInstrument = R"([{"name": "tov", "model": "fluorometer", "address": 6,
    "state": {"c": 3}, "lights": [0, 10, 20, 40, 80, 120, 190, 280, 420, 620, 820, 1150, 1500],
    "algae": {"record": 42, "cyano_ref": [11, 12, 13, 14], "green_ref": [21, 22, 23, 24],
              "brown_ref": [31, 32, 33, 34], "gains": [1, 2, 3], "ref_chlorophyll": [100, 200, 300],
              "measured": [451, 521, 631, 661], "pm_gain": 9, "error": 0, "further": [-1, -2, -3],
              "chlorophyll": [250, null, 125]}}])";

TEST_F(BusLightAlgaeSim, LightListResultAndReferences) {
  SimLine line(kInstrument, "algae.json");
  ASSERT_TRUE(line.Open());
  SimTov* tov = Make();
  ASSERT_NE(tov, nullptr);
  // The list is posted for the current device alone; without this step the wait for a post would
  // run out.
  MakeCurrent(kAddress);
  DataCatcher data;
  line.Run([] { return false; }, 100);  // the start-up queries
  recorder->Clear();
  // Requests from this index on follow the start-up, whose traffic must not enter the exact
  // comparison of the commands asked.
  const size_t before = line.Requests().size();

  // The status reply flags a new light list: the flag is cleared and the list read.
  tov->PollStatus();
  const std::vector<int> lights = {0, 10, 20, 40, 80, 120, 190, 280, 420, 620, 820, 1150, 1500};
  auto posts = [&] {
    std::vector<std::string> lines;
    for (const std::string& l : recorder->Lines({ch_OtherVars}))
      if (l.rfind("16 LightList=", 0) == 0) lines.push_back(l);
    return lines;
  };
  ASSERT_TRUE(line.Run([&] { return !posts().empty(); }, 500));
  // Twenty more ticks let a repeated read or post show up, which the exact comparisons below would
  // then catch.
  line.Run([] { return false; }, 20);
  EXPECT_EQ(tov->LightList(), lights);
  EXPECT_EQ(posts(), std::vector<std::string>{"16 LightList=0 10 20 40 80 120 190 280 420 620 820 1150 1500 @-1"});
  std::vector<std::string> asked;
  for (size_t k = before; k < line.Requests().size(); ++k) {
    const std::string& r = line.Requests()[k];
    // The mask fe clears bit 0 and the 00 sets nothing: 03 becomes 02, so the flag drops while
    // "EPAR" stays off.
    if (r.find("H5dfe00") != std::string::npos) asked.push_back("H5dfe00");
    // A bare "L" is six characters long: two address digits, the letter, two checksum digits and
    // the carriage return.
    if (r.size() == 2 + 1 + 3 && r[2] == 'L') asked.push_back("L");
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"H5dfe00", "L"})) << "the flag acknowledged, then the list read";

  tov->RequestAlgae(busIdDecoded);
  ASSERT_TRUE(line.Run([&] { return !data.records.empty(); }, 500));
  const auto* record = dynamic_cast<const cAlgaeAnalysisMeasure*>(data.records[0].get());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetMeasureNumber(), 42);
  EXPECT_EQ(record->GetValue(vt_F450), 451);
  EXPECT_EQ(record->GetValue(vt_F660), 661);
  EXPECT_EQ(record->GetValue(vt_ChlGreen), NO_VALUE);
  // 250 + 125 = 375: the missing green value is left out of the sum and does not make the total
  // missing.
  EXPECT_EQ(record->GetValue(vt_ChlTotal), 375) << "cyano and brown";
  EXPECT_EQ(record->GetValue(vt_RefBrownChl), 300);

  recorder->Clear();
  tov->RequestAlgae(busIdReference);
  // The request id decides where the same kind of reply goes: here into the settings. The last
  // name of the table serves as the sign that it has arrived.
  ASSERT_TRUE(line.Run([&] { return tov->VariableValue("ALGAE_REF_BROWN_GAIN") == 3; }, 500));
  const int stored[] = {11, 12, 13, 14, 100, 1, 21, 22, 23, 24, 200, 2, 31, 32, 33, 34, 300, 3};
  for (size_t k = 0; k < 18; ++k)
    EXPECT_EQ(tov->VariableValue(kReferenceSettings[k]), stored[k]) << kReferenceSettings[k];
  EXPECT_EQ(data.records.size(), 1u) << "no record from the read-back";
}

}  // namespace lightalgae_sim_test
}  // namespace qvtest

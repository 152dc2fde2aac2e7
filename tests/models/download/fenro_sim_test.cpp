// The algae reference sets end to end on the simulator's pty with the real scheduler: a FENRO-TOV-II reads the
// instrument's three sets and comments at start-up, its writes of a spectrum, a chlorophyll content, a flag
// and a comment reach the instrument and read back the same, and the reset brings the factory sets back.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "tests/devices/support/simline.h"
#include "tests/models/download/downloadfixture.h"

namespace qvtest {
namespace fenro_sim_test {

constexpr int kAddress = 5;

struct ReferenceSet {
  const char* group;
  int f450, f520, f630, f660, gain, chlorophyll;
  const char* comment;  // UTF-8; the instrument keeps it in cp1252
};

// What the simulator holds at first, and what "B66" restores (tests/sim/tovsim/algaerefs.py FACTORY_SETS).
const ReferenceSet kStored[] = {
    {"CYANO", 1, 2, 3, 32000, 32, 5, "K\u00fcste \u20ac"},
    {"GREEN", 14000, 2500, 1200, 9800, 6, 98000, "green factory"},
    {"BROWN", 9000, 11000, 1500, 7600, 4, 120000, "brown factory"},
};
const ReferenceSet kFactory[] = {
    {"CYANO", 3200, 1800, 9100, 12000, 8, 150000, "cyano factory"},
    kStored[1],
    kStored[2],
};

class FenroSimTest : public DeviceFixture {
 public:
  cFenroTov* Start(SimLine& line) {
    cFenroTov* device = nullptr;
    recorder->Run([&] {
      device = dynamic_cast<cFenroTov*>(collection->CreateDevice(0, kAddress, 37, 0x90, false, "", 0));
    });
    if (device) line.Run([&] { return !device->ReferenceComment(2).empty(); }, 2000);
    return device;
  }
  // Every set's values and comment as the device holds them now.
  static void ExpectSets(const cFenroTov& device, const ReferenceSet (&sets)[3]) {
    for (int g = 0; g < 3; ++g) {
      const ReferenceSet& s = sets[g];
      SCOPED_TRACE(s.group);
      const wxString prefix = wxString("ALGAE_REF_") + s.group;
      EXPECT_EQ(device.VariableValue(prefix + "_F450"), s.f450);
      EXPECT_EQ(device.VariableValue(prefix + "_F520"), s.f520);
      EXPECT_EQ(device.VariableValue(prefix + "_F630"), s.f630);
      EXPECT_EQ(device.VariableValue(prefix + "_F660"), s.f660);
      EXPECT_EQ(device.VariableValue(prefix + "_GAIN"), s.gain);
      EXPECT_EQ(device.VariableValue(prefix + "_CHLOROPHYLL"), s.chlorophyll);
      EXPECT_EQ(device.ReferenceComment(g), wxString::FromUTF8(s.comment));
    }
  }
  void Post(std::unique_ptr<cBaseCommand> command) { recorder->Post(std::move(command)); }

  RegisteredStoreModels models;
};

TEST_F(FenroSimTest, ReadWriteAndResetTheReferenceSets) {
  SimLine line(R"([{"name": "fenro", "model": "algae_references", "address": 5, "firmware": 144,
                   "references": [{"f": [1, 2, 3, 32000], "gain": 32, "chlorophyll": 5,
                                   "comment": "K\u00fcste \u20ac"}]}])",
               "fenro.json");
  ASSERT_TRUE(line.Open());
  cFenroTov* device = Start(line);
  ASSERT_NE(device, nullptr);
  ASSERT_FALSE(device->IsVirtual());
  ExpectSets(*device, kStored);

  Post(std::make_unique<cVarListCommand>(ch_OtherVars, "ALGAE_REF_SPECTRUM_BROWN",
                                         std::vector<int>{100, 200, 300, 400, 16}, kAddress));
  Post(std::make_unique<cVarCommand>(ch_Setting, "ALGAE_REF_BROWN_CHLOROPHYLL", 77700, kAddress));
  Post(std::make_unique<cVarCommand>(ch_Setting, "ALGAE_REF_GREEN_ACTIVE", 0, kAddress));
  Post(std::make_unique<cVarCommand>(ch_OtherVars, "ALGAE_REF_COMMENT_BROWN", wxString::FromUTF8("Bucht \u00e9t\u00e9"),
                                     kAddress));
  line.Run([] { return false; }, 100);
  const std::vector<std::string> states = line.States(kAddress);
  const std::vector<std::string> expected = {"ref2=006400c8012c019010", "chlorophyll2=00012f84", "flags=0005",
                                             "comment2=" + BytesToHexRaw("Bucht \xe9t\xe9")};
  for (const std::string& state : expected) {
    SCOPED_TRACE(state);
    EXPECT_EQ(std::count(states.begin(), states.end(), state), 1);
  }

  // The reset reads back what the instrument restored, the written sets included.
  Post(std::make_unique<cCommand>(ch_Unknown, "ALGAE_REF_RESET"));
  ASSERT_TRUE(line.Run([&] { return device->ReferenceComment(0) == "cyano factory"; }, 2000));
  line.Run([&] { return device->VariableValue("ALGAE_REF_CYANO_F450") == kFactory[0].f450; }, 2000);
  ExpectSets(*device, kFactory);
  const std::vector<std::string> after = line.States(kAddress);
  EXPECT_NE(std::find(after.begin(), after.end(), "action=B66"), after.end());
  EXPECT_FALSE(device->IsVirtual());
}

}  // namespace fenro_sim_test
}  // namespace qvtest

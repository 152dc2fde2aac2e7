// The second-generation model's lists: its settings list with and without the extended hardware, the
// definitions of its variables, its value-id lists, the firmware gate, the two thin models and the factory's
// rows for them.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/commands.h"
#include "core/varcommand.h"
#include "devices/sensor.h"
#include "models/bus2/busmodels.h"
#include "tests/models/bus2/vell2fixture.h"

namespace qvtest {
namespace vell2tov_test {

// Checks a second-generation bus fluorometer in two ways: the first fixture makes the device
// through Make, which leaves it in tov, and the second goes through the registered makers and the
// collection. The name helpers serve the list tests: one reads the definitions in order, one cuts
// them at "GA", and one builds the list they must equal in content and in order. The tables hold
// one row per expected definition or id list, and the loops print the row's name on a failure.
std::vector<std::string> Names(const cDevice& device) {
  std::vector<std::string> names;
  for (int i = 0; i < device.Definitions().GetCount(); ++i) names.push_back(device.Definitions()[i].name.utf8_string());
  return names;
}

// The model's own variables, which come before "GA" and the bus fluorometer's list.
std::vector<std::string> ModelNames(const cDevice& device) {
  std::vector<std::string> names = Names(device);
  auto ga = std::find(names.begin(), names.end(), "GA");
  // The check does not stop the helper: without "GA" the iterator is the end, the erase removes
  // nothing, and the caller then compares the whole list.
  EXPECT_NE(ga, names.end()) << "the second generation's list follows";
  names.erase(ga, names.end());
  return names;
}

// Gives 43 names without the extended hardware and 46 with it. The three extra ones are not
// appended at the end: EPARSEL leads, and LG2 and LO2 stand between DL and LPI, so the flag shifts
// the index of every other name.
std::vector<std::string> Expected(bool extended) {
  std::vector<std::string> names;
  if (extended) names.push_back("EPARSEL");
  for (const char* n : {"PARGAINPROFILE", "PARGAIN_RED", "PARGAIN_GREEN", "PARGAIN_BLUE", "PARGAIN_WHITE",
                        "PARGAIN_CUSTOM", "ILG", "ILO", "AF", "DL"})
    names.push_back(n);
  if (extended) names.insert(names.end(), {"LG2", "LO2"});
  for (const char* n : {"LPI", "LPR", "LPG", "LPB", "LPW", "LPMODE", "STSP", "STOT", "STRT", "TRSA", "TRFR", "MLC2",
                        "DEVICEMODE_RUN10", "CTRL1INT", "CTRL2INT", "CTRL3INT", "CTRL4INT", "CTRL5INT", "CTRL6INT",
                        "CTRL7INT", "CTRL8INT", "CTRLB1INT", "CTRLB2INT", "CTRLB3INT", "CTRLB4INT", "CTRLB5INT",
                        "CTRLB6INT", "CTRLB7INT", "CTRLB8INT", "CTPUINT", "SPEC_MODE", "SPEC_INTTIME", "SPEC_AVG"})
    names.push_back(n);
  return names;
}

class Vell2ListTest : public Vell2Fixture {};

TEST_F(Vell2ListTest, SettingsListWithAndWithoutExtendedHardware) {
  for (bool extended : {false, true}) {
    // The braces hold the firmware first, 0x90 or 144, and then the extended flag. Each round has
    // its own device, so the second cannot show names left from the first.
    Make({0x90, extended});
    EXPECT_EQ(ModelNames(*tov), Expected(extended)) << "extended " << extended;
    // These names are not in the ordered list above, so they are looked up one by one; an index
    // below 0 fails.
    for (const char* name : {"LC_FOFM", "IC_FOFM", "BEEP", "SPEC_SATHOOK", "FR", "FOM"})
      EXPECT_GE(tov->IndexOfSetting(name), 0) << name;
    tov.reset();
  }
}

// One expected row of raw integers. The last two fields are named differently from what they are
// compared with: kind is checked against coarseFactor and flag against internal.
struct DefinitionCase {
  const char* name;
  int min, max, step, decimals, kind;
  bool flag;
};

// clang-format off
const DefinitionCase kDefinitions[] = {
  {"EPARSEL",           0,      5,  1, 0,  1, false},
  {"PARGAINPROFILE",    0,      6,  1, 0,  1, false},
  {"PARGAIN_CUSTOM",    0,   5000,  1, 0, 10, false},
  {"ILG",               0,   6000,  1, 0, 10, false},
  {"ILO",            -300,    300,  1, 0, 10, false},
  {"AF",               10,    200, 10, 2, 40, false},
  {"DL",                0,     20,  1, 0,  1, true },
  {"LG2",               0,   2000,  1, 0, 10, false},
  {"LO2",            -300,    300,  1, 0, 10, false},
  {"LPI",               0,   1000,  1, 1,  5, false},
  {"LPW",               0,    100,  1, 0,  5, false},
  {"LPMODE",            0,      1,  1, 0,  1, false},
  {"STOT",              0,    600,  1, 1, 10, false},
  {"STRT",              0,    100,  1, 1,  5, false},
  {"TRFR",              0,    254,  1, 0, 10, false},
  {"DEVICEMODE_RUN10", -32768, 32767, 1, 0, 1, true},
  {"CTRLB8INT",         0,    100,  1, 0,  5, false},
  {"CTPUINT",           0,    100,  1, 0,  5, false},
  {"SPEC_INTTIME",     13,  16000,  1, 2, 10, false},
  {"SPEC_AVG",          1,     16,  1, 0,  1, false},
  {"SW",                2,     20,  1, 1,  1, true },
  {"TG",                0,    500,  1, 2,  4, false},
  {"LG",                0,  20000,  1, 0, 10, false},
  {"LCL",               2,     12,  1, 0,  1, true },
  {"CW",               10,   3600, 10, 0, 10, true },
};
// clang-format on

TEST_F(Vell2ListTest, DefinitionsOfTheVariables) {
  // The extended flag is needed here, because EPARSEL, LG2 and LO2 have rows in the table and are
  // absent without it. Rows such as SW and CW are found because the lookup covers the complete
  // list, past the cut at "GA".
  Make({0x90, true});
  for (const DefinitionCase& c : kDefinitions) {
    int index = tov->Definitions().IndexOf(c.name);
    // This check is fatal since the index is used to read the definition next; a missing name
    // therefore ends the test and leaves the later rows unchecked.
    ASSERT_GE(index, 0) << c.name;
    const cVariableDefinition& d = tov->Definitions()[index];
    EXPECT_EQ(d.min, c.min) << c.name;
    EXPECT_EQ(d.max, c.max) << c.name;
    EXPECT_EQ(d.step, c.step) << c.name;
    EXPECT_EQ(d.decimals, c.decimals) << c.name;
    EXPECT_EQ(d.coarseFactor, c.kind) << c.name;
    EXPECT_EQ(d.internal, c.flag) << c.name;
    // Nothing has been delivered to the new device, so no variable may claim a value yet.
    EXPECT_EQ(d.hasValue, false) << c.name;
  }
}

TEST_F(Vell2ListTest, StatusVariablesAndBaseFields) {
  Make();
  for (const char* name : {"LLCALIB", "STIR", "CTRL8", "CTRLB1", "FOCALIB", "IPARCALIB", "SPEC_MEASURE", "LP"})
    EXPECT_TRUE(tov->HasStatusVariable(name)) << name;
  EXPECT_EQ(tov->ExtraOnlineIds(), (std::vector<int>{65, 63, 69, 70}));
  EXPECT_EQ(tov->ExtraSatIds(), (std::vector<int>{77, 75, 81, 82, 210}));
  // There is one zero for each of the five ids above, so the values start cleared and match the
  // ids in length.
  EXPECT_EQ(tov->ExtraSatValues(), (std::vector<int>(5, 0)));
  ASSERT_NE(tov->Sensors().FindById("01"), nullptr);
  EXPECT_EQ(tov->Sensors().FindById("01")->Kind(), 0);
  ASSERT_NE(tov->Sensors().FindById("02"), nullptr);
  EXPECT_EQ(tov->Sensors().FindById("02")->Kind(), 4);
  const std::vector<int>& types = tov->ValueTypes();
  // The tail joins the two id lists above, four and five ids, with 197 and 207, which makes
  // eleven. The iterator arithmetic needs at least that many types in the vector. The order counts
  // too: 65, 77, 75, 63 mixes the two lists instead of placing one after the other.
  std::vector<int> tail(types.end() - 11, types.end());
  EXPECT_EQ(tail, (std::vector<int>{65, 77, 75, 63, 81, 69, 82, 70, 197, 207, 210}));
  // Reading the countdown before and after the call shows that the 60 comes from the scheduling
  // and not from the construction.
  EXPECT_EQ(tov->CommentWriteCountdown(), 0);
  tov->ScheduleCommentUpload();
  EXPECT_EQ(tov->CommentWriteCountdown(), 60);
}

// The added ids are in the order of the AddValueType calls, while full and reduced are the exact
// sequences expected back. Added as 4, 132, 117, 102, 66, they return as 66, 102, 117, 132, 4.
struct ValueIdCase {
  const char* what;
  std::vector<int> added;
  std::vector<int> full;
  std::vector<int> reduced;
};

// The last four are the extra online ids. This has to be defined before the case table: both are
// filled at start-up in the order they stand here, and With copies it.
const std::vector<int> kBase = {1, 2, 3, 197, 65, 63, 69, 70};

// With({96, 97}) gives the eight base ids followed by 96 and 97, ten in all. The insertion goes
// into a copy, so kBase stays as it is for the next row.
std::vector<int> With(std::vector<int> tail) {
  std::vector<int> ids = kBase;
  ids.insert(ids.end(), tail.begin(), tail.end());
  return ids;
}

// clang-format off
const ValueIdCase kValueIdCases[] = {
  {"no module",                  {},                         kBase,                                  kBase},
  {"porometer flows after 97",   {99, 100, 101, 97, 96},     With({96, 97, 100, 101, 99}),           With({96, 97})},
  {"list order, not added order",{4, 132, 117, 102, 66},     With({66, 102, 117, 132, 4}),           With({66, 102, 117, 132, 4})},
  {"every sensor id",            {66, 71, 72, 73, 92, 93, 94, 102, 96, 98, 95, 97},
                                 With({66, 71, 72, 73, 92, 93, 94, 102, 96, 98, 95, 97}),
                                 With({66, 71, 72, 73, 92, 93, 94, 102, 96, 98, 95, 97})},
};
// clang-format on

TEST_F(Vell2ListTest, ValueIdLists) {
  for (const ValueIdCase& c : kValueIdCases) {
    // A fresh device per row keeps the ids of one row out of the next. In the porometer row the
    // full list has 100, 101 and 99 after 96 and 97, and the reduced one drops these three.
    Make();
    for (int id : c.added) tov->AddValueType(id);
    EXPECT_EQ(tov->GetValueIds(), c.full) << c.what;
    EXPECT_EQ(tov->GetValueIdsReduced(), c.reduced) << c.what;
    tov.reset();
  }
}

TEST_F(Vell2ListTest, FirmwareGate) {
  // Make returns the device it has just put in tov, so the second check of each pair reads the
  // same one. The two firmwares are the neighbours of the limit: 99 must still answer no and 100
  // yes.
  EXPECT_FALSE(Make({99}).FirmwareAbove99());
  EXPECT_FALSE(tov->SuppressesSettingsPoll());
  EXPECT_TRUE(Make({100}).FirmwareAbove99());
  EXPECT_TRUE(tov->SuppressesSettingsPoll());
}

// The thin models through the factory, with the bus models registered as the program does.
class Vell2ModelTest : public Vell2Fixture {
 protected:
  Vell2ModelTest() {
    RegisterBusModels();
    ClearModelMakerOverrides();
  }
  ~Vell2ModelTest() override {
    // The registered makers outlive the fixture, so they are taken out again; a later test would
    // otherwise still find them.
    for (int type : {0, 1, 2, 17, 20, 28, 36, 38}) RegisterModelMaker(type, nullptr);
  }
  // Returns null both when no device was created and when its class does not derive from
  // cBasicVell2Tov, so callers check the result first. Creation runs inside the recorder, which
  // lets a test read afterwards what was posted meanwhile.
  cBasicVell2Tov* Build(int type, bool isVirtual, int firmware = 0x90) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(kVell2Port, kVell2Address, type, firmware, isVirtual, "", 0); });
    return dynamic_cast<cBasicVell2Tov*>(device);
  }
};

TEST_F(Vell2ModelTest, LiveBramel3PostsRopAndChartResolution) {
  cBasicVell2Tov* device = Build(28, false);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->ModelName(), "BRAMEL-TOV-III");
  EXPECT_EQ(device->ModelNumber(), 28);
  EXPECT_FALSE(device->CanDriveClock());
  EXPECT_TRUE(device->RopFlag());
  EXPECT_EQ(device->ChartResolution(), 500);
  EXPECT_EQ(device->GetValueIds(), (std::vector<int>{1, 2, 3, 197}));
  // Here the reduced list is the longer one: it adds 65, 63, 69 and 70 to the four ids of the full
  // list, so it cannot be taken for a subset.
  EXPECT_EQ(device->GetValueIdsReduced(), kBase);
  EXPECT_FALSE(ModelNames(*device).empty());
  std::vector<std::string> lines = recorder->Lines({ch_Status, ch_OtherVars});
  // Whole lines are compared, so the value and the number after the @ must match as well as the
  // name.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("10 ROP=1 @-1"));
  EXPECT_TRUE(has("16 ChartResolution=500 @-1"));
}

TEST_F(Vell2ModelTest, VirtualBramel3PostsNothingAndHasNoList) {
  cBasicVell2Tov* device = Build(28, true);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->Definitions().GetCount(), 0);
  EXPECT_FALSE(device->RopFlag());
  EXPECT_EQ(device->PollCountdown(), 0);
  // A line with ROP fails whatever its value, while a chart resolution fails only when it starts
  // with 500; another resolution may be posted.
  for (const std::string& line : recorder->Lines({ch_Status, ch_OtherVars})) {
    EXPECT_EQ(line.find("ROP"), std::string::npos) << line;
    EXPECT_EQ(line.find("ChartResolution=500"), std::string::npos) << line;
  }
}

// The flag comes before the list, so a live instrument has the settings its answers carry.
TEST_F(Vell2ModelTest, LiveGorveHasTheExtendedSettings) {
  cBasicVell2Tov* device = Build(36, false);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->ModelName(), "GORVE-TOV");
  EXPECT_EQ(device->ModelNumber(), 36);
  EXPECT_TRUE(device->ExtendedHardware());
  // Build passes no extended flag, so the type alone must bring EPARSEL, LG2 and LO2 into the
  // list.
  EXPECT_EQ(ModelNames(*device), Expected(true));
}

// The main window asks the added device's command whether to build the hidden control and sensor pages.
TEST_F(Vell2ModelTest, OnlyTheBramelOffersTheOptionalPages) {
  const struct {
    int type;
    int number;
    bool offered;
  } cases[] = {{28, 3, true}, {36, 4, false}};
  for (const auto& c : cases) {
    cDevice* device = nullptr;
    // Both devices are created in the same collection and on the same port, so each row has a
    // number of its own.
    recorder->Run([&] { device = collection->CreateDevice(kVell2Port, c.number, c.type, 0x90, false, "", 0); });
    ASSERT_NE(device, nullptr) << c.type;
    EXPECT_EQ(cDeviceCommand("AddChannel", device).HasAlgaeSettings(), c.offered) << c.type;
  }
}

}  // namespace vell2tov_test
}  // namespace qvtest

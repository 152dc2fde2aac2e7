// Construction of every classic model through the factory, its fixed answers, and the translation of changed
// numeric settings and switches into classic codes.
#include <gtest/gtest.h>

#include "tests/models/classictov/classicfixture.h"

namespace qvtest {
namespace construction_test {

// The address of an instance is an ordinary function pointer, so the table below can hold one type
// test per row. dynamic_cast also accepts a class derived from T.
template <class T>
bool Is(const cDevice* device) {
  return dynamic_cast<const T*>(device) != nullptr;
}

// The separator goes in only once the text has content, so there is no leading space: {1, 2, 3,
// 197} gives "1 2 3 197" and an empty vector gives "".
std::string Join(const std::vector<int>& values) {
  std::string text;
  for (int v : values) text += (text.empty() ? "" : " ") + std::to_string(v);
  return text;
}

struct ModelRow {
  int number;
  bool (*isClass)(const cDevice*);
  const char* modelName;
  const char* description;
  const char* switches;  // the model's own, after the fluorometer's
  bool farRed;
  const char* valueIds;
  bool memory;
};
const ModelRow kModelRows[] = {
    // clang-format off
  {19, &Is<cVellTov>,          "VELL-TOV",   "Vell-TOV",   "MLB BEEP LCALIB",                                false, "1 2 3 197",     true},
  {21, &Is<cTovHalv>,          "TOV-HALV",   "TOV-Halv",   "BEEP LCALIB FR D PM MPA",                        true,  "1 2 3 197 199", true},
  {22, &Is<cKr470>,            "TOV-100",    "KR-470",     "BEEP LCALIB FR D FOM AUTO100KHZ",                true,  "1 2 3 197",     false},
  {23, &Is<cKarselTov>,        "KARSEL-TOV", "Karsel-TOV", "MLB BEEP LCALIB",                                false, "1 2 3 197 4",   true},
  {24, &Is<cQoTov>,            "QO-TOV",     "",           "BEEP LCALIB FR D FOM ACTHAL SATACTLED AUTO64HZ", true,  "1 2 3 197",     false},
  {25, &Is<cBramelTovClassic>, "Bramel-TOV", "",           "BEEP LCALIB",                                    false, "1 2 3 197",     true},
  {35, &Is<cZekTov>,           "RX-7146",    "",           "BEEP LCALIB FR",                                 true,  "1 2 3 197",     false},
    // clang-format on
};

class ClassicConstruction : public ClassicFixture {
 protected:
  // The models are registered before any test creates a device. A null maker is then set for each
  // number in the table, because a maker set elsewhere, such as the one ClassicSimDownload sets
  // for 19, would build a different class from the one the row expects.
  ClassicConstruction() {
    RegisterClassicModels();
    for (const ModelRow& row : kModelRows) SetModelMakerOverride(row.number, nullptr);
  }
  // Creation runs inside the recorder, so the messages a device posts while it is being built are
  // there for the test to read. The result leaves the lambda through the captured pointer. The
  // collection is what removes the device again, so callers must not delete it. A virtual device
  // gets port -1, and the channel number 3 is the "@3" of the recorded lines.
  cDevice* Build(int type, bool isVirtual) {
    cDevice* device = nullptr;
    recorder->Run([&] { device = collection->CreateDevice(isVirtual ? -1 : 4, 3, type, 0x10, isVirtual, "", 0); });
    return device;
  }
};

TEST_F(ClassicConstruction, EveryModelRowBuildsItsClassWithItsAnswers) {
  size_t tovSwitches = 0;
  {
    auto* bramel = dynamic_cast<cClassicTov*>(Build(25, true));
    ASSERT_NE(bramel, nullptr);
    // Model 25 has just two switches of its own, BEEP and LCALIB, so its total less two is the
    // number of switches that come before a model's own. The loop uses this as the first index to
    // compare. A third own switch on this model would shift the start for all rows and needs this
    // 2 changed.
    tovSwitches = bramel->SwitchNames().size() - 2;
    // The channel number is used again by the first row, so this device has to go before the loop
    // starts.
    Change([&] { collection->RemoveVirtualChannels(); });
  }
  for (const ModelRow& row : kModelRows) {
    SCOPED_TRACE(row.number);
    // Without this the exact count of ring buffer messages below would include those of the
    // devices built for earlier rows.
    recorder->Clear();
    auto* device = dynamic_cast<cClassicTov*>(Build(row.number, true));
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(row.isClass(device));
    EXPECT_EQ(device->ModelName(), row.modelName);
    EXPECT_EQ(device->ModelDescription(), row.description);
    std::string own;
    // Names are joined in the order the device lists them, so a row fails on a changed order as
    // well as on a missing or additional switch.
    for (size_t i = tovSwitches; i < device->SwitchNames().size(); ++i)
      own += (own.empty() ? "" : " ") + device->SwitchNames()[i].utf8_string();
    EXPECT_EQ(own, row.switches);
    EXPECT_EQ(device->FarRed(), row.farRed);
    EXPECT_EQ(Join(device->GetValueIds()), row.valueIds);
    EXPECT_EQ(device->HasMemory(), row.memory);
    EXPECT_EQ(device->MemoryKind(), 1);
    EXPECT_TRUE(device->WantsRawAnswer());
    EXPECT_TRUE(device->CanDriveClock());
    EXPECT_TRUE(device->HasDeviceVariable("Pseudo_AW_Plain"));
    EXPECT_TRUE(device->HasDeviceVariable("Pseudo_LightListEdit"));
    // The lookup distinguishes case, and the name of a numeric setting such as AW does not count
    // as a device variable.
    EXPECT_FALSE(device->HasDeviceVariable("pseudo_aw_plain"));
    EXPECT_FALSE(device->HasDeviceVariable("AW"));
    EXPECT_EQ(device->PollCountdown(), 0) << "a virtual device never polls";
    EXPECT_EQ(device->DeviceCategory(), 0);
    const auto lines = recorder->Lines({ch_MemDev});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "17 RingBufferSize=4000 @3"), 1);
    bool stateHasRing = false;
    // The state commands can be of several types. The cast gives null for one that is not a
    // variable command, and the && then stops before reading its fields. With |= one match is
    // enough, wherever it stands in the list.
    for (const auto& command : device->GetStateCommands()) {
      auto* var = dynamic_cast<cVarCommand*>(command.get());
      stateHasRing |= var && var->channel == ch_MemDev && var->name == "RingBufferSize" && var->value == 4000;
    }
    EXPECT_TRUE(stateHasRing);
    Change([&] { collection->RemoveVirtualChannels(); });
  }
}

TEST_F(ClassicConstruction, TheDepthModelAddsItsValueTypesAndPulseValue) {
  auto* karsel = dynamic_cast<cClassicTov*>(Build(23, true));
  ASSERT_NE(karsel, nullptr);
  EXPECT_EQ(Join(karsel->ExtraSatIds()), "14");
  EXPECT_EQ(Join(karsel->ExtraSatValues()), "0");
  const auto& types = karsel->ValueTypes();
  // The sizes are unsigned, so size() - 2 on a shorter list would wrap round to a huge index. The
  // assertion ends the test before that can happen.
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[types.size() - 2], 14);
  EXPECT_EQ(types.back(), 4);
}

TEST_F(ClassicConstruction, AConnectedDeviceBuildsItsSettingsAndPolls) {
  cClassicTov& device = Make<cVellTov>();
  EXPECT_FALSE(device.IsVirtual());
  // A connected device starts with a countdown of 1, where the virtual ones above stay at 0.
  EXPECT_EQ(device.PollCountdown(), 1);
  EXPECT_GE(device.Definitions().IndexOf("AI"), 0);
}


using ClassicSettings = ClassicFixture;

TEST_F(ClassicSettings, EachChangedSettingGoesOutUnderItsClassicCode) {
  struct Row {
    const char* name;
    int value;
    int model;
    bool cwOmitted;
    const char* sent;  // code and value text, empty for nothing
  };
  // Negative values come in two forms: ai, fz, tg and lg put a space after the sign ("ai - 5"),
  // while to and lo do not ("to -3"). DEPTHO goes out as "to" with its sign turned, so 25 becomes
  // "to -25", but DEPTHG keeps its sign as "tg 4". MEA is "mea" on 21 and 35 and "mi" on 19 and
  // 24. A setting the model lacks sends nothing, nor does an unknown name such as XYZ.
  const Row rows[] = {
      // clang-format off
    {"AI",     5,   19, false, "ai 5"},
    {"AI",     -5,  19, false, "ai - 5"},
    {"MEA",    7,   21, false, "mea 7"},
    {"MEA",    7,   35, false, "mea 7"},
    {"MEA",    7,   19, false, "mi 7"},
    {"MEA",    7,   24, false, "mi 7"},
    {"MI",     3,   21, false, "mi 3"},
    {"MI",     3,   19, false, ""},
    {"AW",     2,   25, false, "aw 2"},
    {"SI",     8,   22, false, "si 8"},
    {"SW",     4,   22, false, "sw 4"},
    {"G",      1,   23, false, "g 1"},
    {"EF",     84,  19, false, "ef 84"},
    {"CW",     30,  19, false, "ct 30"},
    {"CW",     30,  19, true,  ""},
    {"FZ",     -12, 19, false, "fz - 12"},
    {"LCW",    10,  19, false, "lw 10"},
    {"ICW",    40,  19, false, "iw 40"},
    {"ICD",    20,  19, false, "id 20"},
    {"CI",     6,   19, false, "ci 6"},
    {"LCI",    3,   19, false, "li 3"},
    {"DL",     2,   19, false, "d 2"},
    {"DL",     2,   23, false, "d 2"},
    {"DL",     2,   21, false, ""},
    {"TO",     -3,  19, false, "to -3"},
    {"TO",     3,   23, false, ""},
    {"DEPTHO", 25,  23, false, "to -25"},
    {"DEPTHO", -25, 23, false, "to 25"},
    {"DEPTHO", 25,  19, false, ""},
    {"TG",     -4,  19, false, "tg - 4"},
    {"TG",     4,   23, false, ""},
    {"DEPTHG", 4,   23, false, "tg 4"},
    {"DEPTHG", 4,   24, false, ""},
    {"LO",     -7,  22, false, "lo -7"},
    {"LG",     -7,  22, false, "lg - 7"},
    {"AF",     1,   21, false, ""},
    {"AF",     1,   35, false, ""},
    {"AF",     1,   24, false, "af 1"},
    {"PMG",    2,   21, false, "pmg 2"},
    {"TRM",    9,   35, false, "trm 9"},
    {"FRI",    5,   24, false, "fri 5"},
    {"FRW",    1,   25, false, "frw 1"},
    {"AA",     0,   19, false, "aa 0"},
    {"MLC",    2,   35, false, "fmc 2"},
    {"XYZ",    2,   19, false, ""},
      // clang-format on
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " on " + std::to_string(row.model));
    cClassicTov& device = Model(row.model, row.cwOmitted);
    device.SetNumericSetting(row.name, row.value);
    std::vector<std::string> expected;
    // An empty text leaves the expected list empty, so the comparison then proves that no call was
    // made at all, not just that a certain one is absent.
    if (*row.sent) expected.push_back(std::string("SendEchoedSetting ") + row.sent);
    EXPECT_EQ(TakeCalls(), expected);
  }
}

TEST_F(ClassicSettings, AVirtualDeviceIgnoresEveryChange) {
  auto* device = new Recording<cVellTov>(true);
  // The fixture takes ownership here, and the raw pointer stays usable for the rest of the test
  // because tov is not reset again.
  tov.reset(device);
  device->SetNumericSetting("AI", 5);
  device->SetSwitchSetting("LCALIB", 1);
  device->SetSwitchSetting("BEEP", 1);
  // The recording notes the switch calls on entry, so they appear although they have no effect.
  // What matters is that no SendLCalib or SendEchoedSetting follows them, that both values stay 0
  // and that the port gets no job.
  EXPECT_EQ(device->calls, (std::vector<std::string>{"SetSwitchSetting LCALIB=1", "SetSwitchSetting BEEP=1"}));
  EXPECT_EQ(device->SettingValue("LCALIB"), 0);
  EXPECT_EQ(device->SettingValue("BEEP"), 0);
  EXPECT_TRUE(Jobs().empty());
}

TEST_F(ClassicSettings, TheLeafClipCalibrationSwitchStartsAndStopsOnce) {
  cClassicTov& device = Make<cVellTov>();
  device.SetSwitchSetting("LCALIB", 0);
  EXPECT_TRUE(recorder->Lines().empty()) << "the value it already has";
  device.SetSwitchSetting("LCALIB", 1);
  EXPECT_EQ(recorder->Lines(), std::vector<std::string>{"10 LCALIB=1 @3"});
  // The calls have not been taken since the device was made, so the first, ineffective LCALIB=0 is
  // still in the list. SendLCalib follows only the call that changed the value.
  EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"SetSwitchSetting LCALIB=0", "SetSwitchSetting LCALIB=1",
                                                   "SendLCalib 1"}));
  EXPECT_FALSE(device.IsSwitchEchoFree("LCALIB")) << "its own announcement is not acted on";
  // Cleared once for both calls below: the empty check at the end therefore covers the lower-case
  // name as well as the unknown NOPE, and neither may announce anything.
  recorder->Clear();
  device.SetSwitchSetting("lcalib", 0);
  EXPECT_EQ(TakeCalls(), std::vector<std::string>{"SetSwitchSetting lcalib=0"}) << "no calibration call";
  device.SetSwitchSetting("NOPE", 1);
  EXPECT_TRUE(recorder->Lines().empty());
}

}  // namespace construction_test
}  // namespace qvtest

// Numeric settings through the bus fluorometers: the job each accepted value becomes (full form tagged with
// its register, short form notified, sensor-module words), the second generation's own registers, the
// conditions of firmware and capability, and the refusals; also a setting command from the bus that the
// device adjusts and then sends.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/devices/bustov/bustovfixture.h"

namespace qvtest {
namespace numericsettings_test {

// A model that sends the CI values 8 and 9 as they are.
class CiEightAndNineTov : public cBusTov {
 public:
  CiEightAndNineTov() : cBusTov(3, 169, true, kTovPort, kTovAddress, "", 0, true, true, false, true) {}
  bool SupportsCIEightAndNine() const override { return true; }
};

enum Kind { First, FirstPlain, FirstOld, Second, CwOff, CiModel };

struct NumericCase {
  const char* name;
  int value;
  Kind kind;
  const char* job;  // "text tag=.. notify=.. id=..", "" for none
};

// clang-format off
const NumericCase kNumericCases[] = {
  // One row of every form: byte, divided and multiplied bytes, words, negative values, the control registers.
  {"AI",             7,     First,      "C5507 tag=C55 notify=0 id=-1"},
  {"AW",             250,   First,      "C5a32 tag=C5a notify=0 id=-1"},
  {"AW",             4,     First,      "C5a00 tag=C5a notify=0 id=-1"},
  {"SW",             20,    First,      "C5964 tag=C59 notify=0 id=-1"},
  {"TG",             7,     First,      "C6603 tag=C66 notify=0 id=-1"},
  {"TO",             -5,    First,      "I22fffb tag=I22 notify=0 id=-1"},
  {"LO",             70000, First,      "I0e1170 tag=I0e notify=0 id=-1"},
  {"EF",             -1,    First,      "C6eff tag=C6e notify=0 id=-1"},
  {"FZ",             4096,  First,      "I1d1000 tag=I1d notify=0 id=-1"},
  {"SPEC_INTTIME",   500,   First,      "Ia101f4 tag=Ia1 notify=0 id=-1"},
  {"PARGAIN_CUSTOM", 2,     First,      "If00002 tag=If0 notify=0 id=-1"},
  {"CTRL3INT",       100,   First,      "C3264 tag=C32 notify=0 id=-1"},
  {"CTRLB2INT",      1,     First,      "C3901 tag=C39 notify=0 id=-1"},
  {"CTRL3X",         1,     First,      ""},
  {"CW",             12,    First,      "I0b0078 tag=I0b notify=0 id=-1"},
  {"CW",             12,    CwOff,      ""},
  {"CI",             9,     First,      "C5b01 tag=C5b notify=0 id=-1"},
  {"CI",             7,     First,      "C5b07 tag=C5b notify=0 id=-1"},
  {"CI",             9,     CiModel,    "C5b09 tag=C5b notify=0 id=-1"},
  // Conditions of capability and firmware.
  {"FRI",            5,     First,      "C5705 tag=C57 notify=0 id=-1"},
  {"FRI",            5,     FirstPlain, ""},
  {"FRW",            3,     First,      "C5203 tag=C52 notify=0 id=-1"},
  {"FRW",            3,     FirstOld,   ""},
  {"G",              2,     FirstOld,   "Fff00ff40 notify=1 id=-1"},
  {"G",              1,     FirstOld,   "Fff00bf00 notify=1 id=-1"},
  {"G",              2,     First,      "H73ff04 notify=1 id=-1"},
  {"G",              1,     First,      "H73fb00 notify=1 id=-1"},
  {"G",              2,     FirstPlain, ""},
  // Words into the attached sensor modules.
  {"ODUNIT",         1,     First,      "KI0111000001 tag=KI011100 notify=0 id=-1"},
  {"PMG",            300,   First,      "KI012100012c tag=KI012100 notify=0 id=-1"},
  {"FTPAR3CALIB",    1000,  First,      "KI01200203e8 tag=KI012002 notify=0 id=-1"},
  // The second generation: its own registers in the short form, no FZ register, every other name as before.
  {"TG",             7,     Second,     "If60007 notify=1 id=-1"},
  {"LG",             -2,    Second,     "If7fffe notify=1 id=-1"},
  {"GA",             3,     Second,     "C1b03 notify=1 id=-1"},
  {"FZ",             4096,  Second,     ""},
  {"AW",             250,   Second,     "C5a32 tag=C5a notify=0 id=-1"},
  // A name defined but absent from the table.
  {"PARDISPLAY",     1,     First,      ""},
};
// clang-format on

class BusNumericSettingsTest : public BusTovFixture {
 protected:
  cBusTov& MakeKind(Kind kind) {
    switch (kind) {
      case First: return Make({.firmware = 70});
      case FirstPlain: return Make({.firmware = 70, .farRed = false, .gCapable = false});
      case FirstOld: return Make({.firmware = 64});
      case Second: return Make({.firmware = 100, .secondGeneration = true});
      case CwOff: return Make({.cwOmitted = true});
      case CiModel:
        tov = std::make_unique<CiEightAndNineTov>();
        tov->BuildSettingsList();
        port.Clear();
        recorder->Clear();
        return *tov;
    }
    return Make();
  }
  // The variable, unless the device has it already: the conditions, not the store, decide these rows.
  static void Define(cBusTov& device, const wxString& name) {
    if (device.Definitions().IndexOf(name) >= 0) return;
    cVariableDefinition definition;
    definition.name = name;
    definition.min = -100000;
    definition.max = 100000;
    device.AddVariable(definition);
  }
};

TEST_F(BusNumericSettingsTest, EachFormAndConditionAsATable) {
  for (const NumericCase& c : kNumericCases) {
    SCOPED_TRACE(std::string(c.name) + "=" + std::to_string(c.value) + " kind " + std::to_string(c.kind));
    cBusTov& device = MakeKind(c.kind);
    Define(device, c.name);
    recorder->Run([&] { device.SetNumericSetting(c.name, c.value); });
    EXPECT_EQ(JobsWithNotify(), *c.job ? std::vector<std::string>{c.job} : std::vector<std::string>{});
    EXPECT_TRUE(recorder->Lines().empty()) << "the setter stores and announces nothing itself";
  }
}

TEST_F(BusNumericSettingsTest, UndefinedNamesAndVirtualDevicesSendNothing) {
  cBusTov& device = Make();
  ASSERT_LT(device.Definitions().IndexOf("GA"), 0);
  device.SetNumericSetting("GA", 3);
  device.SetNumericSetting("ODUNIT", 1);
  device.SetNumericSetting("ai", 7);
  EXPECT_TRUE(JobsWithNotify().empty()) << "names the device does not define, case included";

  cBusTov& second = Make({.secondGeneration = true});
  Define(second, "GA");
  second.Virtualize();
  port.Clear();
  for (const char* name : {"GA", "AI", "TG"}) second.SetNumericSetting(name, 3);
  EXPECT_TRUE(JobsWithNotify().empty()) << "a virtual device";
}

// A requested value is rounded to the variable's step (AW: 5) and stored before it is sent, once.
TEST_F(BusNumericSettingsTest, RequestedValueIsAdjustedStoredThenSent) {
  cBusTov& device = Make();
  recorder->Run([&] { device.SetVariable("AW", 252, false, true); });
  EXPECT_EQ(device.VariableValue("AW"), 250);
  EXPECT_EQ(JobsWithNotify(), std::vector<std::string>{"C5a32 tag=C5a notify=0 id=-1"});
}

}  // namespace numericsettings_test
}  // namespace qvtest

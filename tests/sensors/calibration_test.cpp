// The calibration data of an "AK" answer as each reading class takes it apart: 4-digit hex fields read as
// signed 16-bit numbers, "8000" as no value, stored in the owning device's settings (cut to the step and
// clamped) or posted as the phase shift; and the same data cut at every length, where a field cut short gives
// no value and a field past the end leaves its setting as it was.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/sensor.h"
#include "tests/sensors/support/sensorowner.h"

namespace qvtest {
namespace calibration_test {

// One field of a class's layout: where it starts, what it sets ("=" posts that value type), and the value
// that the previous and the full data of the layout give it.
struct Field {
  size_t at;
  const char* target;
  int previous;
  int full;
};

struct Layout {
  const char* name;
  int kind;
  std::string previous;
  std::string full;
  std::vector<Field> fields;
};

constexpr int none = NO_VALUE;

// clang-format off
const Layout kLayouts[] = {
  {"oxygen", 0,
   "0001000a0064000100020001000100010002",
   "00fa096003e80dac0032000200010002000c",
   {{0, "=cPhaseshift", 1, 250}, {4, "OXYCT", 1, 240}, {8, "OXYCP", 100, 1000}, {12, "OXYCS", 1, 3500},
    {16, "OXYCH", 2, 50}, {20, "OXYTS", 1, 2}, {24, "OXYPS", 1, 1}, {28, "OXYHS", 1, 2}, {32, "OXYOUT", 2, 12}}},
  {"pH", 1, "00010002", "02bc0578", {{0, "PHC1", 1, 700}, {4, "PHC2", 2, 1400}}},
  {"pyro-pH", 2,
   "0001000a006400010000000100010000",
   "00fa096003e80dacffff00020002",
   {{0, "=cPyPHPhaseshift", 1, 250}, {4, "PYPHCT", 1, 240}, {8, "PYPHCP", 100, 1000}, {12, "PYPHCS", 1, 3500},
    {20, "PYPHTS", 1, 2}, {24, "PYPHPS", 1, 2}}},
  {"aux", 3, "00010002", "27100064", {{0, "AUXC1", 1, 10000}, {4, "AUXC2", 2, 100}}},
};

struct Case {
  const char* name;
  int kind;
  std::string data;
  std::vector<std::string> out;  // the fields' targets after the data, in layout order
};

const Case kCases[] = {
  {"optode temperature 2400 is 24.0",      0, "00000960", {"=cPhaseshift=0", "OXYCT=240"}},
  {"optode temperature -100 is -1.0",      0, "0000FF9C", {"=cPhaseshift=0", "OXYCT=-10"}},
  {"optode temperature -5 drops to 0",     0, "0000fffb", {"=cPhaseshift=0", "OXYCT=0"}},
  {"optode 8000 fields are no value",      0, "800080008000800080008000800080008000",
   {"=cPhaseshift=-", "OXYCT=-", "OXYCP=-", "OXYCS=-", "OXYCH=-", "OXYTS=-", "OXYPS=-", "OXYHS=-", "OXYOUT=-"}},
  {"optode sources clamped",               0, "00000000000000000000000900090009000d",
   {"=cPhaseshift=0", "OXYCT=0", "OXYCP=0", "OXYCS=0", "OXYCH=0", "OXYTS=4", "OXYPS=2", "OXYHS=2", "OXYOUT=12"}},
  {"optode ranges clamped below",          0, "ffffff00ffffffffffff00000000000000000000",
   {"=cPhaseshift=-1", "OXYCT=-25", "OXYCP=0", "OXYCS=0", "OXYCH=0", "OXYTS=1", "OXYPS=1", "OXYHS=1", "OXYOUT=2"}},
  {"pH 700 and 1400",                      1, "02BC0578", {"PHC1=700", "PHC2=1400"}},
  {"pH 1536 and -1 clamped",               1, "0600FFFF", {"PHC1=1400", "PHC2=0"}},
  {"pH 8000",                              1, "80000001", {"PHC1=-", "PHC2=1"}},
  {"aux 10000 is 1000.0",                  3, "2710", {"AUXC1=10000"}},
  {"aux 8000 and beyond the maximum",      3, "80007fff", {"AUXC1=-", "AUXC2=10000"}},
  {"pyro-pH phase shift and temperature",  2, "00FA0960", {"=cPyPHPhaseshift=250", "PYPHCT=240"}},
  {"pyro-pH skips the humidity field",     2, "00fa0960000100020003000400010002",
   {"=cPyPHPhaseshift=250", "PYPHCT=240", "PYPHCP=1", "PYPHCS=2", "PYPHTS=4", "PYPHPS=1"}},
  {"pyro-pH 8000",                         2, "8000800080008000000080008000",
   {"=cPyPHPhaseshift=-", "PYPHCT=-", "PYPHCP=-", "PYPHCS=-", "PYPHTS=-", "PYPHPS=-"}},
  {"trailing text after the layout",       1, "00010002ffff8000", {"PHC1=1", "PHC2=2"}},
};
// clang-format on

const Layout& LayoutOf(int kind) {
  for (const Layout& layout : kLayouts)
    if (layout.kind == kind) return layout;
  throw std::logic_error("no layout");
}

std::string Shown(int value) { return value == NO_VALUE ? "-" : std::to_string(value); }

class CalibrationTest : public SensorFixture {
 protected:
  // The sensor of the kind on a fresh owner, with the layout's previous data already taken.
  cSensor& Prepared(int kind) {
    SensorOwner& owner = Owner(next++);
    cSensor* sensor = MakeAttachedSensor(kind, &owner);
    owner.Sensors().Add(sensor, sensor->IdText());
    sensor->RegisterVariables();
    sensor->ParseCalibrationReply(LayoutOf(kind).previous);
    recorder->Clear();
    return *sensor;
  }
  // The data as the sensor takes it, then every field's target: a setting's value, a posted value, or
  // nothing ("=type" alone) when the post did not come.
  std::vector<std::string> Outcome(cSensor& sensor, const std::string& data, size_t fieldCount) {
    recorder->Run([&] { sensor.ParseCalibrationReply(data); });
    std::vector<std::string> posts;
    for (const RecordedCommand& c : recorder->log)
      if (c.channel == ch_ValueVar) posts.push_back("=" + c.name.utf8_string() + "=" + Shown(c.value));
    EXPECT_LE(posts.size(), 1u) << "one phase shift at most";
    std::vector<std::string> out;
    const Layout& layout = LayoutOf(sensor.Kind());
    for (size_t i = 0; i < fieldCount && i < layout.fields.size(); ++i) {
      const char* target = layout.fields[i].target;
      if (target[0] == '=')
        out.push_back(posts.empty() ? std::string(target) : posts[0]);
      else
        out.push_back(std::string(target) + "=" + Shown(sensor.Device()->VariableValue(target)));
    }
    return out;
  }
  int next = 10;
};

TEST_F(CalibrationTest, FieldsAreReadConvertedAndStored) {
  for (const Case& c : kCases) {
    cSensor& sensor = Prepared(c.kind);
    EXPECT_EQ(Outcome(sensor, c.data, c.out.size()), c.out) << c.name;
  }
}

TEST_F(CalibrationTest, DataCutAtEveryLength) {
  for (const Layout& layout : kLayouts) {
    for (size_t length = 0; length <= layout.full.size(); ++length) {
      cSensor& sensor = Prepared(layout.kind);
      std::vector<std::string> expected;
      for (const Field& f : layout.fields) {
        int value = f.at >= length ? f.previous : f.at + 4 > length ? none : f.full;
        if (f.target[0] != '=')
          expected.push_back(std::string(f.target) + "=" + Shown(value));
        else
          expected.push_back(f.at >= length ? std::string(f.target) : std::string(f.target) + "=" + Shown(value));
      }
      EXPECT_EQ(Outcome(sensor, layout.full.substr(0, length), layout.fields.size()), expected)
          << layout.name << " cut to " << length;
    }
  }
}

TEST_F(CalibrationTest, SettingsAreAnnouncedAndNotSentBack) {
  cSensor& sensor = Prepared(1);
  auto& owner = static_cast<SensorOwner&>(*sensor.Device());
  owner.calls.clear();
  recorder->Run([&] { sensor.ParseCalibrationReply("02bc0578"); });
  EXPECT_EQ(recorder->Lines({ch_Setting}),
            (std::vector<std::string>{"11 PHC1=7.00 @10 deferred", "11 PHC2=14.00 @10 deferred"}));
  EXPECT_TRUE(owner.calls.empty()) << "nothing goes to the instrument";
}

TEST_F(CalibrationTest, TheLeafClipAndTheSimpleClassesDropTheirData) {
  for (int kind : {4, 5, 6, 7, 8, 9, 10, 11, 12}) {
    SensorOwner& owner = Owner(next++);
    std::unique_ptr<cSensor> sensor(MakeAttachedSensor(kind, &owner));
    sensor->RegisterVariables();
    recorder->Clear();
    recorder->Run([&] { sensor->ParseCalibrationReply("00fa096003e80dac0032000200010002000c"); });
    EXPECT_TRUE(recorder->Lines().empty()) << "kind " << kind;
  }
}

}  // namespace calibration_test
}  // namespace qvtest

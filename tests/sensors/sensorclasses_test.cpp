// Every attached sensor class as the sensor maker makes it: its kind, id, calibration variable, the settings
// it brings (range, step, decimals, definition kind) and its status names, in registration order, as the
// owning device holds them after registering; registering again adds nothing.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/sensor.h"
#include "tests/sensors/support/sensorowner.h"

namespace qvtest {
namespace sensorclasses_test {

// Holds the expected face of each attached sensor class in one table and compares it with what a
// real sensor registers on an owning device. For each row the test makes the sensor by kind, adds
// it to an owner of its own, registers its variables and reads the result back from the owner's
// definitions and status values. The settings are turned into text lines so that a whole list is
// compared at once. A second test uses the same table to check the other maker function, which
// takes the same kinds.
struct ClassRow {
  const char* name;
  int kind;
  const char* id;
  const char* calibration;
  std::vector<std::string> settings;  // "name min max step decimals kind"
  std::vector<std::string> status;
};

// clang-format off
const ClassRow kClasses[] = {
  {"cOxySensor", 0, "01", "OXYSCALIB",
   {"OXYMI 1 60 1 0 4", "OXYCT -100 500 1 1 10", "OXYCP 0 2000 1 0 10", "OXYCS 0 10000 1 2 10",
    "OXYCH 0 100 1 0 5", "OXYTS 1 4 1 0 1", "OXYPS 1 2 1 0 1", "OXYHS 1 2 1 0 1", "OXYOUT 2 12 1 0 1"},
   {"LOM", "NOOXY", "OXYLS", "OXYBGR", "OXYLR", "OXYHR"}},
  {"cPHSensor", 1, "02", "PHSCALIB", {"PHC1 0 1400 1 2 10", "PHC2 0 1400 1 2 10"}, {}},
  {"cPyroPHSensor", 2, "", "PYPHCALIB",
   {"PYPHCT -100 500 1 1 10", "PYPHCP 0 2000 1 0 10", "PYPHCS 0 10000 1 2 10", "PYPHTS 1 4 1 0 1",
    "PYPHPS 1 2 1 0 1"},
   {}},
  {"cAuxSensor", 3, "03", "AUXSCALIB", {"AUXC1 0 10000 1 1 50", "AUXC2 0 10000 1 1 50"}, {}},
  {"cLeafclip", 4, "02", "LCCALIB", {}, {"LCC", "LCADC", "LCTE"}},
  {"cODSensor", 5, "", "ODCALIBRATE", {"ODUNIT 0 1 1 0 1"}, {}},
  {"cPhSensor", 6, "", "PHCALIBRATE", {}, {}},
  {"cSpectrometerSensor", 7, "", "", {}, {}},
  {"cPM", 8, "", "", {"PMG 1 30 1 0 1"}, {}},
  {"cFenroTovParSensor", 9, "", "",
   {"FTPARCALIB 50 20000 1 1 1", "FTPAR2CALIB 50 20000 1 1 1", "FTPAR3CALIB 50 20000 1 1 1",
    "FTPAR4CALIB 50 20000 1 1 1"},
   {}},
  {"cIAuxSensor", 10, "", "", {}, {}},
  {"cPorometer", 11, "", "POROCALIBRATE",
   {"PORO_FLOW_SP 40 200 20 0 1", "PORO_EMISSIVITY 1000 10000 1 4 1", "PORO_LEAFAREA 10 79 1 2 1",
    "PORO_CO2AMBIENT 0 1000 1 0 1", "PORO_PRESSUREREF 3000 11000 1 2 1", "PORO_STABILITY_INTERVAL 1 10 1 0 1",
    "PORO_STABILITY_DELTA 2 200 1 1 1", "PORO_STABILITY_TIMEOUT 30 300 10 0 1", "PORO_STABILITY_ACTIVE 0 1 1 0 1",
    "PORO_GPS_ACTIVE 0 1 1 0 1", "PORO_YIELDPLUSPORO_INTERVAL 1 1440 1 0 1"},
   {"PORO_PUMP", "PORO_FLUSH"}},
  {"cIAuxBSensor", 12, "", "", {}, {}},
};
// clang-format on

std::vector<std::string> Settings(const cDevice& device) {
  // The column order of the lines must match the strings in the table; the last column, called
  // kind there, is the definition's coarseFactor.
  std::vector<std::string> lines;
  const cVariableDefinitionArray& d = device.Definitions();
  for (int i = 0; i < d.GetCount(); ++i) {
    // These three properties are the same for every setting of every class, so they are checked
    // here instead of taking up columns: no value yet, no time format, not internal.
    EXPECT_FALSE(d[i].hasValue) << d[i].name;
    EXPECT_EQ(d[i].timeFormat, 0) << d[i].name;
    EXPECT_FALSE(d[i].internal) << d[i].name;
    lines.push_back(wxString::Format("%s %d %d %d %d %d", d[i].name, d[i].min, d[i].max, d[i].step, d[i].decimals,
                                     d[i].coarseFactor)
                        .utf8_string());
  }
  return lines;
}

class SensorClassTest : public SensorFixture {};

TEST_F(SensorClassTest, EveryKindBringsItsSettingsAndStatusNames) {
  int number = 10;
  for (const ClassRow& row : kClasses) {
    // Each row gets a new device number, 10 to 22 for the 13 rows, so no settings or status names
    // carry over from the sensor before.
    SensorOwner& owner = Owner(number++);
    const int before = owner.Definitions().GetCount();
    // A copy, not a reference: the names added by the registration are found by comparing against
    // it afterwards.
    const auto statusBefore = owner.StatusValues();
    cSensor* sensor = MakeAttachedSensor(row.kind, &owner);
    // Fatal, because the following lines use the pointer.
    ASSERT_NE(sensor, nullptr) << row.name;
    // The sensor joins the owner's list before it registers. Several classes have an empty id,
    // which is no clash here as each owner holds a single sensor.
    owner.Sensors().Add(sensor, sensor->IdText());
    sensor->RegisterVariables();
    EXPECT_EQ(sensor->Kind(), row.kind) << row.name;
    EXPECT_EQ(sensor->IdText(), row.id) << row.name;
    EXPECT_EQ(sensor->CalibrationVariable(), row.calibration) << row.name;
    EXPECT_FALSE(sensor->RequestFlag()) << row.name;
    // With nothing there before, the comparison on the next line covers exactly what the sensor
    // brought.
    EXPECT_EQ(before, 0) << row.name << ": the owner brings no settings of its own";
    EXPECT_EQ(Settings(owner), row.settings) << row.name;
    std::vector<std::string> added;
    for (const auto& [name, value] : owner.StatusValues())
      if (!statusBefore.count(name)) {
        added.push_back(name.utf8_string());
        EXPECT_EQ(value, -1) << row.name << " " << name << ": no value until the instrument reports one";
      }
    std::vector<std::string> order;
    for (const wxString& name : sensor->StatusNames()) order.push_back(name.utf8_string());
    // Compared before sorting, because the order itself is under test. The owner's values are then
    // walked by name, so the sorted copy is what they must equal: for the oxygen sensor OXYLS
    // comes third in the table but last after sorting.
    EXPECT_EQ(order, row.status) << row.name << ": the order the device is told";
    std::sort(order.begin(), order.end());
    EXPECT_EQ(added, order) << row.name;

    // Registers the same sensor again through the list; a duplicate definition would show up as an
    // extra line.
    owner.Sensors().RegisterAllVariables();
    EXPECT_EQ(Settings(owner), row.settings) << row.name << ": registered twice";
  }
  // The kinds just outside 0 to 12 give a null pointer. No owner is needed, as no sensor is made.
  EXPECT_EQ(MakeAttachedSensor(13, nullptr), nullptr);
  EXPECT_EQ(MakeAttachedSensor(-1, nullptr), nullptr);
}

TEST_F(SensorClassTest, TheAttachedSensorOfAKindReplacesThePlainOne) {
  SensorOwner& owner = Owner(4);
  // The kind doubles as the index into the table, so its rows must stay in ascending order of kind
  // without gaps; a new kind needs a row there and a higher bound here.
  for (int kind = 0; kind <= 12; ++kind) {
    // Never added to the owner, so the test itself deletes each sensor, and one owner can serve
    // all kinds.
    std::unique_ptr<cSensor> sensor(MakeSensor(kind, &owner));
    EXPECT_EQ(sensor->Kind(), kind);
    EXPECT_EQ(sensor->CalibrationVariable(), kClasses[kind].calibration) << kClasses[kind].name;
  }
}

}  // namespace sensorclasses_test
}  // namespace qvtest

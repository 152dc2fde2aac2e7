/*
 * Holds the constant tables behind the sensor calibration frames and the sensor settings pages. A
 * calibration variable selects a row, and that row supplies the frame's title, contents and button
 * labels as well as the stem from which the step commands are formed. The settings pages are plain
 * lists of boxes, read through the accessors at the end.
 */
#include "settings/calibrationtable.h"

namespace {

// Value types: 206 "cPhaseshift", 65 "cOxyg", 208 "cPyPHPhaseshift", 66 "cpH".
const std::vector<cSensorCalibration> kCalibrations = {
    {"OXYSCALIB", 1, "O2 Calibration",  "CalibrateOxy",  {206, 65}, {},                                                     "Calibrate 0%",   "Calibrate 100%"},
    {"PHSCALIB",  0, "pH Calibration",  "CalibratePH",   {},        {{"PHC1", "Calibration pH 1"}, {"PHC2", "Calibration pH 2"}}, "Calibrate pH1",  "Calibrate pH2"},
    {"PYPHCALIB", 2, "pH Calibration",  "CalibratePyPH", {208, 66}, {},                                                     "Calibrate pH 2", "Calibrate pH 11"},
    {"AUXSCALIB", 0, "Aux Calibration", "CalibrateAux",  {},        {{"AUXC1", "Calibration 1"}, {"AUXC2", "Calibration 2"}},    "Calibrate Aux1", "Calibrate Aux2"},
};

// Choice values belong to their own setting: "Pyrosc. int." is 4 for the temperature but 2 for
// pressure and humidity. The list order is independent of the values, as 4 standing before 3
// shows.
const std::vector<cSettingsBox> kOxygenPage = {
    {"Temperature",            "OXYTS",  {{"Specify:", 1}, {"Pyrosc. ext.", 2}, {"Pyrosc. int.", 4}, {"TOV sensor", 3}}, "OXYCT"},
    {"Pressure",               "OXYPS",  {{"Specify:", 1}, {"Pyrosc. int.", 2}},                                         "OXYCP"},
    {"Humidity (calibration)", "OXYHS",  {{"Specify:", 1}, {"Pyrosc. int.", 2}},                                         "OXYCH"},
    {"Salinity",               nullptr,  {},                                                                             "OXYCS"},
    {"Output format",          "OXYOUT", {{"umol/l (water)", 2}, {"mbar (air + water)", 3}, {"%air sat. (water)", 4}, {"%O2 (air)", 12}}, nullptr},
};

// Temperature and pressure offer the same choices and values as the oxygen page but write settings
// of their own, so a choice changed in one table does not change in the other.
const std::vector<cSettingsBox> kOpticalPhPage = {
    {"Temperature", "PYPHTS", {{"Specify:", 1}, {"Pyrosc. ext.", 2}, {"Pyrosc. int.", 4}, {"TOV sensor", 3}}, "PYPHCT"},
    {"Pressure",    "PYPHPS", {{"Specify:", 1}, {"Pyrosc. int.", 2}},                                         "PYPHCP"},
    {"Salinity",    nullptr,  {},                                                                             "PYPHCS"},
};

}  // namespace

const std::vector<cSensorCalibration>& SensorCalibrations() { return kCalibrations; }

const cSensorCalibration* FindSensorCalibration(const wxString& variable) {
  for (const cSensorCalibration& row : kCalibrations)
    if (variable == row.variable) return &row;
  // A found row is a pointer into the constant table, so the caller must not delete it.
  return nullptr;
}

wxString CalibrationTitle(const wxString& variable) {
  const cSensorCalibration* row = FindSensorCalibration(variable);
  return row ? wxString(row->title) : wxString("Calibration");
}

// The number is appended without a separator: stem "CalibrateOxy" and step 2 give "CalibrateOxy2".
wxString CalibrationStepCommand(const wxString& stem, int step) { return stem + wxString::Format("%d", step); }

const std::vector<cSettingsBox>& OxygenSettingsPage() { return kOxygenPage; }
const std::vector<cSettingsBox>& OpticalPhSettingsPage() { return kOpticalPhPage; }

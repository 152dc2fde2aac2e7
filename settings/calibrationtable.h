// The calibrations of the attached sensors, one row per calibration variable: the frame's title, the stem of
// the step commands, what the frame shows and the labels of its two step buttons.
#pragma once
#include <vector>
#include <wx/string.h>

struct cCalibrationValue {
  const char* name;   // device setting
  const char* label;  // shown before it
};

struct cSensorCalibration {
  const char* variable;  // the status variable that is 1 while the frame is open
  int frameKind;         // 0 plain, 1 with the oxygen settings, 2 with the optical pH settings
  const char* title;
  const char* stem;  // step n posts stem + n on "SettingsAdmin"
  std::vector<int> liveValueTypes;
  std::vector<cCalibrationValue> values;
  const char* firstButton;
  const char* secondButton;
};

const std::vector<cSensorCalibration>& SensorCalibrations();
// The row of that calibration variable, compared exactly; null for none.
const cSensorCalibration* FindSensorCalibration(const wxString& variable);
// The frame title of a calibration variable; "Calibration" for any other name.
wxString CalibrationTitle(const wxString& variable);
// The plain command of a confirmed step.
wxString CalibrationStepCommand(const wxString& stem, int step);

// One radio button of a sensor's settings page: its label and the value it writes.
struct cSourceChoice {
  const char* label;
  int value;
};

// One box of a settings page: the setting the radio buttons write (none for "Salinity") and the value
// field beside "Specify:" or "Calib. value:".
struct cSettingsBox {
  const char* title;
  const char* setting;  // null: no radio buttons
  std::vector<cSourceChoice> choices;
  const char* valueField;  // null: none
};

const std::vector<cSettingsBox>& OxygenSettingsPage();
const std::vector<cSettingsBox>& OpticalPhSettingsPage();

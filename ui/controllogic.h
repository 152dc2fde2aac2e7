// The rules of the bound controls that need no window: enable lists, step texts and arithmetic, the entry
// pattern of setting fields, the labels of chart resolutions, the curve boxes' tick and the device entries.
#pragma once
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "ui/binding.h"

class cVarCommand;

// The names whose last reported state disables a control, each with that state (0 at start).
class cDisableList {
 public:
  cDisableList() = default;
  cDisableList(int count, const char* const* names);
  cDisableList(int count, const wxString* names);

  // Stores the value of every entry that the global command names (marking it handled) and answers whether
  // the control is enabled: only while every stored state is 0. asFlag stores 1 for a value above 0 and 0
  // otherwise instead of the value itself. Commands of a device match no entry.
  bool Apply(cVarCommand& command, bool asFlag);
  size_t Count() const { return names.size(); }
  int State(size_t index) const { return states[index]; }

 private:
  std::vector<cBoundName> names;
  std::vector<int> states;
};

// The batch line of a recorded click: "$", the name, " = " and the value.
wxString MacroLine(const wxString& name, int value);

// The plain step command of a setting: "++", "--", "+++" or "---" before the name; empty for a count of 0.
wxString SettingStepText(int count, const wxString& name);
// Wheel notches of one event, truncated toward zero; 0 for a delta of 0.
int WheelSteps(int rotation, int delta);
// A local number after a step: 1 up or down, 10 for a larger count, kept within the limits.
int SpinStepValue(int value, int count, int minimum, int maximum);
// The text a spin field starts with: the number clamped to the limits, empty when maximum is below minimum.
wxString SpinInitialText(const wxString& text, int minimum, int maximum);

// The slow-tick repeat of a held spin button: the first tick after the press is count 2. Answers the step to
// apply at this count: none on odd counts and up to 15, the step up to 33, twice the step after that.
int SpinRepeatDelta(int count, int step);

// The entered text of a setting, blanks at both ends trimmed.
wxString TrimEntry(const wxString& text);
// Whether the trimmed entry may be sent: a number with an optional minus (blanks after it allowed), decimal
// point or comma, or a time "m:ss" / "h:mm:ss". allowNoValue also lets a lone minus through, which the bus
// reads as no value; digits separated by blanks never pass, because the bus would read "5 3" as 53.
bool IsValidSettingEntry(const wxString& entry, bool allowNoValue);
// The two patterns, for the reference check.
const char* SettingEntryPattern(bool allowNoValue);

// The states of a three-state box, numbered as the window library numbers them.
enum eBoxState { bs_Unchecked = 0, bs_Checked = 1, bs_Undetermined = 2 };
// What a setting check box shows for a value: the checked value wins when both are equal; any other value
// shows the third state, or unchecked on a two-state box.
eBoxState SettingBoxState(int value, int uncheckedValue, int checkedValue, bool threeState);

// The tick of a curve program box ("LC", "IC" or "REC"), which also follows the combined programs.
struct cCurvePrograms {
  bool own = false;
  bool lightCurveWithRecovery = false;
  bool inductionCurveWithRecovery = false;
  bool mainCurveRunning = false;
};
bool CurveBoxTicked(const wxString& name, const cCurvePrograms& programs);

// The entry of a chart resolution in readings per 100 s: "10/s" for 1000, "1/10s" for 10; empty for 0 or less.
wxString ChartResolutionLabel(int resolution);
// Where a new resolution goes so that the values stay in descending order: the first index whose value is
// smaller, or the end; -1 when the value is already listed.
int ChartResolutionSlot(const std::vector<int>& values, int resolution);

// "#3:", the start of every list entry of device 3 (the colon keeps it from matching device 30).
wxString DeviceEntryPrefix(int device);
// The device number of an entry "#3: model"; NO_VALUE when it is not a number.
int DeviceOfEntry(const wxString& entry);
// The first entry that starts with the device's prefix; -1 for none.
int FindDeviceEntry(const wxArrayString& entries, int device);

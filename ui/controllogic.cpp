/*
 * Works out, without touching a window, what the bound controls show, enable and send.
 * cDisableList remembers the last value reported for each of its names; the free functions get
 * their values from the caller, who acts on the result.
 */
#include "ui/controllogic.h"

#include <algorithm>
#include <wx/regex.h>

#include "core/tools/decimaltext.h"
#include "core/varcommand.h"

cDisableList::cDisableList(int count, const char* const* list) {
  for (int i = 0; i < count; ++i) names.emplace_back(wxString(list[i]));
  states.assign(names.size(), 0);
}

cDisableList::cDisableList(int count, const wxString* list) {
  for (int i = 0; i < count; ++i) names.emplace_back(list[i]);
  states.assign(names.size(), 0);
}

// The loop doesn't stop at a match, since the answer depends on every stored state. A value of -1
// disables the control when stored as it is, but counts as 0 with asFlag.
bool cDisableList::Apply(cVarCommand& command, bool asFlag) {
  bool enable = true;
  for (size_t i = 0; i < names.size(); ++i) {
    if (command.device == -1 && names[i].Matches(command.name)) {
      command.handled = true;
      states[i] = asFlag ? (command.value > 0 ? 1 : 0) : command.value;
    }
    if (states[i] != 0) enable = false;
  }
  return enable;
}

wxString MacroLine(const wxString& name, int value) { return "$" + name + " = " + wxString::Format("%d", value); }

wxString SettingStepText(int count, const wxString& name) {
  if (count == 0) return wxString();
  const wxString prefix = count > 1 ? "+++" : count == 1 ? "++" : count == -1 ? "--" : "---";
  return prefix + name;
}

// A rotation of -180 with a delta of 120 gives -1; the rest is dropped.
int WheelSteps(int rotation, int delta) { return delta == 0 ? 0 : rotation / delta; }

int SpinStepValue(int value, int count, int minimum, int maximum) {
  if (count == 0) return value;
  const int size = count > 1 || count < -1 ? 10 : 1;
  // In 64 bits, so that a no-value reading or a limit at the end of the range cannot overflow.
  const long long moved = count > 0 ? (long long)value + size : (long long)value - size;
  // Stepping 95 by a count of 2 moves to 105, which a maximum of 100 cuts to 100.
  return int(count > 0 ? std::min<long long>(moved, maximum) : std::max<long long>(moved, minimum));
}

wxString SpinInitialText(const wxString& text, int minimum, int maximum) {
  // Must precede the clamp, which is undefined for crossed limits.
  if (maximum < minimum) return wxString();
  long value = 0;
  // Text that isn't entirely a whole number, such as "2.5", goes to ParseDecimal.
  if (!text.ToLong(&value)) value = ParseDecimal(text);
  return wxString::Format("%ld", std::clamp<long>(value, minimum, maximum));
}

int SpinRepeatDelta(int count, int step) {
  if (count % 2 != 0) return 0;
  // The higher threshold is tested first. With a step of 2, count 16 gives 2, count 17 gives 0 and
  // count 34 gives 4.
  if (count > 33) return 2 * step;
  if (count > 15) return step;
  return 0;
}

wxString TrimEntry(const wxString& text) {
  wxString trimmed = text;
  trimmed.Trim(true).Trim(false);
  return trimmed;
}

const char* SettingEntryPattern(bool allowNoValue) {
  return allowNoValue ? "^((-[ ]*[0-9]*|[0-9]+)([.,][0-9]+)?|[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?)$"
                      : "^(([-][ ]*)?[0-9]+([.,][0-9]+)?|[0-9]{1,2}:[0-9]{2}(:[0-9]{2})?)$";
}

bool IsValidSettingEntry(const wxString& entry, bool allowNoValue) {
  // Each pattern is compiled once, at the first call, and then kept.
  static const wxRegEx strict(SettingEntryPattern(false), wxRE_EXTENDED);
  static const wxRegEx loose(SettingEntryPattern(true), wxRE_EXTENDED);
  return (allowNoValue ? loose : strict).Matches(entry);
}

eBoxState SettingBoxState(int value, int uncheckedValue, int checkedValue, bool threeState) {
  if (value == checkedValue) return bs_Checked;
  if (value == uncheckedValue) return bs_Unchecked;
  return threeState ? bs_Undetermined : bs_Unchecked;
}

bool CurveBoxTicked(const wxString& name, const cCurvePrograms& p) {
  if (p.own) return true;
  if (name == "LC") return p.lightCurveWithRecovery && p.mainCurveRunning;
  if (name == "IC") return p.inductionCurveWithRecovery && p.mainCurveRunning;
  // Recovery is the part of a combined program in which the main curve isn't running.
  if (name == "REC") return !p.mainCurveRunning && (p.lightCurveWithRecovery || p.inductionCurveWithRecovery);
  return false;
}

wxString ChartResolutionLabel(int resolution) {
  if (resolution <= 0) return wxString();
  if (resolution >= 100) return wxString::Format("%d/s", resolution / 100);
  // Whole-number division: 30 gives "1/3s".
  return wxString::Format("1/%ds", 100 / resolution);
}

// Expects descending values: in {1000, 100, 10} a 50 goes to index 2, a 5 to index 3, and 100
// answers -1.
int ChartResolutionSlot(const std::vector<int>& values, int resolution) {
  if (std::find(values.begin(), values.end(), resolution) != values.end()) return -1;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] < resolution) return int(i);
  return int(values.size());
}

wxString DeviceEntryPrefix(int device) { return wxString::Format("#%d:", device); }

// "#3: model" is cut to "#3", then to "3".
int DeviceOfEntry(const wxString& entry) { return ParseIntOrNone(entry.BeforeFirst(':').Mid(1), false); }

int FindDeviceEntry(const wxArrayString& entries, int device) {
  const wxString prefix = DeviceEntryPrefix(device);
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].StartsWith(prefix)) return int(i);
  return -1;
}

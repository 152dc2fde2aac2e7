// The group view of the collection: one status value per switch name over all real devices, with the curve
// records, the pulse count and the recovery start that its changes bring; and the common settings merged
// from the definitions that carry the common flag, set for all devices at once.
#include "devices/devices.h"

#include <algorithm>
#include <numeric>

#include "core/varcommand.h"
#include "data/sync.h"
#include "core/tools/timestamps.h"
#include "core/tools/traceline.h"
#include "devices/device.h"
#include "devices/valuerule.h"

namespace {

// Records of the group status changes: sync kinds and their descriptions.
constexpr int kLightCurveStart = 2;
constexpr int kLightCurveEnd = 3;
constexpr int kInductionCurveStart = 4;
constexpr int kInductionCurveEnd = 5;
constexpr int kRecoveryStart = 7;

// Integer division cuts toward zero, so a positive value comes out too low and is raised by one
// step: 7 with step 5 gives 5, then 10. For -7 the division already gives -5, the right answer.
// The step must not be 0.
int RoundUpToMultiple(int value, int step) {
  int q = value / step * step;
  return q < value ? q + step : q;
}

// The mirror case: 7 with step 5 gives 5 at once, while -7 gives -5, which is too high and drops
// to -10.
int RoundDownToMultiple(int value, int step) {
  int q = value / step * step;
  return q > value ? q - step : q;
}

// Stores the value rounded into the definition; NO_VALUE (or a result of it) leaves it without a value.
void TakeValue(cVariableDefinition& into, int value) {
  into.value = AdjustToDefinition(into, value);
  into.hasValue = into.value != NO_VALUE;
}

// A further device's definition of a common setting: the narrowest range and a step both can take.
void MergeDefinition(cVariableDefinition& common, const cVariableDefinition& definition) {
  if (common.step != definition.step) {
    // The greatest common divisor divides both steps, so multiples of either remain reachable.
    // Steps 10 and 4 give 2; ranges 0 to 100 and 5 to 31 overlap in 5 to 31, and rounding inward
    // to the new step leaves 6 to 30.
    int step = std::gcd(common.step, definition.step);
    common.step = step;
    if (step != 0) {
      common.min = RoundUpToMultiple(std::max(common.min, definition.min), step);
      common.max = RoundDownToMultiple(std::min(common.max, definition.max), step);
      // A value off the new grid is cut to a multiple first, 7 with step 2 to 6, and then adjusted
      // to the merged definition.
      if (common.hasValue && common.value % step != 0) TakeValue(common, step * (common.value / step));
    }
  } else {
    common.min = std::max(common.min, definition.min);
    common.max = std::min(common.max, definition.max);
  }
  // The first device that has a value supplies it; values of later devices do not replace it.
  if (definition.hasValue && !common.hasValue && definition.value != NO_VALUE) TakeValue(common, definition.value);
}

}  // namespace

// The pointer leads into commonSettings, which RebuildCommonSettings empties and refills, so do
// not keep it across a rebuild.
const cVariableDefinition* cDevices::GetCommonSetting(const wxString& name) const {
  int index = commonSettings.IndexOf(name);
  return index < 0 ? nullptr : &commonSettings[index];
}

// Names that survive keep their position and value. New ones are appended with -1, which lets
// AggregateStatus store their first value without taking it for a change.
void cDevices::RebuildStatusNames() {
  wxArrayString collected;
  for (cDevice* device : devices) {
    if (device->IsVirtual()) continue;
    for (const wxString& name : device->SwitchNames())
      if (collected.Index(name, true) == wxNOT_FOUND) collected.Add(name);
  }
  bool changed = false;
  for (const wxString& name : collected) {
    if (statusNames.Index(name, true) != wxNOT_FOUND) continue;
    statusNames.Add(name);
    statusValues.push_back(-1);
    changed = true;
  }
  // Runs backwards so that a removal does not shift entries still to be checked. Names and values
  // must be erased together, as they are matched by index.
  for (size_t i = statusNames.size(); i-- > 0;) {
    if (collected.Index(statusNames[i], true) != wxNOT_FOUND) continue;
    statusNames.RemoveAt(i);
    statusValues.erase(statusValues.begin() + static_cast<long>(i));
    changed = true;
  }
  if (changed) PostCommand(std::make_unique<cCommand>(ch_Unknown, "StatusVarListRebuilt"));
  AggregateStatus();
}

void cDevices::PostCurveRecord(int kind, const char* description) {
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cSync>(NowMs(), kind, description, "")));
}

// Also true when no real device has "S" on, but AggregateStatus asks only when the group value is
// 1, so at least one does.
bool cDevices::OnlyContinuedPulses() const {
  return std::all_of(devices.begin(), devices.end(), [](const cDevice* device) {
    return device->IsVirtual() || device->IndexOfSetting("S") < 0 || device->SettingValue("S") != 1 ||
           device->ContinuesNumberedPulse();
  });
}

// A group value is 1 as soon as one real device has the switch on, otherwise 0. Only a change from
// a known value brings records and counts; a change from -1 is just stored and announced.
void cDevices::AggregateStatus() {
  bool recoveryOn = false;
  bool mainCurveEnded = false;
  for (size_t i = 0; i < statusNames.size(); ++i) {
    // A copy, because the check after the posts compares it with the entry now at this index.
    const wxString name = statusNames[i];
    int group = 0;
    for (cDevice* device : devices)
      if (!device->IsVirtual() && device->IndexOfSetting(name) >= 0 && device->SettingValue(name) == 1) group = 1;
    // Noted before the test for an unchanged value, so a recovery curve that was already running
    // counts too.
    if ((name == "LCR" || name == "ICR") && group == 1) recoveryOn = true;
    int stored = statusValues[i];
    if (group == stored) continue;
    if (stored != -1) {
      if (name == "LC" || name == "LCR")
        group == 1 ? PostCurveRecord(kLightCurveStart, "Light Curve start")
                   : PostCurveRecord(kLightCurveEnd, "Light Curve end");
      if (name == "IC" || name == "ICR")
        group == 1 ? PostCurveRecord(kInductionCurveStart, "Induction Curve start")
                   : PostCurveRecord(kInductionCurveEnd, "Induction Curve end");
      // Counts one pulse for the whole group: when three devices switch on in turn, only the first
      // moves the group value from 0 to 1.
      if (name == "S" && group == 1 && !OnlyContinuedPulses())
        PostCommand(std::make_unique<cVarCommand>(ch_Devices, "MN", ++measureCount, -1));
      if (name == "MAINCURVERUNN" && group == 0) mainCurveEnded = true;
    }
    // The posts above may have rebuilt the names; the index still names this one only if it is unchanged.
    if (i >= statusNames.size() || statusNames[i] != name) return;
    // Stored before the post, so a handler that aggregates again in response finds no difference
    // and does not announce it twice.
    statusValues[i] = group;
    PostCommand(std::make_unique<cVarCommand>(ch_Status, name, group, -1));
  }
  // Decided after the loop because the names have no fixed order: "MAINCURVERUNN" may come before
  // or after the recovery switches.
  if (mainCurveEnded && recoveryOn) PostCurveRecord(kRecoveryStart, "Recovery start");
}

void cDevices::OnStatusVariable(cVarCommand* command) {
  // A command with a device number reports one device's switch, so the group values are worked out
  // again. Device -1 is an order for the whole group and goes to every device in the array.
  if (command->device != -1) {
    AggregateStatus();
    return;
  }
  if (statusNames.Index(command->name, true) == wxNOT_FOUND) return;
  const wxString name = command->name;
  int value = command->value;
  // A device that a switch command loses stays in the array, so walking by index is safe.
  for (size_t i = 0; i < devices.size(); ++i) {
    WriteTraceLine("Set status " + name.utf8_string() + " to " + std::to_string(value));
    devices[i]->SetSwitchSetting(name, value);
  }
}

// The first definition with the internal flag seeds a common setting and later devices narrow it.
// Virtual channels take part here, unlike in RebuildStatusNames.
void cDevices::RebuildCommonSettings() {
  cVariableDefinitionArray kept = commonSettings;
  commonSettings.DeleteAll();
  for (cDevice* device : devices) {
    const cVariableDefinitionArray& definitions = device->Definitions();
    for (int d = 0; d < definitions.GetCount(); ++d) {
      const cVariableDefinition& definition = definitions[d];
      if (!definition.internal) continue;
      int index = commonSettings.IndexOf(definition.name);
      if (index >= 0) {
        MergeDefinition(commonSettings[index], definition);
        continue;
      }
      commonSettings.Add(definition);
      cVariableDefinition& common = commonSettings[commonSettings.GetCount() - 1];
      if (common.hasValue && common.value == NO_VALUE) common.hasValue = false;
      // A value held before the rebuild wins over the device's own and is fitted to the new
      // definition without a post. Only a value that comes from the device is announced here.
      int old = kept.IndexOf(definition.name);
      if (old >= 0 && kept[old].hasValue)
        TakeValue(common, kept[old].value);
      else if (common.hasValue)
        PostCommand(std::make_unique<cVarCommand>(common, -1));
    }
  }
  // Settings that no device offers any more are announced with the text "-".
  for (int k = 0; k < kept.GetCount(); ++k)
    if (commonSettings.IndexOf(kept[k].name) < 0)
      PostCommand(std::make_unique<cVarCommand>(ch_Setting, kept[k].name, wxString("-"), -1));
}

void cDevices::ApplyCommonToAll(const cVariableDefinition& common) {
  int value = common.hasValue ? common.value : NO_VALUE;
  for (size_t i = 0; i < devices.size(); ++i) {
    cDevice* device = devices[i];
    // Virtual channels and devices without this setting are not set; the common value is posted
    // under their number instead.
    if (device->IsVirtual() || device->Definitions().IndexOf(common.name) < 0)
      PostCommand(std::make_unique<cVarCommand>(common, device->DeviceNumber()), true);
    else
      device->SetVariable(common.name, value, false, true);
  }
}

// Device -1 sets the common value for all. With a device number, the value is taken over only
// while there is no common value yet; after that the common value stands.
void cDevices::OnCommonSettingVariable(cVarCommand* command) {
  int index = commonSettings.IndexOf(command->name);
  if (index < 0) return;
  command->handled = true;
  cVariableDefinition& common = commonSettings[index];
  auto setFromCommand = [&] {
    return command->valueGiven ? ApplyValueRule(common, command->value) : common.SetFromText(command->text);
  };
  if (command->device == -1) {
    int outcome = setFromCommand();
    if (outcome == vrChanged || outcome == vrAdjusted) ApplyCommonToAll(common);
    // The stored value differs from the requested one, so the command is stopped and the adjusted
    // value is posted in its place.
    if (outcome == vrAdjusted || outcome == vrUnchangedAdjusted) {
      command->stop = true;
      PostCommand(std::make_unique<cVarCommand>(common, -1), true);
    }
  } else if (!common.hasValue) {
    setFromCommand();
    ApplyCommonToAll(common);
    PostCommand(std::make_unique<cVarCommand>(common, -1), true);
  } else {
    int requested = command->valueGiven ? command->value : common.ParseValue(command->text);
    // With a common value of 10, a command giving device 3 the value 12 is stopped and 10 is
    // posted for device 3.
    if (requested != common.value) {
      command->stop = true;
      PostCommand(std::make_unique<cVarCommand>(common, command->device), true);
    }
  }
  if (command->name == "CW") clockInterval = common.hasValue ? common.value : NO_VALUE;
}

void cDevices::StepCommonSetting(const wxString& text, bool up, bool coarse) {
  int index = commonSettings.IndexOf(text);
  if (index < 0) return;
  cVariableDefinition& common = commonSettings[index];
  if (!common.hasValue || (up ? common.value >= common.max : common.value <= common.min)) return;
  int sign = up ? 1 : -1;
  int factor = common.coarseFactor != 0 ? common.coarseFactor : 1;
  // A coarse step counts in units of the factor and lands on a multiple of it: 130 with factor 60
  // and step 1 goes up to (2 + 1) * 60 = 180 and down to 60, where a fine step gives 131 or 129.
  // The result is then adjusted to the definition.
  int requested = coarse ? (common.value / factor + sign * common.step) * factor : common.value + sign * common.step;
  int stepped = AdjustToDefinition(common, requested);
  if (stepped == common.value) return;
  common.value = stepped;
  // The copy keeps name and value usable if setting a device leads to a rebuild of commonSettings,
  // which would invalidate the reference.
  const cVariableDefinition taken = common;
  for (size_t i = 0; i < devices.size(); ++i) devices[i]->SetVariable(taken.name, stepped, true, true);
  PostCommand(std::make_unique<cVarCommand>(taken, -1));
}

void cDevices::OnPlainCommand(cCommand* command) {
  const wxString& text = command->text;
  if (text == "RebuildValueList") {
    RebuildValueList();
    command->handled = true;
  } else if (text.StartsWith("++") || text.StartsWith("--")) {
    bool up = text[0] == '+';
    wxString rest = text.Mid(2);
    // A third sign selects the coarse step: "++CW" steps CW up finely, "+++CW" coarsely, and
    // "---CW" coarsely down.
    bool coarse = !rest.empty() && rest[0] == text[0];
    StepCommonSetting(coarse ? rest.Mid(1) : rest, up, coarse);
  } else if (text == "ResetSettings") {
    // The values are cleared before the devices are asked again, so the next value with a device
    // number that reaches OnCommonSettingVariable becomes the common one instead of being
    // overruled by the old.
    for (int i = 0; i < commonSettings.GetCount(); ++i) commonSettings[i].hasValue = false;
    for (size_t i = 0; i < devices.size(); ++i)
      if (!devices[i]->IsVirtual()) devices[i]->RequestSettingsAgain();
  }
}

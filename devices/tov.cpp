/*
 * Keeps the state common to fluorometers and publishes it as commands: under the device number,
 * and for the current device also under device -1. Incoming commands go to cDevice first and are
 * then checked for reset, clock, zero and light-list requests. OnTovTick drives the delayed work
 * through countdowns that are armed elsewhere. Sensor values sit in two vectors that share an
 * index, so an id has to be added before a value can be stored under it.
 */
#include "devices/tov.h"

#include <algorithm>

#include "core/tools/durations.h"
#include "core/varcommand.h"
#include "data/satmeasure.h"
#include "devices/sensor.h"

namespace {

const char* const kTovSwitches[] = {"S",  "A",   "MLF", "M",    "LC",  "IC", "MAINCURVERUNN",
                                    "AY", "LCR", "ICR", "FOFM", "EPAR"};
const int kTovValueTypes[] = {6, 7, 8, 9, 10, 11, 23, 24, 25, 13, 12, 16, 17, 18, 19, 20, 21, 1, 2, 3, 27, 28};
constexpr int kLightListSize = 13;

}  // namespace

cTov::cTov(int modelNumber, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
           const wxString& comment, int spare, bool subscribe, bool cwOmitted, bool farRed)
    : cDevice(modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted),
      lightList(kLightListSize, 0),
      farRed(farRed) {
  for (const char* name : kTovSwitches) AddSwitchSetting(name);
  for (int id : kTovValueTypes) AddValueType(id);
  chartResolution = 100;
  chartResolutions = {10, 100, 500};
  if (subscribe)
    Subscribe(
        {ch_DevSetting, ch_Status, ch_Devices, ch_SettingsAdmin, ch_CCRequest, ch_CCFinish, ch_OtherVars, ch_Setting},
        cc_None, true);
}

cTov::~cTov() = default;

void cTov::Virtualize() {
  cDevice::Virtualize();
  Stop();
}

void cTov::BuildSettingsList() { SetupTovVariables(); }

void cTov::AttachSensors(const std::vector<int>& sensorCodes) {
  for (int code : sensorCodes) AddSensorForCode(code);
}

void cTov::RequestSettingsAgain() {
  // No request goes out for a virtual device, so clearing the marks would leave its settings
  // without values and nothing asked to refill them.
  if (isVirtual) return;
  for (int i = 0; i < definitions.GetCount(); ++i) definitions[i].hasValue = false;
  SendResetSettings(false);
}

void cTov::SetClockMaster(bool master) {
  clockMaster = master;
  if (!master && !isVirtual) SendClockSwitch(false);
}

void cTov::SendClockSwitch(bool) {}
void cTov::OnLightListChange(const std::vector<int>&) {}

void cTov::OnPlainCommand(cCommand* command) {
  cDevice::OnPlainCommand(command);
  const wxString& text = command->text;
  if (current && text.StartsWith("ResetSettingsSystem")) {
    if (!isVirtual) {
      for (int i = 0; i < definitions.GetCount(); ++i) definitions[i].hasValue = false;
      SendResetSettings(true);
    }
    command->handled = true;
  } else if (text == "SyncTime") {
    if (!isVirtual) SendTimeSync();
    command->handled = true;
  } else if (text == "FZS" && current && HasFZRegister() && !isVirtual) {
    // The online signal is added to the present zero, not put in its place: FZ 20 with an online
    // Ft of 5 becomes 25. The command counts as handled even when one of the two has no value.
    int zero = VariableValue("FZ");
    // Without a zero or a signal there is nothing to add up.
    if (zero != NO_VALUE && onlineFt != NO_VALUE) SetVariable("FZ", zero + onlineFt, true, true);
    command->handled = true;
  }
}

void cTov::OnVariableCommand(cVarCommand* command) {
  cDevice::OnVariableCommand(command);
  if (command->name == "C" && clockMaster) {
    command->handled = true;
    SendClockSwitch(command->value > 0);
    clockState = command->value > 0;
    skipClock = true;
  } else if (command->name == "LightListChange" && current) {
    // The name alone does not prove the type; a command of this name that carries no list is
    // passed over.
    if (auto* list = dynamic_cast<cVarListCommand*>(command)) OnLightListChange(list->values);
  }
}
void cTov::OnSatMeasureBuilt() {}
void cTov::PollStatus() {}
void cTov::AddModelOnlineValues(const wxString&) {}

int cTov::LightCurveStepCount() const {
  int value = VariableValue("LCL");
  return value == NO_VALUE ? 9 : value + 1;
}

int cTov::InductionCurveStepCount() const {
  int value = VariableValue("ICL");
  return value == NO_VALUE ? 14 : value + 1;
}

void cTov::OnSlowTick() { OnTovTick(); }

void cTov::OnTovTick() {
  // 180 ticks of 50 ms are 9 s. The counter runs whether or not rop is set, so the first record
  // after rop goes on can come sooner than that.
  if (++chartSamplingCounter >= 180) {
    chartSamplingCounter = 0;
    if (rop && chartResolution == 10) recordNow = true;
  }
  // Zero means idle, and a countdown of 3 fires on the third tick. It then rests at zero until it
  // is set again, so one setting gives one round of polls.
  if (pollCountdown != 0 && --pollCountdown == 0) {
    // Sensors added without an id text are not in this list, so their request flag has no effect
    // here.
    for (const auto& [id, sensor] : sensors.ListById())
      if (sensor->RequestFlag()) SendSensorPoll(id);
    PollStatus();
  }
  // Scheduling sets 150 ticks, or 7.5 s, and scheduling again starts the wait afresh, so several
  // comment changes in quick succession end in one write.
  if (commentWriteCountdown != 0 && --commentWriteCountdown == 0) WriteComment();
}

void cTov::WriteComment() {}
void cTov::SendSensorPoll(const std::string&) {}

void cTov::PostSwitch(const wxString& name, int value) {
  PostCommand(std::make_unique<cVarCommand>(ch_Status, name, value, deviceNumber));
}

void cTov::StoreSwitch(const wxString& name, int value) {
  int index = IndexOfSetting(name);
  // The unknown-name test has to come first, because index is used on switchValues right after it.
  if (index < 0 || switchValues[index] == value) return;
  switchValues[index] = value;
  PostSwitch(name, value);
}

void cTov::PostValue(int valueType, int value, bool globalFirst) {
  auto post = [&](int device) {
    PostCommand(std::make_unique<cVarCommand>(false, valueType, value, device));
  };
  if (!globalFirst) {
    PostForDeviceAndCurrent(post);
    return;
  }
  // The order is the point of this branch: listeners to device -1 are served before those of the
  // numbered device.
  if (current) post(-1);
  post(deviceNumber);
}

void cTov::SendMeasureCommands(const cMeasure& record, bool globalOnly) {
  // Device -1 stands for the current device, so another device's record must not overwrite those
  // values.
  if (globalOnly && !current) return;
  const int32_t* ids = record.GetValueTypeIds();
  for (int32_t i = 0; i < record.GetValueCount(); ++i) {
    int32_t value = record.GetValues()[i];
    if (globalOnly)
      PostCommand(std::make_unique<cVarCommand>(false, ids[i], value, -1));
    else
      PostValue(ids[i], value);
  }
}

void cTov::SetSensorValue(int valueType, int value) {
  // An id that is not in the table is ignored, not added; AddSensorValueId has to come first.
  for (size_t i = 0; i < currentValueIds.size(); ++i)
    if (currentValueIds[i] == valueType) {
      currentValues[i] = value;
      return;
    }
}

int cTov::SensorValue(int valueType) const {
  for (size_t i = 0; i < currentValueIds.size(); ++i)
    if (currentValueIds[i] == valueType) return currentValues[i];
  // An unknown id and a known one without a reading give the same answer; HasSensorValueId tells
  // them apart.
  return NO_VALUE;
}

bool cTov::HasSensorValueId(int valueType) const {
  return std::find(currentValueIds.begin(), currentValueIds.end(), valueType) != currentValueIds.end();
}

void cTov::AddSensorValueId(int valueType) {
  // The search stops at the first match, so a duplicate entry would never be updated. Both vectors
  // must grow together to keep the shared index valid.
  if (HasSensorValueId(valueType)) return;
  currentValueIds.push_back(valueType);
  currentValues.push_back(NO_VALUE);
}

void cTov::AnnounceIdentity() {
  cDevice::AnnounceIdentity();
  PostOnlineValues();
  PostLastSatGraph();
  PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "LightList", lightList, -1));
}

void cTov::PostOnlineValues() {
  if (onlineValid) {
    const std::pair<int, int> online[] = {{197, onlineBattery}, {1, onlineFt}, {2, onlinePar}, {3, onlineTemperature}};
    for (auto [id, value] : online) PostCommand(std::make_unique<cVarCommand>(false, id, value, -1));
    // Each id of the sensor-value table with its own value: the two arrays run in parallel.
    for (size_t k = 0; k < currentValueIds.size() && k < currentValues.size(); ++k)
      PostCommand(std::make_unique<cVarCommand>(false, currentValueIds[k], currentValues[k], -1));
  }
  // Sent even while the online values are not valid, since pcValue does not depend on them.
  auto pc = std::make_unique<cVarCommand>(ch_OtherVars, "PC", pcValue, FormatMinutesSeconds(pcValue), -1, true);
  PostCommand(std::move(pc));
}

void cTov::PostLastSatGraph() {
  if (!lastSat) return;
  SendMeasureCommands(*lastSat, true);
  PostPlainCommand("SATGraph=" + satGraphText, false);
}

void cTov::EndCurveRun() {
  if (runningCurve.empty()) return;
  int index = IndexOfSetting(runningCurve);
  // Written directly and not through StoreSwitch, which would stay silent if the switch already
  // stood at 0; the end of a run is announced either way.
  if (index >= 0) switchValues[index] = 0;
  PostSwitch(runningCurve, 0);
  runningCurve.clear();
  PostPlainCommand("ProgressNumber=0", false);
  if (SettingValue("MAINCURVERUNN") == 1) {
    // The constructor adds this switch to every fluorometer, which is why its index is used
    // without a test.
    switchValues[IndexOfSetting("MAINCURVERUNN")] = 0;
    PostSwitch("MAINCURVERUNN", 0);
  }
}

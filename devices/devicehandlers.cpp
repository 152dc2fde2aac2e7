// What every device does with the bus commands it receives before a model adds its own handling, its
// identity texts and the state it replays to new subscribers.
#include "devices/device.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/varcommand.h"
#include "data/measure.h"
#include "devices/sensor.h"
#include "devices/valuerule.h"

namespace {

constexpr size_t kCommentLength = 20;

}  // namespace

// Device number -1 stands for whichever channel is current, so with device 3 current both 3 and -1
// reach it; otherwise only 3 does.
bool cDevice::IsAddressedBy(int commandDevice) const {
  return commandDevice == deviceNumber || (commandDevice == -1 && current);
}

// Steps a setting of the current device from a text made of signs and a name: two signs are a fine
// step, three a coarse one. "--MI" lowers MI by its step, "+++MI" raises it coarsely. Texts
// without the prefix, unknown names and internal settings leave the command unhandled for others.
void cDevice::OnPlainCommand(cCommand* command) {
  if (!current) return;
  const wxString& text = command->text;
  if (!text.StartsWith("++") && !text.StartsWith("--")) return;
  // The three-sign form also passes the two-sign test above, so it must be told apart here, before
  // the name is cut off after 2 or 3 characters.
  bool coarse = text.StartsWith("+++") || text.StartsWith("---");
  bool down = text[0] == '-';
  int index = definitions.IndexOf(text.Mid(coarse ? 3 : 2));
  if (index < 0 || definitions[index].internal) return;
  cVariableDefinition& definition = definitions[index];
  if (definition.hasValue) {
    int v = definition.value;
    int sign = down ? -1 : 1;
    int requested;
    if (coarse) {
      // A factor of 0 counts as 1, which keeps the division below valid and makes the coarse step
      // equal to the fine one.
      int f = definition.coarseFactor != 0 ? definition.coarseFactor : 1;
      // Integer division drops the remainder first, so coarse steps land on multiples of the
      // factor. With value 17, factor 5 and step 1, up gives (3 + 1) * 5 = 20 and down gives (3 -
      // 1) * 5 = 10.
      requested = (v / f + sign * definition.step) * f;
    } else {
      requested = v + sign * definition.step;
    }
    int stepped = AdjustToDefinition(definition, requested);
    definition.value = stepped;
    // If the adjustment brings the request back to the old value, nothing is set or posted, but
    // the command still counts as handled.
    if (stepped != v) {
      wxString name = definition.name;
      SetNumericSetting(name, stepped);
      // The setting is looked up again by its copied name, so the posts do not rely on the old
      // index or reference after the set call. Both addresses get the new value: -1 for the
      // current channel and the device's own number.
      index = definitions.IndexOf(name);
      if (index >= 0) {
        PostCommand(std::make_unique<cVarCommand>(definitions[index], -1));
        PostCommand(std::make_unique<cVarCommand>(definitions[index], deviceNumber));
      }
    }
  }
  command->handled = true;
}

void cDevice::OnVariableCommand(cVarCommand* command) {
  switch (command->channel) {
    case ch_Setting: OnSettingCommand(command); break;
    case ch_Status: OnStatusCommand(command); break;
    case ch_Devices:
      if (command->name == "MN") {
        command->handled = true;
        measureNumber = command->value;
      }
      break;
    case ch_OtherVars: OnOtherVarsCommand(command); break;
    default: break;
  }
}

// Sets a definition from the bus and mirrors it to the device's other address. Virtual devices,
// other addressees, unknown names and internal settings leave the command unhandled.
void cDevice::OnSettingCommand(cVarCommand* command) {
  if (isVirtual || !IsAddressedBy(command->device)) return;
  int index = definitions.IndexOf(command->name);
  if (index < 0 || definitions[index].internal) return;
  command->handled = true;
  bool exact = command->valueGiven ? SetVariableAt(index, command->value, false, true)
                                   : SetVariableFromText(command->name, command->text, false, true);
  // Only a set call that returns true is mirrored from here; after false this method posts
  // nothing.
  if (!exact) return;
  index = definitions.IndexOf(command->name);
  if (index < 0) return;
  // The sender's address has already seen the value, so only the other one is served: for device 3
  // a command to -1 is repeated to 3, and one to 3 is repeated to -1 if the device is current.
  if (command->device == -1)
    PostCommand(std::make_unique<cVarCommand>(definitions[index], deviceNumber), true);
  else if (current)
    PostCommand(std::make_unique<cVarCommand>(definitions[index], -1), true);
}

void cDevice::OnStatusCommand(cVarCommand* command) {
  if (isVirtual) return;
  // Taken before the address check, so it applies to each real device that receives it, whatever
  // number it carries. Any value but 1 clears the flag.
  if (command->name == "ROP") {
    command->handled = true;
    rop = command->value == 1;
    return;
  }
  if (!IsAddressedBy(command->device)) return;
  command->handled = true;
  // A sensor's calibration variable takes precedence: its value goes to the sensor flag and never
  // reaches the status values.
  if (cSensor* sensor = sensors.FindByCalibrationVariable(command->name)) {
    sensor->SetFlag(command->value);
    return;
  }
  if (SetStatusValue(command->name, command->value, false, true, command->device) && !command->valueGiven &&
      command->text != "0" && command->text != "1")
    PostCommand(std::make_unique<cVarCommand>(ch_Status, command->name, wxString(std::to_string(command->value)),
                                              command->device));
}

void cDevice::OnOtherVarsCommand(cVarCommand* command) {
  // No address is checked here: each device with a list of resolutions picks its own nearest one.
  // From 100, 200 and 500 a request for 300 selects 200, at distance 100.
  if (command->name == "ChartResolution") {
    if (chartResolutions.empty()) return;
    command->handled = true;
    // A distance of a million ms or more never wins; the first of two equal distances does.
    long long bestDistance = 1000000;
    for (int resolution : chartResolutions) {
      // The subtraction is done in long long, since the difference of two extreme int values would
      // overflow.
      long long distance = std::llabs(static_cast<long long>(resolution) - command->value);
      if (distance < bestDistance) {
        bestDistance = distance;
        chartResolution = resolution;
      }
    }
    return;
  }
  if (command->name != "DeviceComment" || !IsAddressedBy(command->device)) return;
  command->handled = true;
  const wxString& text = command->text;
  if (text.length() <= kCommentLength) {
    comment = text;
    if (current) PostText("DeviceComment", text, command->device == -1 ? deviceNumber : -1, false);
  } else {
    // The sender's text is not what is stored, so the shortened comment is posted anew instead of
    // only being mirrored to the other address.
    comment = text.Left(kCommentLength);
    PostForDeviceAndCurrent([&](int device) { PostText("DeviceComment", comment, device, true); });
  }
  ScheduleCommentUpload();
}

void cDevice::PostText(const wxString& name, const wxString& text, int device, bool deferred) {
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, name, text, device), deferred);
}

// The change of channel takes two commands. The request makes each device set or clear its flag;
// the finish then lets the device holding the flag announce itself, so it must come after the
// request.
void cDevice::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  if (command->channel == ch_CCRequest) {
    command->handled = true;
    current = command->device == deviceNumber;
  } else if (command->channel == ch_CCFinish && current) {
    AnnounceIdentity();
  }
}

void cDevice::SetIdentity(const wxString& description, const wxString& modelNumberText, const wxString& serial,
                          bool announce) {
  // Each row ties a bus name to a reference to the member, so assigning to "stored" in the loop
  // changes the device itself. An unchanged text is neither stored nor posted.
  struct Text {
    const char* name;
    wxString& stored;
    const wxString& given;
  } texts[] = {{"DeviceModelDescr", modelDescription, description},
               {"DeviceModelNr", this->modelNumberText, modelNumberText},
               {"DeviceSerialNr", serialNumber, serial}};
  for (Text& t : texts) {
    if (t.stored == t.given) continue;
    t.stored = t.given;
    if (!announce) continue;
    PostForDeviceAndCurrent([&](int device) { PostText(t.name, t.stored, device, false); });
  }
}

// Stores the number silently; SetIdentity is the way that can also post it.
void cDevice::SetSerialNumber(const wxString& serial) { serialNumber = serial; }

void cDevice::PostPlainCommand(const wxString& text, bool deferred) {
  PostCommand(std::make_unique<cCommand>(ch_Unknown, text), deferred);
}

// Posts the identity under -1 without testing the current flag, so the caller must make sure that
// this device is the current one.
void cDevice::AnnounceIdentity() {
  AnnounceVariablesGlobal();
  AnnounceStatusGlobal();
  PostText("DeviceModelDescr", modelDescription, -1, false);
  PostText("DeviceModelNr", modelNumberText, -1, false);
  PostText("DeviceSerialNr", serialNumber, -1, false);
  PostText("DeviceComment", comment, -1, false);
}

// Builds the replay for a new subscriber without posting it; the list owns its commands. A device
// that is not current contributes only its comment under its own number.
cCommandList cDevice::GetStateCommands() {
  cCommandList list;
  if (current) {
    for (int i = 0; i < definitions.GetCount(); ++i)
      if (!definitions[i].internal) list.push_back(std::make_unique<cVarCommand>(definitions[i], -1));
    for (auto [name, text] : {std::pair<const char*, const wxString*>{"DeviceModelDescr", &modelDescription},
                              {"DeviceModelNr", &modelNumberText},
                              {"DeviceSerialNr", &serialNumber},
                              {"DeviceComment", &comment}})
      list.push_back(std::make_unique<cVarCommand>(ch_OtherVars, name, *text, -1));
    // Status values are replayed under both addresses, while the settings above go out under -1
    // only.
    for (const auto& [name, value] : statusValues) {
      list.push_back(std::make_unique<cVarCommand>(ch_Status, name, value, -1));
      list.push_back(std::make_unique<cVarCommand>(ch_Status, name, value, deviceNumber));
    }
  }
  list.push_back(std::make_unique<cVarCommand>(ch_OtherVars, "DeviceComment", comment, deviceNumber));
  return list;
}

bool cDevice::SendMeasureCommands(const cMeasure& measure, bool globalOnly) {
  // A sample series names all its samples with one id: only that one is read.
  int count = measure.GetValueCount();
  if (measure.GetTypeCode() == kTypeMultiOnlineMeasure) {
    SendError("Device, SendMeasureCommands funktioniert (noch) nicht bei MultiOnlineMeasure!");
    count = std::min(count, 1);
  }
  const int32_t* ids = measure.GetValueTypeIds();
  // The own number is skipped for globalOnly and -1 is skipped unless the device is current, so
  // globalOnly on another device posts nothing. The result is true even then.
  for (int device : {deviceNumber, -1}) {
    if ((device == deviceNumber && globalOnly) || (device == -1 && !current)) continue;
    for (int i = 0; i < count; ++i)
      PostCommand(
          std::make_unique<cVarCommand>(measure.IsValueCalculated(ids[i]), ids[i], measure.GetValue(ids[i]), device));
  }
  return true;
}

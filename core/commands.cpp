/*
 * Implements the parts of the command classes that need the device, record or name-table
 * declarations. cDeviceCommand takes its answers from the device it points to, while the delivery
 * commands give their payload to one receiver and mark themselves handled, which ends the router's
 * delivery.
 */
#include "core/commands.h"

#include "core/commandnametable.h"
#include "core/dataentry.h"
#include "core/devicecollection.h"
#include "core/varcommand.h"

wxString CommandChannelName(const cBaseCommand& command) { return ChannelName(command.channel); }

// Masks the description only; handlers still read the real value in text.
wxString cCommand::GetDescription() const { return cCommandNameTable::MaskSecretAssignment(text); }

wxString cWarningCommand::GetDescription() const {
  return "Look at the warnings window if you want to know what this command said!";
}

// This and the getters below read the device at call time, so the pointer must not be null and the
// device must still exist.
int cDeviceCommand::GetDeviceAddress() const { return device->deviceNumber; }
int cDeviceCommand::GetDeviceType() const { return device->modelNumber; }
int cDeviceCommand::GetFirmwareVersion() const { return device->firmwareVersion; }
bool cDeviceCommand::IsVirtual() const { return device->isVirtual; }
int cDeviceCommand::GetDeviceCategory() const { return device->DeviceCategory(); }
wxString cDeviceCommand::GetModelName() const { return device->ModelName(); }

wxString cDeviceCommand::GetShortLabel() const {
  return "#" + FormatDeviceNumber(device->deviceNumber) + ": " + device->ModelName();
}

wxString cDeviceCommand::GetLongLabel() const {
  wxString label = "#" + FormatDeviceNumber(device->deviceNumber) + ", " + device->ModelName();
  if (!device->serialNumber.empty()) label += " (" + device->serialNumber + ")";
  return label;
}

wxString cDeviceCommand::GetDeviceLine() const { return device->FormatDeviceRecord(); }
wxString cDeviceCommand::GetDeviceComment() const { return device->comment; }
bool cDeviceCommand::HasMemory() const { return device->HasMemory(); }
int cDeviceCommand::GetDownloadType() const { return device->MemoryKind(); }
bool cDeviceCommand::HasSensors() const { return device->HasSensorModules(); }
bool cDeviceCommand::HasAlgaeSettings() const { return device->HasAlgaeSettings(); }

cDataDeliveryCommand::cDataDeliveryCommand(std::unique_ptr<cDataEntry> entry)
    : cBaseCommand(ch_DataDelivery, cc_DataDelivery), entry(std::move(entry)) {}

// Defined here because deleting the record needs the complete cDataEntry, which commands.h only
// forward-declares.
cDataDeliveryCommand::~cDataDeliveryCommand() = default;

std::unique_ptr<cDataEntry> cDataDeliveryCommand::TakeEntry() {
  // The router checks this flag after each handler. A second call returns null, as the record has
  // already moved out.
  handled = true;
  return std::move(entry);
}

std::unique_ptr<wxArrayString> cStringDeliveryCommand::TakeLines() {
  handled = true;
  return std::move(lines);
}

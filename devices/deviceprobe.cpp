// How devices come into the collection besides the device search: from data files, and from the hot-plug
// probe that asks one free bus address after another on every port where a device was found.
#include <algorithm>

#include "comm/busjobs.h"
#include "comm/comjob.h"
#include "core/devicetypes.h"
#include "core/tools/hexparse.h"
#include "devices/device.h"
#include "devices/devices.h"
#include "devices/replyfields.h"

namespace {

constexpr int kProbeRearmTicks = 40;  // 2 s of slow ticks
constexpr int kHighestProbeAddress = 32;
constexpr int kProbeAddressTries = 33;

}  // namespace

cDevice* cDevices::CreateVirtualDevice(int portIndex, int deviceNumber, int modelType, int firmwareVersion,
                                       const wxString& comment, const wxString& serial, int spare) {
  cDevice* device = CreateDevice(portIndex, deviceNumber, modelType, firmwareVersion, true, comment, spare);
  if (device) device->SetSerialNumber(serial);
  return device;
}

void cDevices::OnComAnswer(int status, int, const wxString& command, const wxString& answer, std::int64_t,
                           int portIndex) {
  if (command.length() < 3 || command[2] != 'V') return;
  if (status == comStatusAccepted && answer.length() >= 7) {
    // A shorter reply's check digits are no model code or firmware.
    const wxString data = BusReplyData(answer);
    int address = ParseHexUnsigned(data.Mid(0, 2));
    int type = DeviceTypeFromCode(data.Mid(3, 2));
    int firmware = ParseHexUnsigned(data.Mid(5, 2));
    probeFinding = true;
    CreateDevice(portIndex, address, type, firmware, false, "", 0);
    probeFinding = false;
  }
  probeCountdown = kProbeRearmTicks;
}

void cDevices::ProbeNextAddress() {
  if (probeCountdown == 0 || --probeCountdown > 0) return;
  int chosen = -1;
  for (int attempt = 0; attempt < kProbeAddressTries && chosen < 0; ++attempt) {
    lastProbedAddress = lastProbedAddress >= 1 && lastProbedAddress < kHighestProbeAddress ? lastProbedAddress + 1 : 1;
    bool taken = std::any_of(devices.begin(), devices.end(),
                             [this](cDevice* d) { return !d->IsVirtual() && d->DeviceNumber() == lastProbedAddress; });
    if (!taken) chosen = lastProbedAddress;
  }
  if (chosen < 0) return;
  for (size_t i = 0; i < probePorts.size(); ++i)
    if (probePortFlags[i] == 0) SendJob(probePorts[i], std::make_unique<cBusHotPlugProbeJob>(chosen));
}

void cDevices::NotifyOutdatedFirmware(int portIndex, int deviceNumber, int modelType, int firmwareVersion,
                                      const wxString& text) {
  if (probeFinding) {
    // The probe finds the same instrument on every address cycle, and the box's loop keeps probing.
    if (noticeOpen) return;
    if (!outdatedShown.insert({portIndex, deviceNumber, modelType, firmwareVersion}).second) return;
  }
  NotifyUser("Outdated Firmware", text);
}

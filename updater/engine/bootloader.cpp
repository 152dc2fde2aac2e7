// The update of one device: the checks of its image, the switch into its bootloader, the page writer of its
// kind with retries, the way back, and the settings that bus fluorometers need after certain updates.
#include "updater/engine/device.h"

#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "updater/engine/devicelist.h"
#include "updater/engine/portmanager.h"
#include "updater/engine/waits.h"

namespace fwupdate {
namespace {

constexpr int writeAttempts = 3;
constexpr int switchTries = 3;
// Bus fluorometers from this firmware on keep their temperature settings in another form.
constexpr int settingsVersion = 70;

}  // namespace

bool cDevice::UpdateFirmware() {
  cDevices& list = GetDevices();
  const wxString refused = "Can not update firmware for " + TypeName();
  if (imageLength == 0) {
    list.OnWarning(refused + " - Firmware not included in firmware update software");
    return false;
  }
  if (!HasImage()) {
    list.OnWarning(refused + " - Firmware problems");
    return false;
  }
  if (mcuKind != ImageMcuKind()) {
    list.OnWarning(refused + " - MCU-data not correct");
    return false;
  }
  if (ImageDeviceType() != type) {
    list.OnWarning(refused + " - DevType not correct");
    return false;
  }
  // Checked before the device is switched: an image that does not fill whole pages is never begun.
  if (!ImageFillsPages()) {
    list.OnWarning(refused + " - firmwarelength not correct");
    return false;
  }
  if (version >= ImageVersion()) {
    list.OnMessage(Describe() + ": Firmware update not necessary");
    return true;
  }
  list.OnMessage(Describe() + ": Start updating firmware");
  list.OnStart();
  const int oldVersion = version;
  bool written = false;
  if (!EnterBootloader()) {
    list.OnError(Describe() + ": Could not enter bootloader mode");
  } else {
    for (int attempt = 0; attempt < writeAttempts && !written; ++attempt) {
      switch (mcuKind) {
        case 1: written = WriteFirmwarePages128(); break;
        case 2: written = WriteFirmwarePagesKind2(); break;
        case 12:
        case 14: written = WriteFirmwarePagesKind12(); break;
        default: break;
      }
    }
  }
  // Updated means the device runs the image: found again at its own address with the image's version.
  bool updated = false;
  if (written) {
    if (!LeaveBootloader()) {
      list.OnError(Describe() + (lostAfterLeaving ? ": not found again at its own address after leaving the bootloader"
                                                  : ": could not leave bootloader"));
    } else if (version != ImageVersion()) {
      list.OnError(Describe() + ": Firmwareupdate failed, the device runs version " +
                   FormatFixedPoint(version, 0, false) + " instead of " + FormatFixedPoint(ImageVersion(), 0, false));
    } else {
      updated = true;
      if (AfterUpdate(oldVersion)) list.OnMessage(Describe() + ": Firmwareupdate succeeded");
    }
  }
  list.OnEnd();
  return updated;
}

bool cDevice::EnterBootloader() {
  cDevices& list = GetDevices();
  if (mode == Bootloader) return true;
  if (mode != Normal) {
    list.OnError(Describe() + " can not enter bootloader mode");
    return false;
  }
  if (version <= 10) {
    list.OnError(Describe() + " has wrong Software version:" + FormatFixedPoint(version, 0, false));
    return false;
  }
  list.OnStatus("Enter firmwareupdate mode");
  PortManager& ports = GetPortManager();
  std::string answer;
  bool answered = false;
  bool switched = false;
  for (int attempt = 0; attempt < switchTries && !switched; ++attempt) {
    Wait(500);
    std::string ignored;
    ports.SendCommand(port, address, GetBootloaderCommand(), ignored, 10);
    Wait(7500);
    std::string reply;
    if (ports.QueryVersion(port, BootAddress(), reply, false) != kOk) continue;
    answer = reply;
    answered = true;
    // Kinds 12 and 14 answer at the own address in both states: the firmware's own answer there means that
    // the switch command was lost, and it is sent again.
    switched = BootAddress() != address || DetectMode(reply) != Normal;
  }
  if (!answered) return false;
  // Another device left in its bootloader answers at 255 as well; its flash must never take this image.
  if (DetectMode(answer) == Bootloader && DeviceTypeFromId(answer.substr(3, 2)) != type) {
    list.OnError(Describe() + ": the bootloader at address " + FormatFixedPoint(BootAddress(), 0, false) +
                 " belongs to another device (" + GetTypeName(DeviceTypeFromId(answer.substr(3, 2))) +
                 "), nothing written");
    return false;
  }
  switch (DetectMode(answer)) {
    case Bootloader: mode = Bootloader; return true;
    case UncryptedBootloader: {
      const wxString error = Describe() + " has uncrypted bootloader, chamge back to normal mode";
      list.OnError(error);
      if (!LeaveBootloader()) {
        list.OnError(error);
        mode = UncryptedBootloader;
      }
      return false;
    }
    default:
      list.OnError(Describe() + " error entering bootloader mode");
      mode = Invalid;
      return false;
  }
}

bool cDevice::LeaveBootloader() {
  cDevices& list = GetDevices();
  PortManager& ports = GetPortManager();
  list.OnStatus("");
  lostAfterLeaving = false;
  bool left = false;
  for (int attempt = 0; attempt < switchTries && !left && !lostAfterLeaving; ++attempt) {
    std::string ignored;
    ports.SendCommand(port, BootAddress(), "E", ignored, 10);
    std::string answer;
    if (address >= 0 && address <= 32) {
      if (ports.QueryVersion(port, address, answer, false) == kOk && DetectMode(answer) == Normal) {
        version = HexField(answer, 5, 2);
        mode = Normal;
        left = true;
      }
    } else if (ports.QueryVersion(port, 255, answer, false) == kTimeout) {
      // Silence at 255 says only that nothing answers there (a cut cable is silent too): the device is back
      // once it answers at its own address.
      left = FindAtOwnAddress();
      lostAfterLeaving = !left;
    }
  }
  if (left) list.OnProgress(100, "firmwareupdate mode left");
  return left;
}

// The addresses a device of this type may have on the port, the logger's 0 first; addresses of other listed
// devices are left out. An answer with the image's version wins over an earlier one with another version.
bool cDevice::FindAtOwnAddress() {
  PortManager& ports = GetPortManager();
  int foundAddress = -1;
  int foundVersion = -1;
  for (int candidate = 0; candidate <= 31; ++candidate) {
    if (GetDevices().HasDevice(port, candidate)) continue;
    std::string answer;
    if (ports.QueryVersion(port, candidate, answer, true) != kOk || DetectMode(answer) != Normal) continue;
    if (DeviceTypeFromId(answer.substr(3, 2)) != type) continue;
    if (foundAddress < 0 || HexField(answer, 5, 2) == ImageVersion()) {
      foundAddress = candidate;
      foundVersion = HexField(answer, 5, 2);
    }
    if (foundVersion == ImageVersion()) break;
  }
  if (foundAddress < 0) return false;
  address = foundAddress;
  version = foundVersion;
  mode = Normal;
  return true;
}

bool cDevice::AfterUpdate(int) { return true; }

bool cBusTov::AfterUpdate(int oldVersion) {
  const int newVersion = Version();
  const bool crossed = (oldVersion >= 0 && oldVersion < settingsVersion && newVersion >= settingsVersion) ||
                       (oldVersion == -1 && newVersion == settingsVersion);
  if (!HasImage() || !crossed) return true;
  cDevices& list = GetDevices();
  list.OnMessage(Describe() + ": Adjust settings to updated firmware");
  list.OnStatus("");
  bool sent = true;
  for (const char* command : {"B0a", "C6b32", "I310000", "TS"}) {
    if (GetPortManager().SendWithRetriesAndExpect(Port(), Address(), command, "", 10, 3) != kOk) {
      sent = false;
      break;
    }
  }
  if (!sent) {
    list.OnError("Adjusting of internal tempterature settings failed. You might have to adjust it manually");
    return false;
  }
  list.OnWarning("The internal temperature sensor might have to be calibrated");
  return true;
}

bool cDevice::ChangeAddress(int newAddress) {
  if (!CanChangeAddress()) return false;
  if (GetPortManager().ChangeAddress(port, address, newAddress, 10) != kOk) return false;
  const int oldAddress = address;
  address = newAddress;
  GetDevices().OnAddressChanged(oldAddress, *this);
  return true;
}

namespace {

bool FactoryCommand(const cDevice& device, const char* command, const char* failed, const char* done) {
  if (GetPortManager().SendWithRetriesAndExpect(device.Port(), device.Address(), command, "", 200, 3) != kOk) {
    GetDevices().OnError(device.Describe() + failed);
    return false;
  }
  GetDevices().OnMessage(device.Describe() + done);
  return true;
}

}  // namespace

bool cDevice::WriteFactorySettings() {
  return FactoryCommand(*this, "TS", ": Writing of factory settings failed", ": New factory settings written");
}

bool cDevice::ClearFactorySettings() {
  return FactoryCommand(*this, "TC", ": Clearing of factory settings failed", ": Factory settings cleared");
}

}  // namespace fwupdate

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
  // A device left in its bootloader is not updated, whatever the write did.
  bool updated = written;
  if (written) {
    if (!LeaveBootloader()) {
      list.OnError(Describe() + ": could not leave bootloader");
      updated = false;
    } else if (AfterUpdate(oldVersion)) {
      list.OnMessage(Describe() + ": Firmwareupdate succeeded");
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
  for (int attempt = 0; attempt < switchTries && !answered; ++attempt) {
    Wait(500);
    std::string ignored;
    ports.SendCommand(port, address, GetBootloaderCommand(), ignored, 10);
    Wait(7500);
    answered = ports.QueryVersion(port, BootAddress(), answer, false) == kOk;
  }
  if (!answered) return false;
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
  bool left = false;
  for (int attempt = 0; attempt < switchTries && !left; ++attempt) {
    std::string ignored;
    ports.SendCommand(port, BootAddress(), "E", ignored, 10);
    std::string answer;
    if (address >= 0 && address <= 32) {
      if (ports.QueryVersion(port, address, answer, false) == kOk && DetectMode(answer) == Normal) {
        version = ParseHexUnsigned(wxString::FromAscii(answer.substr(5, 2).c_str()));
        mode = Normal;
        left = true;
      }
    } else if (ports.QueryVersion(port, 255, answer, false) == kTimeout) {
      version = ImageVersion();
      left = true;
    }
  }
  if (left) list.OnProgress(100, "firmwareupdate mode left");
  return left;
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

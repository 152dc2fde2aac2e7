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
      list.OnError(LeaveFailure());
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
  const bool ownAddressKnown = address >= 0 && address <= 32;
  // Silence at 255 says only that nothing answers there (a line that is down is silent too), and another device
  // of the same type may answer with the image's version as well: the device that left is told apart as the
  // one that answers where nothing answered before "E".
  const std::set<int> before = ownAddressKnown ? std::set<int>() : AnsweringAddresses();
  leaveEnd = kStillInBootloader;
  for (int attempt = 0; attempt < switchTries && leaveEnd == kStillInBootloader; ++attempt) {
    std::string ignored;
    ports.SendCommand(port, BootAddress(), "E", ignored, 10);
    std::string answer;
    if (ownAddressKnown) {
      if (ports.QueryVersion(port, address, answer, false) == kOk && DetectMode(answer) == Normal) {
        version = HexField(answer, 5, 2);
        mode = Normal;
        leaveEnd = kLeft;
      }
    } else if (ports.QueryVersion(port, 255, answer, false) == kTimeout) {
      leaveEnd = FindLeftDevice(before);
      // Nothing new anywhere, but the bootloader answers again: the line was down as "E" went out.
      if (leaveEnd == kNotFound && ports.QueryVersion(port, 255, answer, true) != kTimeout)
        leaveEnd = kStillInBootloader;
    }
  }
  if (leaveEnd == kLeft) list.OnProgress(100, "firmwareupdate mode left");
  return leaveEnd == kLeft;
}

// An answer that did not pass the check still means that an address is taken.
std::set<int> cDevice::AnsweringAddresses() const {
  std::set<int> taken;
  for (int candidate = 0; candidate <= 31; ++candidate) {
    std::string answer;
    if (GetPortManager().QueryVersion(port, candidate, answer, true) != kTimeout) taken.insert(candidate);
  }
  return taken;
}

cDevice::LeaveEnd cDevice::FindLeftDevice(const std::set<int>& before) {
  newDevices.clear();
  for (int candidate = 0; candidate <= 31; ++candidate) {
    if (before.count(candidate) != 0 || GetDevices().HasDevice(port, candidate)) continue;
    std::string answer;
    if (GetPortManager().QueryVersion(port, candidate, answer, true) != kOk || DetectMode(answer) != Normal) continue;
    if (DeviceTypeFromId(answer.substr(3, 2)) == type) newDevices.emplace_back(candidate, HexField(answer, 5, 2));
  }
  if (newDevices.empty()) return kNotFound;
  if (newDevices.size() > 1) return kNotToldApart;
  address = newDevices.front().first;
  version = newDevices.front().second;
  mode = Normal;
  return kLeft;
}

wxString cDevice::LeaveFailure() {
  const auto number = [](int value) {
    return FormatFixedPoint(value, 0, false);
  };
  const wxString head = Describe() + ": ";
  if (leaveEnd == kNotFound)
    return head + "Firmwareupdate not confirmed, the device was not found again after leaving the bootloader";
  if (leaveEnd == kNotToldApart) {
    wxString addresses;
    bool allRunTheImage = true;
    for (const auto& [at, runs] : newDevices) {
      addresses += (addresses.empty() ? "" : ", ") + number(at);
      allRunTheImage = allRunTheImage && runs == ImageVersion();
    }
    return head +
           "Firmwareupdate not confirmed, the device that left the bootloader cannot be told apart from the other "
           "new devices of its type at the addresses " +
           addresses + (allRunTheImage ? ", all of which run the new version " + number(ImageVersion()) : "");
  }
  // The checks after "E" failed; a device that answers with the image's version at its own address after all
  // has taken the image, although its way back was not seen.
  wxString line = head + "could not leave bootloader";
  std::string answer;
  if (address >= 0 && address <= 32 && GetPortManager().QueryVersion(port, address, answer, false) == kOk &&
      DetectMode(answer) == Normal && HexField(answer, 5, 2) == ImageVersion())
    line += ", but it answers at address " + number(address) + " with the new version " + number(ImageVersion());
  return line;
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

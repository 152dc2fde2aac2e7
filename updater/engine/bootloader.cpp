// The update of one device: the checks of its image, the switch into its bootloader, the page writer of its
// kind with retries, the way back, and the settings that bus fluorometers need after certain updates.
#include "updater/engine/device.h"

#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "updater/engine/addressreading.h"
#include "updater/engine/devicelist.h"
#include "updater/engine/portmanager.h"
#include "updater/engine/waits.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>

namespace fwupdate {
namespace {

constexpr int writeAttempts = 3;
constexpr int switchTries = 3;
// Bus fluorometers from this firmware on keep their temperature settings in another form.
constexpr int settingsVersion = 70;
// The bootloader at 255 is the line's witness in the look: it answers at once while the line works. Between
// two of its answers the look reads this many addresses.
constexpr int addressesPerWitness = 6;
// How long the line may stay silent, in polls, before the look or the search gives up: an outage of 8 s is
// waited out.
constexpr int lineWaitPolls = 480;

cReading Read(int port, int address, cSilence silence) {
  GetDevices().YieldStep();
  return ReadAddress(port, address, silence);
}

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
      // The device may run the image at an address that could not be told: its settings cannot be sent.
      const bool unconfirmed = leaveEnd != kStillInBootloader;
      const std::vector<std::string> settings = SettingsAfterUpdate(oldVersion, ImageVersion());
      if (unconfirmed && !settings.empty()) list.NoteSettingsNotRestored(Describe(), settings);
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
  // Silence says only that nothing answers (a line that is down is silent too), and another device of the same
  // type may answer with the image's version as well: the device that left is told apart as the one that
  // answers where nothing answered before "E", and only while nothing answers at 255 any more.
  std::set<int> before;
  const bool looked = ownAddressKnown || LookBeforeLeaving(before);
  leaveEnd = kStillInBootloader;
  for (int attempt = 0; attempt < switchTries && leaveEnd == kStillInBootloader; ++attempt) {
    std::string ignored;
    ports.SendCommand(port, BootAddress(), "E", ignored, 10);
    if (!ownAddressKnown) {
      leaveEnd = SearchAfterLeaving(before);
      continue;
    }
    std::string answer;
    if (ports.QueryVersion(port, address, answer, false) == kOk && DetectMode(answer) == Normal) {
      version = HexField(answer, 5, 2);
      mode = Normal;
      leaveEnd = kLeft;
    }
  }
  if (leaveEnd == kLeft && !looked) leaveEnd = kBusNotHeard;
  if (leaveEnd == kLeft && !ownAddressKnown) {
    address = newDevices.front().first;
    version = newDevices.front().second;
    mode = Normal;
  }
  if (leaveEnd == kLeft) list.OnProgress(100, "firmwareupdate mode left");
  return leaveEnd == kLeft;
}

bool cDevice::LookBeforeLeaving(std::set<int>& taken) const {
  cDevices& list = GetDevices();
  const std::set<int>* scanned = list.HeardInScan(port);
  taken = scanned ? *scanned : std::set<int>();
  for (int candidate = 0; candidate <= 31; ++candidate)
    if (list.HasDevice(port, candidate)) taken.insert(candidate);
  // Every address silent so far is read again: a device that was busy while the bus was scanned, or whose
  // answers were lost, answers now and is listed. An address counts as silent only once the bootloader has
  // answered after it, so that a line down for a while is not taken for empty addresses; those read while it
  // was down are read again once it is back.
  const cSilence silence = scanned ? secondOfTwoTries : wholeLook;
  std::deque<int> pending;
  for (int candidate = 0; candidate <= 31; ++candidate)
    if (taken.count(candidate) == 0) pending.push_back(candidate);
  const auto lineBack = [&] {
    const auto deadline = PollsFromNow(lineWaitPolls);
    do {
      if (Read(port, 255, bootloaderGone).Heard()) return true;
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  };
  if (!lineBack()) return false;
  std::vector<int> unsure;
  const auto heard = [&](int at, const cReading& reading) {
    taken.insert(at);
    unsure.erase(std::remove(unsure.begin(), unsure.end(), at), unsure.end());
    if (reading.heard == cHeard::kUnreadable) list.NoteUnreadable(port, at);
    if (reading.heard == cHeard::kVersion && DetectMode(reading.answer) == Normal)
      list.IdentifyDevice(port, reading.answer);
  };
  while (!pending.empty()) {
    const int at = pending.front();
    pending.pop_front();
    const cReading reading = Read(port, at, silence);
    if (reading.Heard())
      heard(at, reading);
    else
      unsure.push_back(at);
    if (reading.lateFrom >= 0 && reading.lateFrom <= 31 && taken.count(reading.lateFrom) == 0) {
      cReading late;
      late.heard = cHeard::kVersion;
      late.answer = reading.lateAnswer;
      heard(reading.lateFrom, late);
    }
    if (static_cast<int>(unsure.size()) < addressesPerWitness && !pending.empty()) continue;
    if (Read(port, 255, bootloaderGone).Heard()) {
      unsure.clear();
      continue;
    }
    if (!lineBack()) return false;
    pending.insert(pending.begin(), unsure.begin(), unsure.end());
    unsure.clear();
  }
  return true;
}

cDevice::LeaveEnd cDevice::SearchAfterLeaving(const std::set<int>& before) {
  cDevices& list = GetDevices();
  newDevices.clear();
  // Rounds until something new answers or the line has been silent for the line's wait: a device may take a
  // while to start, and a line down from "E" on swallows "E" itself, which the bootloader's answer at 255 shows
  // once the line is back.
  const auto deadline = PollsFromNow(lineWaitPolls);
  bool lineHeard = false;
  do {
    if (Read(port, 255, bootloaderGoneQuick).Heard()) return kStillInBootloader;
    std::map<int, int> found;  // version by address, -1 for bytes that never made an answer
    const auto isFree = [&](int at) {
      return at >= 0 && at <= 31 && before.count(at) == 0 && !list.HasDevice(port, at);
    };
    const auto consider = [&](int at, cHeard heard, const std::string& answer) {
      // Bytes that never made an answer are something new as well: it may be this device.
      if (heard == cHeard::kUnreadable) found.emplace(at, -1);
      if (heard != cHeard::kVersion || DetectMode(answer) != Normal) return;
      if (DeviceTypeFromId(answer.substr(3, 2)) == type) found[at] = HexField(answer, 5, 2);
    };
    for (int candidate = 0; candidate <= 31; ++candidate) {
      if (!isFree(candidate)) continue;
      const cReading reading = Read(port, candidate, searchSilence);
      lineHeard = lineHeard || reading.Heard() || reading.lateFrom >= 0;
      consider(candidate, reading.heard, reading.answer);
      if (isFree(reading.lateFrom)) consider(reading.lateFrom, cHeard::kVersion, reading.lateAnswer);
    }
    // Anything that still answers at 255 is a bootloader: whatever the search found, this device has not left.
    if (Read(port, 255, bootloaderGone).Heard()) return kStillInBootloader;
    if (!found.empty()) {
      newDevices.assign(found.begin(), found.end());
      break;
    }
    // Nothing new: the devices known before tell whether the line works meanwhile.
    for (int at = 0; at <= 31 && !lineHeard; ++at)
      if (list.HasDevice(port, at)) lineHeard = Read(port, at, bootloaderGoneQuick).Heard();
  } while (std::chrono::steady_clock::now() < deadline);
  if (newDevices.empty()) return lineHeard ? kNotFound : kNothingHeard;
  if (newDevices.size() > 1) return kNotToldApart;
  if (newDevices.front().second < 0) return kUnreadable;
  return kLeft;
}

wxString cDevice::LeaveFailure() {
  const auto number = [](int value) {
    return FormatFixedPoint(value, 0, false);
  };
  const wxString head = Describe() + ": ";
  if (leaveEnd == kNotFound)
    return head + "Firmwareupdate not confirmed, the device was not found again after leaving the bootloader";
  if (leaveEnd == kNothingHeard)
    return head +
           "Firmwareupdate not confirmed, nothing on the bus answered after the bootloader was told to leave (the "
           "line may be down): the device may still wait in its bootloader or run the new version";
  if (leaveEnd == kUnreadable)
    return head + "Firmwareupdate not confirmed, a device answered at address " + number(newDevices.front().first) +
           " after the bootloader was left, but its answers could not be read";
  if (leaveEnd == kBusNotHeard)
    return head +
           "Firmwareupdate not confirmed, the bus did not answer before the bootloader was left (address 255 "
           "stayed silent), so the device that left it cannot be told from the others";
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

std::vector<std::string> cDevice::SettingsAfterUpdate(int, int) const { return {}; }

std::vector<std::string> cBusTov::SettingsAfterUpdate(int oldVersion, int newVersion) const {
  const bool crossed = (oldVersion >= 0 && oldVersion < settingsVersion && newVersion >= settingsVersion) ||
                       (oldVersion == -1 && newVersion == settingsVersion);
  if (!HasImage() || !crossed) return {};
  return {"B0a", "C6b32", "I310000", "TS"};
}

bool cBusTov::AfterUpdate(int oldVersion) {
  const std::vector<std::string> settings = SettingsAfterUpdate(oldVersion, Version());
  if (settings.empty()) return true;
  cDevices& list = GetDevices();
  list.OnMessage(Describe() + ": Adjust settings to updated firmware");
  list.OnStatus("");
  bool sent = true;
  for (const std::string& command : settings) {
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

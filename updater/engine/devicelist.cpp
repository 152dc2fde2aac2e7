/*
 * Runs one update from start to end: it scans the serial and then the USB ports, turns version
 * answers into device objects, writes the listed devices one after the other and sends a closing
 * message. ScanPorts hands a port to the bus scan or the single-device scan, and both pass what
 * they hear to IdentifyDevice, which lists the device, turns it down or, for one in its
 * bootloader, has it written on the spot. UpdateAll follows only if nothing in the scan cleared
 * updateAllowed. Messages and progress steps go through the same object to the observers, and
 * closingNotes gathers lines for the closing message.
 */
#include "updater/engine/devicelist.h"

#include "core/tools/codepage.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/hexparse.h"
#include "core/tools/texttools.h"
#include "updater/engine/addressreading.h"
#include "updater/engine/firmwareimages.h"
#include "updater/engine/portmanager.h"
#include "updater/engine/waits.h"

#include <algorithm>

namespace fwupdate {
namespace {

constexpr int loggerType = 5;
constexpr int lastTypeWithName = 20;
// FreeAddresses offers 1 to 30, although the bus sweep asks address 31 as well.
constexpr int maxFreeAddress = 30;

// The port is only queued here; ScanPorts closes the queued ports after both port lists have been
// gone through.
void NotePort(std::vector<int>& closing, int port) {
  GetDevices().OnMessage("No Devices found on port " + FormatFixedPoint(port, 0, false));
  closing.push_back(port);
}

}  // namespace

wxString QuoteAnswer(const std::string& answer) { return EscapeControlCharacters(BytesToText(answer)); }

cDevices::~cDevices() { Reset(); }

void cDevices::Reset() {
  devices.clear();
  observers.clear();
  progressObservers.clear();
  busy = false;
  updateAllowed = true;
  // Starts as true so that the loop in ScanAndUpdate makes its first round without a request.
  rescan = true;
  problems = false;
  heard.clear();
  closingNotes.clear();
  unreadNoted.clear();
}

// The list keeps a plain pointer and owns nothing, so the observer must unregister before it dies.
// One added twice is told twice, and RemoveObserver takes out one entry a call.
void cDevices::AddObserver(cObserver& observer) { observers.push_back(&observer); }

void cDevices::RemoveObserver(cObserver& observer) {
  const auto it = std::find(observers.begin(), observers.end(), &observer);
  if (it != observers.end()) observers.erase(it);
}

// A progress observer also gets the general notices, so registering the same object with
// AddObserver as well would deliver those twice.
void cDevices::AddProgressObserver(cProgressObserver& observer) { progressObservers.push_back(&observer); }

void cDevices::RemoveProgressObserver(cProgressObserver& observer) {
  const auto it = std::find(progressObservers.begin(), progressObservers.end(), &observer);
  if (it != progressObservers.end()) progressObservers.erase(it);
}

// The list keeps ownership; the pointer holds until Reset or the end of the list, as devices are
// not removed singly.
cDevice* cDevices::GetDevice(int index) const {
  return index >= 0 && index < Count() ? devices[static_cast<std::size_t>(index)].get() : nullptr;
}

bool cDevices::HasDevice(int port, int address) const {
  return std::any_of(devices.begin(), devices.end(),
                     [&](const auto& d) { return d->Port() == port && d->Address() == address; });
}

std::vector<std::pair<wxString, int>> cDevices::ListFirmwareVersions() const {
  std::vector<std::pair<wxString, int>> list;
  for (int type = 0; type <= lastTypeWithName; ++type) {
    const int version = GetEmbeddedImageVersion(type);
    // Asking for more than 0 drops types without a usable image, which give -1, and images whose
    // version byte is 0.
    if (IsVersionListed(type) && version > 0) list.emplace_back(GetTypeName(type), version);
  }
  return list;
}

// Devices of all ports count together: one at address 3 on any port takes 3 out of the result for
// every port.
std::vector<int> cDevices::FreeAddresses() const {
  std::vector<int> free;
  for (int address = 1; address <= maxFreeAddress; ++address)
    if (std::none_of(devices.begin(), devices.end(), [&](const auto& d) { return d->Address() == address; }))
      free.push_back(address);
  return free;
}

// Every observer, then every progress observer.
// clang-format off
#define QV_FW_NOTIFY(call)                           \
  for (cObserver* o : observers) o->call;            \
  for (cProgressObserver* o : progressObservers) o->call;
// clang-format on
#define QV_FW_PROGRESS(call) \
  for (cProgressObserver * o : progressObservers) o->call;

// The notifying loops walk the vectors directly, so an observer must not register or unregister
// from inside a notification.
void cDevices::OnNewDevice(int index) { QV_FW_NOTIFY(OnNewDevice(index)) }
void cDevices::OnAddressChanged(int oldAddress, cDevice& device) { QV_FW_NOTIFY(OnAddressChanged(oldAddress, device)) }
void cDevices::OnMessage(const wxString& text) { QV_FW_NOTIFY(OnMessage(text)) }
void cDevices::OnWarning(const wxString& text) {
  // Stays set until the next scan round or Reset, so HadProblems covers the updates after the scan
  // too.
  problems = true;
  QV_FW_NOTIFY(OnWarning(text))
}
void cDevices::OnError(const wxString& text) {
  problems = true;
  QV_FW_NOTIFY(OnError(text))
}
void cDevices::OnStatus(const wxString& text) { QV_FW_PROGRESS(OnStatus(text)) }
void cDevices::OnStart() { QV_FW_PROGRESS(OnStart()) }
void cDevices::OnRange(int maximum) { QV_FW_PROGRESS(OnRange(maximum)) }
void cDevices::OnProgress(int value, const wxString& text) { QV_FW_PROGRESS(OnProgress(value, text)) }
void cDevices::OnEnd() { QV_FW_PROGRESS(OnEnd()) }
#undef QV_FW_NOTIFY
#undef QV_FW_PROGRESS

void cDevices::YieldStep() {
  YieldToEvents();
  OnStatus("");
}

void cDevices::ScanAndUpdate() {
  // YieldStep lets window events run in the middle of a scan, and one of them could start a second
  // run. The flag is not cleared at the end of a run, so a list does one run until Reset.
  if (busy) return;
  busy = true;
  while (rescan) {
    // Cleared before the scan, not after it, so that a RequestRescan arriving meanwhile leads to
    // another round.
    rescan = false;
    problems = false;
    ScanPorts();
    if (rescan) GetPortManager().Rescan();
  }
  if (updateAllowed) {
    UpdateAll();
    return;
  }
  // The run stops after the scan, but no listed device is left out of its closing message.
  wxString closing;
  for (const auto& device : devices) closing += "Firmwareupdate of device " + device->Describe() + " not started\n";
  closing += closingNotes;
  if (!closing.empty()) OnMessage(closing);
}

void cDevices::ScanPorts() {
  // The scan fills an empty list only; with devices already listed it stops before touching a
  // port.
  if (!devices.empty()) {
    OnError("Internal error");
    return;
  }
  PortManager& ports = GetPortManager();
  std::vector<int> closing;
  OnMessage("Scanning for COM devices");
  const std::vector<int> serial = ports.ListComPorts();
  OnStatus("");
  if (serial.empty()) OnMessage("No open COM ports found!");
  for (const int port : serial) {
    if (!ScanBusPort(port)) NotePort(closing, port);
    OnStatus("");
  }
  OnMessage("Scanning for USB devices");
  const std::vector<int> usb = ports.ListUsbPorts();
  OnStatus("");
  if (usb.empty()) OnMessage("No open USB ports found!");
  for (const int port : usb) {
    const std::string description = ports.IsUsb(port) ? ports.GetDescription(port) : std::string();
    bool found = false;
    // Kind 0 is a single device and kind 1 a bus. For other kinds nothing is sent, and the port is
    // reported and closed like one without devices.
    switch (InterfaceKindFromDescription(description)) {
      case 0: found = ScanSinglePort(port); break;
      case 1: found = ScanBusPort(port); break;
      default: break;
    }
    if (!found) NotePort(closing, port);
    OnStatus("");
  }
  for (const int port : closing) ports.ClosePort(port);
  if (devices.empty()) OnError("No Devices found");
  OnStatus("");
}

// Takes the first answer that passes QueryVersion as the port's one device and stops there, even
// if that device is then turned down. Silence throughout leads to a second pass.
bool cDevices::ScanSinglePort(int port) {
  static constexpr int probes = 33;
  for (int pass = 0; pass < 2; ++pass) {
    for (int index = 0; index < probes; ++index) {
      if (index % 5 == 2) YieldStep();
      // Address 255 is asked first, then 0 to 31: index 0 gives 255, index 1 gives 0 and index 32
      // gives 31.
      const int address = index == 0 ? 255 : index - 1;
      std::string answer;
      if (GetPortManager().QueryVersion(port, address, answer, false) != kOk) continue;
      // A device found in its bootloader is listed after its update, though its answer appended nothing.
      const int listed = Count();
      return IdentifyDevice(port, answer) || Count() > listed;
    }
  }
  return false;
}

// Makes a second pass only when the first found nothing. In a pass, address 0 comes first, then
// 255, then 1 to 31, and a bootloader waiting at 255 is written last.
bool cDevices::ScanBusPort(int port) {
  bool found = false;
  // Notes what the probe heard: an answer that fails its check is asked again and still marks its address as
  // taken.
  std::set<int> unread;
  const auto probe = [&](int address, cSilence silence, std::string& answer) {
    const cReading reading = ReadAddress(port, address, silence);
    if (reading.Heard() && address <= 31) heard[port].insert(address);
    if (reading.heard == cHeard::kUnreadable && address <= 31) unread.insert(address);
    // A late answer of an address asked before: that one holds a device after all.
    if (reading.lateFrom >= 1 && reading.lateFrom <= 31 && heard[port].insert(reading.lateFrom).second &&
        DetectMode(reading.lateAnswer) == Normal)
      IdentifyDevice(port, reading.lateAnswer);
    answer = reading.answer;
    return reading.heard;
  };
  bool unreadableAt255 = false;
  for (int pass = 0; pass < 2 && !found; ++pass) {
    // Only the last pass counts. Naming the port here also creates its entry, so HeardInScan then
    // returns a set, perhaps an empty one, instead of null.
    heard[port].clear();
    unread.clear();
    std::string answer;
    if (probe(0, scanSilence, answer) == cHeard::kVersion && answer.rfind("00V88", 0) == 0) {
      IdentifyDevice(port, answer);
      OnMessage("Sarn-DA found, retrieving device information");
      found = true;
      // With found set, this ends the loop: neither 255 nor the addresses 1 to 31 are asked.
      continue;
    }
    // A bootloader at 255 gives no own address: it is written once the pass has heard every other address,
    // so that the device that leaves it can be told by where it answers afterwards.
    std::string waiting;
    const cHeard at255 = probe(255, bootAddressSilence, answer);
    if (at255 == cHeard::kVersion) {
      if (answer.size() == 7 && DetectMode(answer) == Bootloader)
        waiting = answer;
      else
        found = IdentifyDevice(port, answer);
    }
    unreadableAt255 = at255 == cHeard::kUnreadable;
    // A device listed from address 255 ends the scan of this port without a sweep, since its
    // address already stops the update run.
    if (found) continue;
    const cSilence sweep = waiting.empty() ? scanSilence : firstOfTwoTries;
    for (int address = 1; address <= 31; ++address) {
      if (address % 6 == 2) YieldStep();
      // Counted before the probe because the probe itself can list a device: if address 4 answers
      // late, while 5 is being asked, it is identified inside the probe. IdentifyDevice also
      // returns false for a bootloader device that it listed after writing it.
      const int listed = Count();
      if (probe(address, sweep, answer) == cHeard::kVersion) IdentifyDevice(port, answer);
      found = found || Count() > listed;
    }
    if (waiting.empty()) continue;
    const int listed = Count();
    IdentifyDevice(port, waiting);
    found = found || Count() > listed;
  }
  // A device whose answers were never read is not updated, and the run says so.
  for (const int address : unread) NoteUnreadable(port, address);
  // Whatever answers at 255, a bootloader or a device, no other device of the bus may be switched meanwhile.
  if (unreadableAt255) {
    OnError("Found device on port " + BytesToText(GetPortManager().PortName(port)) +
            " at address 255 whose answers could not be read - Cannot start firmware update process. Please "
            "start program again");
    updateAllowed = false;
  }
  return found;
}

// The pointer stays good while other ports are scanned, as map entries do not move; Reset ends it.
const std::set<int>* cDevices::HeardInScan(int port) const {
  const auto it = heard.find(port);
  return it == heard.end() ? nullptr : &it->second;
}

// Returns true only when this call itself added the device. A duplicate, a rejected answer and a
// device written in its bootloader all give false, so callers that care about the last compare
// Count() as well.
bool cDevices::IdentifyDevice(int port, const std::string& answer) {
  // The fixed length makes the cuts below and in UpdateBootloaderDevice valid: in an answer
  // beginning "1FV88", "1F" is address 31 and "88" at position 3 is the device ID.
  if (answer.size() != 7) {
    OnError("Could not identify device: VersionString not correct: " + QuoteAnswer(answer));
    return false;
  }
  const wxString portName = BytesToText(GetPortManager().PortName(port));
  const int address = ParseHexUnsigned(BytesToText(answer.substr(0, 2)));
  switch (DetectMode(answer)) {
    case UncryptedBootloader:
      OnError("Device on port " + portName + ", address " + FormatFixedPoint(address, 0, false) +
              " has uncrypted bootloader");
      return false;
    case Bootloader:
      if (!UpdateBootloaderDevice(port, answer)) {
        OnError("Firmware update failed");
        // Stops the updates of the whole run, on other ports too; the scan itself goes on.
        updateAllowed = false;
      }
      return false;
    case Invalid:
      OnError("Could not detect device mode: VersionString not correct: " + QuoteAnswer(answer));
      return false;
    case NormalAt255:
      OnError("Found device on port " + portName +
              " that has address 255 - Cannot start firmware update process. Please change address of that "
              "device and start program again");
      updateAllowed = false;
      // The device is still listed below, so that the closing message can name it as not started.
      break;
    default: break;
  }
  std::unique_ptr<cDevice> device = CreateDevice(port, answer);
  if (!device) {
    OnError("Device found, but could not be identified, please update your Quorvantel software! (Description: " +
            QuoteAnswer(answer) + ")");
    return false;
  }
  // The same device can be heard more than once, for instance in a late answer; the object listed
  // first stays.
  if (HasDevice(device->Port(), device->Address())) return false;
  devices.push_back(std::move(device));
  // Sent after the device is in the list, so an observer can fetch it with GetDevice at once.
  OnNewDevice(Count() - 1);
  return true;
}

// A device still in its bootloader, usually after an interrupted update: written at once, never listed.
bool cDevices::UpdateBootloaderDevice(int port, const std::string& answer) {
  std::unique_ptr<cDevice> device = CreateDevice(port, answer);
  const int address = ParseHexUnsigned(BytesToText(answer.substr(0, 2)));
  if (!device) {
    OnError("Internal Error concerning " + GetTypeName(DeviceTypeFromId(answer.substr(3, 2))) + " with address " +
            FormatFixedPoint(address, 0, false));
    return false;
  }
  if (device->Type() == loggerType) device->SetAddress(255);
  OnMessage("Found device in firmwareupdate mode. Update firmware for that device");
  // Mode and version are set before UpdateFirmware, so that the update starts from a device in its
  // bootloader with no known firmware version.
  device->SetMode(Bootloader);
  device->SetVersion(-1);
  // The update counts only when the device runs the image again at its own address: silence at 255 is not
  // enough, a cut line is silent too. Found there, it is listed like any device of the scan.
  if (!device->UpdateFirmware()) return false;
  // Such an address, 255 for instance, lies outside the range of the bus sweep, so the update's
  // own result stands and the device is not listed.
  if (device->Address() > 31) return true;
  const cReading again = ReadAddress(port, device->Address(), scanSilence);
  if (again.heard == cHeard::kVersion) IdentifyDevice(port, again.answer);
  return true;
}

void cDevices::NoteSettingsNotRestored(const wxString& device, const std::vector<std::string>& commands) {
  wxString list;
  for (const auto& command : commands) list += (list.empty() ? "" : ", ") + wxString::FromAscii(command.c_str());
  NoteForClosing(device + ": the settings after the update were not restored (" + list +
                 "): send them to the device once it is found running the new version");
}

void cDevices::NoteUnreadable(int port, int address) {
  // A listed device returns before the insert, so unreadNoted holds only addresses that were
  // really reported.
  if (HasDevice(port, address) || !unreadNoted.insert({port, address}).second) return;
  NoteForClosing("Device on port " + BytesToText(GetPortManager().PortName(port)) + ", address " +
                 FormatFixedPoint(address, 0, false) +
                 " answered, but its answers could not be read: its firmware was not updated");
}

void cDevices::NoteForClosing(const wxString& line) {
  OnError(line);
  // Kept over repeated scan rounds; only Reset empties it.
  closingNotes += line + "\n";
}

void cDevices::UpdateAll() {
  if (!devices.empty()) OnMessage("Start updating firmware");
  // All versions are checked before the first write, so one device with too new a version stops
  // the run while every listed device is still as the scan left it.
  for (const auto& device : devices) {
    if (!device->IsVersionSupported()) {
      OnError(device->Describe() +
              ": Softwareversion in device newer than the one supported by this program. Please get an updated "
              "version of the firmware-updater.");
      return;
    }
  }
  wxString failures;
  // Devices whose bootloader stayed at 255: while one still answers there, no other device of its port may be
  // switched, or two bootloaders would take the same pages.
  std::vector<const cDevice*> leftAt255;
  for (const auto& device : devices) {
    OnStatus("");
    // Only devices whose bootloader answers at 255 are held back. If one on port 3 was left there,
    // the next such device on port 3 is skipped while 255 still answers, but one on port 4 goes
    // ahead. The line is asked anew each time, so a device that has left 255 no longer blocks the
    // others.
    if (const cDevice* waiting = device->BootAddress() == 255 ? WaitingAt255(device->Port(), leftAt255) : nullptr) {
      OnError(device->Describe() + ": not updated while " + waiting->Describe() +
              " waits in its bootloader at address 255");
      failures += "Firmwareupdate of device " + device->Describe() + " failed\n";
      continue;
    }
    if (device->UpdateFirmware()) continue;
    failures += "Firmwareupdate of device " + device->Describe() + " failed\n";
    // A failed device that is not in bootloader mode does not hold up the rest of its port.
    if (device->Mode() == Bootloader && device->BootAddress() == 255) {
      leftAt255.push_back(device.get());
      failures += device->Describe() + " was left in its bootloader at address 255\n";
    }
  }
  // Added before the test for success, so a run with open notes does not claim that all devices
  // were updated.
  failures += closingNotes;
  if (!devices.empty() || !failures.empty())
    OnMessage(failures.empty() ? wxString("Firmware of all devices updated") : failures);
}

// The line is asked only if a device was left on this port, which spares the wait otherwise. An
// answer that cannot be read counts as well.
const cDevice* cDevices::WaitingAt255(int port, const std::vector<const cDevice*>& leftAt255) const {
  for (const cDevice* left : leftAt255)
    if (left->Port() == port && ReadAddress(port, 255, scanSilence).Heard()) return left;
  return nullptr;
}

// Created on first use and shared by the whole program.
cDevices& GetDevices() {
  static cDevices list;
  return list;
}

}  // namespace fwupdate

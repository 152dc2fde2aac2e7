// The update program's one device list and run driver: scans the ports, keeps the found devices, updates
// them one after the other and passes every message and progress step to the registered observers.
#pragma once
#include "updater/engine/device.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

namespace fwupdate {

class cObserver {
 public:
  virtual ~cObserver() = default;
  virtual void OnNewDevice(int index) = 0;
  virtual void OnAddressChanged(int oldAddress, cDevice& device) = 0;
  virtual void OnMessage(const wxString& text) = 0;
  virtual void OnWarning(const wxString& text) = 0;
  virtual void OnError(const wxString& text) = 0;
};

class cProgressObserver : public cObserver {
 public:
  // An empty text only lets the window move its activity display.
  virtual void OnStatus(const wxString& text) = 0;
  virtual void OnStart() = 0;
  virtual void OnRange(int maximum) = 0;
  virtual void OnProgress(int value, const wxString& text) = 0;
  virtual void OnEnd() = 0;
};

class cDevices : public cObserver {
 public:
  cDevices() = default;
  ~cDevices() override;

  void AddObserver(cObserver& observer);
  // Windows that go before the list unregister, so that no notification reaches a deleted page.
  void RemoveObserver(cObserver& observer);
  void AddProgressObserver(cProgressObserver& observer);
  void RemoveProgressObserver(cProgressObserver& observer);

  void ScanAndUpdate();
  void RequestRescan() { rescan = true; }
  bool HadProblems() const { return problems; }
  cDevice* GetDevice(int index) const;
  int Count() const { return static_cast<int>(devices.size()); }
  bool HasDevice(int port, int address) const;
  std::vector<std::pair<wxString, int>> ListFirmwareVersions() const;
  std::vector<int> FreeAddresses() const;

  void OnNewDevice(int index) override;
  void OnAddressChanged(int oldAddress, cDevice& device) override;
  void OnMessage(const wxString& text) override;
  void OnWarning(const wxString& text) override;
  void OnError(const wxString& text) override;
  void OnStatus(const wxString& text);
  void OnStart();
  void OnRange(int maximum);
  void OnProgress(int value, const wxString& text);
  void OnEnd();

  bool IdentifyDevice(int port, const std::string& answer);
  bool ScanSinglePort(int port);
  bool ScanBusPort(int port);
  void ScanPorts();
  void UpdateAll();
  bool UpdateBootloaderDevice(int port, const std::string& answer);
  // The addresses 0-31 of the port at which the last bus scan pass heard anything, answers that failed their
  // check included; none when no pass looked at the whole bus of the port.
  const std::set<int>* HeardInScan(int port) const;
  // Lets pending window events run once, then moves the activity display.
  void YieldStep();
  // A device updated without its settings after the update: an error now, and a line of the run's closing
  // message.
  void NoteSettingsNotRestored(const wxString& device, const std::vector<std::string>& commands);
  // Something answered at the address and was never read: an error now, and a line of the closing message, once
  // for each address and never for a listed device's.
  void NoteUnreadable(int port, int address);

  // Empties the list and its observers and makes the list new again, for a test's next run.
  void Reset();

 private:
  // An error now, and a line of the closing message.
  void NoteForClosing(const wxString& line);
  // The first of the devices left at 255 on the port while something still answers there; none otherwise.
  const cDevice* WaitingAt255(int port, const std::vector<const cDevice*>& leftAt255) const;

  std::vector<std::unique_ptr<cDevice>> devices;
  std::vector<cObserver*> observers;
  std::vector<cProgressObserver*> progressObservers;
  bool busy = false;
  bool updateAllowed = true;
  bool rescan = true;
  bool problems = false;
  std::map<int, std::set<int>> heard;  // by port, for the update of a device found in its bootloader
  // Lines of the run's closing message: devices whose settings were not restored, addresses never read.
  wxString closingNotes;
  std::set<std::pair<int, int>> unreadNoted;  // port and address of each address noted as never read
};

cDevices& GetDevices();

// An answer quoted in a message: control bytes as \xNN, the rest through the code page.
wxString QuoteAnswer(const std::string& answer);

}  // namespace fwupdate

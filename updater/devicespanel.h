// The "Devices" page of the update program: the devices found, in the order found, and the details of the one
// selected, from where a bus device gets a new bus address.
#pragma once
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>

#include <vector>

#include "ui/widgets/statictext.h"
#include "updater/engine/devicelist.h"
#include "updater/viewfield.h"

namespace fwupdate {

// "#", the bus address, ": " and the type name.
wxString DeviceLabel(const cDevice& device);

class cDeviceDetailPanel : public wxPanel {
 public:
  explicit cDeviceDetailPanel(wxWindow* parent);

  // Keeps the index when the device list has a device there, else -1, and shows it.
  void SetDevice(int index);
  // Fills the labels and fields; nothing when no device is kept. The device reads its details on the first ask.
  void ShowDevice();
  int ShownDevice() const { return deviceIndex; }

 private:
  void OnChangeAddress(wxCommandEvent&);
  // The address chosen in the "Change Address" dialog; 0 when it was cancelled.
  int AskNewAddress(const std::vector<int>& free);

  cStaticText* deviceLabel;
  cStaticText* portName;
  cStaticText* versionLabel;
  cViewField* comment;
  cViewField* model;
  cViewField* modelNumber;
  cViewField* serialNumber;
  cViewField* firmwareVersion;
  wxButton* changeAddress;
  int deviceIndex = -1;
};

class cDevicesPanel : public wxPanel, public cObserver {
 public:
  explicit cDevicesPanel(wxWindow* parent);
  ~cDevicesPanel() override;

  void RefreshDetails() { details->ShowDevice(); }
  wxListBox& List() { return *list; }
  cDeviceDetailPanel& Details() { return *details; }

  void OnNewDevice(int index) override;
  void OnAddressChanged(int oldAddress, cDevice& device) override;
  void OnMessage(const wxString&) override {}
  void OnWarning(const wxString&) override {}
  void OnError(const wxString&) override {}

 private:
  void OnSelectDevice(wxCommandEvent&);

  wxListBox* list;
  cDeviceDetailPanel* details;
  std::vector<int> entryDevices;  // entry i of the list shows device entryDevices[i]
};

}  // namespace fwupdate

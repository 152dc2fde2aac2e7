/*
 * Shows the devices in a list beside the details of the selected one, and lets the user give a
 * device a new address. Each list row has its device index at the same position in entryDevices; a
 * selection passes that index to the detail panel. The detail panel keeps only the index and asks
 * GetDevices() for the device at each use, so it holds no pointer that could go stale.
 */
#include "updater/devicespanel.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "core/tools/traceline.h"
#include "ui/widgets/fitsize.h"

namespace fwupdate {

namespace {

// The least room of the device list, also while it is empty: GTK's scroll bars need it.
const wxSize kListRoom(kScrollBarRoom, kScrollBarRoom);

}  // namespace

wxString DeviceLabel(const cDevice& device) {
  // The type name is appended outside Format, so a percent sign in it is not taken for a format
  // code.
  return wxString::Format("#%d: ", device.Address()) + device.TypeName();
}

cDeviceDetailPanel::cDeviceDetailPanel(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxBORDER_SUNKEN, "panel") {
  auto sizer = new wxBoxSizer(wxVERTICAL);
  auto header = new wxBoxSizer(wxHORIZONTAL);
  deviceLabel = new cStaticText(this, wxID_ANY, wxEmptyString);
  portName = new cStaticText(this, wxID_ANY, wxEmptyString);
  versionLabel = new cStaticText(this, wxID_ANY, wxEmptyString);
  header->Add(deviceLabel);
  header->Add(new cStaticText(this, wxID_ANY, " at "));
  header->Add(portName);
  header->Add(new cStaticText(this, wxID_ANY, " with firmware version "));
  header->Add(versionLabel);
  sizer->Add(header, 0, wxALL, 10);

  auto grid = new wxFlexGridSizer(2, 5, 5);
  const wxSize twentyDigits(20, 0);
  // Each call adds two cells, caption and field, which fill one line of the two-column grid; the
  // order of the calls below is the order on screen.
  auto row = [&](const char* caption) {
    grid->Add(new cStaticText(this, wxID_ANY, caption));
    auto field = new cViewField(this, wxEmptyString, wxDefaultPosition, twentyDigits);
    grid->Add(field);
    return field;
  };
  model = row("Model: ");
  modelNumber = row("Model-Nr.: ");
  serialNumber = row("Ser.-Nr.: ");
  firmwareVersion = row("Firmware version: ");
  comment = row("Comment: ");
  sizer->Add(grid, 0, wxALL, 10);

  changeAddress = new wxButton(this, wxID_ANY, "change address", wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "button");
  // Stays hidden until ShowDevice meets a device that can change its address.
  changeAddress->Hide();
  changeAddress->Bind(wxEVT_BUTTON, &cDeviceDetailPanel::OnChangeAddress, this);
  sizer->Add(changeAddress, 0, wxALL, 10);
  SetSizerAndFit(sizer);
}

void cDeviceDetailPanel::SetDevice(int index) {
  // An index without a device is kept as -1.
  deviceIndex = GetDevices().GetDevice(index) != nullptr ? index : -1;
  ShowDevice();
}

void cDeviceDetailPanel::ShowDevice() {
  cDevice* device = GetDevices().GetDevice(deviceIndex);
  if (device == nullptr) return;
  deviceLabel->SetLabel(DeviceLabel(*device));
  portName->SetLabel(device->PortName());
  const wxString version = wxString::Format("%d", device->Version());
  versionLabel->SetLabel(version);
  firmwareVersion->SetText(version);
  comment->SetText(device->GetComment());
  model->SetText(device->GetModel());
  modelNumber->SetText(device->GetModelNumber());
  serialNumber->SetText(device->GetSerialNumber());
  changeAddress->Show(device->CanChangeAddress());
  // New texts change the widths of the labels and the button may have come or gone, so the layout
  // is redone last.
  Layout();
}

// Asks for one of the free addresses and answers it, or 0 when the dialog is cancelled or nothing
// is selected. The caller must not pass an empty list, because the first choice is read without a
// test; 0 cannot serve as an address here, since the caller takes it for a cancel.
int cDeviceDetailPanel::AskNewAddress(const std::vector<int>& free) {
  wxDialog dialog(this, 0, "Change Address", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog");
  auto sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(&dialog, wxID_ANY, "New address:", wxDefaultPosition, wxDefaultSize, 0, "staticText"),
             0, wxALL, 5);
  wxArrayString choices;
  // The choices keep the order of free, so a selection is also an index into it: with 2, 5 and 7
  // free, the second choice has index 1 and gives 5.
  for (const int address : free) choices.Add(wxString::Format("%d", address));
  auto combo = new wxComboBox(&dialog, wxID_ANY, choices[0], wxDefaultPosition, wxDefaultSize, choices,
                              wxCB_READONLY, wxDefaultValidator, "comboBox");
  combo->SetSelection(0);
  sizer->Add(combo, 0, wxALL, 5);
  auto buttons = new wxBoxSizer(wxHORIZONTAL);
  buttons->AddStretchSpacer();
  buttons->Add(new wxButton(&dialog, wxID_CANCEL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "button"),
               0, wxALL, 5);
  buttons->Add(new wxButton(&dialog, wxID_OK, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button"),
               0, wxALL, 5);
  sizer->Add(buttons, 0, wxEXPAND);
  dialog.SetSizerAndFit(sizer);
  if (dialog.ShowModal() != wxID_OK) return 0;
  // The combo box belongs to the dialog, which lives on the stack until this method returns, so it
  // can still be read after the dialog has closed.
  const int chosen = combo->GetSelection();
  if (chosen < 0 || static_cast<size_t>(chosen) >= free.size()) return 0;
  return free[static_cast<size_t>(chosen)];
}

void cDeviceDetailPanel::OnChangeAddress(wxCommandEvent&) {
  const std::vector<int> free = GetDevices().FreeAddresses();
  wxString result;
  if (free.empty()) {
    result = "Address change not possible, no free addresses available.";
  } else {
    const int address = AskNewAddress(free);
    // A cancel ends here without a message; the other outcomes reach the message box at the end.
    if (address == 0) return;
    // Looked up only after the dialog, which goes on handling events while it is open: a pointer
    // taken earlier might no longer be good.
    cDevice* device = GetDevices().GetDevice(deviceIndex);
    if (device == nullptr) {
      result = "Internal error";
    } else if (!device->ChangeAddress(address)) {
      WriteTraceLine("Error, could not change address");
      result = "Failed to change address.";
    } else {
      result = "Address changed successfully.";
      // Only the heading of this panel is renewed here; the list rows get their new text in
      // OnAddressChanged.
      deviceLabel->SetLabel(DeviceLabel(*device));
    }
  }
  wxMessageDialog(this, result, "Change Address", wxOK).ShowModal();
}

cDevicesPanel::cDevicesPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  auto sizer = new wxBoxSizer(wxHORIZONTAL);
  list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, "listBox");
  KeepAtLeastBestSize(*list, kListRoom);
  details = new cDeviceDetailPanel(this);
  sizer->Add(list, 0, wxEXPAND);
  sizer->Add(details, 1, wxEXPAND);
  list->Bind(wxEVT_LISTBOX, &cDevicesPanel::OnSelectDevice, this);
  SetSizerAndFit(sizer);
}

// Ends the notifications, which would otherwise reach a panel that no longer exists.
cDevicesPanel::~cDevicesPanel() { GetDevices().RemoveObserver(*this); }

void cDevicesPanel::OnNewDevice(int index) {
  cDevice* device = GetDevices().GetDevice(index);
  if (device == nullptr) return;
  // The list is made without the sort style, so Append adds at the end and the new row matches the
  // new last element of entryDevices. Sorting the list or leaving out one of the two steps would
  // make a selection show the wrong device.
  list->Append(DeviceLabel(*device));
  entryDevices.push_back(index);
  // The list was built empty; it widens to its labels.
  KeepAtLeastBestSize(*list, kListRoom);
  Layout();
  // The first device is selected at once. SetSelection sends no selection event, so the details
  // are set directly.
  if (list->GetCount() == 1) {
    list->SetSelection(0);
    details->SetDevice(index);
  }
}

void cDevicesPanel::OnAddressChanged(int, cDevice&) {
  // Both arguments are ignored and each row is labelled anew from its device; a row whose device
  // is not found keeps its text.
  for (size_t entry = 0; entry < entryDevices.size(); ++entry)
    if (cDevice* device = GetDevices().GetDevice(entryDevices[entry]))
      list->SetString(static_cast<unsigned>(entry), DeviceLabel(*device));
}

void cDevicesPanel::OnSelectDevice(wxCommandEvent&) {
  // Without a selection this is wxNOT_FOUND, which is negative, and the detail panel is given -1.
  const int selection = list->GetSelection();
  details->SetDevice(selection >= 0 && static_cast<size_t>(selection) < entryDevices.size()
                         ? entryDevices[static_cast<size_t>(selection)]
                         : -1);
}

}  // namespace fwupdate

/*
 * Keeps the choice of memory devices and the download panel below it in step with device
 * announcements and the user's picks. Additions, picks and the removal of the selected device lead
 * to SetDeviceSelection while a device is left; it looks up the memory kind, swaps panels when the
 * kind changes and hands the number to the panel. The numbers vector and the items of the choice
 * run in parallel, so a change to one needs the same change to the other. panels has one slot per
 * kind, and currentType names the shown one, with ddt_End for none yet.
 */
#include "ui/memory/memorypanel.h"

#include <memory>
#include <wx/combobox.h>
#include <wx/sizer.h>

#include "core/channels.h"
#include "core/commands.h"
#include "devices/devices.h"
#include "ui/memory/filepanel.h"
#include "ui/memory/ringpanel.h"

namespace {

int MemoryKindOfDevice(int number) { return cDevices::Instance ? cDevices::Instance->MemoryKindOf(number) : ddt_None; }

// Null for an empty slot as well as for a panel that is not cUpdateable, so callers need just one
// test.
cUpdateable* ThrottleOf(cDownloadPanel* panel) { return dynamic_cast<cUpdateable*>(panel); }

}  // namespace

cMemoryPanel::cMemoryPanel(wxWindow* parent, cDeviceCommand* device)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      cUpdateable(true) {
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  choice = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY,
                          wxDefaultValidator, "comboBox");
  top->Add(choice, 0, wxALL, 1);
  choice->Bind(wxEVT_COMBOBOX, &cMemoryPanel::OnDeviceChoice, this, choice->GetId());
  main->Add(top, 0, wxEXPAND | wxALL, 3);
  container = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
  containerSizer = new wxBoxSizer(wxVERTICAL);
  if (cDevices* devices = cDevices::Instance) {
    for (int type = ddt_None; type < ddt_End; ++type) {
      if (!devices->AnyDeviceWithMemoryKind(type)) continue;
      // The first device found of a kind is enough, since one panel serves all devices of that
      // kind.
      for (const auto& [number, index] : devices->NumberIndex()) {
        (void)index;
        if (devices->MemoryKindOf(number) != type) continue;
        CreateDownloadPanel(type, number);
        break;
      }
    }
  }
  // Needs container and containerSizer in place, because adding a device can create and show a
  // panel.
  if (device) AddDevice(device);
  container->SetSizerAndFit(containerSizer);
  main->Add(container, 1, wxEXPAND);
  Subscribe({ch_ChannelList}, cc_None, true);
  SetSizerAndFit(main);
}

bool cMemoryPanel::CreateDownloadPanel(int type, int number) {
  if (type < ddt_None || type >= ddt_End || panels[size_t(type)]) return false;
  cDownloadPanel* panel = nullptr;
  if (type == ddt_RingBuffer)
    panel = new cRBPanel(container, number);
  else if (type == ddt_Files)
    panel = new cFileDownloadPanel(container, number);
  else
    panel = new cEmptyDownloadPanel(container);
  panels[size_t(type)] = panel;
  containerSizer->Add(panel, 1, wxEXPAND);
  // A new panel starts hidden; SetDeviceSelection shows it when its kind is chosen.
  containerSizer->Hide(panel);
  return true;
}

void cMemoryPanel::OnDeviceCommand(cDeviceCommand* command) {
  if (!command->HasMemory()) return;
  if (command->action == "AddChannel") {
    if (!command->IsVirtual()) AddDevice(command);
  } else if (command->action == "VirtualizeChannel") {
    RemoveDevice(command);
  } else if (command->action == "DevirtualizeChannel") {
    AddDevice(command);
  }
}

void cMemoryPanel::AddDevice(cDeviceCommand* command) {
  const int number = command->GetDeviceAddress();
  // numbers changes first and the result tells where the item goes, so that item i still belongs
  // to numbers[i]. A number already listed changes nothing.
  const cChoiceInsertion insertion = InsertDeviceNumber(numbers, number, choice->GetSelection());
  if (!insertion.added) return;
  if (insertion.position < 0)
    choice->Append(command->GetShortLabel());
  else
    choice->Insert(command->GetShortLabel(), unsigned(insertion.position));
  const int type = command->GetDownloadType();
  if (type >= ddt_None && type < ddt_End && !panels[size_t(type)]) CreateDownloadPanel(type, number);
  // SetSelection sends no event, so the panel is updated by the explicit call that follows.
  choice->SetSelection(insertion.selection);
  SetDeviceSelection(insertion.selection);
}

void cMemoryPanel::RemoveDevice(cDeviceCommand* command) {
  const int position = FindDeviceNumber(numbers, command->GetDeviceAddress());
  if (position < 0) return;
  // Read before Delete, which can change the choice's selection.
  const bool selected = position == choice->GetSelection();
  choice->Delete(unsigned(position));
  numbers.erase(numbers.begin() + position);
  // Removing an unselected device leaves the shown panel as it is.
  if (!selected) return;
  if (choice->GetCount() > 0) {
    choice->SetSelection(0);
    SetDeviceSelection(0);
  } else {
    HidePage();
  }
}

void cMemoryPanel::OnDeviceChoice(wxCommandEvent&) {
  int selection = choice->GetSelection();
  if (selection < 0) {
    if (choice->GetCount() == 0) {
      HidePage();
      return;
    }
    choice->SetSelection(0);
    selection = 0;
  }
  SetDeviceSelection(selection);
}

// Only posts the request; the window is not hidden here.
void cMemoryPanel::HidePage() { PostCommand(std::make_unique<cCommand>(ch_DevGroup, "HideMemoryPanel")); }

void cMemoryPanel::SetDeviceSelection(int index) {
  if (index < 0 || size_t(index) >= numbers.size()) return;
  const int number = numbers[size_t(index)];
  const int type = MemoryKindOfDevice(number);
  if (type < ddt_None || type >= ddt_End) {
    SendError(wxString::Format("cMemoryPanel: SetDeviceSelection called on Index: %d - DeviceDownloadType ddt_End",
                               index));
    HidePage();
    return;
  }
  // No return may come between Freeze and Thaw, or the page would stay without repainting.
  Freeze();
  if (type == currentType) {
    if (cDownloadPanel* panel = panels[size_t(type)]) panel->SetDevice(number);
  } else {
    // ddt_End is one past the last slot, so it must be ruled out before panels is indexed.
    if (currentType != ddt_End && panels[size_t(currentType)]) {
      containerSizer->Hide(panels[size_t(currentType)]);
      if (cUpdateable* throttle = ThrottleOf(panels[size_t(currentType)])) throttle->SetUpdateActive(false);
    }
    currentType = type;
    if (!panels[size_t(type)]) CreateDownloadPanel(type, number);
    cDownloadPanel* panel = panels[size_t(type)];
    if (cUpdateable* throttle = ThrottleOf(panel)) throttle->SetUpdateActive(true);
    panel->SetDevice(number);
    containerSizer->Show(panel);
  }
  containerSizer->Layout();
  Layout();
  Thaw();
}

void cMemoryPanel::SetUpdateActive(bool on) {
  // Before the first selection currentType is ddt_End, which matches no slot, so even a call with
  // true activates no panel.
  for (int type = ddt_None; type < ddt_End; ++type)
    if (cUpdateable* throttle = ThrottleOf(panels[size_t(type)])) throttle->SetUpdateActive(on && type == currentType);
}

void cMemoryPanel::Update() {
  for (cDownloadPanel* panel : panels)
    if (cUpdateable* throttle = ThrottleOf(panel)) throttle->RequestUpdate(false);
}

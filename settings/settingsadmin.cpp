/*
 * Keeps a settings page matched to the current device on two levels. The page holds at most one
 * panel per category, created when first needed and then kept; each panel holds pairs of key and
 * control and asks the device table about every key. A channel command selects the panel and must
 * write its deviceNumber before UpdateVisibility, which reads it. The other commands create panels
 * in advance or evaluate existing ones again, without changing which panel is shown.
 */
#include "settings/settingsadmin.h"

#include <wx/stattext.h>

#include "core/commands.h"
#include "core/tools/fixedpoint.h"
#include "devices/devices.h"
#include "ui/settingfield.h"
#include "ui/widgets/frames.h"

namespace {

// 0 stands for a key the device does not have. Without a device table every key gives 0, so all
// registered controls hide.
int ClassifyKey(const wxString& key, int deviceNumber) {
  return cDevices::Instance ? cDevices::Instance->ClassifyVariableName(key, deviceNumber) : 0;
}

// The fallback kNoCategory makes OnCurrentChannel hide the shown panel.
int CategoryOfDevice(int deviceNumber) {
  return cDevices::Instance ? cDevices::Instance->DeviceCategoryOf(deviceNumber) : cSettingPanelAdmin::kNoCategory;
}

wxString PortLabelText() {
  return " at " + (cDevices::Instance ? cDevices::Instance->CurrentDevicePortName() : wxString());
}

// Through the sizer of the control's parent, so that the others take its space.
void ShowInParent(wxWindow* control, bool show) {
  wxSizer* sizer = control->GetParent() ? control->GetParent()->GetSizer() : nullptr;
  // wxSizer::Show returns false when the control is not in that sizer; the control is then
  // switched directly.
  if (!sizer || !sizer->Show(control, show, true)) control->Show(show);
}

}  // namespace

cSettingsAdmin::cSettingsAdmin(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel") {
  SetDoubleBuffered(true);
}

cSettingsAdmin::~cSettingsAdmin() = default;

void cSettingsAdmin::RegisterSetting(const wxString& key, wxWindow* control) {
  keys.push_back(key);
  controls.push_back(control);
}

void cSettingsAdmin::UpdateVisibility() {
  // A panel without a sizer is not laid out yet, so there is nothing to arrange.
  if (!GetSizer()) return;
  Freeze();
  for (size_t i = 0; i < keys.size(); ++i) {
    wxWindow* control = controls[i];
    const bool wanted = deviceNumber >= 0 && ClassifyKey(keys[i], deviceNumber) != 0;
    // IsShown gives the control's own flag even while the panel around it is hidden, so a panel
    // can be evaluated before it appears.
    if (control->IsShown() != wanted) ShowInParent(control, wanted);
    wxWindow* parent = control->GetParent();
    // A control inside a nested group changes the size that group needs. Its new best size is set
    // as the minimum so that the panel's own layout below gives it the right space.
    if (deviceNumber >= 0 && parent != this && parent && parent->GetSizer()) {
      parent->GetSizer()->Layout();
      parent->SetMinSize(parent->GetBestSize());
    }
  }
  GetSizer()->Layout();
  Thaw();
}

wxSizer* CreateSettingPairBox(const wxString& boxLabel, const wxString& label1, const wxString& key1,
                              const wxString& label2, const wxString& key2, wxWindow* parent) {
  auto* box = new cStaticBox(parent, wxID_ANY, boxLabel);
  auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
  sizer->Add(1, 5);
  sizer->Add(new cSettingPanel(parent, label1, wxDefaultPosition, wxSize(100, 30), key1), 0, wxEXPAND, 0);
  sizer->Add(new cSettingPanel(parent, label2, wxDefaultPosition, wxSize(100, 30), key2), 0, wxEXPAND, 0);
  return sizer;
}

// The page itself is the parent of the device panels until a derived page sets another container.
cSettingPanelAdmin::cSettingPanelAdmin(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      panelContainer(this) {}

// Gives null both for a category out of range and for a panel not yet created, so kNoCategory can
// be passed without a check.
cSettingsAdmin* cSettingPanelAdmin::Panel(int category) const {
  return category >= 0 && category < kNoCategory ? panels[size_t(category)] : nullptr;
}

// Stores without a range check, so the category must be 0 to 6.
void cSettingPanelAdmin::AddDevicePanel(int category, cSettingsAdmin* panel) {
  panels[size_t(category)] = panel;
  if (panelSizer) {
    panelSizer->Add(panel, 0, 0);
    panelSizer->Hide(panel);
  } else {
    panel->Hide();
  }
}

void cSettingPanelAdmin::OnCurrentChannelCommand(cCurrentChannelCommand* command) { OnCurrentChannel(command); }

// Leaves shownCategory alone; the caller sets it afterwards.
void cSettingPanelAdmin::HideShownPanel() {
  cSettingsAdmin* shown = Panel(shownCategory);
  if (!shown) return;
  if (!panelSizer || !panelSizer->Hide(shown)) shown->Hide();
}

void cSettingPanelAdmin::OnCurrentChannel(cCurrentChannelCommand* command) {
  command->handled = true;
  Freeze();
  const int channel = command->device;
  const int category = channel < 0 ? kNoCategory : CategoryOfDevice(channel);
  if (category < 0 || category >= kNoCategory) {
    HideShownPanel();
    shownCategory = kNoCategory;
  } else if (category == shownCategory && Panel(category)) {
    // Only the device changed within the category, as from one device to another of the same
    // family: the panel stays and its keys are evaluated for the new number.
    Panel(category)->deviceNumber = channel;
    Panel(category)->UpdateVisibility();
  } else {
    HideShownPanel();
    // Set even if no panel results. The branch above also asks for the panel, so the next command
    // for this category tries to create it again.
    shownCategory = category;
    if (!Panel(category)) CreateDevicePanel(category);
    if (cSettingsAdmin* panel = Panel(category)) {
      panel->deviceNumber = channel;
      // Evaluated while still hidden, so the panel appears with the right controls.
      panel->UpdateVisibility();
      if (!panelSizer || !panelSizer->Show(panel)) panel->Show();
    }
  }
  if (portLabel) portLabel->SetLabel(PortLabelText());
  if (panelSizer) panelSizer->Layout();
  Layout();
  FitDevicePanels();
  Thaw();
}

void cSettingPanelAdmin::OnPlainCommand(cCommand* command) {
  static const wxString kPrefix = "NewGroup ";
  if (!command->text.StartsWith(kPrefix)) return;
  // Takes the word after the prefix: "NewGroup 2 x" leaves "2 x", then "2", which is category 2.
  const int category = ParseFixedPoint(command->text.Mid(kPrefix.length()).BeforeFirst(' '), 0);
  if (category >= 0 && category < kNoCategory && !Panel(category)) {
    CreateDevicePanel(category);
    FitDevicePanels();
  }
  command->handled = true;
}

void cSettingPanelAdmin::OnDeviceCommand(cDeviceCommand* command) {
  if (command->action == "AddChannel" && !command->IsVirtual()) {
    const int category = command->GetDeviceCategory();
    if (category < 0 || category >= kNoCategory) return;
    if (!Panel(category)) CreateDevicePanel(category);
    // A panel just created still has deviceNumber -1, so this hides its registered controls until
    // a channel command selects it.
    if (cSettingsAdmin* panel = Panel(category)) panel->UpdateVisibility();
  } else if (command->action == "ChannelVirtualized") {
    for (cSettingsAdmin* panel : panels)
      if (panel) panel->UpdateVisibility();
  } else {
    // Other actions leave handled unset and cause no layout.
    return;
  }
  command->handled = true;
  if (panelSizer) panelSizer->Layout();
  Layout();
  FitDevicePanels();
}

/*
 * Holds the selection controls that stay in step with the rest of the program through commands. A
 * user's choice goes out as a variable command, a change of the current channel or an update
 * request to the owner; incoming commands change the entries or the selection. Selecting from code
 * raises no wxWidgets selection event, so an incoming value is not sent out again. Scales and
 * devices are found by their entry text, since list positions shift as entries come and go, while
 * the value selector keeps a parallel list of values.
 */
#include "ui/selectors.h"

#include "core/valuetypes.h"
#include "core/varcommand.h"
#include "devices/devices.h"
#include "ui/controllogic.h"
#include "ui/updateable.h"

namespace {

// Fixed ids: the list box's event table is bound to its id, so the constructor must pass the same
// one.
constexpr wxWindowID kValueSelectorId = 10010;
constexpr wxWindowID kChannelListBoxId = 10001;
// Groups 0 to 21 can be listed. The number must not exceed kScaleGroupCount, because it bounds the
// index into groupCounts.
constexpr int kListedGroups = 22;

}  // namespace

cValueSelector::cValueSelector(wxWindow* parent, const wxString& name, int channel, bool listenNow)
    : wxComboBox(parent, kValueSelectorId, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY,
                 wxDefaultValidator, "comboBox"),
      listenNow(listenNow),
      channel(channel),
      name(name) {
  Bind(wxEVT_COMBOBOX, &cValueSelector::OnSelect, this, GetId());
  if (listenNow) Listen();
}

// Entry texts and values share one index, so each change to the list must touch both. The first
// choice added becomes the selection.
void cValueSelector::AddChoice(const wxString& text, int value) {
  Append(text);
  values.push_back(value);
  if (values.size() == 1) SetSelection(0);
}

// A position at or past the end appends. Negative positions are not caught here, so the caller has
// to rule them out.
void cValueSelector::InsertChoice(int position, const wxString& text, int value) {
  if (position >= int(values.size())) {
    Append(text);
    values.push_back(value);
    return;
  }
  Insert(text, unsigned(position));
  values.insert(values.begin() + position, value);
}

void cValueSelector::RemoveChoice(int position) {
  if (position < 0 || position >= int(values.size())) return;
  Delete(unsigned(position));
  values.erase(values.begin() + position);
}

// Does nothing for a selector that subscribed in its constructor; for the others the caller
// chooses the moment.
void cValueSelector::ListenIfDeferred() {
  if (!listenNow) Listen();
}

void cValueSelector::Listen() { Subscribe({channel}, cc_None, true); }

void cValueSelector::OnSelect(wxCommandEvent&) {
  const int index = GetSelection();
  if (index < 0 || index >= int(values.size())) return;
  PostCommand(std::make_unique<cVarCommand>(channel, name.Text(), values[size_t(index)], -1), false, false);
}

// A bound value that is not among the choices still counts as handled but leaves the selection
// alone. If two choices carry the same value, the first is selected.
void cValueSelector::OnVariableCommand(cVarCommand* command) {
  if (!MatchesBinding(*command, name, -1)) return;
  command->handled = true;
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i] == command->value) {
      SetSelection(int(i));
      return;
    }
}

// Passes false to the base, so that the subscription is made in this body, once the base part is
// complete.
cChartResolutionSelector::cChartResolutionSelector(wxWindow* parent)
    : cValueSelector(parent, "ChartResolution", ch_OtherVars, false) {
  Listen();
  SetSize(50, -1, -1, -1, wxSIZE_USE_EXISTING);
}

void cChartResolutionSelector::OnVariableCommand(cVarCommand* command) {
  // The base handles the selector's own variable first; only the capabilities list goes further.
  cValueSelector::OnVariableCommand(command);
  if (command->name != "ChartCapabilities") return;
  const auto* list = dynamic_cast<cVarListCommand*>(command);
  if (!list) return;
  for (int resolution : list->values) {
    const wxString label = ChartResolutionLabel(resolution);
    // Computed anew for each resolution, because every insertion moves the entries behind it. A
    // resolution without a label or with a negative slot is skipped.
    const int slot = ChartResolutionSlot(Values(), resolution);
    if (label.empty() || slot < 0) continue;
    InsertChoice(slot, label, resolution);
  }
  if (GetParent()) GetParent()->Layout();
}

cScaleSelector::cScaleSelector(wxWindow* parent, const wxPoint& pos, const wxSize& size,
                               const std::vector<int>& excluded)
    : wxComboBox(parent, wxID_ANY, wxString(), pos, size, 0, nullptr, wxCB_READONLY, wxDefaultValidator, "comboBox"),
      groupCounts(kScaleGroupCount, 0),
      excluded(excluded) {
  FillScales();
  if (GetCount() > 0) SetSelection(0);
  Subscribe({ch_ValList}, cc_None, true);
}

// Lists each group that has at least one value type and is not excluded. With types in groups 2, 2
// and 5 and group 5 excluded, only group 2 appears. Clearing the list loses the selection, so
// callers select again afterwards.
void cScaleSelector::FillScales() {
  groupCounts.assign(kScaleGroupCount, 0);
  if (cDevices::Instance)
    for (int type : cDevices::Instance->ValueTypes()) {
      const int group = GetValueTypes().GetScaleGroup(type);
      if (group >= 0 && group < kScaleGroupCount) ++groupCounts[size_t(group)];
    }
  Clear();
  for (int group = 0; group < kListedGroups; ++group)
    if (groupCounts[size_t(group)] > 0 && std::find(excluded.begin(), excluded.end(), group) == excluded.end())
      Append(GetValueTypes().GetGroupName(group));
}

// The list leaves groups out, so an index is not a group number and the name has to be looked up.
// No selection gives 0, the same as group 0.
int cScaleSelector::GetSelectedScale() const {
  const int index = GetSelection();
  if (index < 0) return 0;
  const wxString chosen = GetString(unsigned(index));
  for (int group = 0; group < kListedGroups; ++group)
    if (GetValueTypes().GetGroupName(group) == chosen) return group;
  return 0;
}

// A group that is out of range or not listed leaves the selection unchanged.
void cScaleSelector::SelectScale(int group) {
  if (group < 0 || group >= kListedGroups) return;
  const wxString wanted = GetValueTypes().GetGroupName(group);
  for (unsigned i = 0; i < GetCount(); ++i)
    if (GetString(i) == wanted) {
      SetSelection(int(i));
      return;
    }
}

void cScaleSelector::OnPlainCommand(cCommand* command) {
  // Kept as text and read before FillScales clears the list; after the rebuild the same scale may
  // stand at another position. If it is gone, the first entry is taken.
  const wxString remembered = GetSelection() >= 0 ? GetString(unsigned(GetSelection())) : wxString();
  if (command->text != "ValueListRebuilt") return;
  FillScales();
  const int found = FindString(remembered);
  if (found != wxNOT_FOUND)
    SetSelection(found);
  else if (GetCount() > 0)
    SetSelection(0);
  command->handled = true;
}

cCurrentChannelSelector::cCurrentChannelSelector(wxWindow* parent)
    : wxComboBox(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY,
                 wxDefaultValidator, "comboBox") {
  Bind(wxEVT_COMBOBOX, &cCurrentChannelSelector::OnSelect, this, GetId());
  Subscribe({ch_ChannelList, ch_CCProcess}, cc_None, true);
}

void cCurrentChannelSelector::OnSelect(wxCommandEvent&) {
  const int index = GetSelection();
  if (index < 0) return;
  SetCurrentChannel(DeviceOfEntry(GetString(unsigned(index))), false);
}

// A device can be announced more than once, for example added and later devirtualized, and must
// still have one entry.
void cCurrentChannelSelector::AppendIfMissing(const wxString& entry) {
  if (FindString(entry) == wxNOT_FOUND) Append(entry);
}

void cCurrentChannelSelector::OnDeviceCommand(cDeviceCommand* command) {
  const wxString& action = command->action;
  if (action == "AddChannel") {
    // A virtual device stays out of the list until a "DevirtualizeChannel" command brings it in.
    if (command->IsVirtual()) return;
    AppendIfMissing(command->GetShortLabel());
  } else if (action == "DevirtualizeChannel") {
    AppendIfMissing(command->GetShortLabel());
  } else if (action == "RemoveChannel" || action == "VirtualizeChannel") {
    const int index = FindDeviceEntry(GetStrings(), command->GetDeviceAddress());
    if (index >= 0) Delete(unsigned(index));
  } else {
    return;
  }
  command->handled = true;
}

void cCurrentChannelSelector::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  command->handled = true;
  // With no current device, or one that is not listed, the previous selection stays.
  if (command->device < 0) return;
  const int index = FindDeviceEntry(GetStrings(), command->device);
  if (index >= 0) SetSelection(index);
}

wxBEGIN_EVENT_TABLE(cChannelListBox, wxListBox) EVT_LISTBOX(kChannelListBoxId, cChannelListBox::OnSelect)
    EVT_LISTBOX_DCLICK(kChannelListBoxId, cChannelListBox::OnDoubleClick) wxEND_EVENT_TABLE()

        cChannelListBox::cChannelListBox(wxWindow* parent, cUpdateable* owner)
    : wxListBox(parent, kChannelListBoxId, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_MULTIPLE,
                wxDefaultValidator, "listBox"),
      owner(owner) {
  Subscribe({ch_ChannelList}, cc_None, true);
}

// Compares the prefix made from the device number, so the rest of the entry text does not matter.
bool cChannelListBox::IsChannelSelected(int device) const {
  const wxString prefix = DeviceEntryPrefix(device);
  for (unsigned i = 0; i < GetCount(); ++i)
    if (IsSelected(int(i)) && GetString(i).StartsWith(prefix)) return true;
  return false;
}

int cChannelListBox::FindChannel(int device) const { return FindDeviceEntry(GetStrings(), device); }

void cChannelListBox::OnSelect(wxCommandEvent&) {
  if (owner) owner->RequestUpdate(true);
}

// Leaves the double-clicked entry as the only selected one.
void cChannelListBox::OnDoubleClick(wxCommandEvent& event) {
  const int clicked = event.GetInt();
  for (unsigned i = 0; i < GetCount(); ++i)
    if (int(i) != clicked && IsSelected(int(i))) Deselect(int(i));
  // In a multiple-selection list a click toggles its entry, so the double click itself may have
  // switched it off.
  if (clicked >= 0 && clicked < int(GetCount()) && !IsSelected(clicked)) SetSelection(clicked);
  if (owner) owner->RequestUpdate(true);
}

void cChannelListBox::OnDeviceCommand(cDeviceCommand* command) {
  if (command->action == "AddChannel") {
    command->handled = true;
    // Addresses of 0 and below get no entry, though the command counts as handled.
    if (command->GetDeviceAddress() <= 0) return;
    // Append returns the new position, so a new device starts out selected beside those already
    // chosen. The owner is told explicitly, since this raises no event.
    SetSelection(Append(command->GetShortLabel()));
    if (owner) owner->RequestUpdate(true);
  } else if (command->action == "RemoveChannel") {
    const int index = FindChannel(command->GetDeviceAddress());
    if (index < 0) return;
    Delete(unsigned(index));
    if (owner) owner->RequestUpdate(true);
    command->handled = true;
  }
}

// The current channel, the real-channel count and mode, the groups by category, and channels that turn
// virtual, come back or are removed; every change is announced on the bus.
#include "devices/devices.h"

#include "core/commandnametable.h"
#include "devices/device.h"

void cDevices::PostDeviceCommand(const wxString& action, cDevice* device) {
  PostCommand(std::make_unique<cDeviceCommand>(action, device));
}

void cDevices::PostGroupCommand(const wxString& text) { PostCommand(std::make_unique<cCommand>(ch_DevGroup, text)); }

// The collection does not receive its own current-channel switch, so it moves its index first.
void cDevices::MakeCurrent(int index) {
  currentIndex = index;
  SetCurrentChannel(index >= 0 ? devices[index]->DeviceNumber() : -1, false);
}

// Requests on this channel alone move the index; a negative device number means that no channel is
// current.
void cDevices::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  if (command->channel != ch_CCRequest) return;
  command->handled = true;
  currentIndex = command->device < 0 ? -1 : DeviceIndex(command->device);
}

void cDevices::SelectAdjacentDevice(bool forward) {
  cDevice* device = CurrentDevice();
  if (!device || device->DeviceNumber() < 0) return;
  int own = device->DeviceNumber();
  int number = own;
  do {
    // Device numbers form a ring of 256, and adding 255 steps back by one: from 0 it gives 255,
    // from 5 it gives 4. Unused numbers are skipped, and coming round to the own number means
    // there is no other device, so nothing is sent.
    number = (number + (forward ? 1 : 255)) % 256;
  } while (DeviceIndex(number) < 0 && number != own);
  if (number != own) SetCurrentChannel(number, true);
}

void cDevices::CountRealChannel(bool added) {
  if (!added) {
    if (realChannelCount > 0) --realChannelCount;
    return;
  }
  // The old count is compared, so this runs on the step from 0 to 1, and only while the mode is
  // still 0; after GoOffline the first real channel no longer announces single-channel mode.
  if (realChannelCount++ == 0 && mode == 0) {
    PostGroupCommand("Mode=SingleChannel");
    GetCommandNameTable()->RegisterStatus("C");
  }
  if (realChannelCount == 2) PostGroupCommand("Mode=MultiChannel");
}

// A group's state is 0 without devices, 1 with virtual ones only and 2 once a real one is in it. A
// real device raises 0 or 1 to 2, a virtual one only 0 to 1, so further devices of the same kind
// announce nothing.
void cDevices::UpdateGroupOnAdd(cDevice* device) {
  int category = device->DeviceCategory();
  if (category < 0 || category >= kCategoryCount || groupState[category] == 2) return;
  wxString code = wxString::Format("%d", category);
  if (device->IsVirtual()) {
    if (groupState[category] != 0) return;
    groupState[category] = 1;
    PostGroupCommand("NewGroupVirt " + code);
    return;
  }
  int old = groupState[category];
  groupState[category] = 2;
  if (old == 0)
    PostGroupCommand("NewGroup " + code + " " + wxString::Format("%d", device->DeviceNumber()));
  else
    PostGroupCommand("DevirtualizedGroup " + code);
}

void cDevices::UpdateGroupOnVirtualize(cDevice* device) {
  int category = device->DeviceCategory();
  if (category < 0 || category >= kCategoryCount) return;
  // The scan includes the device itself, so it must already be virtual when this is called;
  // otherwise it would count as the group's remaining real device and the state would stay at 2.
  for (cDevice* other : devices)
    if (!other->IsVirtual() && other->DeviceCategory() == category) return;
  groupState[category] = 1;
  PostGroupCommand("VirtualizedGroup " + wxString::Format("%d", category));
}

void cDevices::OnDeviceCommand(cDeviceCommand* command) {
  if (command->action != "VirtualizeChannel" || !command->device) return;
  int index = DeviceIndex(command->device->deviceNumber);
  if (index < 0 || index >= Count()) return;
  cDevice* device = devices[index];
  // A channel that is virtual already has been counted out and announced once.
  if (device->IsVirtual()) return;
  // The current channel moves off the lost device before that device is virtualized, to the first
  // real channel in list order, or to none when no other is left.
  if (index == currentIndex) {
    int next = -1;
    for (int i = 0; i < Count() && next < 0; ++i)
      if (i != index && !devices[i]->IsVirtual()) next = i;
    MakeCurrent(next);
  }
  SendWarning("Device lost: " + command->GetShortLabel(), 0, true);
  VirtualizeChannel(device);
}

void cDevices::VirtualizeChannel(cDevice* device) {
  device->Virtualize();
  UpdateGroupOnVirtualize(device);
  RebuildAll();
  CountRealChannel(false);
  PostDeviceCommand("ChannelVirtualized", device);
}

void cDevices::DevirtualizeChannel(int index) {
  cDevice* device = devices[index];
  // This comes first because UpdateGroupOnAdd reads the virtual flag: a device still flagged
  // virtual would not raise its group to 2.
  device->BuildSettingsList();
  UpdateGroupOnAdd(device);
  RebuildAll();
  AssignClockControl();
  CountRealChannel(true);
  PostDeviceCommand("DevirtualizeChannel", device);
  if (currentIndex < 0) MakeCurrent(index);
}

void cDevices::RemapNumbersFrom(int index) {
  for (int i = index; i < Count(); ++i) numberIndex[devices[i]->DeviceNumber()] = i;
}

void cDevices::RemoveVirtualChannels() {
  // Running from the back keeps the indexes still to be visited valid, as an erase shifts only the
  // entries behind it. With three devices and the middle one removed, the last moves from index 2
  // to 1, and RemapNumbersFrom records that.
  for (int index = Count() - 1; index >= 0; --index) {
    cDevice* device = devices[index];
    if (!device->IsVirtual()) continue;
    PostDeviceCommand("RemoveChannel", device);
    devices.erase(devices.begin() + index);
    numberIndex.erase(device->DeviceNumber());
    RemapNumbersFrom(index);
    // The deletion comes last, since the posted command and the number lookup above still use the
    // object.
    delete device;
  }
  for (int category = 0; category < kCategoryCount; ++category) {
    if (groupState[category] != 1) continue;
    groupState[category] = 0;
    PostGroupCommand("GroupRemoved " + wxString::Format("%d", category));
  }
  // The erasures may have left currentIndex pointing at another device or past the end, so it is
  // set anew: the first remaining channel becomes current, even if a different real one was
  // before.
  MakeCurrent(Count() > 0 ? 0 : -1);
  RebuildAll();
}

void cDevices::GoOffline() {
  mode = 1;
  PostGroupCommand("Mode=Offline");
}

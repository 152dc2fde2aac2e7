/*
 * Implements a device whose values come from the program instead of an instrument. A measure
 * number arriving as a command arms one delivery; the next delivery scales four numbers to
 * integers, posts them as one record and disarms. Instances enter a shared list when constructed
 * and leave it when destroyed, so that a record can be directed to one by its number.
 */
#include "sensors/userdevice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/commands.h"
#include "core/tools/timestamps.h"
#include "core/valuetypeids.h"
#include "core/varcommand.h"
#include "data/dynmeasure.h"
#include "devices/devicemodels.h"

namespace {

constexpr int kUserModel = 32;
const std::vector<int> kUserValueTypes = {vt_User1, vt_User2, vt_User3, vt_User4};

cUserDevice* newestUserDevice = nullptr;

// Every user device alive, oldest first.
std::vector<cUserDevice*>& Living() {
  static std::vector<cUserDevice*> living;
  return living;
}

}  // namespace

cUserDevice::cUserDevice(int portIndex, bool isVirtual, int deviceNumber, const wxString& comment, bool cwOmitted)
    : cDevice(kUserModel, 0, isVirtual, portIndex, deviceNumber, comment, 0, cwOmitted) {
  for (int id : kUserValueTypes) AddValueType(id);
  measureNumber = 0;
  newestUserDevice = this;
  Living().push_back(this);
  Subscribe({ch_Devices}, cc_None, true);
}

cUserDevice::~cUserDevice() {
  // Current() does not fall back to an older device: with A and then B alive, deleting B makes it
  // null although A stays in the list.
  if (newestUserDevice == this) newestUserDevice = nullptr;
  std::erase(Living(), this);
}

void cUserDevice::OnVariableCommand(cVarCommand* command) {
  if (command->channel != ch_Devices || command->name != "MN") return;
  command->handled = true;
  measureNumber = command->value;
  // Arms even when the number is unchanged: "MN" 7 sent twice, with a delivery after each, gives
  // two records numbered 7.
  delivered = false;
}

void cUserDevice::DeliverMeasure(const std::array<double, 4>& items) {
  if (delivered) return;
  std::vector<int> values;
  for (double item : items) values.push_back(UserValueFromNumber(item));
  PostCommand(std::make_unique<cDataDeliveryCommand>(std::make_unique<cUserDeviceMeasure>(
      NowMs(), kUserModel, deviceNumber, measureNumber, kUserValueTypes, values, kDynKindUserDevice, true)));
  delivered = true;
}

cUserDevice* cUserDevice::Current() { return newestUserDevice; }

cUserDevice* cUserDevice::Target(int deviceId) {
  // The list is oldest first, so of two devices with the same number the older one is found.
  for (cUserDevice* device : Living())
    if (device->DeviceNumber() == deviceId) return device;
  return newestUserDevice;
}

int32_t UserValueFromNumber(double number) {
  double raw = std::round(number * 1000.0);
  // Written as a negated range test so that NaN, which fails every ordered comparison, also ends
  // as NO_VALUE. 1.5 gives 1500; 3000000 would need 3000000000, above 2147483647, and gives
  // NO_VALUE.
  if (!(raw >= std::numeric_limits<int32_t>::min() && raw <= std::numeric_limits<int32_t>::max())) return NO_VALUE;
  return static_cast<int32_t>(raw);
}

cDevice* MakeUserDevice(const cModelArguments& a) {
  return new cUserDevice(a.portIndex, a.isVirtual, a.deviceNumber, a.comment, a.cwOmitted);
}

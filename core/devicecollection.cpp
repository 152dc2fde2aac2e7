/*
 * Holds the process-wide collection pointer without owning it, and supplies the fallback answers
 * -1 and true while it is null.
 */
#include "core/devicecollection.h"

namespace {
cDeviceCollection* theCollection = nullptr;
}

cDeviceCollection* GetDeviceCollection() { return theCollection; }

void SetDeviceCollection(cDeviceCollection* collection) { theCollection = collection; }

int DeviceIndexOf(int deviceNumber) { return theCollection ? theCollection->DeviceIndex(deviceNumber) : -1; }

bool IsVirtualOrUnknownDevice(int deviceNumber) {
  return theCollection ? theCollection->IsVirtualDevice(deviceNumber) : true;
}

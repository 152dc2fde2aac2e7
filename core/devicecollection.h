// What the bus, the variable store and the command-line parser need of the devices and their collection.
// The device objects and the collection implement these interfaces; core never sees their classes.
#pragma once
#include <wx/string.h>

struct cFoundDevice;

// The part of a device that cDeviceCommand reads. The device classes derive from it and keep these fields
// up to date.
class cDeviceBase {
 public:
  virtual ~cDeviceBase() = default;

  // 0 fluorometer, 1 light meter or sensor module, 2 logger, 3 weather station, 4 Dov device, 5 user-defined.
  virtual int DeviceCategory() const = 0;
  // The model name shown in device labels.
  virtual wxString ModelName() const = 0;
  // The device has a memory that the main window shows on a memory page.
  virtual bool HasMemory() const = 0;
  // 0 no downloadable memory, 1 record (ring) memory, 2 stored files.
  virtual int MemoryKind() const = 0;
  virtual bool HasAlgaeSettings() const { return false; }
  // The device's line of the data file (its "D" record).
  virtual wxString FormatDeviceRecord() const = 0;
  // At least one sensor module is attached.
  virtual bool HasSensorModules() const = 0;
  // Written by the data-file writers as a line of its own after the device line when not empty.
  virtual wxString ValueTypeHeaderText() const { return wxString(); }

  int deviceNumber = 0;    // the bus address, the device's key in the collection
  int modelNumber = 0;     // the device type
  bool isVirtual = false;  // stands for a channel whose instrument is not connected
  int firmwareVersion = 0;
  wxString comment;       // entered by the user
  wxString serialNumber;  // empty until the device has reported one
};

// The device collection as the core services see it: one instance, reached through the process-wide pointer
// below, which its constructor sets.
class cDeviceCollection {
 public:
  virtual ~cDeviceCollection() = default;

  // The position of the device with that number in the collection; -1 when no device has it.
  virtual int DeviceIndex(int deviceNumber) const = 0;
  // The virtual flag of that device; true when no device has that number.
  virtual bool IsVirtualDevice(int deviceNumber) const = 0;
  // Makes the next (forward) or previous existing device number the current channel.
  virtual void SelectAdjacentDevice(bool forward) = 0;
  // The devices in collection order (virtual channels included), for the data-file writers.
  virtual int DeviceCount() const { return 0; }
  virtual const cDeviceBase* DeviceAt(int index) const {
    (void)index;
    return nullptr;
  }
  // Removes and deletes every virtual channel.
  virtual void RemoveVirtualChannels() {}
  // Builds a connected device on the port from a record of the device search; false when the factory makes
  // none for that type.
  virtual bool CreateDeviceFromId(int portIndex, const cFoundDevice& device) {
    (void)portIndex;
    (void)device;
    return false;
  }
};

// The one collection, or null before it exists (and after it is gone).
cDeviceCollection* GetDeviceCollection();
// Set by the collection's constructor, cleared (null) by its destructor.
void SetDeviceCollection(cDeviceCollection* collection);

// The collection's answers, also when there is no collection: no device is known and every number is virtual.
int DeviceIndexOf(int deviceNumber);
bool IsVirtualOrUnknownDevice(int deviceNumber);

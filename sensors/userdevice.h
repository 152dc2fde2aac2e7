// The auxiliary device that a batch program creates and feeds: no port, no commands, only one record with the
// four user value types per measure number announced on the Devices channel.
#pragma once
#include <array>
#include <cstdint>

#include "devices/device.h"
#include "devices/devicemodels.h"

class cUserDevice : public cDevice {
 public:
  cUserDevice(int portIndex, bool isVirtual, int deviceNumber, const wxString& comment, bool cwOmitted);
  ~cUserDevice() override;

  int DeviceCategory() const override { return 5; }
  // Virtual from the start, without live state.
  void Virtualize() override {}
  // No settings and no variables.
  void BuildSettingsList() override {}
  // Only "MN" on the Devices channel: the measure number, which arms the next record.
  void OnVariableCommand(cVarCommand* command) override;
  wxString ModelName() const override { return "Aux-Device"; }

  // The record of the current measure number, once: later calls for the same number do nothing.
  void DeliverMeasure(const std::array<double, 4>& items);
  bool Delivered() const { return delivered; }

  // The most recently constructed user device; null once that one is destroyed.
  static cUserDevice* Current();
  // Where a batch program's measure goes: the user device of that number while it exists, else the current.
  static cUserDevice* Target(int deviceId);

 private:
  bool delivered = true;
};

// A batch number as the raw value of a user value type (3 decimals), halves away from zero; NO_VALUE when
// the raw value does not fit 32 bits.
int32_t UserValueFromNumber(double number);

cDevice* MakeUserDevice(const cModelArguments& arguments);

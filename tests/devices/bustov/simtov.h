// The bus fluorometer that the device factory makes for the simulator tests: a connected, G-capable model
// with far red, built from the arguments the factory passes and with its settings list run.
#pragma once
#include "devices/bustov/bustov.h"
#include "devices/devicemodels.h"

namespace qvtest {

class SimTov : public cBusTov {
 public:
  explicit SimTov(const cModelArguments& a)
      : cBusTov(a.modelNumber, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, 0, true, true,
                false, true) {}
  // Asks for the algae result as the algae settings pages do.
  void RequestAlgae(int requestId) { QueuePoll("XC", "", requestId); }
};

inline cDevice* MakeSimTov(const cModelArguments& a) {
  auto* device = new SimTov(a);
  if (!a.isVirtual) device->BuildSettingsList();
  return device;
}

}  // namespace qvtest

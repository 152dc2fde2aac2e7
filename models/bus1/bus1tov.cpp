// The first-generation models: their numbers, names and switches as rows, and the factory's makers.
#include "models/bus1/bus1tov.h"

#include "core/varcommand.h"
#include "devices/devicemodels.h"

namespace {

// clang-format off
//                                 model name               far red clock
const cBus1Model kBramelTov     = {0,    "BRAMEL-TOV/C",    true,   true };
// Number 1 stands in three rows, so the stored model number cannot tell these models apart; the
// name and the far-red flag come from the row itself.
const cBus1Model kSarnTov       = {1,    "SARN-HEAD",       false,  false};
const cBus1Model kMirdoTov      = {1,    "MIRDO-TOV",       false,  false};
const cBus1Model kQuadSarnTov   = {1,    "SARN-TOV QUAD",   true,   false};
const cBus1Model kBramel2Tov    = {17,   "BRAMEL-TOV-II",   true,   true };
const cBus1Model kMultiplexTov  = {20,   "MultichannelTOV", true,   true };
// clang-format on

constexpr int kBramel2ChartMs = 500;

// Each row gets its own instance of this function. The device keeps a reference to the row, not a
// copy, so a row must have static storage and outlive the devices made from it.
template <const cBus1Model& Model>
cDevice* MakePlain(const cModelArguments& a) {
  auto* device = new cBus1Tov(Model, a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                              a.cwOmitted);
  device->Complete();
  return device;
}

}  // namespace

// In the initialiser list "model" is the parameter, so the base can read the row before the member
// reference is bound.
cBus1Tov::cBus1Tov(const cBus1Model& model, int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                   const wxString& comment, int spare, bool cwOmitted)
    : cBusTov(model.modelNumber, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, true, true,
              cwOmitted, model.farRed),
      model(model) {}

// Kept out of the cBus1Tov constructor because BuildSettingsList is virtual: called from there it
// would miss the override of cMultiplexTov and "CHANNEL" would not be listed. The maker or the
// most derived constructor calls it once.
void cBus1Tov::Complete() {
  if (isVirtual)
    pollCountdown = 0;
  else
    BuildSettingsList();
}

cBramel2Tov::cBramel2Tov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                         const wxString& comment, int spare, bool cwOmitted)
    : cBus1Tov(kBramel2Tov, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  Complete();
  if (isVirtual) return;
  // Each setting is both posted and stored in its field, so a changed start value has to reach
  // both. A virtual device has returned above and does neither.
  PostCommand(std::make_unique<cVarCommand>(ch_Status, "ROP", 1, -1));
  rop = true;
  PostCommand(std::make_unique<cVarCommand>(ch_OtherVars, "ChartResolution", kBramel2ChartMs, -1));
  chartResolution = kBramel2ChartMs;
}

cMultiplexTov::cMultiplexTov(int firmwareVersion, bool isVirtual, int portIndex, int deviceNumber,
                             const wxString& comment, int spare, bool cwOmitted)
    : cBus1Tov(kMultiplexTov, firmwareVersion, isVirtual, portIndex, deviceNumber, comment, spare, cwOmitted) {
  // The object is already a cMultiplexTov in this body, so its own BuildSettingsList runs.
  Complete();
}

cDevice* MakeBramelTov(const cModelArguments& a) { return MakePlain<kBramelTov>(a); }
cDevice* MakeSarnTov(const cModelArguments& a) { return MakePlain<kSarnTov>(a); }
cDevice* MakeQuadSarnTov(const cModelArguments& a) { return MakePlain<kQuadSarnTov>(a); }
cDevice* MakeMirdoTov(const cModelArguments& a) { return MakePlain<kMirdoTov>(a); }
// MakePlain does not fit here: it would create a plain cBus1Tov without the start values, and this
// constructor already calls Complete.
cDevice* MakeBramel2Tov(const cModelArguments& a) {
  return new cBramel2Tov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare, a.cwOmitted);
}
cDevice* MakeMultiplexTov(const cModelArguments& a) {
  return new cMultiplexTov(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber, a.comment, a.spare,
                           a.cwOmitted);
}

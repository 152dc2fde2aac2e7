// The makers of the classic model classes as the device factory calls them, and their registration.
#include "devices/devicemodels.h"
#include "models/classictov/classictov.h"

namespace {

template <class Model>
cDevice* MakeClassic(const cModelArguments& a) {
  return new Model(a.firmwareVersion, a.isVirtual, a.portIndex, a.deviceNumber);
}

}  // namespace

void RegisterClassicModels() {
  RegisterModelMaker(19, &MakeClassic<cVellTov>);
  RegisterModelMaker(21, &MakeClassic<cTovHalv>);
  RegisterModelMaker(22, &MakeClassic<cKr470>);
  RegisterModelMaker(23, &MakeClassic<cKarselTov>);
  RegisterModelMaker(24, &MakeClassic<cQoTov>);
  RegisterModelMaker(25, &MakeClassic<cBramelTovClassic>);
  RegisterModelMaker(35, &MakeClassic<cZekTov>);
}

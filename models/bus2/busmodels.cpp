/*
 * Hands the device factory one maker function per bus model number, with an optional second step
 * for extended hardware.
 */
#include "models/bus2/busmodels.h"

#include "devices/devicemodels.h"
#include "models/bus1/bus1tov.h"
#include "models/bus2/vell2tov.h"

namespace {

struct cBusModelMaker {
  int type;
  cModelMaker maker;
  // Null where a model has no such step; of the rows below only type 36 has one.
  cEparselSetter extendedHardware;
};

// clang-format off
const cBusModelMaker kBusModelMakers[] = {
  {0,  &MakeBramelTov,    nullptr},
  {1,  &MakeSarnTov,      nullptr},
  {2,  &MakeQuadSarnTov,  nullptr},
  {17, &MakeBramel2Tov,   nullptr},
  {20, &MakeMultiplexTov, nullptr},
  {28, &MakeBramel3Tov,   nullptr},
  {36, &MakeGorveTov,     &SetVell2ExtendedHardware},
  {38, &MakeMirdoTov,     nullptr},
};
// clang-format on

}  // namespace

void RegisterBusModels() {
  for (const cBusModelMaker& row : kBusModelMakers) RegisterModelMaker(row.type, row.maker, row.extendedHardware);
}

// Entry of the main program. The model classes outside the device core make themselves known to its factory
// before the application starts.
#include "app/app.h"
#include "core/tools/filesizesignal.h"
#include "devices/devicemodels.h"
#include "models/algae/algaetov.h"
#include "models/bus2/busmodels.h"
#include "models/classictov/classictov.h"
#include "models/download/downloadmodels.h"
#include "models/ringtov/ringtov.h"
#include "sensors/dov/dov.h"
#include "sensors/meteo/meteo.h"
#include "sensors/pex485/pex485.h"
#include "sensors/pex500/pex500.h"
#include "sensors/sarnda/sarnda.h"
#include "sensors/sensormodels.h"

wxIMPLEMENT_APP_NO_MAIN(cApp);

int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  RegisterSensorModels();
  RegisterBusModels();
  RegisterClassicModels();
  RegisterDownloadModels();
  RegisterAlgaeModels();
  RegisterRingModels();
  RegisterModelMaker(kPex500Model, &MakePex500);
  RegisterModelMaker(kPex485pHModel, &MakePex485pH);
  RegisterModelMaker(kMeteoModel, &MakeMeteo);
  RegisterModelMaker(kDovModel, &MakeDov);
  RegisterModelMaker(kSarnDAModel, &MakeSarnDA);
  return wxEntry(argc, argv);
}

// Entry of the main program. The model classes outside the device core make themselves known to its factory
// before the application starts.
#include "app/app.h"
#include "devices/devicemodels.h"
#include "models/bus2/busmodels.h"
#include "models/classictov/classictov.h"
#include "models/ringtov/ringtov.h"
#include "sensors/pex500/pex500.h"
#include "sensors/sensormodels.h"

wxIMPLEMENT_APP_NO_MAIN(cApp);

int main(int argc, char** argv) {
  RegisterSensorModels();
  RegisterBusModels();
  RegisterClassicModels();
  RegisterRingModels();
  RegisterModelMaker(kPex500Model, &MakePex500);
  return wxEntry(argc, argv);
}

// The bus fluorometer models of both generations as the device core makes them: their constructors and the
// extended-hardware step, given to the device factory. The program calls this once at start-up.
#pragma once

void RegisterBusModels();

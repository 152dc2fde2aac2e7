// The classes of this folder as the device core makes them: the device factory's constructors of the model
// types built here, and the attached sensor of each kind. The program calls this once at start-up.
#pragma once

class cDevice;
class cSensor;

void RegisterSensorModels();

// A new sensor of that kind (0-12) for the device, with the id its creators give it; null for another kind.
cSensor* MakeAttachedSensor(int kind, cDevice* device);

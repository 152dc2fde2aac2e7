// What a fluorometer's firmware can do, by the first version that has it: the settings list, the decoders
// and the commands ask for a feature by name instead of comparing version numbers.
#pragma once

enum eTovFirmwareFeature : int {
  fwPulseAge = 64,            // the result item dates a pulse by its age
  fwSettingsExtension = 65,   // the settings item's second part: ICL and the flag byte (DAY, G); the DAY switch
  fwFoPrime = 65,             // Fo' in the result item
  fwGainRegister = 65,        // "G" by register and in the settings flags; before, its own poll and flag word
  fwSlowSwitch = 66,          // the SLO switch
  fwFarRedWidth = 68,         // the FRW setting of far-red instruments
  fwInductionTiming = 70,     // the ITO and ITG settings
  fwPump = 70,                // the PUMP switch
  fwRecordFoPrime = 71,       // ring-memory records carry the Fo-measure flag and Fo'
  fwPorometerInterval = 169,  // the porometer configuration's yield interval
};

constexpr bool FirmwareHas(int firmwareVersion, eTovFirmwareFeature feature) { return firmwareVersion >= feature; }

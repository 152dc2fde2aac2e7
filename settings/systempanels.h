// The per-device panels of the system-settings page for the fluorometers and the light meters, and the
// algae page's panel of the algae fluorometers' peripherals. Each group is registered under the key whose
// presence on the current device decides whether it shows.
#pragma once
#include "settings/settingsadmin.h"

// Category 0 of the system page: active sub-channels, external and internal PAR sensors, the custom PAR
// gain, temperature, depth and air sensors and the light sources' trim values.
class cTovSystemSettingsPanel : public cSettingsAdmin {
 public:
  explicit cTovSystemSettingsPanel(wxWindow* parent);
};

// Category 1 of the system page: PAR sensor profiles and input calibrations, temperature and air sensors,
// leaf-clip profiles and the pH sensors' gains and offsets.
class cPexSystemSettingsPanel : public cSettingsAdmin {
 public:
  explicit cPexSystemSettingsPanel(wxWindow* parent);
};

// Category 0 of the algae page: light panel, stirrer, pump and the two banks of control outputs.
class cSorvTovSettingsPanel : public cSettingsAdmin {
 public:
  explicit cSorvTovSettingsPanel(wxWindow* parent);
};

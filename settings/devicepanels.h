// The per-device panels of the settings page for the light meters and sensor modules, the data logger and
// the output module. Each builds every control its family can need; the light-meter panel registers its
// groups under the keys that decide them, the other two show everything for every device.
#pragma once
#include "settings/settingsadmin.h"

// Category 1: sensor inputs, system parameters, battery, temperature unit, device time, clock and range.
class cPexSettingsPanel : public cSettingsAdmin {
 public:
  explicit cPexSettingsPanel(wxWindow* parent);
};

// Category 2: clock and time offset, autostart mode, card file, internal values and the modem's access.
class cSarnDASettingsPanel : public cSettingsAdmin {
 public:
  explicit cSarnDASettingsPanel(wxWindow* parent);
};

// Category 4: four lighting channels with switch and brightness, four digital outputs.
class cDovSettingsPanel : public cSettingsAdmin {
 public:
  explicit cDovSettingsPanel(wxWindow* parent);
};

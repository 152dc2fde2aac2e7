// The settings panel of every fluorometer, from the classic instruments to the bus models: built once with
// every control any of them has, in five columns, and adapted to the current device by visibility alone.
#pragma once
#include <array>

#include "core/commandprocessor.h"
#include "settings/settingsadmin.h"

class cLightListPanel;
class wxCommandEvent;

class cTovSettingsPanel : public cSettingsAdmin, public cCommandProcessor {
 public:
  static constexpr int kItemCount = 66;

  explicit cTovSettingsPanel(wxWindow* parent);

  // The "Edit" button of the light list: the edited list goes to the current device when it changed.
  // The porometer "Calibrate" button: the pressure calibration dialog.
  void ShowLightListEditDialog(wxCommandEvent& event);
  void ShowPorometerCalibrationDialog(wxCommandEvent& event);

  // The control of an item by its number, 1 to 66; for a line of several windows its value field.
  wxWindow* Item(int number) const;
  // Whether the item shows within the panel: it and every window between it and the panel are shown.
  bool ItemVisible(int number) const;
  cLightListPanel& LightList() const { return *lightList; }
  wxString GetProcessorName() const override { return "cTovSettingsPanel"; }

 private:
  friend class cTovPanelBuilder;

  std::array<wxWindow*, kItemCount + 1> items{};  // index 0 unused
  cLightListPanel* lightList = nullptr;
};

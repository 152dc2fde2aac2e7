// The composite controls of the light-meter and fluorometer panels: the PAR sensor profile of each input, the
// leaf-clip type, the unit of one profile, the table of the ten profiles, the calibration rows of the chosen
// leaf clip and the active sub-channel. Each binds itself to its settings on channel 11.
#pragma once
#include <wx/panel.h>
#include <wx/sizer.h>

#include "core/commandprocessor.h"
#include "ui/selectors.h"

// "PAR1SENSOR" or "PAR2SENSOR"; its items come from the profile descriptions at run time.
class cParSensorCombobox : public cValueSelector {
 public:
  cParSensorCombobox(wxWindow* parent, bool firstInput);

  // Also follows the profiles' descriptions "PARPROFILE" n "_DESCR": an item per described profile.
  void OnVariableCommand(cVarCommand* command) override;
};

// "LEAFCLIP": "Monitoring LC" 0, "Vell-TOV LC" 1.
class cLeafclipCombobox : public cValueSelector {
 public:
  explicit cLeafclipCombobox(wxWindow* parent);
};

// "PARUNIT" + n: the micro sign 0, "W" 1, a blank 2.
class cParUnitCombobox : public cValueSelector {
 public:
  cParUnitCombobox(wxWindow* parent, int profile);
};

// The ten profiles: which is chosen for each input, its factor, unit and description.
class cParProfilePanel : public wxPanel {
 public:
  explicit cParProfilePanel(wxWindow* parent);
};

// The calibration rows of the leaf clip that "LEAFCLIP" names; neither row for another value.
class cLeafclipProfilePanel : public wxPanel, public cCommandProcessor {
 public:
  explicit cLeafclipProfilePanel(wxWindow* parent);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cLeafclipProfilePanel"; }
  wxWindow* Row(int type) const { return type == 0 ? monitoringRow : type == 1 ? vellRow : nullptr; }

 private:
  wxPanel* monitoringRow;  // leaf clip type 0
  wxPanel* vellRow;        // leaf clip type 1
  wxStaticBoxSizer* boxSizer;
};

// One box per sub-channel 0 to count - 1 for "CHANNEL"; the box of 0 cannot be unticked.
class cActiveSubchannelSelector : public wxPanel {
 public:
  cActiveSubchannelSelector(wxWindow* parent, int channelCount);
};

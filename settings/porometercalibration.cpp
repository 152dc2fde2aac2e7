/*
 * Builds a small dialog with one "Pressure" group, in which a setting row bound to
 * PORO_PRESSUREREF sits above a button that carries PORO_CALIBRATE_PRESSURE.
 */
#include "settings/porometercalibration.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "core/channels.h"
#include "settings/panelparts.h"
#include "ui/buttons.h"
#include "ui/settingfield.h"

cPorometerCalibrationDialog::cPorometerCalibrationDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Porometer Calibration", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog") {
  // The font is set before the controls are made, because a wxWidgets child takes over its
  // parent's font when it is created.
  wxFont bold = GetFont();
  bold.MakeBold();
  SetFont(bold);
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* box = new wxStaticBox(this, wxID_ANY, "Pressure", wxDefaultPosition, wxDefaultSize, 0, "groupBox");
  auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
  boxSizer->Add(settingsparts::SettingRow(this, "Reference", "PORO_PRESSUREREF"), 0, wxALL, 5);
  boxSizer->Add(new cCommandButton("PORO_CALIBRATE_PRESSURE", this, "Calibrate", ch_Unknown), 0, wxALL, 5);
  main->Add(boxSizer, 0, wxEXPAND | wxALL, 5);
  SetSizerAndFit(main);
}

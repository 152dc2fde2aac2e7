/*
 * Lays bound controls out once in a two-column grid, a setting or selector mostly on the left and
 * its reading on the right, and fits the panel to them. After that the device kind alone changes
 * the picture, by showing or hiding the first grid row.
 */
#include "ui/basicpanel.h"

#include "core/guitexts.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

cBasicPanel::cBasicPanel(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  intensity = new cSettingPanel(this, *GetGuiText(89), wxDefaultPosition, wxSize(100, 30), "AI");
  grid->Add(intensity, 0, wxEXPAND);
  intensityParRow = new wxBoxSizer(wxHORIZONTAL);
  intensityPar = new cValueViewField("AIIntPar", ch_OtherVars, this);
  intensityParRow->Add(intensityPar);
  intensityParUnit = new cStaticText(this, wxID_ANY, wxString(wchar_t(0x00B5)));
  intensityParRow->Add(intensityParUnit, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(intensityParRow);

  grid->Add(new cSettingPanel(this, *GetGuiText(90), wxDefaultPosition, wxSize(100, 30), "CW"), 0, wxEXPAND);
  grid->Add(new cStaticText(this, wxID_ANY, *GetGuiText(91)), 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxLEFT, 5);

  grid->Add(new cCurrentChannelSelector(this), 0, wxEXPAND | wxTOP | wxBOTTOM, 5);
  auto* memoryRow = new wxBoxSizer(wxHORIZONTAL);
  memoryAmount = new cValueViewField("DataMemoryAmount", ch_FastMeasure, this);
  memoryRow->Add(memoryAmount, 0, wxLEFT, 5);
  kiloLabel = new cStaticText(this, wxID_ANY, "k");
  memoryRow->Add(kiloLabel, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(memoryRow, 0, wxTOP, 5);

  SetSizer(grid);
  Fit();
}

void cBasicPanel::SetDeviceKind(int kind) {
  const bool fluorometer = kind == 0;
  // Hiding intensityParRow, a sizer of its own, takes the PAR field and its unit along. With both
  // cells hidden the flex grid gives the row no height, so Layout moves the rows below up; the
  // panel is not fitted again.
  GetSizer()->Show(intensity, fluorometer, true);
  GetSizer()->Show(intensityParRow, fluorometer, true);
  Layout();
}

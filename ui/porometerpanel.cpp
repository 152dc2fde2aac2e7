/*
 * Stacks the pump row, the flush box and the store button in one column and keeps no pointers to
 * them, since they are children of the panel and are destroyed with it.
 */
#include "ui/porometerpanel.h"

#include <wx/sizer.h>

#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/settingfield.h"

cPorometerPanel::cPorometerPanel(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel") {
  auto* column = new wxBoxSizer(wxVERTICAL);
  // The free space goes above the controls, which sit at the bottom.
  column->Add(0, 0, 1);
  auto* pumpRow = new wxBoxSizer(wxHORIZONTAL);
  pumpRow->Add(new cStatusCheckbox("PORO_PUMP", this, "Pump"), 0, wxALIGN_CENTER_VERTICAL);
  pumpRow->Add(new cSettingField(this, wxDefaultPosition, wxDefaultSize, "PORO_FLOW_SP", -1, true), 0,
               wxALIGN_CENTER_VERTICAL);
  column->Add(pumpRow, 0, wxALL, 5);
  column->Add(new cStatusCheckbox("PORO_FLUSH", this, "Flush"), 0, wxALL, 5);
  auto* store = new cCommandButton("PORO_STORE", this, "Store", ch_Unknown);
  store->SetBackgroundColour(wxColour(200, 210, 255));
  column->Add(store, 0, wxTOP, 5);
  // This comes after the last control, because it also makes the fitted size the panel's minimum.
  SetSizerAndFit(column);
}

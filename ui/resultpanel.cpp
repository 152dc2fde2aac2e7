/*
 * Builds the pages of the result box and swaps them when the current device changes. The base
 * constructor puts the placeholder into its slot and the sizer; the other pages are created on
 * demand, appended to the same sizer and kept for reuse. A channel command picks the page kind
 * from the device's category, hands the model to the page or creates it, and then exchanges the
 * visible page if the kind differs from currentKind. The value fields are bound to value types, so
 * no values pass through this code.
 */
#include "ui/resultpanel.h"

#include <wx/statline.h>

#include "core/valuetypeids.h"
#include "core/valuetypes.h"
#include "devices/devices.h"
#include "ui/viewfield.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

constexpr long kPanelStyle = wxTAB_TRAVERSAL | wxBORDER_NONE;

// Without a device list the category is 7, which ResultPageKindFor turns into the placeholder.
int CategoryOf(int deviceNumber) { return cDevices::Instance ? cDevices::Instance->DeviceCategoryOf(deviceNumber) : 7; }
int ModelOf(int deviceNumber) {
  return cDevices::Instance ? cDevices::Instance->ModelNumberOf(deviceNumber) : cDevices::kNoModel;
}

struct cResultRow {
  const char* label;
  int valueType;
};

constexpr int kSeparator = -1;

// The separator row between the blocks stands where the value type is kSeparator.
const cResultRow kFluorometerRows[] = {
    {"Fo", vt_Fo},       {"Fm", vt_Fm},       {"Fv/Fm", vt_Fv},       {"qP", vt_qP},       {"qL", vt_qL},
    {"qN", vt_qN},       {"NPQ", vt_NPQ},     {"Y (NPQ)  ", vt_YNPQ}, {"Y (NO) ", vt_YNO}, {"", kSeparator},
    {"F", vt_F},         {"Fm'", vt_FmPrime}, {"PAR", vt_PAR},        {"Y (II)", vt_YII},  {"ETR", vt_ETR},
    {"Fo'", vt_FoPrime}, {"Depth", vt_Depth},
};

const int kLightMeterTypes[] = {vt_uPar1, vt_uPar2, vt_uTemp, vt_uAtt};

// The four extra rows of one light-meter model; types and labels share the row index.
struct cModelRows {
  int model;
  int types[4];
  const char* labels[4];  // null: the catalogue's label of the type
};

// Model 13 takes its labels from the catalogue through the null entries; model 12 brings its own,
// so its rows read pH1 to pH4.
const cModelRows kModelRows[] = {
    {13, {vt_LeafPar, vt_LeafTemp, vt_AirHum, vt_AirTemp}, {nullptr, nullptr, nullptr, nullptr}},
    {12, {vt_ph1, vt_ph2, vt_ph3, vt_ph4}, {"pH1", "pH2", "pH3", "pH4"}},
};

// Null for a model without rows. ModelRowLabel and ModelRowType accept that null, so callers pass
// the result on unchecked.
const cModelRows* ModelRowsOf(int model) {
  for (const cModelRows& rows : kModelRows)
    if (rows.model == model) return &rows;
  return nullptr;
}

// The label of a model row, without trailing blanks; empty for a model without rows.
wxString ModelRowLabel(const cModelRows* rows, int row) {
  if (!rows) return wxString();
  return rows->labels[row] ? wxString(rows->labels[row]) : GetValueTypes().GetLabel(rows->types[row]);
}

int ModelRowType(const cModelRows* rows, int row) { return rows ? rows->types[row] : kNoValueType; }

// The grid fills its two columns in the order of adding, so a row must add exactly two items or
// all later labels and fields change columns.
void AddRow(wxFlexGridSizer& grid, wxWindow* label, wxWindow* field) {
  grid.Add(label, 0, wxALIGN_CENTER_VERTICAL);
  grid.Add(field, 0, wxALIGN_RIGHT);
}

// Two spacers, a line under each column, two spacers.
void AddSeparator(wxWindow* page, wxFlexGridSizer& grid) {
  // Each pair of items fills one grid row. The six items make three rows, and the next AddRow
  // starts in the left column again.
  grid.Add(1, 3);
  grid.Add(1, 3);
  for (int column = 0; column < 2; ++column)
    grid.Add(new wxStaticLine(page, wxID_ANY, wxDefaultPosition, wxSize(35, 2), wxLI_HORIZONTAL, "staticLine"), 0,
             wxEXPAND);
  grid.Add(1, 3);
  grid.Add(1, 3);
}

}  // namespace

cGroupResultPanel::cGroupResultPanel(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel") {}

cTovResultValuesPanel::cTovResultValuesPanel(wxWindow* parent) : cGroupResultPanel(parent) {
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  for (const cResultRow& row : kFluorometerRows) {
    if (row.valueType == kSeparator) {
      AddSeparator(this, *grid);
      continue;
    }
    auto* label = new cStaticText(this, wxID_ANY, row.label);
    auto* field = new cValueViewField(row.valueType, this);
    AddRow(*grid, label, field);
    // These pointers are set nowhere else, so kFluorometerRows must keep its vt_Depth row; the
    // Hide calls after the loop depend on it.
    if (row.valueType == vt_Depth) {
      depthLabel = label;
      depthField = field;
    }
  }
  // Hidden before Fit, because a sizer leaves hidden items out of its size and the page then
  // reserves no depth row.
  grid->Hide(depthLabel);
  grid->Hide(depthField);
  SetSizer(grid);
  Fit();
}

cPexResultValuesPanel::cPexResultValuesPanel(wxWindow* parent, int modelNumber)
    : cGroupResultPanel(parent), model(modelNumber) {
  auto* grid = new wxFlexGridSizer(2, 0, 0);
  for (int type : kLightMeterTypes)
    AddRow(*grid, new cStaticText(this, wxID_ANY, GetValueTypes().GetLabel(type) + "  "),
           new cValueViewField(type, this));
  AddSeparator(this, *grid);
  const cModelRows* rows = ModelRowsOf(model);
  // The windows are created here but enter the grid after the AUX heading. A model without rows
  // still gets four blank ones, so SetModel can fill them later without rebuilding the page.
  for (int row = 0; row < 4; ++row) {
    const wxString label = ModelRowLabel(rows, row);
    modelLabels[row] = new cStaticText(this, wxID_ANY, label.empty() ? label : label + "  ");
    modelFields[row] = new cValueViewField(ModelRowType(rows, row), this);
  }
  grid->Add(new cStaticText(this, wxID_ANY, "AUX:"), 0, wxALIGN_CENTER_VERTICAL | wxBOTTOM, 3);
  // Fills the second column beside the heading, so that the first model row starts on the left.
  grid->Add(1, 3);
  for (int row = 0; row < 4; ++row) AddRow(*grid, modelLabels[row], modelFields[row]);
  SetSizer(grid);
  Fit();
}

// Reuses the four existing rows: only label text and value type change, and the fixed rows above
// stay as they are.
void cPexResultValuesPanel::SetModel(int modelNumber) {
  if (modelNumber == model) return;
  model = modelNumber;
  const cModelRows* rows = ModelRowsOf(model);
  for (int row = 0; row < 4; ++row) {
    modelLabels[row]->SetLabel(ModelRowLabel(rows, row));
    modelFields[row]->SetValueType(ModelRowType(rows, row));
    // Blanks the field, so that no number of the previous model stays on view.
    if (!rows) modelFields[row]->SetText(wxString());
  }
  Layout();
}

cResultValuesPanelAdmin::cResultValuesPanelAdmin(wxWindow* parent, bool withBox)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel") {
  // The placeholder is sized by one sample row and then emptied, so that it keeps one row's place.
  auto* placeholder = new cGroupResultPanel(this);
  auto* sample = new wxBoxSizer(wxHORIZONTAL);
  auto* sampleLabel = new cStaticText(placeholder, wxID_ANY, "Y (NPQ)  ");
  auto* sampleField = new cViewField(placeholder, "1234567");
  sample->Add(sampleLabel, 0, wxALIGN_CENTER_VERTICAL);
  sample->Add(sampleField, 0);
  placeholder->SetSizer(sample);
  placeholder->Fit();
  // Fixed while the sample row still counts; once the row is gone, the best size no longer
  // includes it.
  placeholder->SetMinSize(placeholder->GetBestSize());
  sample->Hide(sampleLabel);
  sample->Hide(sampleField);
  // Taken out of the sizer before DestroyChildren deletes the two windows, so that the sizer keeps
  // no pointer to them.
  sample->Detach(sampleLabel);
  sample->Detach(sampleField);
  placeholder->DestroyChildren();
  placeholder->Refresh();
  // This slot must be filled before the first channel command: currentKind starts as
  // rp_Placeholder, and OnCurrentChannel hides pages[currentKind].
  pages[rp_Placeholder] = placeholder;

  if (withBox) {
    box = new cStaticBox(this, wxID_ANY, "Result");
    boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
    boxSizer->Add(1, 5);
  } else {
    boxSizer = new wxBoxSizer(wxVERTICAL);
  }
  boxSizer->Add(placeholder, 0, wxEXPAND);
  if (withBox) boxSizer->Add(2, 2);
  SetSizer(boxSizer);
}

cResultValuesPanel::cResultValuesPanel(wxWindow* parent, bool withBox) : cResultValuesPanelAdmin(parent, withBox) {
  // With a real fluorometer group the page is ready before the first channel change.
  if (cDevices::Instance && cDevices::Instance->GroupState(0) == 2) CreatePage(rp_Fluorometer, -1);
  Fit();
  SetMinSize(GetBestSize());
  // Subscribed last, when the sizer and the placeholder that a channel command works on exist.
  Subscribe({ch_CCProcess}, cc_None, true);
}

void cResultValuesPanel::CreatePage(int kind, int deviceNumber) {
  cGroupResultPanel* page = nullptr;
  if (kind == rp_LightMeter)
    page = new cPexResultValuesPanel(this, ModelOf(deviceNumber));
  else if (kind == rp_Fluorometer)
    page = new cTovResultValuesPanel(this);
  else
    page = pages[rp_Placeholder];
  // The placeholder is in the sizer since the base constructor and must not be added twice.
  if (kind == rp_LightMeter || kind == rp_Fluorometer) boxSizer->Add(page, 0, wxEXPAND);
  // A kind outside the array falls back to the placeholder above and writes no slot.
  if (kind >= 0 && kind < rp_KindCount) pages[kind] = page;
}

void cResultValuesPanel::OnCurrentChannel(cCurrentChannelCommand* command) {
  const int n = command->device;
  command->handled = true;
  if (box) box->SetLabel(DeviceBoxTitle("Result", n));
  // Device 3 of category 1 gives rp_LightMeter under the title "Result (#3)"; a negative number
  // gets category 7 without asking the device list.
  const int kind = ResultPageKindFor(n, n < 0 ? 7 : CategoryOf(n));
  // Done before the test for an unchanged kind: going from one light meter to another keeps the
  // page, but its model rows may have to change.
  if (kind != rp_Placeholder) {
    if (pages[kind])
      pages[kind]->SetModel(ModelOf(n));
    else
      CreatePage(kind, n);
  }
  if (kind == currentKind) return;
  if (!pages[kind]) CreatePage(kind, n);
  if (pages[kind] != pages[currentKind]) {
    boxSizer->Hide(pages[currentKind], true);
    boxSizer->Show(pages[kind], true);
    boxSizer->Layout();
    // The minimum follows the page now shown, so a smaller page can shrink the box again.
    SetMinSize(GetBestSize());
    Fit();
  }
  currentKind = kind;
}

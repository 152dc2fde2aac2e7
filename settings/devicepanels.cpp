/*
 * Builds three settings panels entirely in their constructors: controls are created, put into
 * titled groups, and the groups stacked in columns that become the panel's sizer. The controls are
 * bound to their settings or variables by name or value type, so no code here moves values between
 * them. The light-meter panel also registers groups and single rows under setting keys, while the
 * other two register nothing. Small helpers keep the two-column grids aligned by filling both
 * cells of each row.
 */
#include "settings/devicepanels.h"

#include "core/channels.h"
#include "settings/panelparts.h"
#include "settings/parselectors.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"
#include "ui/valuestatictext.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

using namespace settingsparts;

namespace {

constexpr int kModemTextLength = 40;
constexpr int kModemDevice = 0;  // the logger posts its modem variables as device 0
const wxSize kDateWidth(10, 0);

// A sub-panel of the light-meter panel: its box holds a two-column grid.
struct cGridGroup {
  wxPanel* panel;
  wxFlexGridSizer* grid;
};

// Makes the group on a window of its own, so that it can be registered as a whole. The caller
// creates its controls with the returned panel as parent, adds them to the returned grid, and
// still has to add the panel to a column.
cGridGroup GridSubPanel(wxWindow* parent, const wxString& title) {
  wxPanel* sub = nullptr;
  cGroup group = SubPanelGroup(parent, title, sub);
  // With three arguments the first is the number of columns: two columns with gaps of 3 pixels.
  auto* grid = new wxFlexGridSizer(2, 3, 3);
  group.sizer->Add(grid, 0, wxALL, 5);
  return {sub, grid};
}

// The device's date and time, and the button that sets its clock from the PC: both panels have it.
wxFlexGridSizer* DeviceTimeGrid(wxWindow* parent) {
  // With four arguments the order is rows, columns, vertical gap, horizontal gap: three rows of
  // two cells, 3 pixels apart vertically and 10 horizontally.
  auto* grid = new wxFlexGridSizer(3, 2, 3, 10);
  grid->Add(new cStaticText(parent, wxID_ANY, "Date:"), 1, wxEXPAND);
  grid->Add(new cValueViewField("DeviceDate", ch_MemDev, parent, wxDefaultPosition, kDateWidth), 1, wxEXPAND);
  grid->Add(new cStaticText(parent, wxID_ANY, "Time:"), 1, wxEXPAND);
  grid->Add(new cValueViewField("DeviceTime", ch_MemDev, parent, wxDefaultPosition, kDateWidth), 1, wxEXPAND);
  // Fills the left cell of the third row, so that the button lands under the two value fields.
  grid->Add(1, 1, 1, wxEXPAND);
  grid->Add(new cCommandButton("SyncTime", parent, "Sync with PC", ch_Unknown), 1, wxEXPAND);
  return grid;
}

// A pair of boxes that act as radio buttons for the values 0 and 1 of a setting.
void ChoicePair(const cGridGroup& group, const wxString& key, const wxString& label0, const wxString& label1) {
  // The grid fills row by row, so the order box, label, box, label puts each label beside its own
  // box.
  group.grid->Add(new cValueChoiceCheckbox(group.panel, key, 0, ch_Setting));
  group.grid->Add(new cStaticText(group.panel, wxID_ANY, label0));
  group.grid->Add(new cValueChoiceCheckbox(group.panel, key, 1, ch_Setting));
  group.grid->Add(new cStaticText(group.panel, wxID_ANY, label1));
}

// The check box carries its own label and needs one cell only; the spacer takes the second.
// Without it the next row would start in the right column and every later pair would be split.
void StatusRow(const cGridGroup& group, const wxString& key, const wxString& label) {
  group.grid->Add(new cStatusCheckbox(key, group.panel, label));
  group.grid->Add(5, 5);
}

struct cValueRow {
  const char* label;
  int valueType;
};
constexpr cValueRow kLoggerValues[] = {
    {"Battery",            197},
    {"U(Sat)",             202},
    {"Charge current",     203},
    {"Discharge current",  204},
    {"int. Temperature",   198},
    {"int. rel. Humidity", 205},
};

struct cModemRow {
  const char* label;
  const char* variable;
  bool secret;  // typed characters never show
};
// The order here is the order on the panel. The flag alone decides whether a row is masked;
// nothing is derived from the variable's name.
constexpr cModemRow kModemRows[] = {
    {"SSID/Login",   "GPRSLogin",       false},
    {"Key/Password", "GPRSPassword",    true},
    {"Account/APN",  "GPRSAccessPoint", false},
    {"Access Code",  "GPRSAccessCode",  true},
};

// Counts the lighting channels and also the digital outputs of cDovSettingsPanel, so changing it
// changes both groups.
constexpr int kDaliChannels = 4;

}  // namespace

cPexSettingsPanel::cPexSettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer* columns[3];
  // The loop variable is a reference to the pointer, since the new sizers must be stored in the
  // array itself.
  for (wxBoxSizer*& column : columns) column = new wxBoxSizer(wxVERTICAL);

  // Every row but the first needs the second input, which only the models with "LCTG" have.
  cGridGroup sensors = GridSubPanel(this, "Selected Sensors");
  // The key is the setting a row is registered under; a null key leaves the row to the
  // registration of the whole group.
  const struct {
    const char* label;
    const char* key;
  } sensorRows[] = {{"PAR1: ", nullptr}, {"PAR2: ", "LCTG"}, {"Leaf Sensor: ", "LCTG"}, {"Aux Port: ", "LCTG"}};
  for (size_t row = 0; row < std::size(sensorRows); ++row) {
    auto* label = new cStaticText(sensors.panel, wxID_ANY, sensorRows[row].label);
    wxWindow* control = nullptr;
    // The control is chosen by row index, so the cases must follow the order of sensorRows: row 2
    // is "Leaf Sensor: " and gets the leaf clip selector. A row inserted in the table shifts the
    // cases after it.
    switch (row) {
      case 0: control = new cParSensorCombobox(sensors.panel, true); break;
      case 1: control = new cParSensorCombobox(sensors.panel, false); break;
      case 2: control = new cLeafclipCombobox(sensors.panel); break;
      default: control = new cStaticText(sensors.panel, wxID_ANY, "Air-Sensor"); break;
    }
    sensors.grid->Add(label);
    sensors.grid->Add(control, 0, wxEXPAND);
    if (sensorRows[row].key) {
      // Label and control are separate windows in separate cells, so both are registered under the
      // key; otherwise one could stay without the other.
      RegisterSetting(sensorRows[row].key, label);
      RegisterSetting(sensorRows[row].key, control);
    }
  }
  columns[0]->Add(sensors.panel, 0, wxALL, 3);
  // This registers the whole group, in addition to the single rows registered under "LCTG" above.
  RegisterSetting("PARPROFILE1_CAL", sensors.panel);

  cGridGroup system = GridSubPanel(this, "System-Parameter:");
  StatusRow(system, "LED", "LED");
  StatusRow(system, "BEEP", "Beeper");
  StatusRow(system, "AUTOOFF", "Auto Off");
  system.grid->Add(new cStaticText(system.panel, wxID_ANY, "Display Contrast: "));
  system.grid->Add(new cSettingField(system.panel, wxDefaultPosition, wxDefaultSize, "DISPLAY"), 0, wxEXPAND);
  columns[0]->Add(system.panel, 0, wxALL, 3);
  RegisterSetting("DISPLAY", system.panel);

  cGridGroup battery = GridSubPanel(this, "Battery Type:");
  ChoicePair(battery, "BATT", " Alkali", " NiCd/NiMH");
  columns[1]->Add(battery.panel, 0, wxALL, 3);
  RegisterSetting("BATT", battery.panel);

  cGridGroup unit = GridSubPanel(this, "Temp. in PEX shown in:");
  ChoicePair(unit, "TEMPUNIT", " Celsius", " Fahrenheit");
  columns[1]->Add(unit.panel, 0, wxALL, 3);
  RegisterSetting("TEMPUNIT", unit.panel);

  wxPanel* timePanel = nullptr;
  cGroup time = SubPanelGroup(this, "Device Time:", timePanel);
  time.sizer->Add(DeviceTimeGrid(timePanel), 1, wxEXPAND | wxALL, 5);
  columns[1]->Add(timePanel, 0, wxALL, 3);
  // The key is the one used for the second-input rows; the panel holds no control for "LCTG"
  // itself.
  RegisterSetting("LCTG", timePanel);

  // Every model of the family has a clock: the box is never registered.
  cGroup clock = BoxGroup(this, "Clock:");
  auto* clockGrid = new wxFlexGridSizer(2, 3, 3);
  clockGrid->Add(new cStatusCheckbox("C", this, "Clock"));
  clockGrid->Add(new cValueStaticText("CC", "(", ")", this));
  clockGrid->Add(new cStaticText(this, wxID_ANY, "Clock Time: "));
  clockGrid->Add(new cSettingField(this, wxDefaultPosition, wxDefaultSize, "CW"), 0, wxEXPAND);
  clock.sizer->Add(clockGrid, 0, wxALL, 5);
  columns[2]->Add(clock.sizer, 0, wxALL, 3);

  cGridGroup input = GridSubPanel(this, "Input 1, PAR:");
  StatusRow(input, "DAMP", "Damping");
  StatusRow(input, "AUTORANGE", "Autorange");
  input.grid->Add(new cStaticText(input.panel, wxID_ANY, "Range: "));
  auto* range = new cValueSelector(input.panel, "RANGE", ch_Setting, false);
  // Adds "Range 1" to "Range 5" with the values 1 to 5. The choices must be complete before
  // ListenIfDeferred, for the same reason as the autostart selector of cSarnDASettingsPanel.
  for (int n = 1; n <= 5; ++n) range->AddChoice("Range " + Decimal(n), n);
  range->ListenIfDeferred();
  input.grid->Add(range, 0, wxEXPAND);
  columns[2]->Add(input.panel, 0, wxALL, 3);
  // Registered under "DISPLAY" like the system parameters, although none of its controls edits
  // that setting; the two groups therefore depend on the same key.
  RegisterSetting("DISPLAY", input.panel);

  // The columns are joined to the main sizer only now, from left to right; SetSizer then gives the
  // panel ownership of the whole sizer tree.
  for (wxBoxSizer* column : columns) main->Add(column);
  SetSizer(main);
}

cSarnDASettingsPanel::cSarnDASettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);
  auto* left = new wxBoxSizer(wxVERTICAL);
  auto* right = new wxBoxSizer(wxVERTICAL);

  wxPanel* timePanel = nullptr;
  cGroup time = SubPanelGroup(this, "Device Time", timePanel);
  time.sizer->Add(DeviceTimeGrid(timePanel), 1, wxEXPAND | wxALL, 5);
  // The offset row goes below the grid in the group's own sizer, because the shared time grid has
  // to stay the same for both panels that use it.
  time.sizer->Add(SettingRow(timePanel, "Time Offset", "TIMEOFF"), 0, wxEXPAND);
  left->Add(timePanel, 0, wxEXPAND | wxALL, 3);

  cGroup clock = BoxGroup(this, "Clock");
  clock.sizer->Add(1, 5);
  clock.sizer->Add(SettingRow(this, "Clock Time", "CW"), 0, wxEXPAND);
  clock.sizer->Add(1, 10);
  // The choices go in before the selector listens, so that the replayed mode selects its entry.
  auto* autostart = new cValueSelector(this, "SCOS", ch_Status, false);
  autostart->AddChoice("Clock autostart", 1);
  autostart->AddChoice("Batch autostart", 0);
  autostart->ListenIfDeferred();
  clock.sizer->Add(autostart);
  clock.sizer->Add(1, 1);
  left->Add(clock.sizer, 0, wxEXPAND | wxALL, 3);

  cGroup card = BoxGroup(this, "Flashcard");
  card.sizer->Add(1, 5);
  card.sizer->Add(new cStaticText(this, wxID_ANY, "Filename: "));
  card.sizer->Add(new cValueViewField("SarnDAFilename", ch_Unknown, this), 0, wxEXPAND | wxALL, 3);
  auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
  sizeRow->Add(new cStaticText(this, wxID_ANY, "Filesize: "), 0, wxALIGN_CENTER_VERTICAL);
  sizeRow->Add(new cValueViewField("SarnDAFilesize", ch_Unknown, this));
  card.sizer->Add(sizeRow, 0, wxEXPAND | wxALL, 1);
  card.sizer->Add(1, 1);
  left->Add(card.sizer, 0, wxEXPAND | wxALL, 3);

  cGroup values = BoxGroup(this, "Internal SarnDA-Values");
  auto* valueGrid = new wxFlexGridSizer(2, 0, 2);
  for (const cValueRow& row : kLoggerValues) {
    valueGrid->Add(new cStaticText(this, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
    // This field is bound by value type number, unlike the name-bound fields of the card group, so
    // the numbers in kLoggerValues decide what each row shows.
    valueGrid->Add(new cValueViewField(row.valueType, this));
  }
  values.sizer->Add(valueGrid);
  right->Add(values.sizer, 0, wxALL, 5);

  cGroup modem = BoxGroup(this, "Wifi/GPRS");
  auto* modemGrid = new wxFlexGridSizer(2, 0, 2);
  for (const cModemRow& row : kModemRows) {
    modemGrid->Add(new cStaticText(this, wxID_ANY, row.label), 0, wxALIGN_CENTER_VERTICAL);
    // The last argument is the window style: wxTE_PASSWORD masks what is typed in the two secret
    // rows, and 0 adds no style to the others.
    modemGrid->Add(new cCommandTextCtrl(row.variable, this, wxDefaultPosition, wxDefaultSize, kModemTextLength,
                                        ch_OtherVars, kModemDevice, row.secret ? wxTE_PASSWORD : 0),
                   0, wxALIGN_CENTER_VERTICAL);
  }
  modem.sizer->Add(modemGrid);
  right->Add(modem.sizer, 0, wxALL, 5);

  main->Add(left, 0, wxALL, 5);
  main->Add(right, 0, wxALL, 5);
  SetSizer(main);
}

cDovSettingsPanel::cDovSettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);
  auto* column = new wxBoxSizer(wxVERTICAL);
  // Channels count from 1 because the number becomes part of the setting name: n = 1 gives
  // "DALION1" and "DALIVAL1", n = 4 gives "DALION4" and "DALIVAL4".
  for (int n = 1; n <= kDaliChannels; ++n) {
    cGroup dali = BoxGroup(this, "Dali Channel " + Decimal(n));
    dali.sizer->Add(new cStatusCheckbox("DALION" + Decimal(n), this, "Active"));
    dali.sizer->Add(SettingRow(this, "Brightn.", "DALIVAL" + Decimal(n), wxDefaultSize), 0, wxEXPAND | wxALL, 5);
    column->Add(dali.sizer);
    column->Add(5, 5);
  }
  cGroup digital = BoxGroup(this, "Digital out");
  for (int n = 1; n <= kDaliChannels; ++n) {
    digital.sizer->Add(new cStatusCheckbox("DIGION" + Decimal(n), this, "Channel " + Decimal(n)));
    digital.sizer->Add(5, 5);
  }
  column->Add(digital.sizer, 0, wxEXPAND);
  main->Add(column, 0, wxALL, 5);
  SetSizer(main);
}

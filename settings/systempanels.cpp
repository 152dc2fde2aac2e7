/*
 * Builds three device panels whose repeated rows come from tables of label and key, so the
 * constructors mostly arrange boxes in columns. Each constructor creates its controls, adds them
 * to sizers and registers a box, or a single row or control inside it, under a device key that
 * decides whether it shows. AddRows and FilledSelector do the repeated work for rows and drop-down
 * lists. The classes keep no pointers to their controls: once a constructor has ended, the
 * registrations are what ties visibility to the device.
 */
#include "settings/systempanels.h"

#include "core/channels.h"
#include "settings/panelparts.h"
#include "settings/parselectors.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"
#include "ui/widgets/statictext.h"

using namespace settingsparts;

namespace {

constexpr int kSystemSubchannels = 4;

// A setting row; key decides its own visibility when registered is set.
struct cFieldRow {
  const char* label;
  const char* key;
  // With false, AddRows registers nothing for the row, so it simply shows and hides with the
  // window it sits on.
  bool registered;
};

// Each wavelength row depends on its own key, so a device with only the first two shows 450 nm and
// 520 nm, followed by Offset and Calib.
constexpr cFieldRow kWavelengthRows[] = {
    {"450 nm", "FTPARCALIB",  true},
    {"520 nm", "FTPAR2CALIB", true},
    {"630 nm", "FTPAR3CALIB", true},
    {"660 nm", "FTPAR4CALIB", true},
    {"Offset", "LO",          false},
    {"Calib.", "LG",          false},
};

// Used by both the TOV and the PEX panel, which register the whole box under ASTO; a change here
// alters both.
constexpr cFieldRow kAirSensorRows[] = {
    {"Humid. Offset", "ASHO", false},
    {"Humid. Gain",   "ASHG", false},
    {"Temp. Offset",  "ASTO", false},
    {"Temp. Gain",    "ASTG", false},
};

constexpr cFieldRow kGainRows[] = {
    {"Red",    "PARGAIN_RED",    false},
    {"Green",  "PARGAIN_GREEN",  false},
    {"Blue",   "PARGAIN_BLUE",   false},
    {"White",  "PARGAIN_WHITE",  false},
    {"Custom", "PARGAIN_CUSTOM", false},
};

// Eight of the eleven rows have their own key. A device with MLC and none of those eight shows
// just Fm-Corr., Meas. Light and Act. Light.
constexpr cFieldRow kTrimRows[] = {
    {"Fm-Corr.",        "MLC",   false},  // decided with the whole box
    {"Fm-Corr. 2",      "MLC2",  true},
    {"Meas. Light",     "TRM",   false},
    {"Meas. Light 2",   "TRM2",  true},
    {"Act. Light",      "TRA",   false},
    {"Act. Light 2",    "TRA2",  true},
    {"SAT Light",       "TRSA",  true},
    {"SAT Light 2",     "TRSA2", true},
    {"FR Light",        "TRFR",  true},
    {"DA B",            "TRB",   true},
    {"Meas. Light red", "TRS",   true},
};

// Must keep the same number of rows as kPhOffsetRows. The PEX constructor lists the addresses of
// both tables in one loop, and arrays of different length are different types, so it would no
// longer compile.
constexpr cFieldRow kPhGainRows[] = {
    {"pH1", "PH1G", false}, {"pH2", "PH2G", false}, {"pH3", "PH3G", false}, {"pH4", "PH4G", false},
    {"pH1-Temp", "PH1TG", false}, {"pH2-Temp", "PH2TG", false}, {"pH3-Temp", "PH3TG", false},
    {"pH4-Temp", "PH4TG", false},
};
constexpr cFieldRow kPhOffsetRows[] = {
    {"pH1", "PH1O", false}, {"pH2", "PH2O", false}, {"pH3", "PH3O", false}, {"pH4", "PH4O", false},
    {"pH1-Temp", "PH1TO", false}, {"pH2-Temp", "PH2TO", false}, {"pH3-Temp", "PH3TO", false},
    {"pH4-Temp", "PH4TO", false},
};

// Only the last row depends on its own key: a device with LP but no LPW shows the other four.
constexpr cFieldRow kLightPanelRows[] = {
    {"Int. (%)", "LPI", false},
    {"R (%)",    "LPR", false},
    {"G (%)",    "LPG", false},
    {"B (%)",    "LPB", false},
    {"W (%)",    "LPW", true},
};

constexpr cFieldRow kStirrerRows[] = {
    {"Stirrer Speed",    "STSP", false},
    {"Stirrer Off Time", "STOT", false},
    {"Reverse Time",     "STRT", false},
};

struct cSelectorChoice {
  const char* text;
  // The setting's value for this entry, handed to AddChoice with the text; the replayed value is
  // matched to it.
  int value;
};
constexpr cSelectorChoice kGainProfiles[] = {
    {"Sunlight", 0}, {"Red", 1}, {"Green", 2}, {"Blue", 3}, {"White", 4}, {"Custom", 5}, {"Mixed", 6},
};
constexpr cSelectorChoice kLightPanelModes[] = {{"TOV Mode (Act)", 0}, {"Ext. Panel Mode", 1}};

// The internal PAR calibration waits while the device is busy with another program or calibration.
const char* const kIparBlocking[] = {"LLCALIB", "FOCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C"};

// A selector that gets its choices before it listens, so that the replayed value selects its entry.
template <size_t N>
cValueSelector* FilledSelector(wxWindow* parent, const wxString& key, const cSelectorChoice (&choices)[N]) {
  // The final false holds back listening until ListenIfDeferred. Otherwise a replayed
  // PARGAINPROFILE of 3 could arrive before the entry Blue exists and select nothing.
  auto* selector = new cValueSelector(parent, key, ch_Setting, false);
  for (const cSelectorChoice& choice : choices) selector->AddChoice(choice.text, choice.value);
  selector->ListenIfDeferred();
  return selector;
}

// Adds the rows to the group; those marked registered go under their own key.
template <size_t N>
void AddRows(cSettingsAdmin& admin, const cGroup& group, const cFieldRow (&rows)[N], const wxSize& size = kRowSize,
             int flags = wxEXPAND, int border = 0) {
  // The table's length is deduced from the array, so a row added to a table appears without a
  // change here.
  for (const cFieldRow& row : rows) {
    cSettingPanel* field = SettingRow(group.window, row.label, row.key, size);
    group.sizer->Add(field, 0, flags, border);
    // A registered row inside a registered sub-panel needs both keys, because a shown child of a
    // hidden window stays out of sight.
    if (row.registered) admin.RegisterSetting(row.key, field);
  }
}

}  // namespace

// Lays out three columns. The external PAR and temperature boxes are drawn directly on this panel
// and have no key as a whole; the SubPanelGroup boxes each have a panel that can be hidden.
cTovSystemSettingsPanel::cTovSystemSettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);
  auto* first = new wxBoxSizer(wxVERTICAL);
  auto* second = new wxBoxSizer(wxVERTICAL);
  auto* third = new wxBoxSizer(wxVERTICAL);

  auto* subchannels = new cActiveSubchannelSelector(this, kSystemSubchannels);
  first->Add(subchannels, 0, wxEXPAND | wxBOTTOM, 10);
  RegisterSetting("CHANNEL", subchannels);

  cGroup external = BoxGroup(this, "Ext. PAR-Sensor");
  external.sizer->Add(1, 5);
  external.sizer->Add(new cStatusCheckbox("EPAR", this, "Active"));
  AddRows(*this, external, kWavelengthRows);
  // Puts the caption and both rows of channel 2 in one window, so that the single registration
  // under LO2 shows or hides all three together.
  auto* secondChannel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
  auto* secondSizer = new wxBoxSizer(wxVERTICAL);
  secondSizer->Add(new cStaticText(secondChannel, wxID_ANY, "Channel 2:"), 0, wxTOP, 5);
  secondSizer->Add(SettingRow(secondChannel, "Offset", "LO2"));
  secondSizer->Add(SettingRow(secondChannel, "Calib.", "LG2"));
  secondChannel->SetSizer(secondSizer);
  external.sizer->Add(secondChannel);
  RegisterSetting("LO2", secondChannel);
  first->Add(external.sizer);
  first->Add(1, 10);
  cGroup temperature = BoxGroup(this, "Ext. Temp. Sensor");
  temperature.sizer->Add(1, 5);
  temperature.sizer->Add(SettingRow(this, "Offset", "TO"));
  temperature.sizer->Add(SettingRow(this, "Gain", "TG"));
  first->Add(temperature.sizer);

  // Reused for one box after another. Each SubPanelGroup call points it at a new panel, so a box
  // must be filled, added and registered before the next call.
  wxPanel* sub = nullptr;
  cGroup internal = SubPanelGroup(this, "Int. PAR-Sensor", sub);
  internal.sizer->Add(1, 5);
  // Shares the key EPAR with the external sensor's Active box, so the two boxes present one
  // setting from opposite sides.
  internal.sizer->Add(new cInvertedStatusCheckbox("EPAR", sub, "Active"));
  internal.sizer->Add(SettingRow(sub, "Offset", "ILO"));
  internal.sizer->Add(SettingRow(sub, "Calib.", "ILG"));
  // The count is taken from the array, so a key added to kIparBlocking is passed on without
  // touching this call.
  auto* calibrate = new cStatusButton("IPARCALIB", sub, "Calibrate", wxDefaultPosition, wxDefaultSize, true,
                                      int(std::size(kIparBlocking)), kIparBlocking);
  calibrate->SetConfirmation("Do you really want to calibrate the internal PAR sensor of the TOV?",
                             "PAR sensor calibration");
  internal.sizer->Add(calibrate);
  // The button has its own key inside a box that hangs on ILO: a device with ILO but no IPARCALIB
  // shows the two rows without the button.
  RegisterSetting("IPARCALIB", calibrate);
  second->Add(sub, 0, wxEXPAND | wxALL, 5);
  RegisterSetting("ILO", sub);

  cGroup gain = SubPanelGroup(this, "Cust. PAR Gain", sub);
  gain.sizer->Add(FilledSelector(sub, "PARGAINPROFILE", kGainProfiles));
  AddRows(*this, gain, kGainRows);
  second->Add(sub, 0, wxEXPAND | wxALL, 5);
  RegisterSetting("PARGAINPROFILE", sub);

  cGroup internalTemperature = SubPanelGroup(this, "Int. Temp. Sensor", sub);
  internalTemperature.sizer->Add(SettingRow(sub, "Offset", "ITO"));
  internalTemperature.sizer->Add(SettingRow(sub, "Gain", "ITG"));
  second->Add(sub, 0, wxEXPAND | wxALL, 5);
  RegisterSetting("ITO", sub);

  cGroup depth = SubPanelGroup(this, "Depth Sensor", sub);
  depth.sizer->Add(SettingRow(sub, "Offset", "DEPTHO"));
  depth.sizer->Add(SettingRow(sub, "Gain", "DEPTHG"));
  depth.sizer->Add(new cCommandButton("DEPTHOZ", sub, "Auto-Zero", ch_Unknown));
  second->Add(sub, 0, wxEXPAND | wxALL, 5);
  RegisterSetting("DEPTHO", sub);

  cGroup air = SubPanelGroup(this, "Air-Sensor:", sub);
  AddRows(*this, air, kAirSensorRows, kRowSize, wxEXPAND | wxALL, 2);
  second->Add(sub, 0, wxEXPAND | wxALL, 3);
  RegisterSetting("ASTO", sub);

  cGroup trim = SubPanelGroup(this, "TOV Trim Values", sub);
  // The key stands for the whole box here, which is why its row in kTrimRows is not marked
  // registered.
  RegisterSetting("MLC", sub);
  AddRows(*this, trim, kTrimRows);
  third->Add(sub, 0, wxEXPAND | wxALL, 5);

  main->Add(first, 0, wxALL, 5);
  main->Add(second);
  main->Add(third);
  SetSizer(main);
}

cPexSystemSettingsPanel::cPexSystemSettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);

  auto* profiles = new cParProfilePanel(this);
  main->Add(profiles, 0, wxALL, 3);
  RegisterSetting("PARPROFILE1_CAL", profiles);

  auto* column = new wxBoxSizer(wxVERTICAL);
  // CreateSettingPairBox yields a sizer, and registration needs a window. The extra panel supplies
  // one; the temperature box below has none and is not registered.
  auto* inputs = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
  inputs->SetSizer(CreateSettingPairBox("Par-Sensors:", "Input 1:", "PAR1CAL", "Input 2:", "PAR2CAL", inputs));
  column->Add(inputs, 0, wxALL, 3);
  RegisterSetting("PAR1CAL", inputs);
  column->Add(CreateSettingPairBox("int. Temp.", "Offset", "TO", "Gain", "TG", this), 0, wxEXPAND | wxALL, 3);
  wxPanel* sub = nullptr;
  cGroup air = SubPanelGroup(this, "Air-Sensor:", sub);
  AddRows(*this, air, kAirSensorRows, kRowSize, wxEXPAND | wxALL, 2);
  column->Add(sub, 0, wxEXPAND | wxALL, 3);
  RegisterSetting("ASTO", sub);
  main->Add(column);

  auto* leafclip = new cLeafclipProfilePanel(this);
  main->Add(leafclip, 0, wxALL, 3);
  RegisterSetting("LCTG", leafclip);

  // Both pH boxes go with the first gain: a module has all four sensors' constants or none.
  for (const auto* rows : {&kPhGainRows, &kPhOffsetRows}) {
    // Comparing the table's address picks the title: the first pass builds the gains, the second
    // the offsets.
    cGroup ph = SubPanelGroup(this, rows == &kPhGainRows ? "pH-Sensor - Gains:" : "pH-Sensor - Offsets:", sub);
    AddRows(*this, ph, *rows, wxDefaultSize);
    main->Add(sub, 0, wxALL, 3);
    // Both passes use the same key, so this relies on one key being able to hold more than one
    // window.
    RegisterSetting("PH1G", sub);
  }
  SetSizerAndFit(main);
}

// Fills three columns: light panel and stirrer in the first, pump and Control A in the second,
// Control B in the third.
cSorvTovSettingsPanel::cSorvTovSettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {
  auto* main = new wxBoxSizer(wxHORIZONTAL);
  wxBoxSizer* columns[3];
  // The reference is needed to write the new sizers into the array; a plain copy would leave its
  // pointers unset.
  for (wxBoxSizer*& column : columns) column = new wxBoxSizer(wxVERTICAL);
  // The gap is a sizer item of its own below the box, so it keeps its 10 pixels even while the box
  // is hidden.
  auto place = [](wxSizer* column, wxPanel* sub) {
    column->Add(sub, 0, wxEXPAND);
    column->Add(1, 10);
  };

  wxPanel* sub = nullptr;
  cGroup light = SubPanelGroup(this, "Light Panel", sub);
  cValueSelector* mode = FilledSelector(sub, "LPMODE", kLightPanelModes);
  light.sizer->Add(mode, 0, wxTOP, 5);
  // The mode has a key apart from the box's LP, so a device with LP but no LPMODE shows the box
  // without the selector.
  RegisterSetting("LPMODE", mode);
  light.sizer->Add(1, 5);
  light.sizer->Add(new cStatusCheckbox("LP", sub, "active"));
  light.sizer->Add(1, 5);
  AddRows(*this, light, kLightPanelRows);
  RegisterSetting("LP", sub);
  place(columns[0], sub);

  cGroup stirrer = SubPanelGroup(this, "Stirrer Control", sub);
  stirrer.sizer->Add(1, 5);
  stirrer.sizer->Add(new cStatusCheckbox("STIR", sub, "active"));
  stirrer.sizer->Add(1, 5);
  AddRows(*this, stirrer, kStirrerRows);
  stirrer.sizer->Add(1, 5);
  stirrer.sizer->Add(new cStatusCheckbox("STIC", sub, "Stir in Program"));
  RegisterSetting("STIR", sub);
  place(columns[0], sub);

  cGroup pump = SubPanelGroup(this, "Pump", sub);
  pump.sizer->Add(1, 5);
  auto* pumpRow = new wxBoxSizer(wxHORIZONTAL);
  pumpRow->Add(new cStatusCheckbox("CTPU", sub, "On"), 0, wxALIGN_CENTER_VERTICAL);
  pumpRow->Add(SettingRow(sub, "Int.", "CTPUINT"), 1, wxALIGN_CENTER_VERTICAL);
  pump.sizer->Add(pumpRow);
  pump.sizer->Add(new cStatusCheckbox("CTPUREV", sub, "Reverse"));
  RegisterSetting("CTPU", sub);
  place(columns[1], sub);

  // Each bank shows all eight outputs once the device has the first.
  for (const char* bank : {"CTRL", "CTRLB"}) {
    // As a wxString the bank can be joined with + and compared by its text; comparing the bare
    // pointers would compare addresses.
    const wxString prefix(bank);
    cGroup control = SubPanelGroup(this, prefix == "CTRL" ? "Control A" : "Control B", sub);
    control.sizer->Add(1, 5);
    for (int n = 1; n <= 8; ++n) {
      auto* row = new wxBoxSizer(wxHORIZONTAL);
      // For bank CTRLB and n = 3 the box gets the key CTRLB3 and the label Ch. 3, and the field
      // beside it the key CTRLB3INT.
      row->Add(new cStatusCheckbox(prefix + Decimal(n), sub, "Ch. " + Decimal(n)), 0, wxALIGN_CENTER_VERTICAL);
      row->Add(SettingRow(sub, "Int.", prefix + Decimal(n) + "INT"), 1, wxEXPAND);
      control.sizer->Add(row);
      control.sizer->Add(1, 5);
    }
    // Gives CTRL1 or CTRLB1. The other seven outputs are not registered and follow this panel.
    RegisterSetting(prefix + "1", sub);
    place(columns[prefix == "CTRL" ? 1 : 2], sub);
  }

  for (wxBoxSizer* column : columns) main->Add(column, 0, wxALL, 5);
  SetSizerAndFit(main);
}

/*
 * Builds a settings panel of five columns and answers its two dialog buttons. The constructor runs
 * a temporary builder that creates the controls in layout order, gives them their device keys and
 * notes them in the panel's item table under the numbers 1 to 66. Keys passed to RegisterSetting
 * decide which controls and boxes show on a device. After that the panel opens the light-list and
 * porometer dialogs, posts an accepted light list, and tells through Item and ItemVisible which
 * control has a number and whether it is shown.
 */
#include "settings/tovsettingspanel.h"

#include <wx/sizer.h>

#include "core/guitexts.h"
#include "core/varcommand.h"
#include "settings/lightlistcalibration.h"
#include "settings/lightlistedit.h"
#include "settings/panelparts.h"
#include "settings/parselectors.h"
#include "settings/porometercalibration.h"
#include "ui/buttons.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/lightlist.h"
#include "ui/selectors.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/buttons.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

constexpr int kTextLength = 40;
constexpr int kSubchannels = 4;
// Item 17 finds its value by this number, whereas the fields made by ParLine use a variable's
// name.
constexpr int kFOffsetValueType = 207;  // "cFOFS"

// Holds the seven program keys that also end the list below, plus LCALIB, the key of the button
// that uses it.
const char* const kReadBlocking[] = {"LCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C"};
// Shared by the F-offset button and the new light-list calibration button. Both their keys,
// FOCALIB and LLCALIB, are in it, so each calibration also blocks the other's button.
const char* const kCalibrateBlocking[] = {"LLCALIB", "FOCALIB", "LC", "LCR", "IC", "ICR", "AY", "S", "C"};

// GetGuiText must have a text for the id, because its result is dereferenced at once; callers get
// a copy.
wxString Gui(int id) { return *GetGuiText(id); }

// The value has to be listed, not computed from the text id: id minus 28 fits up to 34, which
// gives 6, but 35 stands for 8 and 36 for 9.
struct cClockItem {
  int guiText;
  int value;
};
// The numbers in the texts of the last two are not their values.
constexpr cClockItem kClockItems[] = {{29, 1}, {30, 2}, {31, 3}, {32, 4}, {33, 5}, {34, 6}, {35, 8}, {36, 9}};

using settingsparts::cGroup;
using settingsparts::kRowSize;

cGroup MakeGroup(wxWindow* window, const wxString& label, bool leadingSpacer = true) {
  cGroup group = settingsparts::BoxGroup(window, label);
  if (leadingSpacer) group.sizer->Add(1, 5);
  return group;
}

// A plain panel that holds one group and is registered as a whole.
cGroup MakeSubPanelGroup(wxWindow* parent, const wxString& label, wxPanel*& subPanel, bool leadingSpacer = true) {
  // subPanel receives the new panel. The caller needs it as parent for the controls, for adding to
  // the column and for the registration.
  cGroup group = settingsparts::SubPanelGroup(parent, label, subPanel);
  if (leadingSpacer) group.sizer->Add(1, 5);
  return group;
}

}  // namespace

// Builds the panel column by column, in layout order, noting each item under its number.
class cTovPanelBuilder {
 public:
  // Keeps only a reference, which is enough because the builder lives no longer than the panel's
  // constructor. It writes the panel's items and lightList directly.
  explicit cTovPanelBuilder(cTovSettingsPanel& panel) : panel(panel) {}

  void Build() {
    auto* main = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* columns[5];
    // The loop variable is a reference so that the sizers land in the array and not in a copy.
    for (wxBoxSizer*& column : columns) column = new wxBoxSizer(wxVERTICAL);
    ColumnOne(columns[0]);
    ColumnTwo(columns[1]);
    ColumnThree(columns[2]);
    ColumnFour(columns[3]);
    ColumnFive(columns[4]);
    for (wxBoxSizer* column : columns) main->Add(column, 0, wxALL, 5);
    // Hands the whole sizer tree to the panel, which then owns and deletes it.
    panel.SetSizer(main);
  }

 private:
  // Stores the control under its number and, if a key is given, makes its visibility depend on
  // that key. Without a key the control follows the window around it. The pointer comes back with
  // its own type, so a call can be nested in an Add.
  template <class Control>
  Control* Note(int number, Control* control, const wxString& key = wxString()) {
    // The number must lie within the array. Slot 0 stays unused, as Item answers null for it, and
    // a second call with the same number replaces the pointer.
    panel.items[size_t(number)] = control;
    if (!key.empty()) panel.RegisterSetting(key, control);
    return control;
  }
  // The field gets its key in either case; registered only decides whether the row is also shown
  // or hidden by that key.
  cSettingPanel* Row(cGroup& group, int number, const wxString& label, const wxString& key, bool registered,
                     int flags = wxEXPAND, int border = 0) {
    auto* row = new cSettingPanel(group.window, label, wxDefaultPosition, kRowSize, key);
    group.sizer->Add(row, 0, flags, border);
    return Note(number, row, registered ? key : wxString());
  }
  // Unlike Row, this registers the box under its key each time. It does not suit a box whose key
  // stands for a whole panel, such as STIR, so item 32 is built by hand.
  cStatusCheckbox* StatusBox(cGroup& group, int number, const wxString& label, const wxString& key, int flags,
                             int border) {
    auto* box = new cStatusCheckbox(key, group.window, label);
    group.sizer->Add(box, 0, flags, border);
    return Note(number, box, key);
  }
  // Adds the sub-panel if there is one, otherwise the group's sizer. A sub-panel's sizer already
  // belongs to that panel and must not be added to the column as well.
  void Close(wxSizer* column, cGroup& group, wxWindow* subPanel = nullptr, int flags = wxEXPAND, int border = 0) {
    if (subPanel)
      column->Add(subPanel, 0, flags, border);
    else
      column->Add(group.sizer, 0, flags, border);
  }

  void ColumnOne(wxSizer* column) {
    wxWindow* p = &panel;
    cGroup light = MakeGroup(p, Gui(17));
    Row(light, 1, Gui(18), "MEA", false);
    Row(light, 2, Gui(19), "MI", true);
    Close(column, light);
    column->Add(1, 10);

    cGroup system = MakeGroup(p, Gui(20));
    // Listening is put off until both colours are in the list; a replayed 1 would otherwise find
    // no entry Red.
    auto* colour = new cValueSelector(p, "MLCOL", ch_Setting, false);
    colour->AddChoice("Blue", 0);
    colour->AddChoice("Red", 1);
    colour->ListenIfDeferred();
    system.sizer->Add(colour, 0, wxEXPAND | wxBOTTOM, 5);
    Note(3, colour, "MLCOL");
    Row(system, 4, Gui(21), "DL", true);
    Row(system, 5, "Gain", "G", true);
    auto* autoGain = new cCommandButton("AutoGain", p, "Auto Gain");
    system.sizer->Add(autoGain, 0, wxEXPAND | wxALL, 2);
    // The button's command is AutoGain, but its visibility hangs on this separate key.
    Note(6, autoGain, "Pseudo_Autogain");
    Row(system, 7, Gui(22), "GA", true);
    Row(system, 8, "PM-Gain", "PMG", true);
    Row(system, 9, Gui(23), "EF", false);
    Row(system, 10, "Geo. F.", "GF", true);
    Row(system, 11, "Pump Delay", "PUMPDELAY", true);
    StatusBox(system, 12, "Act. = Halogen", "ACTHAL", wxEXPAND | wxTOP, 5);
    StatusBox(system, 13, "SAT + Act. LED", "SATACTLED", wxEXPAND | wxTOP | wxBOTTOM, 5);
    StatusBox(system, 14, "Meas+Act/SAT", "MPA", wxEXPAND, 0);
    Close(column, system);
    column->Add(1, 10);

    // This box and the next have the same title but different keys, FZ and FOCALIB, so the
    // device's keys decide which of them appears.
    wxPanel* offsetA = nullptr;
    cGroup a = MakeSubPanelGroup(p, Gui(24), offsetA);
    Row(a, 15, Gui(25), "FZ", false);
    auto* autoZero = new cCommandButton("FZS", offsetA, "Auto-Zero");
    a.sizer->Add(autoZero, 0, wxEXPAND);
    Note(16, autoZero);
    a.sizer->Add(1, 5);
    Close(column, a, offsetA, wxEXPAND | wxALL, 0);
    panel.RegisterSetting("FZ", offsetA);

    wxPanel* offsetB = nullptr;
    cGroup b = MakeSubPanelGroup(p, Gui(24), offsetB);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(new cStaticText(offsetB, wxID_ANY, Gui(25)), 0, wxALIGN_CENTER_VERTICAL);
    line->Add(8, 1);
    line->Add(Note(17, new cValueViewField(kFOffsetValueType, offsetB)));
    b.sizer->Add(line, 0, wxEXPAND);
    auto* adjust = new cFOffsetCalibrationButton(offsetB, int(std::size(kCalibrateBlocking)), kCalibrateBlocking);
    b.sizer->Add(adjust, 0, wxEXPAND);
    Note(18, adjust);
    b.sizer->Add(1, 5);
    Close(column, b, offsetB, wxEXPAND | wxALL, 0);
    panel.RegisterSetting("FOCALIB", offsetB);
    column->Add(1, 10);

    cGroup clock = MakeGroup(p, Gui(27));
    Row(clock, 19, Gui(28), "CW", false);
    clock.sizer->Add(1, 10);
    auto* program = new cValueSelector(p, "CI", ch_Setting, false);
    // Adds eight entries, from text 29 with value 1 to text 36 with value 9, before the selector
    // starts to listen.
    for (const cClockItem& item : kClockItems) program->AddChoice(Gui(item.guiText), item.value);
    program->ListenIfDeferred();
    clock.sizer->Add(program, 0, wxALIGN_CENTER_HORIZONTAL);
    Note(20, program);
    Close(column, clock);
    column->Add(1, 10);

    auto* channels = new cActiveSubchannelSelector(p, kSubchannels);
    column->Add(channels, 0, wxEXPAND);
    Note(21, channels, "CHANNEL");
  }

  // A label that takes the free width, a value field on channel 16 and the micro sign.
  void ParLine(cGroup& group, int number, int guiText, const wxString& variable) {
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(new cStaticText(group.window, wxID_ANY, Gui(guiText)), 1, wxALIGN_CENTER_VERTICAL);
    // No key is registered, so the line stays visible as long as its group does.
    line->Add(Note(number, new cValueViewField(variable, ch_OtherVars, group.window)));
    line->Add(new cStaticText(group.window, wxID_ANY, L"\u00b5"), 0, wxALIGN_CENTER_VERTICAL);
    group.sizer->Add(line, 0, wxEXPAND);
  }

  void ColumnTwo(wxSizer* column) {
    wxWindow* p = &panel;
    cGroup sat = MakeGroup(p, Gui(37));
    Row(sat, 22, Gui(38), "SI", false);
    ParLine(sat, 23, 39, "SIIntPar");
    Row(sat, 24, Gui(40), "SW", false);
    Close(column, sat);
    column->Add(1, 10);

    cGroup actinic = MakeGroup(p, Gui(41));
    Row(actinic, 25, Gui(42), "AI", false);
    ParLine(actinic, 26, 43, "AIIntPar");
    // Row notes the item without registering it; the outer call stores the same pointer again and
    // adds the key. The field still edits AW, while Pseudo_AW_Plain decides whether it shows.
    Note(27, Row(actinic, 27, "Width", "AW", false), "Pseudo_AW_Plain");
    Row(actinic, 28, Gui(44), "AF", true);
    Row(actinic, 29, "Ampl.", "AA", true);
    Close(column, actinic);
    column->Add(1, 10);

    wxPanel* farRed = nullptr;
    cGroup red = MakeSubPanelGroup(p, Gui(45), farRed);
    Row(red, 30, Gui(46), "FRI", false);
    Row(red, 31, Gui(47), "FRW", true);
    Close(column, red, farRed);
    // The key covers the whole box, so the FRI row itself is left unregistered. FRW has its own
    // key and can be missing while the box shows.
    panel.RegisterSetting("FRI", farRed);

    wxPanel* stirrer = nullptr;
    cGroup stir = MakeSubPanelGroup(p, "Stirrer", stirrer);
    auto* active = new cStatusCheckbox("STIR", stirrer, "Active");
    stir.sizer->Add(active);
    Note(32, active);
    stir.sizer->Add(1, 5);
    Row(stir, 33, "Stirrer Speed", "STSP", false);
    Close(column, stir, stirrer, wxEXPAND | wxTOP, 10);
    panel.RegisterSetting("STIR", stirrer);

    wxPanel* wifi = nullptr;
    cGroup net = MakeSubPanelGroup(p, "Wifi", wifi, false);
    // Two columns, no vertical gap and a horizontal gap of 2, so each label and the text field
    // added after it fill one row.
    auto* grid = new wxFlexGridSizer(2, 0, 2);
    struct cEntry {
      int number;
      const char* label;
      const char* variable;
      bool masked;
    };
    // The passwords stay text variables, which the device needs, but never show on screen.
    const cEntry entries[] = {{34, "SSID", "WIFI_SSID", false},
                              {35, "Password", "WIFI_PW", true},
                              {36, "Account", "UPLOAD_ACCOUNT", false},
                              {37, "Password", "UPLOAD_PASSWORD", true}};
    for (const cEntry& entry : entries) {
      grid->Add(new cStaticText(wifi, wxID_ANY, entry.label), 0, wxALIGN_CENTER_VERTICAL);
      // Two entries share the label Password; the variable name is what keeps them apart.
      auto* text = new cCommandTextCtrl(entry.variable, wifi, wxDefaultPosition, wxDefaultSize, kTextLength,
                                        ch_OtherVars, -1, entry.masked ? wxTE_PASSWORD : 0);
      grid->Add(text, 0, wxALIGN_CENTER_VERTICAL);
      Note(entry.number, text);
    }
    net.sizer->Add(grid, 0, wxEXPAND);
    Close(column, net, wifi);
    panel.RegisterSetting("Pseudo_Wifi", wifi);

    column->Add(10, 10);
    wxPanel* density = nullptr;
    cGroup od = MakeSubPanelGroup(p, "OD", density);
    Row(od, 38, "OD Test", "ODTEST", false);
    Close(column, od, density);
    panel.RegisterSetting("ODTEST", density);
  }

  void ColumnThree(wxSizer* column) {
    wxWindow* p = &panel;
    cGroup yield = MakeGroup(p, Gui(48));
    // Edits the same AW setting as item 27, but has no registration, so it shows even where that
    // one is hidden.
    Row(yield, 39, Gui(49), "AW", false);
    yield.sizer->Add(1, 5);
    StatusBox(yield, 40, Gui(50), "DAY", 0, 0);
    Close(column, yield);
    column->Add(1, 10);

    cGroup induction = MakeGroup(p, Gui(51));
    Row(induction, 41, Gui(52), "ICD", false);
    Row(induction, 42, Gui(53), "ICW", false);
    Row(induction, 43, Gui(54), "ICL", true);
    StatusBox(induction, 44, "With FoFm Pulse", "IC_FOFM", wxTOP, 5);
    Close(column, induction);
    column->Add(1, 10);

    cGroup curve = MakeGroup(p, Gui(55));
    Row(curve, 45, Gui(56), "LCW", false);
    Row(curve, 46, Gui(57), "LCI", false);
    Row(curve, 47, Gui(58), "LCL", false);
    StatusBox(curve, 48, "With FoFm Pulse", "LC_FOFM", wxTOP, 5);
    // Item 47 was made unregistered and gets its key here through the table, so this must come
    // after the Row call that fills the slot.
    panel.RegisterSetting("LCL", panel.items[47]);
    Close(column, curve);
  }

  void ColumnFour(wxSizer* column) {
    wxWindow* p = &panel;
    cGroup list = MakeGroup(p, Gui(59), false);
    list.sizer->GetStaticBox()->SetName("groupBox");
    // Kept in the panel as well as in the item table, because ShowLightListEditDialog later hands
    // it to the dialog with its full type.
    panel.lightList = new cLightListPanel(p);
    list.sizer->Add(panel.lightList);
    Note(49, panel.lightList);
    auto* calibrate = new cNewLightListCalibrationButton(p, int(std::size(kCalibrateBlocking)), kCalibrateBlocking);
    list.sizer->Add(calibrate);
    Note(50, calibrate, "LLCALIB");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* read = new cLightListCalibrationButton(p, int(std::size(kReadBlocking)), kReadBlocking);
    read->SetToolTip("Recalibrate internal PAR list by measuring light intensities");
    row->Add(read);
    Note(51, read, "LCALIB");
    auto* edit = new cButton(p, wxID_ANY, "Edit");
    edit->SetToolTip("Edit list and save to / load from file");
    // The click travels from the button up to the panel, where it is bound. The generated id
    // limits the handler to this button; without it, other buttons' clicks would open the dialog
    // too.
    panel.Bind(wxEVT_BUTTON, &cTovSettingsPanel::ShowLightListEditDialog, &panel, edit->GetId());
    row->Add(edit);
    Note(52, edit, "Pseudo_LightListEdit");
    list.sizer->Add(row, 0, wxALL, 5);
    Close(column, list);
    column->Add(1, 10);

    cGroup set = MakeGroup(p, Gui(61));
    StatusBox(set, 53, Gui(62), "SLO", wxBOTTOM, 5);
    StatusBox(set, 54, Gui(63), "BEEP", wxBOTTOM, 5);
    Close(column, set);
  }

  void ColumnFive(wxSizer* column) {
    wxPanel* poro = nullptr;
    cGroup g = MakeSubPanelGroup(&panel, "Porometer", poro);
    g.sizer->GetStaticBox()->SetName("groupBox");
    // The controls are children of the group box.
    cGroup inBox{g.sizer->GetStaticBox(), g.sizer};
    // Row takes the parent from the group it is given, so passing inBox instead of g makes the
    // field a child of the box while the sizer stays the same.
    Row(inBox, 55, "Pump", "PORO_FLOW_SP", false);
    Row(inBox, 56, "Emissivity", "PORO_EMISSIVITY", false);
    Row(inBox, 57, "Leaf Area", "PORO_LEAFAREA", false);
    auto* pair = new wxBoxSizer(wxVERTICAL);
    auto* match = new cCommandButton("PORO_MATCH", inBox.window, "Match");
    match->SetConfirmation("Run matching procedure?", "Match");
    pair->Add(match, 0, wxEXPAND | wxTOP, 5);
    Note(58, match);
    auto* calibrate = new cButton(inBox.window, wxID_ANY, "Calibrate");
    panel.Bind(wxEVT_BUTTON, &cTovSettingsPanel::ShowPorometerCalibrationDialog, &panel, calibrate->GetId());
    pair->Add(calibrate, 0, wxEXPAND | wxTOP, 5);
    Note(59, calibrate);
    g.sizer->Add(pair, 0, wxEXPAND);
    g.sizer->Add(1, 5);
    auto* gps = new cSettingCheckbox(inBox.window, "GPS", "PORO_GPS_ACTIVE");
    g.sizer->Add(gps, 0, wxTOP | wxBOTTOM, 5);
    Note(60, gps);
    Row(inBox, 61, "SAT+#Poro", "PORO_YIELDPLUSPORO_INTERVAL", false);
    auto* stability = new cStaticText(inBox.window, wxID_ANY, "Stability:");
    g.sizer->Add(stability, 0, wxTOP | wxBOTTOM, 5);
    // Even this caption has a number, so it can be looked up and tested for visibility like the
    // controls.
    Note(62, stability);
    auto* stable = new cSettingCheckbox(inBox.window, "Active", "PORO_STABILITY_ACTIVE");
    g.sizer->Add(stable, 0, wxBOTTOM, 5);
    Note(63, stable);
    Row(inBox, 64, "Delta gt", "PORO_STABILITY_DELTA", false);
    Row(inBox, 65, "Interval(s)", "PORO_STABILITY_INTERVAL", false);
    Row(inBox, 66, "Timeout", "PORO_STABILITY_TIMEOUT", false);
    column->Add(poro, 0, wxEXPAND);
    // The key of the first row stands for the whole box; none of the controls inside is registered
    // on its own.
    panel.RegisterSetting("PORO_FLOW_SP", poro);
  }

  cTovSettingsPanel& panel;
};

cTovSettingsPanel::cTovSettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) { cTovPanelBuilder(*this).Build(); }

void cTovSettingsPanel::ShowLightListEditDialog(wxCommandEvent&) {
  cLightListEditDialog dialog(nullptr, lightList);
  // Leaving the dialog with anything but OK ends here, with nothing applied or posted.
  if (dialog.ShowModal() != wxID_OK) return;
  std::vector<int> values;
  // Fills values and reports whether there is something to send; only then is the list posted as
  // LightListChange.
  if (ApplyEditedLightList(dialog, *lightList, values))
    PostCommand(std::make_unique<cVarListCommand>(ch_OtherVars, "LightListChange", values, -1));
}

// The dialog's result is not used, and nothing is posted from here after it closes.
void cTovSettingsPanel::ShowPorometerCalibrationDialog(wxCommandEvent&) {
  cPorometerCalibrationDialog dialog(this);
  dialog.ShowModal();
}

wxWindow* cTovSettingsPanel::Item(int number) const {
  // Numbers below 1 or above kItemCount give null instead of reading outside the table, so callers
  // must expect null.
  return number >= 1 && number <= kItemCount ? items[size_t(number)] : nullptr;
}

bool cTovSettingsPanel::ItemVisible(int number) const {
  // Walks from the control up to, but not including, this panel, so a page that is itself hidden
  // does not count. Item 15 may be shown, yet the answer is false while the box around it is
  // hidden for lack of FZ.
  for (const wxWindow* window = Item(number); window && window != this; window = window->GetParent())
    if (!window->IsShown()) return false;
  // Reached when no window on the way was hidden, and also when there is no such item, for which
  // the loop never runs; that case gives false.
  return Item(number) != nullptr;
}

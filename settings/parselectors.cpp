/*
 * Builds the controls for PAR sensors, leaf clips and sub-channels, each bound to a setting by its
 * key. The controls hold no pointers to one another; what they share is the key, so the combobox
 * of an input and its column in the profile table both stand for the same "PAR1SENSOR" or
 * "PAR2SENSOR". Two classes handle variable commands themselves: the sensor combobox builds its
 * items from profile descriptions, and the leaf-clip panel swaps its rows. Both take only commands
 * with device -1.
 */
#include "settings/parselectors.h"

#include <algorithm>

#include "settings/panelparts.h"

#include <wx/stattext.h>

#include "core/channels.h"
#include "core/tools/fixedpoint.h"
#include "core/varcommand.h"
#include "ui/checkboxes.h"
#include "ui/commandtext.h"
#include "ui/settingfield.h"
#include "ui/widgets/frames.h"
#include "ui/widgets/statictext.h"

namespace {

using settingsparts::kPanelStyle;
constexpr int kProfileCount = 10;
constexpr int kDescriptionLength = 8;

wxString Number(int n) { return wxString::Format("%d", n); }

struct cLeafclipRow {
  const char* label;
  const char* key;
};
constexpr cLeafclipRow kMonitoringRows[] = {
    {"PAR Offset",   "SarnLCPO"},
    {"PAR Calib.",   "SarnLCPC"},
    {"Temp. Offset", "SarnLCTO"},
    {"Temp. Gain",   "SarnLCTG"},
};
constexpr cLeafclipRow kVellRows[] = {
    {"PAR Offset",   "LCPO"},
    {"PAR Gain",     "LCPG"},
    {"Temp. Offset", "LCTO"},
    {"Temp. Gain",   "LCTG"},
};

// The row count comes from the table, so a new table entry is enough for a new row. The rows share
// one panel, which lets the caller show or hide them together.
template <size_t N>
wxPanel* MakeLeafclipRowPanel(wxWindow* parent, const cLeafclipRow (&rows)[N]) {
  auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  for (const cLeafclipRow& row : rows)
    sizer->Add(new cSettingPanel(panel, row.label, wxDefaultPosition, wxSize(100, 30), row.key), 0,
               wxEXPAND | wxALL, 2);
  panel->SetSizer(sizer);
  return panel;
}

}  // namespace

cParSensorCombobox::cParSensorCombobox(wxWindow* parent, bool firstInput)
    : cValueSelector(parent, firstInput ? "PAR1SENSOR" : "PAR2SENSOR", ch_Setting, false) {
  ListenIfDeferred();
}

// Commands for other names go to the base class, which handles the selected value. For
// "PARPROFILE3_DESCR" with the text "Sun", the rest is "3_DESCR", the profile 3, and 3 + 96 = 99
// is the letter "c", so the item reads "c: Sun".
void cParSensorCombobox::OnVariableCommand(cVarCommand* command) {
  static const wxString kPrefix = "PARPROFILE";
  static const wxString kDescription = "_DESCR";
  if (command->device != -1) return;
  if (!command->name.StartsWith(kPrefix)) {
    cValueSelector::OnVariableCommand(command);
    return;
  }
  const wxString rest = command->name.Mid(kPrefix.length());
  const int at = rest.Find(kDescription);
  // Other profile settings, such as "PARPROFILE3_CAL", end here and do not reach the base class.
  if (at == wxNOT_FOUND) return;
  const int profile = ParseFixedPoint(rest.Left(size_t(at)), 0);
  if (profile == 0) return;
  // The items are named by a letter: "a" for profile 1, "b" for 2 and so on.
  const wxString text = wxString(wxUniChar(profile + 96)) + ": " + command->text;
  // Values runs parallel to the items, so an index found in it is also the position of the item.
  const auto& known = Values();
  const auto found = std::find(known.begin(), known.end(), profile);
  if (found == known.end()) {
    // A profile that has no item and no description needs none, and the command is left unhandled.
    if (command->text.empty()) return;
    command->handled = true;
    AddChoice(text, profile);
    return;
  }
  command->handled = true;
  const int position = int(found - known.begin());
  const bool selected = GetSelection() == position;
  // An item that loses its description goes, except the selected one: it stays with its letter
  // alone, so that the current choice remains visible.
  if (command->text.empty() && !selected) {
    RemoveChoice(position);
    return;
  }
  SetString(unsigned(position), text);
  // Selected again after the new text is set, so the choice stays on this profile.
  if (selected) SetSelection(position);
}

cLeafclipCombobox::cLeafclipCombobox(wxWindow* parent) : cValueSelector(parent, "LEAFCLIP", ch_Setting, false) {
  AddChoice("Monitoring LC", 0);
  AddChoice("Vell-TOV LC", 1);
  // Called after the choices are added, so that a value arriving from now on finds its item.
  Listen();
}

cParUnitCombobox::cParUnitCombobox(wxWindow* parent, int profile)
    : cValueSelector(parent, "PARUNIT" + Number(profile), ch_Setting, false) {
  AddChoice(L"\u00b5", 0);
  AddChoice("W", 1);
  AddChoice(" ", 2);
  Listen();
}

cParProfilePanel::cParProfilePanel(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel") {
  auto* box = new cStaticBox(this, wxID_ANY, "PAR-Sensor-Profiles");
  auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
  // Six columns: both inputs, a gap, factor, unit and description. The header and each profile row
  // must add exactly six cells, or all later cells shift.
  auto* grid = new wxFlexGridSizer(6, 0, 0);
  grid->Add(new cStaticText(this, wxID_ANY, "#1"));
  grid->Add(new cStaticText(this, wxID_ANY, "#2"));
  grid->Add(5, 5);
  grid->Add(new cStaticText(this, wxID_ANY, "Cal."));
  grid->Add(new cStaticText(this, wxID_ANY, "U."));
  grid->Add(new cStaticText(this, wxID_ANY, "Description"));
  // Both columns first, so that the focus runs down each column before it runs along the rows.
  cValueChoiceCheckbox* first[kProfileCount];
  cValueChoiceCheckbox* second[kProfileCount];
  for (int n = 1; n <= kProfileCount; ++n) first[n - 1] = new cValueChoiceCheckbox(this, "PAR1SENSOR", n, ch_Setting);
  for (int n = 1; n <= kProfileCount; ++n) second[n - 1] = new cValueChoiceCheckbox(this, "PAR2SENSOR", n, ch_Setting);
  for (int n = 1; n <= kProfileCount; ++n) {
    // For n = 3 the row is bound to "PARPROFILE3_CAL", "PARUNIT3" and "PARPROFILE3_DESCR", and its
    // two boxes stand for the value 3 of each input's setting.
    const wxString profile = "PARPROFILE" + Number(n);
    grid->Add(first[n - 1], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(second[n - 1], 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new cStaticText(this, wxID_ANY, " "), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new cSettingField(this, wxDefaultPosition, wxDefaultSize, profile + "_CAL", -1, true), 0,
              wxALIGN_CENTER_VERTICAL);
    grid->Add(new cParUnitCombobox(this, n), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new cCommandTextCtrl(profile + "_DESCR", this, wxDefaultPosition, wxDefaultSize, kDescriptionLength,
                                   ch_Setting, -1),
              0, wxALIGN_CENTER_VERTICAL);
  }
  boxSizer->Add(grid, 0, wxALL, 5);
  SetSizer(boxSizer);
}

// Creates the rows of both leaf-clip types at once and hides them; which one shows is decided by
// the "LEAFCLIP" command alone.
cLeafclipProfilePanel::cLeafclipProfilePanel(wxWindow* parent)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel") {
  auto* box = new cStaticBox(this, wxID_ANY, "Selected Leaf-Clip:");
  box->SetName("groupBox");
  boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
  boxSizer->Add(new cLeafclipCombobox(this));
  monitoringRow = MakeLeafclipRowPanel(this, kMonitoringRows);
  vellRow = MakeLeafclipRowPanel(this, kVellRows);
  boxSizer->Add(10, 10);
  boxSizer->Add(monitoringRow, 0, wxEXPAND);
  boxSizer->Add(vellRow, 0, wxEXPAND);
  SetSizer(boxSizer);
  boxSizer->Hide(monitoringRow);
  boxSizer->Hide(vellRow);
  // Subscribed only after the rows exist and are hidden, because the handler uses the sizer and
  // both rows, and hiding them later would undo what it showed.
  Subscribe({ch_Setting}, cc_None, true);
  Layout();
  Fit();
}

void cLeafclipProfilePanel::OnVariableCommand(cVarCommand* command) {
  if (command->name != "LEAFCLIP" || command->device != -1) return;
  command->handled = true;
  // Each row is set on its own: 0 shows the first, 1 the second, and a value such as 2 hides both.
  boxSizer->Show(monitoringRow, command->value == 0);
  boxSizer->Show(vellRow, command->value == 1);
  Layout();
  Fit();
  // The panel has changed its size, so its direct parent must arrange and fit itself again;
  // windows further up are not touched.
  if (wxWindow* parent = GetParent()) {
    parent->Layout();
    parent->Fit();
  }
}

// Sub-channels count from 0 in the setting and in the label alike: a channelCount of 4 gives
// "Channel 0" to "Channel 3" for the values 0 to 3.
cActiveSubchannelSelector::cActiveSubchannelSelector(wxWindow* parent, int channelCount)
    : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, kPanelStyle, "panel") {
  auto* box = new cStaticBox(this, wxID_ANY, "Active Channel");
  auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
  auto* grid = new wxFlexGridSizer(channelCount, 2, 2, 5);
  for (int i = 0; i < channelCount; ++i) {
    grid->Add(new cValueChoiceCheckbox(this, "CHANNEL", i, ch_Setting), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new cStaticText(this, wxID_ANY, "Channel " + Number(i)), 0, wxALIGN_CENTER_VERTICAL);
  }
  boxSizer->Add(grid, 0, wxALL, 5);
  SetSizer(boxSizer);
}

/*
 * Assembles three settings pages from shared parts. Each constructor passes its table of panel
 * makers to cDeviceSettingsPage, builds a header, adds the scroll area and subscribes last; two of
 * them also add an identity strip at the bottom. The tables are indexed by device category, and
 * CreateDevicePanel calls the matching entry the first time a category needs a panel. From then on
 * the base class chooses the panel to show as channel commands arrive.
 */
#include "settings/settingspages.h"

#include <wx/statline.h>

#include "core/channels.h"
#include "core/guitexts.h"
#include "core/varcommand.h"
#include "devices/devices.h"
#include "settings/devicepanels.h"
#include "settings/pageicons.h"
#include "settings/panelparts.h"
#include "settings/systempanels.h"
#include "settings/tovsettingspanel.h"
#include "ui/buttons.h"
#include "ui/commandtext.h"
#include "ui/selectors.h"
#include "ui/viewfield.h"
#include "ui/widgets/pagescroll.h"
#include "ui/widgets/statictext.h"

namespace {

constexpr int kPageCommentLength = 20;
constexpr int kIdentityWidth = 20;

// A text id without a text gives an empty label instead of a null dereference.
wxString PageGuiText(int id) {
  const wxString* text = GetGuiText(id);
  return text ? *text : wxString();
}

// Gives every panel class a plain function of the same signature, so that the tables can hold them
// side by side. The new panel belongs to its parent window.
template <class Panel>
cSettingsAdmin* Make(wxWindow* parent) {
  return new Panel(parent);
}

// clang-format off
const cDevicePanelTable kSettingsPanels = {
    Make<cTovSettingsPanel>, Make<cPexSettingsPanel>, Make<cSarnDASettingsPanel>, Make<cEmptySettingsPanel>,
    Make<cDovSettingsPanel>, Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>};
// The position is the category: 0 to 2 have system panels, 3 to 6 share the empty one. No entry
// may be left null, because CreateDevicePanel calls it unchecked.
const cDevicePanelTable kSystemPanels = {
    Make<cTovSystemSettingsPanel>, Make<cPexSystemSettingsPanel>, Make<cSarnDASystemSettingsPanel>,
    Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>};
// Only category 0 has a panel with content on this page.
const cDevicePanelTable kAlgaePanels = {
    Make<cSorvTovSettingsPanel>, Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>,
    Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>, Make<cEmptySettingsPanel>};
// clang-format on

// The reset button and the three file buttons, which nothing acts on and so never show.
struct cHeaderButtons {
  const char* reset;
  wxString resetLabel;
  // The struct is filled by position with the caption before the message, whereas SetConfirmation
  // takes the message first. Swapping the two in an initialiser would still compile.
  wxString caption;
  wxString message;
  const char* resetTooltip;  // none when null
  const char* commands[3];   // load, save, print
  const char* tooltips[3];
};

// Adds the reset button, which asks for confirmation with the given message, and then the three
// icon buttons. The arrays are read in step: index 0 is load, 1 save and 2 print.
void AddHeaderButtons(wxWindow* page, wxSizer* row, const cHeaderButtons& b) {
  auto* reset = new cCommandButton(b.reset, page, b.resetLabel, ch_SettingsAdmin);
  reset->SetConfirmation(b.message, b.caption);
  if (b.resetTooltip) reset->SetToolTip(b.resetTooltip);
  row->Add(reset);
  const wxBitmap icons[3] = {OpenFileIcon(), SaveFileIcon(), PrintIcon()};
  const int gaps[3] = {2, 2, 7};
  for (int i = 0; i < 3; ++i) {
    row->Add(gaps[i], 1);
    auto* button = new cCommandBitmapButton(b.commands[i], ch_SettingsAdmin, page, icons[i]);
    button->SetToolTip(b.tooltips[i]);
    // A hidden window takes no room in a sizer, but the spacers do: 2 + 2 + 7 and the final 10
    // leave 21 pixels between the reset button and what follows.
    button->Hide();
    row->Add(button);
  }
  row->Add(10, 1);
}

}  // namespace

cDeviceSettingsPage::cDeviceSettingsPage(wxWindow* parent, const cDevicePanelTable& table)
    : cSettingPanelAdmin(parent), table(table) {
  // Created first, since AddDevicePanel puts new panels into it and AddScrollArea later hands it
  // to the scroll area.
  panelSizer = new wxBoxSizer(wxVERTICAL);
}

// The check on Panel keeps a category from getting a second panel, which would replace the first
// in the array while both stayed in the sizer.
bool cDeviceSettingsPage::CreateDevicePanel(int category) {
  if (category < 0 || category >= kNoCategory || Panel(category)) return false;
  AddDevicePanel(category, table[size_t(category)](panelContainer));
  return true;
}

void cDeviceSettingsPage::FitDevicePanels() {
  // Null until AddScrollArea has run; afterwards a changed panel also changes the scroll range.
  if (scrollArea) scrollArea->FitInside();
}

// Only withSerial creates serialLabel, which ShowSerialNumber uses without a check. A page that
// passes false must therefore keep serial numbers away from that method; the system page does not
// subscribe to ch_OtherVars.
void cDeviceSettingsPage::AddDeviceHeader(wxSizer* row, const wxString& commentLabel, bool withSerial) {
  row->Add(new cCurrentChannelSelector(this), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  const wxString port = cDevices::Instance ? cDevices::Instance->CurrentDevicePortName() : wxString();
  // This is the base class's pointer, through which OnCurrentChannel renews the port text at each
  // channel change.
  portLabel = new cStaticText(this, wxID_ANY, " at " + port);
  row->Add(portLabel, 0, wxALIGN_CENTER_VERTICAL);
  if (withSerial) {
    row->Add(new cStaticText(this, wxID_ANY, " - Ser.-Nr: "), 0, wxALIGN_CENTER_VERTICAL);
    serialLabel = new cStaticText(this, wxID_ANY, "");
    row->Add(serialLabel, 0, wxALIGN_CENTER_VERTICAL);
  }
  row->Add(new cStaticText(this, wxID_ANY, commentLabel), 0, wxALIGN_CENTER_VERTICAL);
  row->Add(new cCommandTextCtrl("DeviceComment", this, wxDefaultPosition, wxDefaultSize, kPageCommentLength, ch_OtherVars,
                                -1),
           0, wxALIGN_CENTER_VERTICAL);
}

// Expects panelSizer to exist and may run only once per page, as the sizer then goes to the scroll
// area.
void cDeviceSettingsPage::AddScrollArea(wxSizer* main) {
  scrollArea = new cPageScrollArea(this);
  // Must come before the loop: CreateDevicePanel uses panelContainer as the parent, and the panels
  // would otherwise become children of the page and lie outside the scrolled content.
  panelContainer = scrollArea->Content();
  // Covers the categories whose group state is already set when the page is built. Later ones get
  // their panel through commands.
  for (int category = 0; category < kNoCategory; ++category)
    if (cDevices::Instance && cDevices::Instance->GroupState(category) != 0) CreateDevicePanel(category);
  scrollArea->SetContentSizer(panelSizer);
  main->Add(scrollArea, 1, wxEXPAND);
}

// Fills a grid of three columns, first a row of captions and then a row of values. The ids 14, 15
// and 13 must stay in the order of the three variable names below, or a caption would stand over
// the wrong value.
wxWindow* cDeviceSettingsPage::MakeIdentityPanel() {
  auto* identity =
      new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, settingsparts::kPanelStyle, "panel");
  auto* grid = new wxFlexGridSizer(3, 0, 0);
  for (int text : {14, 15, 13}) grid->Add(new cStaticText(identity, wxID_ANY, PageGuiText(text)));
  for (const char* name : {"DeviceModelDescr", "DeviceModelNr", "DeviceSerialNr"})
    grid->Add(new cValueViewField(name, ch_OtherVars, identity, wxDefaultPosition, wxSize(kIdentityWidth, 0)));
  identity->SetSizer(grid);
  return identity;
}

void cDeviceSettingsPage::ShowSerialNumber(cVarCommand* command) {
  // Devices post their number under their own id and once more as the current device: only that shows.
  if (command->name != "DeviceSerialNr" || command->device != -1) return;
  command->handled = true;
  serialLabel->SetLabel(command->text);
  // The comment label and field follow the number in the header and move with its width.
  Layout();
  Refresh();
}

// The page with every part: reset button, serial number, identity strip and, if asked for, the
// button that leads to the system settings. That button only sends "ShowSystemSettings" on
// ch_SettingsAdmin; the page opens nothing itself.
cSettingsPanel::cSettingsPanel(wxWindow* parent, bool withSystemButton)
    : cDeviceSettingsPage(parent, kSettingsPanels) {
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* header = new wxBoxSizer(wxHORIZONTAL);
  AddHeaderButtons(this, header,
                   {"ResetSettings", PageGuiText(16), PageGuiText(64), PageGuiText(65), nullptr,
                    {"LoadSettings", "SaveSettings", "PrintSettings"},
                    {"Load Settings", "Save Settings", "Print Settings"}});
  AddDeviceHeader(header, " with Comment ", true);
  main->Add(header, 0, wxALL, 5);
  AddScrollArea(main);
  main->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
            wxEXPAND);
  auto* bottom = new wxBoxSizer(wxHORIZONTAL);
  bottom->Add(MakeIdentityPanel());
  if (withSystemButton) {
    // Pushes the button to the right edge while the identity strip stays at the left.
    bottom->AddStretchSpacer();
    bottom->Add(new cCommandButton("ShowSystemSettings", this, "System Settings", ch_SettingsAdmin), 0,
                wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, 5);
  }
  main->Add(bottom, 0, wxEXPAND);
  // Last of the steps that matter to the handlers, which need the labels, the panel sizer and the
  // scroll area.
  Subscribe({ch_DevGroup, ch_ChannelList, ch_CCProcess, ch_OtherVars, ch_Unknown}, cc_None, true);
  SetSizer(main);
}

// Differs from the settings page in its table, its command names and its fixed English texts, and
// it has a tooltip on the reset button. The header carries no serial number, but the identity
// strip still shows it through its own field.
cSystemSettingsPanel::cSystemSettingsPanel(wxWindow* parent) : cDeviceSettingsPage(parent, kSystemPanels) {
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* header = new wxBoxSizer(wxHORIZONTAL);
  AddHeaderButtons(this, header,
                   {"ResetSettingsSystem", "Reset", "Reset complete System",
                    "Do you really want to load the default system settings?\nThis is only recommended for advanced "
                    "users!",
                    "Reset System Settings",
                    {"LoadSettingsSystem", "SaveSettingsSystem", "PrintSystemSettings"},
                    {"Load System Settings", "Save System Settings", "Print System Settings"}});
  AddDeviceHeader(header, " - Comment ", false);
  main->Add(header, 0, wxALL, 5);
  AddScrollArea(main);
  main->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
            wxEXPAND);
  main->Add(MakeIdentityPanel());
  Subscribe({ch_DevGroup, ch_ChannelList, ch_CCProcess}, cc_None, true);
  SetSizer(main);
}

// The smallest page: header and scroll area, without reset button or identity strip. It shows the
// serial number in the header and so also subscribes to ch_OtherVars.
cAlgaeSettingsPanel::cAlgaeSettingsPanel(wxWindow* parent) : cDeviceSettingsPage(parent, kAlgaePanels) {
  auto* main = new wxBoxSizer(wxVERTICAL);
  auto* header = new wxBoxSizer(wxHORIZONTAL);
  AddDeviceHeader(header, " with Comment ", true);
  main->Add(header, 0, wxALL, 5);
  AddScrollArea(main);
  Subscribe({ch_DevGroup, ch_ChannelList, ch_CCProcess, ch_OtherVars}, cc_None, true);
  SetSizer(main);
}

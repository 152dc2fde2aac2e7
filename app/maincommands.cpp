// What the main window does with the commands of the bus, the plug-in manager's reports and the page
// switches that a recorded macro repeats.
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tokenzr.h>

#include <span>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/mainpages.h"
#include "core/macrorecording.h"
#include "core/tools/decimaltext.h"
#include "core/tools/texttools.h"
#include "devices/devices.h"
#include "engine/interactiondialogs.h"
#include "ui/notebook.h"
#include "ui/onlinepanels.h"
#include "ui/programnotebook.h"
#include "ui/satnotebook.h"
#include "ui/statuspanel.h"

namespace {

// With prefix, the rest of the text after the match becomes the action's argument; with exact, the
// argument stays empty.
enum class eMatch { prefix, exact };
constexpr int kAnyChannel = -1;

// A plain command's row: how its text is matched, the channel it must come on, and what it does; the action
// answers whether the command is marked handled.
struct cPlainCommand {
  eMatch match;
  const char* text;
  int channel;
  // A plain function pointer, so the lambdas cannot capture anything and get the frame passed in.
  // argument is what follows a matched prefix, text the whole command.
  bool (*action)(cMainFrame& frame, const wxString& argument, const wxString& text);
};

int ParseGroup(const wxString& text) { return ParseIntOrNone(text, true); }

constexpr int kOutdatedFirmwareType = 26;
constexpr int kOutdatedFirmwareVersion = 172;
constexpr int kFirmwareExitStatus = 3;
const int kSpectrumTypes[] = {26, 27, 31};
constexpr int kAlgaeAnalysisType = 37;
constexpr int kReportMarkType = 26;
// The type lists overlap: a real device of type 26 opens the spectrum page, posts the report mark
// and, unless it has algae settings, opens the control page as well.
const int kControlPageTypes[] = {3, 4, 26, 27, 28, 29, 31, 36, 37, 39};
constexpr int kSarnBusBorder = 5;

bool IsOneOf(int value, std::span<const int> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

const char* const kOutdatedFirmwareText =
    "The  VELL-TOV-II firmware in your device has a critical bug in the memory handling code. Please update the "
    "device firmware using the TOV Firmware Update Tool, which is installed together with the Quorvantel-3 Setup. "
    "If you have difficulties downloading your data from the device or data is missing, please contact the Kestrum "
    "support, who can help you restore data.";

}  // namespace

// The rows are tested in this order; the first that matches acts and ends the handling.
struct cMainFrame::cPlainCommandTable {
  // The struct is nested in cMainFrame, which gives the lambdas access to the frame's non-public
  // members.
  static std::span<const cPlainCommand> Rows() {
    // clang-format off
    static const cPlainCommand rows[] = {
        {eMatch::prefix, "Card ",              kAnyChannel, [](cMainFrame& f, const wxString& a, const wxString&) {
           return f.notebook->SelectPage(a); }},
        {eMatch::prefix, "Report.StressTest",  kAnyChannel, [](cMainFrame& f, const wxString&, const wxString& t) {
           // Passes the whole text, because OnStressTest splits it itself and skips the first
           // word.
           f.OnStressTest(t); return false; }},
        {eMatch::prefix, "RecordFile ",        kAnyChannel, [](cMainFrame& f, const wxString&, const wxString& t) {
           // The menu item is looked up first because it may not be in the menu, and
           // wxMenuBar::Check needs an existing one.
           if (f.appData.OnRecordFileCommand(&f, t) && f.menus.bar->FindItem(mi_RecordFile))
             f.menus.bar->Check(mi_RecordFile, true);
           return false; }},
        {eMatch::exact,  "MainWin.Hide",       kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           f.ShowMainWindow(false); return false; }},
        {eMatch::exact,  "MainWin.Show",       kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           f.ShowMainWindow(true); return false; }},
        {eMatch::exact,  "MainWin.Freeze",     kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           f.Freeze(); return false; }},
        {eMatch::exact,  "MainWin.Thaw",       kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           // wxWidgets counts freezes and expects a Thaw only after a Freeze, so a surplus command
           // is ignored here. Two "MainWin.Freeze" commands need two "MainWin.Thaw" commands.
           if (f.IsFrozen()) f.Thaw();
           return false; }},
        {eMatch::exact,  "MainWin.ForceClose", kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           // Destroy sends no close event, so the questions that a normal close asks are not put
           // to the user.
           f.TearDown(); f.Destroy(); return false; }},
        {eMatch::prefix, "NewGroup ",          kAnyChannel, [](cMainFrame& f, const wxString& a, const wxString&) {
           // The blank at the end of the prefix keeps this row from catching "NewGroupVirt 1",
           // which belongs to the next row.
           return f.OnNewGroup(a); }},
        {eMatch::prefix, "NewGroupVirt ",      kAnyChannel, [](cMainFrame& f, const wxString& a, const wxString&) {
           return f.OnNewVirtualGroup(a); }},
        {eMatch::prefix, "GroupRemoved ",      kAnyChannel, [](cMainFrame& f, const wxString& a, const wxString&) {
           if (ParseGroup(a) == kFluorometerGroup) {
             // These are the same three slots that ShowGroupPages opens; keep the two lists alike.
             for (int slot : {ns_LightCurve, ns_InductionCurve, ns_SatChart}) f.notebook->ShowPage(slot, false);
           }
           return false; }},
        {eMatch::exact,  "StatusVarListRebuilt", kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           if (f.statusPanel->UpdateVisibleItems()) f.contentSizer->Layout();
           return true; }},
        {eMatch::prefix, "Mode=",              kAnyChannel, [](cMainFrame& f, const wxString& a, const wxString&) {
           f.OnMode(a); return false; }},
        {eMatch::exact,  "CloseUploadFrame",   kAnyChannel, [](cMainFrame&, const wxString&, const wxString&) {
           return false; }},
        {eMatch::exact,  "StopInternetTransfer", kAnyChannel, [](cMainFrame&, const wxString&, const wxString&) {
           return false; }},
        {eMatch::exact,  "ShowSystemSettings", kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           f.ShowSystemSettings(); return true; }},
        {eMatch::exact,  "ShowAlgaeAnalysisSettings", kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           f.ShowAlgaeAnalysisSettings(); return true; }},
        {eMatch::exact,  "PorometerAdded",     kAnyChannel, [](cMainFrame& f, const wxString&, const wxString&) {
           f.ShowPorometerPanel(); return true; }},
        {eMatch::prefix, "ProgramNameAffix=",  ch_Unknown,  [](cMainFrame& f, const wxString& a, const wxString&) {
           // Bound to one channel: the same text on another channel passes this row by and is
           // tested against the rest.
           f.SetProgramTitle(a); return false; }},
        {eMatch::exact,  "DataCleared",        ch_Unknown,  [](cMainFrame& f, const wxString&, const wxString&) {
           f.SetProgramTitle(wxString()); return false; }},
        {eMatch::exact,  "HideMemoryPanel",    ch_DevGroup, [](cMainFrame& f, const wxString&, const wxString&) {
           // SlotPage is null as long as the slot has no page, and then there is nothing to hide.
           if (f.notebook->SlotPage(ns_Memory)) f.notebook->ShowPage(ns_Memory, false);
           return true; }},
    };
    // clang-format on
    return rows;
  }
};

// Takes the first row whose channel and text both fit. The action's answer can only set handled; a
// mark that is already there is not cleared.
void cMainFrame::OnPlainCommand(cCommand* command) {
  for (const cPlainCommand& row : cPlainCommandTable::Rows()) {
    if (row.channel != kAnyChannel && command->channel != row.channel) continue;
    wxString argument;
    const bool matches =
        row.match == eMatch::exact ? command->text == row.text : command->text.StartsWith(row.text, &argument);
    if (!matches) continue;
    if (row.action(*this, argument, command->text)) command->handled = true;
    // Ends the search even when the action answered false, so a row placed above another with a
    // shorter or equal prefix decides alone.
    return;
  }
}

void cMainFrame::SetProgramTitle(const wxString& affix) {
  // The affix "run1" gives the normal title followed by " - run1"; an empty affix restores the
  // normal title.
  SetTitle(affix.empty() ? MainWindowTitle() : MainWindowTitle() + " - " + affix);
}

void cMainFrame::OnStressTest(const wxString& text) {
  // wxTOKEN_STRTOK treats several blanks in a row as one separator, so no empty pieces shift the
  // numbers.
  const wxArrayString pieces = wxStringTokenize(text, " ", wxTOKEN_STRTOK);
  // A number that is missing counts as 0.
  int values[4] = {0, 0, 0, 0};
  // pieces[0] is the command word itself. "Report.StressTest 3 1" gives 3, 1, 0, 0, which reaches
  // the report page as 3, true, false, false; numbers after the fourth are ignored.
  for (size_t i = 0; i < 4 && i + 1 < pieces.size(); ++i) values[i] = ParseIntOrNone(pieces[i + 1], true);
  wxWindow* report = notebook->SlotPage(ns_Report);
  if (report) pages->HandleReportKey(report, values[0], values[1] != 0, values[2] != 0, values[3] != 0);
}

bool cMainFrame::OnNewGroup(const wxString& argument) {
  // Happens for any group, before its number is looked at, and only while the settings slot is
  // still empty.
  if (!notebook->SlotPage(ns_Settings)) OpenPage(ns_Settings);
  // Only the first word is the group number; BeforeFirst gives the whole argument when it has no
  // blank.
  if (ParseGroup(argument.BeforeFirst(' ')) != kFluorometerGroup) return true;
  ShowGroupPages(true);
  return true;
}

bool cMainFrame::OnNewVirtualGroup(const wxString& argument) {
  if (ParseGroup(argument) == kFluorometerGroup) ShowGroupPages(false);
  return true;
}

// real decides whether the program page and the saturation pulse page are shown; the three curve
// pages are opened in either case.
void cMainFrame::ShowGroupPages(bool real) {
  programNotebook->ShowProgramPage(real);
  satNotebook->ShowSatPulsePage(real);
  for (int slot : {ns_LightCurve, ns_InductionCurve, ns_SatChart}) OpenPage(slot);
}

void cMainFrame::OnMode(const wxString& mode) {
  if (mode == "Offline") {
    // Check changes only the tick and sends no menu event, so the panels are hidden by the
    // separate calls below.
    menus.view->Check(mi_ResultsPanel, false);
    menus.view->Check(mi_StatusPanel, false);
    ShowResultsPanel(false);
    ShowStatusPanel(false);
  } else if (mode == "MultiChannel") {
    OpenSarnBusPage();
  } else if (mode == "SingleChannel") {
    AppendRecordFileItem(*menus.accessories);
  }
}

void cMainFrame::OpenSarnBusPage() {
  // The page is built once; later calls only show it again.
  if (notebook->SlotPage(ns_SarnBus)) {
    notebook->ShowPage(ns_SarnBus, true);
    return;
  }
  // The notebook as parent owns the panel, and the panel takes over its sizer in SetSizer, so
  // nothing has to be deleted here.
  auto* panel = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER,
                            "panel");
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  auto* box = new wxStaticBoxSizer(new wxStaticBox(panel, wxID_ANY, "TOV Devices"), wxVERTICAL);
  box->Add(new cMultiValuesPanel(panel), 1, wxEXPAND);
  sizer->Add(box, 1, wxEXPAND | wxTOP | wxBOTTOM, kSarnBusBorder);
  sizer->Add(new wxBoxSizer(wxHORIZONTAL), 0);
  panel->SetSizer(sizer);
  notebook->SetPage(ns_SarnBus, panel, MainPageTitle(ns_SarnBus), true);
}

void cMainFrame::OnDeviceCommand(cDeviceCommand* command) {
  if (command->action != "AddChannel" && command->action != "DevirtualizeChannel") return;
  const int type = command->GetDeviceType();
  // Tested before any page is opened, so a device with this firmware leaves the window as it was.
  if (type == kOutdatedFirmwareType && command->GetFirmwareVersion() == kOutdatedFirmwareVersion) {
    wxMessageBox(kOutdatedFirmwareText, "Device Firmware Outdated", wxOK | wxCENTRE, this);
    EndForOutdatedFirmware();
    // Needed in case endProcess comes back: the pages below must not open for this device.
    return;
  }
  // The spectrum and algae pages stand above the IsVirtual test because virtual devices get them
  // too; what follows it is for real devices.
  if (IsOneOf(type, kSpectrumTypes)) OpenPage(ns_Spectrum, command);
  if (type == kAlgaeAnalysisType) {
    satNotebook->ShowSecondGraph();
    OpenPage(ns_AlgaeAnalysis, command);
  }
  if (command->IsVirtual()) return;
  if (command->HasMemory()) OpenPage(ns_Memory, command);
  if (type == kReportMarkType) PostCommand(std::make_unique<cCommand>(ch_Unknown, "ReportShowMark"));
  if (command->HasAlgaeSettings()) {
    AddPanelMenuItems(*menus.view, false, false);
    RegisterHiddenPage(ns_Control, command);
    RegisterHiddenPage(ns_Sensors, command);
    // Control and sensor pages were only registered as hidden; going on would open them through
    // the two lines below.
    return;
  }
  if (IsOneOf(type, kControlPageTypes)) OpenPage(ns_Control, command);
  if (command->HasSensors()) OpenPage(ns_Sensors, command);
}

// The box has told the user; what was measured must not go with the process: the pending lines are written,
// the autosave file stays for the next start's offer, and the end is no success.
void cMainFrame::EndForOutdatedFirmware() {
  cWinData& data = appData.Data();
  // Must come before StopRecordFile, so that the pending lines are written while the record file
  // is still running. FinishDataFiles keeps the same order.
  data.AppendToFiles();
  data.StopRecordFile();
  endProcess(kFirmwareExitStatus);
}

// The level picks the reaction: one raises the warnings page and leaves the command unhandled, one
// shows a box and marks it handled. Any other level does nothing here.
void cMainFrame::OnWarningCommand(cWarningCommand* command) {
  if (command->category != "AddWarning") return;
  if (command->level == kWarningRaisesPage) {
    ShowWarningsPage(true);
  } else if (command->level == kWarningShowsBox) {
    command->handled = true;
    wxMessageBox(BoundOutsideText(command->text, kShownMessageLimit), "Error", wxOK, this);
  }
}

void cMainFrame::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  command->handled = true;
  // A device number of 0 or less leaves the shown kind as it is, though the command still counts
  // as handled.
  if (command->device > 0) programNotebook->SetDeviceKind(devices.DeviceCategoryOf(command->device));
}

void cMainFrame::ShowSystemSettings() {
  // The question is asked until the user once agrees; after Cancel the flag stays false and the
  // next call asks again.
  if (!systemSettingsConfirmed) {
    const int answer = wxMessageBox(
        "You are about to change to the\nsystem settings. This is only recommended\nfor advanced users!",
        "System Settings", wxOK | wxCANCEL | wxICON_EXCLAMATION, this);
    if (answer != wxOK) return;
  }
  // Frozen until the page is open and selected, so the user sees one change. A return added in
  // between would have to call Thaw as well.
  Freeze();
  OpenPage(ns_SystemSettings);
  SelectNextPage();
  systemSettingsConfirmed = true;
  Thaw();
}

void cMainFrame::OnNotebookPageChanged(wxBookCtrlEvent& event) {
  // Comes before the early returns, so the event reaches the other handlers whether or not a macro
  // is being recorded.
  event.Skip();
  if (!MacroRecordingActive) return;
  const int selected = notebook->GetSelection();
  // GetPageText needs a valid page index, which is missing when nothing is selected.
  if (selected == wxNOT_FOUND) return;
  // Quoted so that a title with blanks stays one argument: the page "Light Curve" is recorded as
  // card "Light Curve".
  PostCommand(std::make_unique<cStringCommand>(ch_RecordMacro, "card \"" + notebook->GetPageText(selected) + "\""));
}

void cMainFrame::BuildPluginMenu() {
  // Without a plug-in manager the flag stays false, so a later call can still build the menu. It
  // is set before loading, so a call made meanwhile does not build it twice.
  if (pluginMenuBuilt || !plugins) return;
  pluginMenuBuilt = true;
  plugins->LoadPlugins();
  int nextId = mi_FirstPlugin;
  for (size_t i = 0; i < plugins->PluginCount(); ++i) {
    if (plugins->IsInvisible(i)) continue;
    // Ids count only the visible plug-ins: if the second of three is invisible, the third gets
    // mi_FirstPlugin + 1. An id therefore does not give the index, and SetMenuId has to store the
    // pairing.
    const int id = nextId++;
    menus.plugins->AppendCheckItem(id, plugins->PluginName(i), wxString())->Check(plugins->IsRunning(i));
    plugins->SetMenuId(i, id);
    Bind(wxEVT_MENU, &cMainFrame::OnPluginMenu, this, id);
  }
}

void cMainFrame::OnPluginMenu(wxCommandEvent& event) {
  if (!plugins) return;
  // wxWidgets has already toggled the item when the event arrives, so this is the state the user
  // wants, not the one before the click.
  if (event.IsChecked()) {
    plugins->RunByMenuId(event.GetId());
  } else {
    plugins->StopByMenuId(event.GetId());
  }
}

void cMainFrame::OnPluginInteraction(cBatchInteraction& interaction) { ShowBatchInteraction(this, interaction); }

void cMainFrame::OnPluginHalted(int menuId) {
  // 0 means that there is no menu entry to update; BuildPluginMenu gives none to an invisible
  // plug-in.
  if (menuId == 0) return;
  wxMenuItem* item = menus.plugins->FindItem(menuId);
  // Check sends no menu event, so taking the tick away does not lead back into OnPluginMenu and a
  // second stop.
  if (item && item->IsChecked()) item->Check(false);
}

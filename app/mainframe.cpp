/*
 * Builds the main window and carries out the view changes that its menus ask for. The constructor
 * makes the menus, then the child windows, and gives the frame its sizer near the end; the two
 * sizing methods return at once until that sizer is set, so pages can be opened during building.
 * Pages live in notebook slots, mostly made on demand by a page factory, and each new one has the
 * least window size measured again. Functions attached from outside are tested for being set
 * before they are called. Autosave recovery has to be offered before autosaving starts, because
 * the new file takes the same path.
 */
#include "app/mainframe.h"

#include <wx/display.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/statbox.h>

#include "app/appdata.h"
#include "app/appdatafolder.h"
#include "app/mainpages.h"
#include "app/searchframe.h"
#include "app/shellprompts.h"
#include "app/windowgeometry.h"
#include "comm/startupoptions.h"
#include "core/guitexts.h"
#include "core/macrorecording.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "data/winprogress.h"
#include "devices/devices.h"
#include "ui/basicpanel.h"
#include "ui/notebook.h"
#include "ui/onlinepanels.h"
#include "ui/widgets/shownstate.h"
#include "ui/porometerpanel.h"
#include "ui/programnotebook.h"
#include "ui/progressdialog.h"
#include "ui/resultpanel.h"
#include "ui/satnotebook.h"
#include "ui/statusbar.h"
#include "ui/widgets/fitsize.h"
#include "ui/widgets/pagescroll.h"
#include "ui/statuspanel.h"
#include "ui/warningspage.h"

namespace {

constexpr int kBorder = 5;
const wxSize kMinFrameSize(kMinFrameWidth, kMinFrameHeight);
const wxSize kOnlineMinSize(70, 100);
constexpr int kStatusTitleText = 79;
constexpr int kOnlineTitleText = 103;
// The state of a device group that holds a real device.
constexpr int kRealGroup = 2;

// Kind A: the content panel, the status card and the pages the window builds; kind B: the raised columns.
wxPanel* MakePlainPanel(wxWindow* parent) {
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
}
wxPanel* MakeRaisedPanel(wxWindow* parent, const wxSize& size = wxDefaultSize) {
  return new wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxRAISED_BORDER, "panel");
}
wxNotebook* MakeSmallNotebook(wxWindow* parent) {
  return new wxNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");
}

}  // namespace

bool DevicesOffline(const cDevices& devices) {
  constexpr int offlineMode = 1;
  return devices.Mode() == offlineMode;
}

wxString MainWindowTitle() { return wxString("Quorvantel-") + kSoftwareVersion; }

// Members are initialised in the order the class declares them, so ownPages is ready when pages
// takes its pointer; swapping the two declarations would read an unset one. When parts.pages is
// given, ownPages stays null and the caller's factory has to outlive its use here.
cMainFrame::cMainFrame(cAppData& appData, cDevices& devices, cShellPrompts& prompts, cMainFrameParts parts)
    : wxFrame(nullptr, wxID_ANY, MainWindowTitle(), wxPoint(10, 10), wxSize(800, 600), wxDEFAULT_FRAME_STYLE,
              "MainFrame"),
      appData(appData),
      devices(devices),
      prompts(prompts),
      ownPages(parts.pages ? nullptr : std::make_unique<cProgramPageFactory>(&appData.Data())),
      pages(parts.pages ? parts.pages : ownPages.get()),
      endProcess(parts.endProcess ? std::move(parts.endProcess) : [](int status) { EndProcessNow(status); }),
      makePlugins(std::move(parts.makePlugins)),
      autosavePath(AppDataFolder() + wxFileName::GetPathSeparator() + "tovautosave.tov") {
  // The maker receives a window that has no children yet. Notebook(), ResultsColumn() and the
  // similar accessors would dereference null at this point, so it may keep the reference but not
  // call them.
  if (parts.makeHttpServer) httpServer = parts.makeHttpServer(*this);
  PostCommand(std::make_unique<cStringVarCommand>("SoftwareRevision", FormatFixedPoint(kSoftwareRevision, 0, false)));
  PostCommand(std::make_unique<cStringVarCommand>("SoftwareVersion", kSoftwareVersion));
  progress = std::make_unique<cWinProgress>(
      [this](const wxString& message, bool canAbort) { return MakeProgressDialog(this, message, canAbort); });
  menus = BuildMainMenus();
  SetMenuBar(menus.bar);
  BindMenus();
  BuildWindows();
  SetMinSize(kMinFrameSize);
  HoldLeastSize(*this);
  const cWindowPlacement placement = PlaceWindowOnDisplays(ReadStoredGeometry(appData.Config(), wxString()));
  // Holds back painting while sizers, placement and panel visibility change; the Thaw() below has
  // to be reached for the window to draw again.
  Freeze();
  // Comes after BuildWindows, so no subscribed command can arrive while the notebook and panels
  // are still null.
  Subscribe({ch_DevGroup, ch_ChannelList, ch_Internet, ch_SettingsAdmin, ch_CCProcess, ch_Status, ch_Info}, cc_None,
            true);
  // Stricter than the test in BuildPages: a group state of 1 opens the chart pages there, yet
  // hides the saturation pulse page here; a state of 2 gives both.
  if (devices.GroupState(kFluorometerGroup) != kRealGroup) satNotebook->ShowSatPulsePage(false);
  content->SetSizer(contentSizer);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(content, 1, wxEXPAND);
  SetSizer(frameSizer);
  SetStatusBar(new cStatusBar(this));
  // The calls made through OpenPage during BuildPages had no effect because the frame had no
  // sizer, so the least size is measured here for the first time. The status bar is already
  // attached, which makes it count in the step from client to window size.
  KeepContentWhole();
  ApplyPlacement(*this, placement);
  growToPages = placement.growToPages;
  // The status card shows the status on a page of its own, so both panels start hidden. Checking a
  // menu item from code sends no menu event, which is why the panels are hidden by explicit calls
  // as well.
  if (StartupOptions::showStatusCard) {
    menus.view->Check(mi_ResultsPanel, false);
    menus.view->Check(mi_StatusPanel, false);
    ShowResultsPanel(false);
    ShowStatusPanel(false);
  }
  Layout();
  Thaw();
  // Unlike the server's maker, this one receives a window with all its children built.
  if (makePlugins) plugins = makePlugins(*this);
  Bind(wxEVT_CLOSE_WINDOW, &cMainFrame::OnClose, this);
  KeepShownStateAsAsked(*this);
  Bind(EVT_LEAST_SIZE_GREW, [this](wxCommandEvent&) { KeepContentWhole(); });
  // Bound after the pages are built, so selections made while building do not reach the handler.
  // The id keeps out the page changes of the small notebooks, whose events also travel up to the
  // frame.
  Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &cMainFrame::OnNotebookPageChanged, this, idMainNotebook);
}

cMainFrame::~cMainFrame() {
  // The server's provider leaves the bus while the window's own subscription still stands.
  httpServer.reset();
}

// The content panel comes first as parent of the rest, and the notebook before the pages it holds.
// contentSizer is filled here but handed to the panel by the constructor.
void cMainFrame::BuildWindows() {
  content = MakePlainPanel(this);
  BuildControlRow();
  BuildResultsColumn();
  notebook = new cMainNotebook(content, idMainNotebook);
  BuildPages();
  if (StartupOptions::showStatusCard) BuildStatusCard();

  middleSizer = new wxBoxSizer(wxHORIZONTAL);
  middleSizer->AddSpacer(kBorder);
  // Proportion 1 gives the notebook all spare width, while the results column keeps the width it
  // needs. In the same way middleSizer below takes the spare height and the control row does not.
  middleSizer->Add(notebook, 1, wxEXPAND);
  middleSizer->AddSpacer(kBorder);
  middleSizer->Add(resultsHolder, 0, wxEXPAND);
  middleSizer->AddSpacer(kBorder);
  auto* controlHolderSizer = new wxBoxSizer(wxHORIZONTAL);
  controlHolderSizer->Add(controlRow, 1, wxEXPAND);
  contentSizer = new wxBoxSizer(wxVERTICAL);
  contentSizer->AddSpacer(kBorder);
  contentSizer->Add(middleSizer, 1, wxEXPAND);
  contentSizer->AddSpacer(kBorder);
  contentSizer->Add(controlHolderSizer, 0, wxEXPAND | wxLEFT | wxRIGHT, kBorder);
  contentSizer->AddSpacer(kBorder);
}

void cMainFrame::BuildControlRow() {
  controlRow = MakeRaisedPanel(content);
  controlRowSizer = new wxBoxSizer(wxHORIZONTAL);
  wxFont bold = GetFont();
  bold.MakeBold();

  wxNotebook* statusNotebook = MakeSmallNotebook(controlRow);
  statusNotebook->SetFont(bold);
  statusPanel = new cStatusPanel(statusNotebook);
  statusNotebook->AddPage(statusPanel, *GetGuiText(kStatusTitleText), false);
  programNotebook = new cProgramNotebook(controlRow);
  satNotebook = new cSatNotebook(controlRow, StartupOptions::satChartPointLimit);
  porometerNotebook = MakeSmallNotebook(controlRow);
  porometerNotebook->SetFont(bold);
  porometerNotebook->AddPage(new cPorometerPanel(porometerNotebook), "Porometer");
  wxNotebook* onlineNotebook = MakeSmallNotebook(controlRow);
  onlineNotebook->SetFont(bold);
  onlineValues = new cOnlineValuesPanel2(onlineNotebook, false);
  onlineNotebook->AddPage(onlineValues, *GetGuiText(kOnlineTitleText));
  KeepAtLeastBestSize(*onlineNotebook, kOnlineMinSize);

  // The casts give the braced list a single element type, without which the loop does not compile.
  for (wxNotebook* book : {statusNotebook, static_cast<wxNotebook*>(programNotebook),
                           static_cast<wxNotebook*>(satNotebook), porometerNotebook, onlineNotebook}) {
    KeepTabsWhole(*book);
    controlRowSizer->Add(book, 0, wxEXPAND | wxALL, kBorder);
  }
  // Hidden but still held by the sizer, so ShowPorometerPanel can bring it up without building
  // anything.
  controlRowSizer->Show(porometerNotebook, false);
  controlRow->SetSizer(controlRowSizer);
}

void cMainFrame::BuildResultsColumn() {
  // No size of its own: the column takes the width of the result rows it holds.
  resultsHolder = MakeRaisedPanel(content);
  auto* resultsSizer = new wxBoxSizer(wxVERTICAL);
  resultsSizer->Add(new cResultValuesPanel(resultsHolder, true), 0, wxALL, kBorder);
  resultsHolder->SetSizer(resultsSizer);
}

void cMainFrame::BuildPages() {
  OpenPage(ns_Chart);
  if (devices.GroupState(kFluorometerGroup) != 0) {
    for (int slot : {ns_InductionCurve, ns_LightCurve, ns_SatChart}) OpenPage(slot);
  }
  OpenPage(ns_Report);
  OpenPage(ns_Batch);
  // Made before the start message is sent, so that the message finds a panel to list it. The page
  // is built here and not by the page factory, because the window keeps a typed pointer to it.
  warningsPanel = new cCommandInfoPanel(notebook, "AddWarning");
  SendWarning(wxString("Quorvantel ") + kSoftwareVersion + " started");
  notebook->SetPage(ns_Warnings, warningsPanel, MainPageTitle(ns_Warnings), false);
}

void cMainFrame::BuildStatusCard() {
  wxPanel* card = MakePlainPanel(notebook);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  auto* column = new wxBoxSizer(wxVERTICAL);
  const auto addBox = [&](const wxString& label, const std::function<wxWindow*(wxWindow*)>& make) {
    auto* box = new wxStaticBoxSizer(wxVERTICAL, card, label);
    // The control is made as a child of the static box itself, not of the card, as wxWidgets
    // advises for windows inside such a box.
    box->Add(make(box->GetStaticBox()));
    column->Add(box, 0, wxALL | wxEXPAND, kBorder);
  };
  // A second status panel; statusPanel and StatusPanel() still mean the one in the control row.
  addBox("Status", [](wxWindow* parent) { return new cStatusPanel(parent); });
  addBox("Basic", [](wxWindow* parent) { return new cBasicPanel(parent); });
  addBox("Program", [](wxWindow* parent) { return new cProgramPanel(parent); });
  row->Add(column);
  card->SetSizer(row);
  notebook->SetPage(ns_StatusCard, card, MainPageTitle(ns_StatusCard), true);
}

// Handlers are bound to ids on the frame, so an item may join the menu bar later, as "Record File"
// does. Functions such as saveSettings are looked up at the click, since they are attached after
// construction.
void cMainFrame::BindMenus() {
  const auto on = [this](int id, std::function<void(wxCommandEvent&)> action) { Bind(wxEVT_MENU, action, id); };
  on(mi_LoadData, [this](wxCommandEvent&) { appData.Load(this); });
  on(mi_SaveData, [this](wxCommandEvent&) { appData.SaveAs(this); });
  on(mi_SaveSettings, [this](wxCommandEvent&) {
    if (saveSettings) saveSettings();
  });
  on(mi_ExportReport, [this](wxCommandEvent&) {
    notebook->SelectPage(MainPageTitle(ns_Report));
    PostCommand(std::make_unique<cCommand>(ch_Unknown, "ReportExport"));
  });
  on(mi_ExportChartRecord,
     [this](wxCommandEvent&) { PostCommand(std::make_unique<cCommand>(ch_Unknown, "ChartRecordExport")); });
  // Goes through OnClose like the title bar's button; false lets the close handler veto it.
  on(mi_Quit, [this](wxCommandEvent&) { Close(false); });
  on(mi_Warnings, [this](wxCommandEvent& e) { ShowWarningsPage(e.IsChecked()); });
  on(mi_BatchWindow, [this](wxCommandEvent& e) { ShowBatchPage(e.IsChecked()); });
  on(mi_ResultsPanel, [this](wxCommandEvent& e) { ShowResultsPanel(e.IsChecked()); });
  on(mi_StatusPanel, [this](wxCommandEvent& e) { ShowStatusPanel(e.IsChecked()); });
  on(mi_ControlPanel, [this](wxCommandEvent& e) { ShowControlPage(e.IsChecked()); });
  on(mi_SensorPanel, [this](wxCommandEvent& e) { ShowSensorsPage(e.IsChecked()); });
  // Both items share a handler that reads the Celsius item instead of the clicked id: choosing
  // Fahrenheit leaves Celsius unchecked and passes false. This relies on the two items excluding
  // each other.
  for (int id : {int(mi_Celsius), int(mi_Fahrenheit)}) {
    on(id, [this](wxCommandEvent&) { appData.Data().SetTemperatureUnit(menus.temperature->IsChecked(mi_Celsius)); });
  }
  on(mi_MinimizeToTray, [this](wxCommandEvent&) { ShowMainWindow(false); });
  on(mi_RecordFile, [this](wxCommandEvent& e) {
    // The click has already flipped the tick; the returned value sets it again, so the tick
    // follows the result and not the click.
    menus.bar->Check(mi_RecordFile, appData.OnRecordFileMenu(this, e.IsChecked()));
  });
}

void cMainFrame::OpenPage(int slot, cDeviceCommand* device) {
  // For a filled slot the device argument is ignored: the existing page is shown as it is.
  if (notebook->SlotPage(slot)) {
    notebook->ShowPage(slot, true);
    return;
  }
  notebook->SetPage(slot, pages->MakePage(slot, notebook, device), MainPageTitle(slot), true);
  KeepContentWhole();
  // The tabs have no windows of their own that a script could see; a run's output shows what the bus added.
  WriteTraceLine(("MainFrame: page " + MainPageTitle(slot)).utf8_string());
}

// The least size was drawn for controls smaller than GTK's: the frame is at least as large as its pages, the
// results column and the control row need to show every label whole.
void cMainFrame::KeepContentWhole() {
  if (!GetSizer()) return;
  // Starts from the fixed minimum each time, so the least size can fall again when the content
  // needs less, while the window itself is only enlarged here. Each direction counts separately:
  // with a minimum of 800 by 600 and a need of 900 by 500, the result is 900 by 600.
  wxSize least = kMinFrameSize;
  // wxWidgets caches the best size; without this a newly added page would not be measured.
  content->InvalidateBestSize();
  least.IncTo(ClientToWindowSize(content->GetBestSize()));
  if (least == GetMinSize()) return;
  SetMinSize(least);
  wxSize size = GetSize();
  size.IncTo(least);
  if (size != GetSize()) SetSize(size);
}

bool cMainFrame::Show(bool show) {
  // The pages of the devices found are there by now; the window opens at the size they need.
  if (show && growToPages) {
    // Cleared so that later shows, such as the return from the tray, keep the size the window has
    // by then.
    growToPages = false;
    GrowToWholePages();
  }
  return wxFrame::Show(show);
}

void cMainFrame::GrowToWholePages() {
  if (!GetSizer()) return;
  const int display = wxDisplay::GetFromWindow(this);
  // A window that lies on no display is measured against the first one.
  const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
  const wxPoint at = GetPosition();
  // Room runs from the window's present corner, which does not move. GetRight() is the last column
  // inside the area, hence the 1: an area from 0 with width 1920 and a window at 10 give 1919 + 1
  // - 10 = 1910.
  const wxSize room(area.GetRight() + 1 - at.x, area.GetBottom() + 1 - at.y);
  wxSize size = ClientToWindowSize(WholeContentSize(*content));
  // A page cut in one direction scrolls in it, and its scroll bar takes room from the other direction.
  if (size.y > room.y) size.x += wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
  // Tested after the width may have grown by a vertical scroll bar: 1900 plus a bar of 15 exceeds
  // a room of 1910, so the horizontal bar's height is added too.
  if (size.x > room.x) size.y += wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
  size.DecTo(room);
  // Applied after the cut to the room, so the present size wins: a window already larger than the
  // room is not shrunk.
  size.IncTo(GetSize());
  if (size != GetSize()) SetSize(size);
}

void cMainFrame::RegisterHiddenPage(int slot, cDeviceCommand* device) {
  // Leaves a filled slot alone, so a page already on show is not hidden by registering it again.
  if (notebook->SlotPage(slot)) return;
  OpenPage(slot, device);
  notebook->ShowPage(slot, false);
}

void cMainFrame::ShowSlotPage(int slot, bool show) {
  notebook->ShowPage(slot, show);
  if (show) notebook->SelectPage(MainPageTitle(slot));
}

void cMainFrame::SelectNextPage() {
  const size_t count = notebook->GetPageCount();
  if (count == 0) return;
  // Wraps from the last page to the first: with 5 pages, selection 4 gives 5 % 5 = 0. Without a
  // selection GetSelection() is -1, which also leads to page 0.
  notebook->SetSelection((size_t(notebook->GetSelection() + 1)) % count);
}

void cMainFrame::ShowResultsPanel(bool show) {
  resultsHolder->Show(show);
  // Sizers skip hidden windows, so this layout hands the column's width to the notebook or takes
  // it back.
  middleSizer->Layout();
}

void cMainFrame::ShowStatusPanel(bool show) {
  controlRow->Show(show);
  // The control row shares its height with everything above it, so the whole content is laid out,
  // not just one row.
  content->Layout();
}

void cMainFrame::ShowWarningsPage(bool show) { ShowSlotPage(ns_Warnings, show); }
void cMainFrame::ShowBatchPage(bool show) { ShowSlotPage(ns_Batch, show); }
void cMainFrame::ShowControlPage(bool show) { ShowSlotPage(ns_Control, show); }
void cMainFrame::ShowSensorsPage(bool show) { ShowSlotPage(ns_Sensors, show); }

void cMainFrame::ShowAlgaeAnalysisSettings() {
  Freeze();
  OpenPage(ns_AlgaeSettings);
  SelectNextPage();
  Thaw();
}

void cMainFrame::ShowPorometerPanel() {
  controlRowSizer->Show(porometerNotebook, true, false);
  controlRowSizer->Layout();
}

void cMainFrame::ShowMainWindow(bool show) {
  if (show) {
    // Runs on every request to show, even if the window was not in the tray, so the attached
    // function has to cope with there being no icon.
    if (takeFromTray) takeFromTray();
    if (IsIconized()) Iconize(false);
    Show();
    return;
  }
  // Without a tray the icon could never bring the window back: it goes to the task bar instead.
  if (sendToTray && sendToTray()) {
    Hide();
  } else {
    Iconize(true);
  }
}

void cMainFrame::TearDown() {
  // Plug-ins go first, while the services that onTearDown ends still stand. A second call finds no
  // plug-ins, but runs onTearDown again.
  plugins.reset();
  if (onTearDown) onTearDown();
}

void cMainFrame::OnClose(wxCloseEvent& event) {
  if (closeHandler) {
    // The event is not skipped here, so with a handler attached the window closes only if that
    // handler sees to it; otherwise Skip() passes the event to the default handling, which
    // destroys the frame.
    closeHandler(event);
    return;
  }
  event.Skip();
}

void cMainFrame::OfferAutosaveRecovery() {
  if (StartupOptions::suppressAutosavePrompt || StartupOptions::otherInstanceRunning) return;
  if (autosavePath.empty() || !wxFileName::FileExists(autosavePath)) return;
  cWinData& data = appData.Data();
  const bool offline = DevicesOffline(devices);
  // Set before the question, so it holds even when the user declines. After a successful load it
  // makes the path comparison below true, and the file is written anew.
  if (offline) data.SetAutosavePath(autosavePath);
  if (!prompts.AskLoadAutosave()) return;
  if (!data.LoadFile(autosavePath)) {
    // Kept under another name, which the error names, so that the new autosave file does not replace it.
    data.KeepUnreadAutosaveFile(autosavePath);
    // The unread file has been set aside, so the data object must not go on using its path.
    if (offline) data.SetAutosavePath(wxString());
    return;
  }
  // Loading queued the line of every record for the files; when the loaded file is itself the autosave
  // file, appending them would hold each record twice, so it is written anew from them.
  if (data.AutosavePath() == autosavePath) data.CreateAutosaveFile();
  if (onRecordsLoaded) onRecordsLoaded();
}

void cMainFrame::StartAutosave() {
  if (!StartupOptions::otherInstanceRunning) {
    appData.Data().EnableAutosave(autosavePath);
  } else {
    prompts.TellOtherInstance();
    // An empty path also makes a later OfferAutosaveRecovery return without asking.
    autosavePath.clear();
  }
  const bool recording = appData.ResumeRecording(this);
  // wxMenuBar asserts when asked to check an id it does not hold, so the item is looked up first.
  if (menus.bar->FindItem(mi_RecordFile)) menus.bar->Check(mi_RecordFile, recording);
}

bool cMainFrame::RecordFileChecked() const {
  return menus.bar->FindItem(mi_RecordFile) && menus.bar->IsChecked(mi_RecordFile);
}

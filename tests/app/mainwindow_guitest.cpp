// The main window with recording pages in its slots: what construction builds, the menu bar, the plain,
// device, warning and current-channel commands of the bus, the menus that open the data dialogs and switch
// views, the plug-in menu over a fake manager, and the page switches a recorded macro repeats.
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/weakref.h>

#include <deque>
#include <fstream>
#include <optional>

#include "app/appdata.h"
#include "app/mainframe.h"
#include "app/mainpages.h"
#include "app/shellprompts.h"
#include "comm/startupoptions.h"
#include "core/guitexts.h"
#include "core/macrorecording.h"
#include "data/onlinemeasure.h"
#include "tests/app/support/fakeplugins.h"
#include "tests/devices/support/testdevices.h"
#include "tests/support/testsupport.h"
#include "tests/ui/support/modaltest.h"
#include "ui/buttons.h"
#include "ui/notebook.h"
#include "ui/onlinepanels.h"
#include "ui/programnotebook.h"
#include "ui/satnotebook.h"
#include "ui/warningspage.h"

namespace mainwindow_guitest {

// Declines whatever start-up asks and keeps no record of it, for tests in which these questions
// play no part.
class cNoPrompts : public cShellPrompts {
 public:
  bool AskLoadAutosave() override { return false; }
  void TellOtherInstance() override {}
  cRetry AskRetrySearch(wxWindow*) override { return endProgram; }
};

// Puts a named panel in every slot it is asked for and notes the slot and the device type.
class cRecordingPages : public cMainPageFactory {
 public:
  wxWindow* MakePage(int slot, wxWindow* parent, cDeviceCommand* device) override {
    // Gives "7" for a page made without a device and "18 type 3" for one made with a device
    // command, so the tables can check the slot, the order and the device in one string.
    made.push_back(std::to_string(slot) + (device ? " type " + std::to_string(device->GetDeviceType()) : ""));
    // The panel is named after its slot's title; HandleReportKey reads that name back, which is
    // how a test sees that the key went to the report page.
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, MainPageTitle(slot));
  }
  void HandleReportKey(wxWindow* report, int keyCode, bool shift, bool control, bool alt) override {
    // The three flags are written as digits in the order shift, control, alt: key 65 with shift
    // and alt gives "Report 65 101".
    keys.push_back(report->GetName().utf8_string() + " " + std::to_string(keyCode) + " " + std::to_string(shift) +
                   std::to_string(control) + std::to_string(alt));
  }
  bool BatchPagesMayClose(wxWindow*) override { return true; }
  std::vector<std::string> made;
  std::vector<std::string> keys;
};

// A device as a device command carries it.
class cFakeDevice : public cDeviceBase {
 public:
  // Only the type has no default, so {3} is a real device of type 3 with firmware 171 and no
  // extras. The tables fill the fields by position, so a new field belongs at the end.
  struct cTraits {
    int type;
    // Type 26 goes through with 171, while OutdatedFirmwareKeepsTheDataAndFails passes 172 to
    // bring up the firmware box.
    int firmware = 171;
    bool isVirtual = false;
    bool memory = false;
    bool sensors = false;
    bool algae = false;
  };
  // Inside the body `traits` is the parameter, which hides the member of the same name; both hold
  // the same values here. The facts kept as base class fields are set here, the others are
  // answered by the overrides.
  explicit cFakeDevice(const cTraits& traits) : traits(traits) {
    deviceNumber = 1;
    modelNumber = traits.type;
    firmwareVersion = traits.firmware;
    isVirtual = traits.isVirtual;
  }
  int DeviceCategory() const override { return 0; }
  wxString ModelName() const override { return "Fake"; }
  bool HasMemory() const override { return traits.memory; }
  int MemoryKind() const override { return traits.memory ? 1 : 0; }
  bool HasAlgaeSettings() const override { return traits.algae; }
  wxString FormatDeviceRecord() const override { return wxString(); }
  bool HasSensorModules() const override { return traits.sensors; }
  cTraits traits;
};

// Lists only the pages now shown as tabs, in tab order; a page that is registered but hidden does
// not appear.
std::vector<std::string> Tabs(const wxNotebook& book) {
  std::vector<std::string> tabs;
  for (size_t i = 0; i < book.GetPageCount(); ++i) tabs.push_back(book.GetPageText(i).utf8_string());
  return tabs;
}

// A notebook with nothing selected gives an empty string, since wxNOT_FOUND must not be turned
// into a page index.
std::string Selected(const wxNotebook& book) {
  return book.GetSelection() == wxNOT_FOUND ? "" : book.GetPageText(size_t(book.GetSelection())).utf8_string();
}

// The labels of a menu's items in order, "-" for a separator, "[x]" after a checked one.
std::vector<std::string> Items(const wxMenu& menu) {
  std::vector<std::string> items;
  for (const wxMenuItem* item : menu.GetMenuItems()) {
    if (item->IsSeparator()) {
      items.push_back("-");
      continue;
    }
    // The label comes without mnemonic and accelerator and is followed by the id, as in "Load Data
    // 1042". The items that open a submenu show up with id 0 in the expected lists.
    std::string text = item->GetItemLabelText().utf8_string() + " " + std::to_string(item->GetId());
    if (item->IsCheckable() && item->IsChecked()) text += " [x]";
    items.push_back(text);
  }
  return items;
}

// The constructor builds no window. A test first prepares what construction reads, such as the
// plug-ins, the HTTP server maker or existing devices, and then calls Make. The prompts, the pages
// and the data are fixture members and have to outlive the window.
class MainWindowTest : public qvtest::DeviceFixture {
 protected:
  MainWindowTest()
      : config(new wxFileConfig("qvtest", "", qvtest::TestHome() + "/mainwindow.ini", "", wxCONFIG_USE_LOCAL_FILE)),
        appData(*collection, config.get()) {
    InitGuiTexts();
  }
  ~MainWindowTest() override {
    // The reference is empty if the window has already been deleted, as after MainWin.ForceClose.
    if (main) main->Destroy();
    // Lets the scheduled deletion happen now, while the pages, prompts and data that the window
    // was given still exist.
    Settle();
    // Both are globals and would otherwise change the windows of later tests.
    StartupOptions::showStatusCard = false;
    MacroRecordingActive = false;
  }
  static void Settle() {
    // Windows given to Destroy are deleted during idle processing, not at the call. Several rounds
    // are run so that work queued by one round is done in the next.
    for (int i = 0; i < 5; ++i) wxTheApp->ProcessIdle();
  }

  // Builds the window with fakes in place of its surroundings. It can be called repeatedly in one
  // test, as the tables do, if the window before it has been destroyed.
  void Make() {
    cMainFrameParts parts;
    parts.pages = &pages;
    // The maker fills host and listener when the window builds its plug-in manager, so both are
    // usable only after Make, and `plugins` has to be set before it.
    parts.makePlugins = qvtest::FakePluginHost::Maker(plugins, pluginLog, &host, &listener);
    // Notes the exit status and returns, so the code after it keeps running and the test can go on
    // to look at the files.
    parts.endProcess = [this](int status) { ended.push_back(status); };
    // Empty in all tests but the one for the HTTP server.
    parts.makeHttpServer = makeHttpServer;
    main = new cMainFrame(appData, *collection, prompts, parts);
    // Can be set only once the window exists. The result tells the window whether a tray took it;
    // true allows it to hide.
    main->sendToTray = [this] {
      tray.push_back("up");
      return true;
    };
    main->takeFromTray = [this] { tray.push_back("down"); };
    recorder->WatchHandled();
  }
  // Answers the command's handled mark, which the tests compare.
  bool Post(int channel, const wxString& text) { return recorder->Post(std::make_unique<cCommand>(channel, text)); }
  bool PostDevice(const cFakeDevice::cTraits& traits, const wxString& action = "AddChannel") {
    // The command carries a bare pointer to the device. A deque does not move its elements when it
    // grows at the end, so the pointers given out earlier stay good; a vector could move them.
    devicesMade.emplace_back(traits);
    return recorder->Post(std::make_unique<cDeviceCommand>(action, &devicesMade.back()));
  }
  // A click on a menu item as the window library delivers it, the item's check state changed first.
  void Click(int id) {
    // Finds items in submenus too, such as Celsius under Temperature Units.
    wxMenuItem* item = main->GetMenuBar()->FindItem(id);
    // A failed ASSERT leaves this helper only; the test that called it goes on and has the failure
    // on record.
    ASSERT_NE(item, nullptr) << "no menu item " << id;
    // A radio item is always set, a check item is turned over. For the unchecked Warnings item
    // this gives checked and an event value of 1; a second click gives 0.
    if (item->IsCheckable()) item->Check(item->GetKind() == wxITEM_RADIO || !item->IsChecked());
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetInt(item->IsCheckable() && item->IsChecked());
    event.SetEventObject(main);
    main->ProcessWindowEvent(event);
  }
  std::vector<std::string> MainTabs() const { return Tabs(main->Notebook()); }
  std::vector<std::string> Accessories() const { return Items(*main->Menus().accessories); }

  // Declared before appData, which is built with the bare pointer and must be destroyed first.
  std::unique_ptr<wxFileConfig> config;
  cAppData appData;
  cNoPrompts prompts;
  cRecordingPages pages;
  std::vector<qvtest::FakePlugin> plugins;
  // Shared with the fake host, so that the "deleted" it writes on its way out can still be read
  // when it is gone.
  qvtest::FakePluginHost::cLog pluginLog = std::make_shared<std::vector<std::string>>();
  // Null until Make has run; points into what the window's plug-in maker built, so it is of no use
  // after the window is gone.
  qvtest::FakePluginHost* host = nullptr;
  cPluginManagerEventListener* listener = nullptr;
  // The exit statuses the window asked for, in order; empty as long as it never tried to end the
  // process.
  std::vector<int> ended;
  cMainFrameServiceMaker makeHttpServer;
  std::vector<std::string> tray;
  // Keeps every device alive until the fixture ends, because the commands pass pointers only.
  std::deque<cFakeDevice> devicesMade;
  // A weak reference turns null by itself when the window is deleted, which lets a test check for
  // the deletion and spares the destructor a stale pointer.
  wxWeakRef<cMainFrame> main;
  // A table's rows each start a guard of their own, so that a long table on a busy machine is no hang.
  std::optional<qvtest::cModalGuard> guard{std::in_place};
};

// Builds one window a row and looks at everything that must be there before the first command.
// With the status card a Status tab is added and both columns, along with their menu checks, are
// off.
TEST_F(MainWindowTest, Construction) {
  struct Row {
    const char* name;
    bool fluorometerFirst;  // a real fluorometer exists before the window
    bool statusCard;
    std::vector<std::string> tabs;
    std::vector<std::string> made;
    bool satPulsePage;
    bool columnsShown;
  };
  const Row rows[] = {
      {"no group known", false, false, {"Chart", "Report", "Batch"}, {"0", "7", "13"}, false, true},
      {"/SHOWSTATUSCARD", false, true, {"Chart", "Report", "Batch", "Status"}, {"0", "7", "13"}, false, false},
      // Last, as the device stays in the collection. Its "AddChannel" comes with the replay of the bus state.
      {"a fluorometer group",
       true,
       false,
       {"Chart", "Induct. Curve", "Light Curve", "SAT-Chart", "Report", "Batch", "Control"},
       {"0", "1", "2", "3", "7", "13", "18 type 3"},
       true,
       true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    guard.emplace();
    // Has to precede Make: the row is about a device the window finds when it is built, not one
    // that is added later.
    if (r.fluorometerFirst) Create(1, 3, false);
    StartupOptions::showStatusCard = r.statusCard;
    // Cleared before Make, unlike in BusCommands, since here the pages made by construction are
    // what is tested.
    pages.made.clear();
    // Drops the posts of creating the device, so that only those of the construction are compared
    // below.
    recorder->Clear();
    Make();
    EXPECT_EQ(MainTabs(), r.tabs);
    EXPECT_EQ(pages.made, r.made);
    // A slot can hold a page that is not a tab. The Warnings panel has to exist from the start, as
    // it takes the first log line, but its tab waits for the menu or a warning.
    EXPECT_NE(main->Notebook().SlotPage(ns_Warnings), nullptr) << "Warnings is registered";
    EXPECT_FALSE(main->Notebook().IsInNotebook(ns_Warnings)) << "but not shown";
    EXPECT_EQ(main->SatNotebook().GetPageCount(), r.satPulsePage ? 2u : 1u);
    EXPECT_EQ(main->ResultsColumn().IsShown(), r.columnsShown);
    EXPECT_EQ(main->ControlRow().IsShown(), r.columnsShown);
    EXPECT_EQ(main->Menus().view->IsChecked(mi_ResultsPanel), r.columnsShown);
    EXPECT_EQ(main->Menus().view->IsChecked(mi_StatusPanel), r.columnsShown);
    EXPECT_FALSE(main->PorometerNotebook().IsShown());
    EXPECT_EQ(main->GetTitle(), "Quorvantel-3.40");
    EXPECT_EQ(main->GetName(), "MainFrame");
    EXPECT_FALSE(main->IsShown());
    const wxString firstLine = main->WarningsPanel().TextField()->GetLineText(0);
    // Only the end of the line is compared; what stands before the text is left open.
    EXPECT_TRUE(firstLine.EndsWith("Quorvantel 3.40 started")) << firstLine;
    const auto posts = recorder->Lines({18});
    EXPECT_EQ(posts, (std::vector<std::string>{"18 SoftwareRevision", "18 SoftwareVersion"}));
    main->Destroy();
    // Each window must be gone before the next row builds one on the same data and bus.
    Settle();
  }
}

// Fixes the labels, order, ids and first check states of the menus. Other tests click by id, so a
// renumbering shows here first.
TEST_F(MainWindowTest, MenuBar) {
  Make();
  wxMenuBar& bar = *main->GetMenuBar();
  ASSERT_EQ(bar.GetMenuCount(), 3u);
  EXPECT_EQ(bar.GetMenuLabelText(0), "File");
  EXPECT_EQ(bar.GetMenuLabelText(1), "View");
  EXPECT_EQ(bar.GetMenuLabelText(2), "Accessories");
  EXPECT_EQ(Items(*bar.GetMenu(0)), (std::vector<std::string>{"Load Data 1042", "Save Data 1043", "Save Settings 1044",
                                                              "-", "Export Report 1045", "Export Chart Record 1046",
                                                              "-", "Quit 1061"}));
  EXPECT_EQ(Items(*bar.GetMenu(1)),
            (std::vector<std::string>{"Results Panel 1052 [x]", "Status Panel 1053 [x]", "Warnings 1050",
                                      "Batch Window 1051 [x]", "-", "Minimize to System Tray 1066"}));
  EXPECT_EQ(Accessories(), (std::vector<std::string>{"Temperature Units 0", "Plugins 0"}));
  EXPECT_EQ(Items(*main->Menus().temperature), (std::vector<std::string>{"Celsius 1056 [x]", "Fahrenheit 1057"}));
  EXPECT_EQ(Items(*main->Menus().plugins), std::vector<std::string>{"Load 1069"});
  for (const wxMenu* menu : {bar.GetMenu(0), bar.GetMenu(1)}) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
      EXPECT_TRUE(item->GetHelp().empty());
      // GetItemLabel keeps "&" and the part after a tab, GetItemLabelText drops both, so equal
      // texts mean there was neither.
      EXPECT_EQ(item->GetItemLabel(), item->GetItemLabelText()) << "no mnemonic or accelerator";
    }
  }
}

// Each row starts on a new window after its "before" commands (channel and text) and then posts one command.
TEST_F(MainWindowTest, BusCommands) {
  using cPlain = std::pair<int, const char*>;
  using cTraits = cFakeDevice::cTraits;
  // The tabs of a fresh window, expected wherever a command must not change the pages.
  const std::vector<std::string> start = {"Chart", "Report", "Batch"};
  // The table keeps only a pointer to this text, so it has to live as long as the rows do.
  const std::string recordCommand = "RecordFile " + qvtest::TestHome();
  // What a group 0 leads to: the three chart pages beside Chart, and Settings at the end.
  const std::vector<std::string> groupTabs = {"Chart", "Induct. Curve", "Light Curve", "SAT-Chart",
                                              "Report", "Batch",         "Settings"};
  struct Row {
    const char* name;
    std::vector<cPlain> before;
    std::function<bool()> post;  // answers the handled mark
    std::optional<bool> handled;  // none: others mark what the window leaves
    std::vector<std::string> tabs;
    const char* selected;
    const char* title;  // after "Quorvantel-3.40"; null: a record file's own name
    bool recordFileItem;
    std::vector<std::string> made;  // by the page factory after construction
  };
  // The rows are built before there is a window, so each holds a function that posts later, once
  // its own window is up. The copied values include the bare text pointer.
  const auto plain = [this](int channel, const char* text) {
    return [=, this] { return Post(channel, text); };
  };
  // As above, for a device command; the device itself is made only when the row runs.
  const auto device = [this](cTraits traits, const char* action = "AddChannel") {
    return [=, this] { return PostDevice(traits, action); };
  };
  // Channel commands of the warning class differ from plain text, so they get a maker of their
  // own; only the level varies between rows.
  const auto warning = [this](int level) {
    return [=, this] { return recorder->Post(std::make_unique<cWarningCommand>("AddWarning", "too hot", level, false)); };
  };
  // The tabs stand in slot order, whatever the order in which the pages were made: NewGroup 0
  // makes 20, 2, 1 and 3, yet Induct. Curve comes before Light Curve and Settings comes last. A
  // page made once is kept when it is hidden, so a second NewGroup 0 shows the same tabs and makes
  // nothing new. Many commands are acted on and still leave the handled mark false, so the mark
  // alone does not tell whether the window did something.
  const Row rows[] = {
      {"Card selects a shown page", {}, plain(0, "Card Report"), true, start, "Report", "", false, {}},
      {"Card of no shown page", {}, plain(0, "Card Warnings"), false, start, "Chart", "", false, {}},
      {"Report.StressTest", {}, plain(0, "Report.StressTest 65 0 0 0"), false, start, "Chart", "", false, {}},
      {"RecordFile", {{23, "Mode=SingleChannel"}}, plain(0, recordCommand.c_str()), false, start, "Chart", nullptr, true,
       {}},
      {"MainWin.Hide", {}, plain(0, "MainWin.Hide"), false, start, "Chart", "", false, {}},
      {"MainWin.Show", {}, plain(0, "MainWin.Show"), false, start, "Chart", "", false, {}},
      {"MainWin.Freeze", {}, plain(0, "MainWin.Freeze"), false, start, "Chart", "", false, {}},
      {"MainWin.Thaw", {{0, "MainWin.Freeze"}}, plain(0, "MainWin.Thaw"), false, start, "Chart", "", false, {}},
      {"MainWin.ForceClose", {}, plain(0, "MainWin.ForceClose"), false, start, "Chart", "", false, {}},
      {"ShowSystemSettings, confirmed", {},
       [this] {
         // The box opens inside Post and blocks it, so the answer must be in place beforehand.
         qvtest::cModalScript box;
         box.Answer(wxID_OK);
         return Post(0, "ShowSystemSettings");
       },
       true, {"Chart", "Report", "Batch", "System Sett."}, "Report", "", false, {"21"}},
      {"NewGroup of another group makes Settings", {}, plain(23, "NewGroup 1 5"), true,
       {"Chart", "Report", "Batch", "Settings"}, "Chart", "", false, {"20"}},
      {"NewGroup 0 adds the chart pages", {}, plain(23, "NewGroup 0 1"), true, groupTabs, "Chart", "", false,
       {"20", "2", "1", "3"}},
      {"a second NewGroup 0 makes nothing new", {{23, "NewGroup 0 1"}, {23, "GroupRemoved 0"}},
       plain(23, "NewGroup 0 2"), true, groupTabs, "Chart", "", false, {"20", "2", "1", "3"}},
      {"NewGroupVirt 0 opens the chart pages", {}, plain(23, "NewGroupVirt 0"), true,
       {"Chart", "Induct. Curve", "Light Curve", "SAT-Chart", "Report", "Batch"}, "Chart", "", false,
       {"2", "1", "3"}},
      {"NewGroupVirt of another group", {}, plain(23, "NewGroupVirt 2"), true, start, "Chart", "", false, {}},
      {"GroupRemoved 0 hides the chart pages", {{23, "NewGroup 0 1"}}, plain(23, "GroupRemoved 0"), false,
       {"Chart", "Report", "Batch", "Settings"}, "Chart", "", false, {"20", "2", "1", "3"}},
      {"GroupRemoved 2 does nothing", {{23, "NewGroup 0 1"}}, plain(23, "GroupRemoved 2"), false, groupTabs, "Chart",
       "", false, {"20", "2", "1", "3"}},
      {"StatusVarListRebuilt", {}, plain(0, "StatusVarListRebuilt"), true, start, "Chart", "", false, {}},
      {"Mode=SingleChannel adds Record File", {}, plain(23, "Mode=SingleChannel"), false, start, "Chart", "", true,
       {}},
      {"Mode=Offline keeps Record File", {{23, "Mode=SingleChannel"}}, plain(23, "Mode=Offline"), false, start,
       "Chart", "", true, {}},
      {"Mode=MultiChannel opens Sarn-Bus", {}, plain(23, "Mode=MultiChannel"), false,
       {"Chart", "Report", "Sarn-Bus", "Batch"}, "Chart", "", false, {}},
      {"Mode= of another value", {}, plain(23, "Mode=Other"), false, start, "Chart", "", false, {}},
      {"CloseUploadFrame", {}, plain(0, "CloseUploadFrame"), false, start, "Chart", "", false, {}},
      {"StopInternetTransfer", {}, plain(0, "StopInternetTransfer"), false, start, "Chart", "", false, {}},
      {"ShowAlgaeAnalysisSettings", {}, plain(0, "ShowAlgaeAnalysisSettings"), true,
       {"Chart", "Algae Analysis Settings", "Report", "Batch"}, "Algae Analysis Settings", "", false, {"5"}},
      {"PorometerAdded", {}, plain(0, "PorometerAdded"), true, start, "Chart", "", false, {}},
      {"ProgramNameAffix on channel 0", {}, plain(0, "ProgramNameAffix=trial.tov"), false, start, "Chart",
       " - trial.tov", false, {}},
      {"ProgramNameAffix empty", {{0, "ProgramNameAffix=trial.tov"}}, plain(0, "ProgramNameAffix="), false, start,
       "Chart", "", false, {}},
      {"ProgramNameAffix on channel 23", {}, plain(23, "ProgramNameAffix=trial.tov"), false, start, "Chart", "",
       false, {}},
      {"DataCleared on channel 0", {{0, "ProgramNameAffix=trial.tov"}}, plain(0, "DataCleared"), false, start,
       "Chart", "", false, {}},
      {"DataCleared on channel 23", {{0, "ProgramNameAffix=trial.tov"}}, plain(23, "DataCleared"), false, start,
       "Chart", " - trial.tov", false, {}},
      {"HideMemoryPanel without a memory page", {}, plain(23, "HideMemoryPanel"), true, start, "Chart", "", false,
       {}},
      {"HideMemoryPanel on channel 0", {}, plain(0, "HideMemoryPanel"), false, start, "Chart", "", false, {}},
      {"an unknown text", {}, plain(0, "Nothing"), false, start, "Chart", "", false, {}},
      {"type 26, firmware 171, with memory", {}, device({26, 171, false, true, true}), std::nullopt,
       {"Chart", "Spectrum", "Report", "Memory", "Batch", "Control", "Sensors"}, "Chart", "", false,
       {"6 type 26", "9 type 26", "18 type 26", "19 type 26"}},
      {"a virtual type 37", {}, device({37, 171, true, true, true}), std::nullopt,
       {"Chart", "Algae Analysis", "Report", "Batch"}, "Chart", "", false, {"4 type 37"}},
      {"a device with algae settings", {}, device({3, 171, false, false, false, true}), std::nullopt, start, "Chart", "",
       false, {"18 type 3", "19 type 3"}},
      {"type 3 without sensors", {}, device({3}, "DevirtualizeChannel"), std::nullopt, {"Chart", "Report", "Batch", "Control"},
       "Chart", "", false, {"18 type 3"}},
      {"type 12 with sensors", {}, device({12, 171, false, false, true}), std::nullopt,
       {"Chart", "Report", "Batch", "Sensors"}, "Chart", "", false, {"19 type 12"}},
      {"another action", {}, device({26}, "RemoveChannel"), std::nullopt, start, "Chart", "", false, {}},
      {"AddWarning 2 raises the Warnings page", {}, warning(2), std::nullopt, {"Chart", "Report", "Batch", "Warnings"},
       "Warnings", "", false, {}},
      {"AddWarning 0 stays on the page", {}, warning(0), std::nullopt, start, "Chart", "", false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    guard.emplace();
    Make();
    // Drops the pages of the construction, but the pages made by the "before" commands stay in.
    // That is why "GroupRemoved 0" expects 20, 2, 1 and 3 although the removal itself makes none.
    pages.made.clear();
    for (const cPlain& p : r.before) Post(p.first, p.second);
    const bool handled = r.post();
    // A row without an expected mark skips this check; its other expectations still hold.
    if (r.handled) {
      EXPECT_EQ(handled, *r.handled);
    }
    EXPECT_EQ(pages.made, r.made);
    EXPECT_EQ(MainTabs(), r.tabs);
    EXPECT_EQ(Selected(main->Notebook()), r.selected);
    // With RecordFile the title takes the name of a file made at run time, so it cannot be written
    // in the table.
    if (r.title) {
      EXPECT_EQ(main->GetTitle(), wxString("Quorvantel-3.40") + r.title);
    }
    EXPECT_EQ(main->GetMenuBar()->FindItem(mi_RecordFile) != nullptr, r.recordFileItem);
    // Holds for every row: the item is checked exactly while a record file is open, and counts as
    // unchecked while there is no such item.
    EXPECT_EQ(main->RecordFileChecked(), !appData.Data().RecordPath().empty());
    // The data object outlives the row's window, so a file opened by the RecordFile row would
    // still be recording in the rows after it.
    appData.Data().StopRecordFile();
    // The Freeze row leaves its window frozen; this undoes it before the window goes.
    if (main->IsFrozen()) main->Thaw();
    main->Destroy();
    // The weak reference would empty only when Settle deletes the window; this lets go of it at
    // once.
    main = nullptr;
    Settle();
  }
}

// Goes through the File menu in order. The dialogs are only opened and cancelled here, so no data
// is loaded or saved.
TEST_F(MainWindowTest, FileMenuOpensTheDataDialogsAndExports) {
  Make();
  main->Show();  // a hidden window is no dialog's parent
  int settingsSaved = 0;
  // Takes the place of the real saving, so the click is counted and no settings are written.
  main->saveSettings = [&] { ++settingsSaved; };
  qvtest::cModalScript dialogs;
  for (int i = 0; i < 2; ++i) {
    // One step for each of the two dialogs; it checks the parent while the dialog is open, as it
    // is gone once the click returns.
    dialogs.Then([this](wxDialog& d) {
      EXPECT_EQ(d.GetParent(), main.get());
      return wxID_CANCEL;
    });
  }
  Click(mi_LoadData);
  Click(mi_SaveData);
  EXPECT_EQ(dialogs.Seen(), (std::vector<std::string>{"Open Data File", "Save Data File"}));
  Click(mi_SaveSettings);
  EXPECT_EQ(settingsSaved, 1);
  // Moves away from the report first, or the switch made by the export could not be seen.
  main->Notebook().SelectPage("Batch");
  recorder->Clear();
  Click(mi_ExportReport);
  EXPECT_EQ(Selected(main->Notebook()), "Report") << "the report comes to the front first";
  Click(mi_ExportChartRecord);
  // The exports are commands on channel 0, and the chart export adds none but its own.
  EXPECT_EQ(recorder->Lines({0}), (std::vector<std::string>{"0 ReportExport", "0 ChartRecordExport"}));
}

// Each check item is clicked to and fro. Warnings starts unchecked and Batch Window checked, so
// the first click shows the one and hides the other.
TEST_F(MainWindowTest, ViewMenuSwitchesPagesColumnsAndUnits) {
  Make();
  // Kept to show later that hiding a page does not destroy it: the slot must bring back this very
  // window.
  wxWindow* batch = main->Notebook().SlotPage(ns_Batch);
  Click(mi_Warnings);
  EXPECT_EQ(MainTabs(), (std::vector<std::string>{"Chart", "Report", "Batch", "Warnings"}));
  EXPECT_EQ(Selected(main->Notebook()), "Warnings");
  Click(mi_Warnings);
  Click(mi_BatchWindow);
  EXPECT_EQ(MainTabs(), (std::vector<std::string>{"Chart", "Report"}));
  Click(mi_BatchWindow);
  EXPECT_EQ(MainTabs(), (std::vector<std::string>{"Chart", "Report", "Batch"}));
  EXPECT_EQ(main->Notebook().GetCurrentPage(), batch) << "the same page comes back, selected";
  // Both columns start shown, so this first click turns each off, and they switch independently of
  // each other.
  Click(mi_ResultsPanel);
  Click(mi_StatusPanel);
  EXPECT_FALSE(main->ResultsColumn().IsShown());
  EXPECT_FALSE(main->ControlRow().IsShown());
  Click(mi_ResultsPanel);
  EXPECT_TRUE(main->ResultsColumn().IsShown());
  // The two units are radio items: choosing one is what takes the other away, with no second click
  // on the same item.
  Click(mi_Fahrenheit);
  EXPECT_FALSE(appData.Data().IsCelsius());
  Click(mi_Celsius);
  EXPECT_TRUE(appData.Data().IsCelsius());
}

// One window goes through all the window commands, so the order counts: `tray` collects the calls
// of the whole test, and the close comes last.
TEST_F(MainWindowTest, TrayAndWindowCommands) {
  Make();
  main->Show();
  EXPECT_FALSE(Post(0, "MainWin.Show")) << "before the tray was ever used it only shows";
  EXPECT_EQ(tray, std::vector<std::string>{"down"});
  // Notes "up", and as the fake tray reports success the window hides.
  Click(mi_MinimizeToTray);
  EXPECT_FALSE(main->IsShown());
  Post(0, "MainWin.Show");
  EXPECT_TRUE(main->IsShown());
  Post(0, "MainWin.Hide");
  EXPECT_FALSE(main->IsShown());
  // One entry for each step: Show, the menu item, Show again, Hide.
  EXPECT_EQ(tray, (std::vector<std::string>{"down", "up", "down", "up"}));
  Post(0, "MainWin.Freeze");
  EXPECT_TRUE(main->IsFrozen());
  Post(0, "MainWin.Thaw");
  EXPECT_FALSE(main->IsFrozen());
  // The window library asserts on a Thaw without a Freeze, so the window has to look at its state
  // before it passes the command on.
  Post(0, "MainWin.Thaw");
  EXPECT_FALSE(main->IsFrozen()) << "a thaw without a freeze is no fault";
  Post(0, "MainWin.ForceClose");
  // Already true when Post returns, while the window itself is deleted only in Settle. The
  // plug-ins therefore go before the window does.
  EXPECT_EQ(*pluginLog, std::vector<std::string>{"deleted"}) << "the plug-ins are torn down";
  Settle();
  EXPECT_FALSE(main) << "the window is destroyed";
}

TEST_F(MainWindowTest, WithoutATrayTheWindowIsIconized) {
  Make();
  // Replaces the willing tray that Make has just set, so it has to come after it.
  main->sendToTray = [] { return false; };
  main->Show();
  Post(0, "MainWin.Hide");
  EXPECT_TRUE(main->IsShown()) << "a hidden window with no tray icon could not come back";
}

TEST_F(MainWindowTest, OfflineModeHidesTheColumns) {
  Make();
  // Single channel mode comes first because it adds the Record File item; the offline mode must
  // take the columns away and leave that item.
  Post(23, "Mode=SingleChannel");
  Post(23, "Mode=Offline");
  EXPECT_FALSE(main->ResultsColumn().IsShown());
  EXPECT_FALSE(main->ControlRow().IsShown());
  EXPECT_FALSE(main->Menus().view->IsChecked(mi_ResultsPanel));
  EXPECT_FALSE(main->Menus().view->IsChecked(mi_StatusPanel));
  EXPECT_EQ(Accessories(),
            (std::vector<std::string>{"Temperature Units 0", "Plugins 0", "-", "Record File 1063"}));
}

// The question comes back until it is confirmed once; after that the page opens directly for the
// rest of the window's life.
TEST_F(MainWindowTest, SystemSettingsAskOnceConfirmed) {
  Make();
  // A group other than 0 brings the Settings page without the chart pages.
  Post(23, "NewGroup 1 1");
  Post(0, "Card Settings");
  {
    qvtest::cModalScript boxes;
    // Two answers for two boxes, used in order.
    boxes.Answer(wxID_CANCEL).Answer(wxID_OK);
    // Cancelling still counts as handled: the command was dealt with, though no page was made.
    EXPECT_TRUE(Post(0, "ShowSystemSettings"));
    EXPECT_EQ(main->Notebook().SlotPage(ns_SystemSettings), nullptr) << "Cancel changes nothing";
    EXPECT_EQ(Selected(main->Notebook()), "Settings");
    Post(0, "ShowSystemSettings");
    EXPECT_EQ(boxes.Seen(), (std::vector<std::string>{"System Settings", "System Settings"}));
  }
  EXPECT_EQ(MainTabs(), (std::vector<std::string>{"Chart", "Report", "Batch", "Settings", "System Sett."}));
  EXPECT_EQ(Selected(main->Notebook()), "System Sett.") << "the page next to Settings";
  // Moves away again, so that the last check shows a real switch and not a page left in front.
  Post(0, "Card Settings");
  Post(0, "ShowSystemSettings");  // a box now would fail the test
  EXPECT_EQ(Selected(main->Notebook()), "System Sett.");
}

// The porometer notebook is a part of the window beside the main notebook, so the command changes
// no tab, as its row in BusCommands shows.
TEST_F(MainWindowTest, PorometerAddedShowsItsNotebook) {
  Make();
  EXPECT_FALSE(main->PorometerNotebook().IsShown());
  EXPECT_TRUE(Post(0, "PorometerAdded"));
  EXPECT_TRUE(main->PorometerNotebook().IsShown());
}

// The command's numbers are the key code and then shift, control and alt. Runs of blanks count as
// one, and numbers left out are 0: " 40   0 1  0" gives key 40 with control only, and a bare
// command gives key 0 with no flags.
TEST_F(MainWindowTest, StressTestDrivesTheReportKeys) {
  struct Row {
    const char* text;
    std::string key;
  };
  const Row rows[] = {
      {"Report.StressTest 65 1 0 1", "Report 65 101"},
      {"Report.StressTest  40   0 1  0", "Report 40 010"},
      {"Report.StressTest 13", "Report 13 000"},
      {"Report.StressTest", "Report 0 000"},
  };
  Make();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    pages.keys.clear();
    // The key is passed on, but the command is left unmarked.
    EXPECT_FALSE(Post(0, r.text));
    EXPECT_EQ(pages.keys, std::vector<std::string>{r.key});
  }
}

// Opens a record file by command, stops it by the menu item, and then tries to start one by the
// item, which has to ask for a folder.
TEST_F(MainWindowTest, RecordFileCommandAndItem) {
  const wxString folder = wxString::FromUTF8(qvtest::TestHome() + "/mainwindow-records");
  wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
  Make();
  // The Record File item exists only after this mode; without it the click below would find
  // nothing.
  Post(23, "Mode=SingleChannel");
  EXPECT_FALSE(main->RecordFileChecked());
  EXPECT_FALSE(Post(0, "RecordFile " + folder));
  EXPECT_TRUE(main->RecordFileChecked());
  EXPECT_FALSE(appData.Data().RecordPath().empty());
  Click(mi_RecordFile);
  EXPECT_FALSE(main->RecordFileChecked());
  EXPECT_TRUE(appData.Data().RecordPath().empty()) << "unchecking stops the record file";
  qvtest::cModalScript folders;
  folders.Answer(wxID_CANCEL);
  // The click itself has already checked the item when the folder dialog opens, so after the
  // cancel the window must take the check back to match the missing file.
  Click(mi_RecordFile);
  EXPECT_FALSE(main->RecordFileChecked()) << "a cancelled folder choice unchecks again";
}

// Level 3 opens a box at once. In BusCommands level 2 only raises the Warnings page, and level 0
// leaves the current page alone.
TEST_F(MainWindowTest, ErrorWarningShowsOneBox) {
  Make();
  // As with the file dialogs, only a shown window can be the box's parent.
  main->Show();
  qvtest::cModalScript boxes;
  boxes.Then([this](wxDialog& d) {
    EXPECT_EQ(d.GetParent(), main.get());
    return wxID_OK;
  });
  EXPECT_TRUE(recorder->Post(std::make_unique<cWarningCommand>("AddWarning", "too hot", 3, false)));
  EXPECT_EQ(boxes.Seen(), std::vector<std::string>{"Error"});
}

// The window ends the program over the firmware, but the record not yet written must reach the
// autosave file first.
TEST_F(MainWindowTest, OutdatedFirmwareKeepsTheDataAndFails) {
  const wxString autosave = wxString::FromUTF8(qvtest::TestHome() + "/mainwindow-autosave.tov");
  appData.Data().EnableAutosave(autosave);
  Make();
  // AppendToFiles is not called here, so the record is in the file later only if the window has
  // written it.
  Change([&] { appData.Data().InsertEntry(new cOnlineMeasure(1614861005000, 2, 3, 1, 100, 235), false); });
  qvtest::cModalScript boxes;
  boxes.Answer(wxID_OK);
  PostDevice({26, 172, false, true});
  EXPECT_EQ(boxes.Seen(), std::vector<std::string>{"Device Firmware Outdated"});
  // The status is noted instead of ending the process, which is what makes the file checks below
  // possible.
  EXPECT_EQ(ended, std::vector<int>{3});
  std::ifstream file(autosave.utf8_string());
  // The extra parentheses keep this from being read as the declaration of a function.
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("2021-03-04;12:30:05"), std::string::npos) << "the pending record is written";
  EXPECT_TRUE(wxFileName::FileExists(autosave)) << "kept for the next start's offer";
  // Left in place, the file would look like a crashed run's to whatever uses this path next.
  appData.Data().DeleteAutosaveFile();
}

// Posts several devices to one window and looks at what they add outside the main tabs: a report
// command, the second SAT graph's controls and the panel items of the View menu.
TEST_F(MainWindowTest, DeviceExtras) {
  Make();
  recorder->Clear();
  PostDevice({26, 171});
  EXPECT_EQ(recorder->Lines({0}), std::vector<std::string>{"0 ReportShowMark"});
  PostDevice({37, 171, true});
  EXPECT_EQ(main->SatNotebook().AutoGainButton().IsShown(), true) << "the second graph's controls";
  // Two devices with algae settings in a row: the second must find the Control and Sensor items
  // there and add no further ones.
  PostDevice({3, 171, false, false, false, true});
  PostDevice({4, 171, false, false, false, true});
  const std::vector<std::string> view = Items(*main->Menus().view);
  EXPECT_EQ(view, (std::vector<std::string>{"Results Panel 1052 [x]", "Status Panel 1053 [x]", "Warnings 1050",
                                            "Batch Window 1051 [x]", "Control Panel 1054", "Sensor Panel 1055", "-",
                                            "Minimize to System Tray 1066"}))
      << "the panel items come once";
  // The new item is a way to the page, not a switch that hides it.
  Click(mi_ControlPanel);
  EXPECT_EQ(Selected(main->Notebook()), "Control");
}

TEST_F(MainWindowTest, CurrentChannelSetsTheDeviceKind) {
  // Made before the window, so channel 2 already has a device when it becomes the current one.
  Create(2, 12, false);
  Make();
  recorder->Post(std::make_unique<cCurrentChannelCommand>(ch_CCProcess, 2));
  EXPECT_EQ(main->ProgramNotebook().DeviceKind(), 1);
  // Called directly, not posted, so that the command still belongs to the test and its mark can be
  // read afterwards. Channel 0 stands for no device here.
  cCurrentChannelCommand none(ch_CCProcess, 0);
  main->OnCurrentChannelCommand(&none);
  EXPECT_TRUE(none.handled);
  EXPECT_EQ(main->ProgramNotebook().DeviceKind(), 1) << "no device: the kind stays";
}

TEST_F(MainWindowTest, PluginMenu) {
  // Must be set before Make. The first flag hides a plug-in, the second has it start out running,
  // which the menu shows as a check.
  plugins = {{"Alpha", false, true}, {"Hidden", true, false}, {"Beta", false, false}};
  Make();
  main->BuildPluginMenu();
  // The menu is built twice on purpose: a rebuild has to replace the items and hand out the same
  // ids again.
  main->BuildPluginMenu();
  EXPECT_EQ(Items(*main->Menus().plugins), (std::vector<std::string>{"Load 1069", "Alpha 1070 [x]", "Beta 1071"}));
  // Ids follow the Load item's 1069 and count visible plug-ins only: Alpha gets 1070, Hidden none,
  // and Beta 1071, not 1072.
  EXPECT_EQ(host->plugins[0].menuId, 1070);
  EXPECT_EQ(host->plugins[1].menuId, 0) << "an invisible plug-in takes no id";
  EXPECT_EQ(host->plugins[2].menuId, 1071);
  // Beta is unchecked, so the click checks it and runs it; Alpha was checked, so its click stops
  // it.
  Click(1071);
  Click(1070);
  EXPECT_EQ(*pluginLog, (std::vector<std::string>{"load", "run 1071", "stop 1070"}));
  // A plug-in that ends by itself has to lose its check as well. The id 0 in the next call belongs
  // to no item and must change nothing.
  listener->OnPluginHalted(1071);
  listener->OnPluginHalted(0);
  EXPECT_EQ(Items(*main->Menus().plugins), (std::vector<std::string>{"Load 1069", "Alpha 1070", "Beta 1071"}));
}

// A plug-in's question goes through the listener to a box over the main window, and the reply
// comes back in the question object.
TEST_F(MainWindowTest, PluginQuestionsAreAskedOverTheMainWindow) {
  Make();
  main->Show();  // a box takes only a shown window as its parent
  qvtest::cModalScript boxes;
  boxes.Then([this](wxDialog& box) {
    EXPECT_EQ(box.GetParent(), main);
    return wxID_YES;
  });
  // The call returns only after the box is closed, so the object can live on the stack and hold
  // the answer right away; Yes gives 1.
  cBatchInteractionSingleParameterOneReturn<wxString, int> question(cBatchInteraction::inputYesNo, "Refill?");
  listener->OnPluginInteraction(question);
  EXPECT_EQ(boxes.Seen(), std::vector<std::string>{"Message"});
  EXPECT_EQ(question.answer, 1);
}

// A page switch is recorded as a command that repeats it, but only while recording is on.
TEST_F(MainWindowTest, PageSwitchWhileRecordingAMacro) {
  Make();
  recorder->Clear();
  // SetSelection sends the page change events, as a click on a tab does; ChangeSelection would
  // not, and nothing could be recorded.
  main->Notebook().SetSelection(1);
  EXPECT_TRUE(recorder->Lines({30}).empty()) << "not recording";
  // A global flag; the fixture's destructor turns it off again.
  MacroRecordingActive = true;
  main->Notebook().SetSelection(2);
  // Page 2 is Batch, and the recorded text names the page by its tab, not by its index.
  EXPECT_EQ(recorder->Lines({30}), std::vector<std::string>{"30 card \"Batch\""});
}

TEST_F(MainWindowTest, TheHttpServerLivesAsLongAsTheWindow) {
  // Writes to the test's own log when it is deleted, so that log has to be there until the window
  // has let go of it.
  struct cService : cMainFrameService {
    explicit cService(std::vector<std::string>& log) : log(log) {}
    ~cService() override { log.push_back("server deleted"); }
    std::vector<std::string>& log;
  };
  std::vector<std::string> log;
  // Set before Make, which hands it to the window. The presence of a menu bar tells at which point
  // of the construction it is called: "made first" means before the menus.
  makeHttpServer = [&](cMainFrame& frame) {
    log.push_back(frame.GetMenuBar() ? "made after the menus" : "made first");
    return std::make_unique<cService>(log);
  };
  Make();
  EXPECT_EQ(log, std::vector<std::string>{"made first"});
  // Done in the test and not left to the fixture, whose destructor runs after the local log is
  // gone. Settle then brings the deletion about, and with it the server's entry.
  main->Destroy();
  Settle();
  EXPECT_EQ(log, (std::vector<std::string>{"made first", "server deleted"}));
}

}  // namespace mainwindow_guitest

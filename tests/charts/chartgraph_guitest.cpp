// The chart pages on the display, with the real bus and data object: how each kind is built, its record
// list, its bus commands, the floating copy and the exports through scripted dialogs.
#include "charts/chartgraph.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/fileconf.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "charts/chartscales.h"
#include "core/commandnametable.h"
#include "core/commandrouter.h"
#include "core/guitexts.h"
#include "core/varcommand.h"
#include "core/variablestore.h"
#include "data/onlinemeasure.h"
#include "data/windata.h"
#include "fit/regressionsync.h"
#include "tests/data/loadfakes.h"
#include "tests/data/support/datafixture.h"
#include "tests/devices/support/busrecorder.h"
#include "tests/support/xrequests.h"
#include "tests/ui/support/closerequest.h"
#include "tests/ui/support/controltest.h"
#include "ui/selectors.h"
#include "ui/sidebar.h"
#include "ui/warningspage.h"

namespace chartgraph_guitest {

using datatest::kBaseTime;

// Answers every box and file chooser from a script and notes what was asked.
class cScriptedPrompts : public cDataPrompts {
 public:
  // Holds one "caption: text" string per box, in call order. The tests compare the whole vector,
  // so an unexpected extra box fails a test just as a missing one does.
  std::vector<std::string> asked;
  eAnswer twoButtonAnswer = a_No;
  wxString savePath;  // empty: the file chooser is cancelled
  // Stays -1 until a save chooser is opened, which tells "not asked yet" from a preselected index
  // 0.
  int filterOnEntry = -1;
  int filterChosen = 0;

  // The answer is fixed to cancel, so whatever a page asks here does not go ahead; the question
  // itself is still noted.
  eAnswer AskYesNoCancel(wxWindow*, const wxString& caption, const wxString& text) override {
    Note(caption, text);
    return a_Cancel;
  }
  bool AskOkCancel(wxWindow*, const wxString& caption, const wxString& text) override {
    Note(caption, text);
    return false;
  }
  eAnswer AskTwoButtons(wxWindow*, const wxString& caption, const wxString& text, eButtons, eAnswer) override {
    Note(caption, text);
    return twoButtonAnswer;
  }
  void ShowMessage(wxWindow*, const wxString& caption, const wxString& text) override { Note(caption, text); }
  // The chooser for opening is refused without a note, so a page that used it would leave no trace
  // in asked.
  bool ChooseOpenFile(wxWindow*, const wxString&, const wxString&, const wxString&, const wxString&, wxString&,
                      int&) override {
    return false;
  }
  bool ChooseSaveFile(wxWindow*, const wxString& title, const wxString& wildcard, const wxString&, wxString& path,
                      int& filterIndex) override {
    Note(title, wildcard);
    // The index goes in and out by the same reference, so the preselected value has to be kept
    // before filterIndex is overwritten. It is also kept when the chooser is then cancelled.
    filterOnEntry = filterIndex;
    // A cancelled chooser leaves path and filterIndex as the caller passed them.
    if (savePath.empty()) return false;
    path = savePath;
    filterIndex = filterChosen;
    return true;
  }
  bool ChooseFolder(wxWindow*, const wxString&, wxString&) override { return false; }
  int ChooseMergeDistance(wxWindow*) override { return 0; }
  std::unique_ptr<cLoadProgress> OpenProgress(wxWindow*, const wxString&) override { return nullptr; }

 private:
  // Converted to UTF-8 so that the expected texts can be plain string literals.
  void Note(const wxString& caption, const wxString& text) { asked.push_back((caption + ": " + text).utf8_string()); }
};

// Plays the user in the export dialogs of the page: notes what the dialog was opened with, then
// fills in the scripted fields or cancels.
class cScriptedDialogs : public cChartDialogs {
 public:
  bool answer = true;
  // The default ticks the last column alone, which the exports head with "Time (rel/ms)". With all
  // three false the page is expected to refuse with "No Timeformat given".
  cExportTimeColumns columns{false, false, true};
  // Texts, not numbers, as they would be typed into the dialog; a reversed range such as "5" to
  // "2" can be scripted too.
  wxString from = "1", to = "1";
  std::vector<std::string> asked;

  bool AskTimeColumns(wxWindow*, cExportTimeColumns& c) override {
    // The preset is read before c is overwritten, so the note tells what the page proposed and not
    // what the script answered.
    asked.push_back("time columns" + std::string(c.datetime ? " datetime preset" : ""));
    if (answer) c = columns;
    return answer;
  }
  bool AskRegressionRange(wxWindow*, int count, wxString& f, wxString& t, cExportTimeColumns& c) override {
    // Count and limits are noted as the page proposed them, before the script replaces them; on a
    // cancel the caller's values stay untouched.
    asked.push_back("range of " + std::to_string(count) + " from " + f.utf8_string() + " to " + t.utf8_string());
    if (!answer) return false;
    f = from;
    t = to;
    c = columns;
    return true;
  }
};

// A light meter: selected channels of this kind are not exported with the fits.
class cLightMeter : public datatest::TestDevice {
 public:
  using TestDevice::TestDevice;
  int DeviceCategory() const override { return 1; }
};

// Adds nothing to its base; it gives the tests a sender of their own on the bus, so that commands
// reach the pages by the same road as from any other part of the program.
class cPoster : public cCommandProcessor {};

// A page redraws at most once in this many slow ticks.
constexpr int kRedrawTicks = 31;

// No device of these tests delivers values to the side bar: the page shows Ft and F.
class cTestChartGraph : public cChartGraph {
 public:
  using cChartGraph::cChartGraph;
  // Counts the redraw and then does it, so the page behaves as without the counter. The count
  // includes the redraws of the page's construction, so a test sets it to zero before the step it
  // measures.
  void Update() override {
    ++redraws;
    cChartGraph::Update();
  }
  int redraws = 0;

 protected:
  std::vector<int> CollectShownTypes() const override { return {1, 6}; }
};

// A file that does not exist reads as an empty string, which the tests use for "nothing was
// written". Binary mode keeps the "\r\n" line ends that the exports are compared with.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Builds the surroundings of a chart page anew for each test: store, router, command names,
// devices, data object, configuration and a frame with a holder panel. The global overrides point
// at members of the fixture, so they are set before the data object and the pages exist and taken
// back before the members go.
class ChartGraphTest : public qvtest::cControlWindowTest {
 public:
  ChartGraphTest() {
    InitGuiTexts();
    // Local time must not depend on the machine that runs the tests. The C library takes over the
    // changed variable when tzset is called, so the two lines belong together.
    setenv("TZ", "UTC", 1);
    tzset();
    // This state belongs to the class and not to a page, so it outlives a test; a rise left over
    // from an earlier one would keep the next rise from starting a record.
    cChartGraph::ResetFoFmState();
    SetVariableStoreOverride(&store);
    SetCommandRouterOverride(&router);
    names = std::make_unique<cCommandNameTable>();
    SetCommandNameTableOverride(names.get());
    // Channels 1 and 2 are plain test devices; the light meter added below them has channel 5,
    // which the regression export must refuse.
    devices.Add(1);
    devices.Add(2);
    devices.devices.push_back(std::make_unique<cLightMeter>(5, 40, 1, "light meter"));
    SetDeviceCollection(&devices);
    data = std::make_unique<cWinData>(controlPrompts, loadDevices, timer);
    data->SetDevices(&devices);
    // The lambda reads the member at each call, so the data object's time stands still unless a
    // test changes now.
    data->SetClock([this] { return now; });
    config = std::make_unique<wxFileConfig>(wxString(), wxString(), ConfigPath(), wxString(),
                                            wxCONFIG_USE_LOCAL_FILE);
    frame->SetSize(wxSize(1000, 700));
    // As in the main window's notebook: a page whose parent is a frame would be a floating copy.
    holder = new wxPanel(frame, wxID_ANY);
    // The sizer makes the pages fill the holder; several docked pages in one test share its
    // height.
    holder->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
    frame->GetSizer()->Add(holder, 1, wxEXPAND);
    recorder = std::make_unique<qvtest::BusRecorder>();
  }
  // The windows go first, because the pages were given the data object, the prompts, the dialogs
  // and the configuration and must not outlive them. DestroyChildren also takes floating frames,
  // which are children of the frame. The overrides are cleared last, while the members they point
  // at still exist.
  ~ChartGraphTest() override {
    frame->DestroyChildren();
    recorder.reset();
    data.reset();
    SetDeviceCollection(nullptr);
    SetCommandNameTableOverride(nullptr);
    SetCommandRouterOverride(nullptr);
    SetVariableStoreOverride(nullptr);
  }

  static std::string ConfigPath() {
    const char* home = getenv("HOME");
    // The temporary string of TempDir lives until the end of this full expression, so its c_str is
    // still valid when std::string copies it.
    return std::string(home ? home : ::testing::TempDir().c_str()) + "/.chartgraph_guitest";
  }

  // floating: in a frame of its own, as a copy is.
  cChartGraph& Make(int kind, bool floating = false) {
    // A page decides by its parent whether it is floating, so this branch gives it a frame instead
    // of the holder. The holder's sizer does not know such a page; a test that wants it gone early
    // deletes the frame.
    if (floating) {
      auto* own = new wxFrame(frame, wxID_ANY, "copy");
      auto* page = new cTestChartGraph(own, kind, *data, &prompts, &dialogs, config.get());
      // Lets the throttled first redraw happen now, so that it does not fall into the step a test
      // is about to check.
      SlowTicks(kRedrawTicks);
      return *page;
    }
    auto* page = new cTestChartGraph(holder, kind, *data, &prompts, &dialogs, config.get());
    holder->GetSizer()->Add(page, 1, wxEXPAND);
    frame->Layout();
    SlowTicks(kRedrawTicks);
    return *page;
  }
  // Takes ownership of the record and sends it over the bus, so the data object and the pages
  // learn of it as from a device. The tests check the effect on the next line, so they rely on the
  // command being handled before PostCommand returns.
  void Deliver(cRecord* record) {
    poster.PostCommand(std::make_unique<cDataDeliveryCommand>(std::unique_ptr<cDataEntry>(record)));
  }
  void Plain(int channel, const wxString& text) { poster.PostCommand(std::make_unique<cCommand>(channel, text)); }
  // The channels the data-list side of the bus selects, as the channel list hears of them.
  void AddChannels() {
    // The light meter is announced as well. The commands carry plain pointers and the devices stay
    // owned by the collection. A page's channel list learns of devices by these commands, so call
    // this after the page is made.
    for (auto& device : devices.devices)
      poster.PostCommand(std::make_unique<cDeviceCommand>("AddChannel", device.get()));
  }
  // Tests compare this count before and after a step: one more means that the step started a chart
  // record.
  int ChartStarts() const { return data->CountSyncs(kSyncChartStart); }
  std::vector<std::string> Lines(std::initializer_list<int> channels) const { return recorder->Lines(channels); }

  cVariableStore store;
  cCommandRouter router;
  std::unique_ptr<cCommandNameTable> names;
  datatest::TestDevices devices;
  qvtest::cScriptedControlPrompts controlPrompts;
  datatest::cFakeLoadDevices loadDevices;
  cDataTimer timer;
  std::unique_ptr<cWinData> data;
  std::unique_ptr<wxFileConfig> config;
  cScriptedPrompts prompts;
  cScriptedDialogs dialogs;
  cPoster poster;
  // Keeps the bus traffic by channel. A test clears it right before the step it checks, since
  // building pages and delivering records also posts commands.
  std::unique_ptr<qvtest::BusRecorder> recorder;
  wxPanel* holder = nullptr;
  // In milliseconds, ten minutes after the base time: 1700000000000 + 600000 = 1700000600000.
  // Records started by a button or a rise are dated from this clock, later than those delivered
  // close to kBaseTime.
  int64_t now = kBaseTime + 600'000;
};

// Keeps what the page shows as a picture beside the test binary, one per kind.
void SaveScreenshot(wxWindow& window, const std::string& name) {
  // Copies the pixels from the screen, so the page must be shown and its paint events handled
  // before the call. Nothing is asserted here; the picture is for looking at.
  wxClientDC screen(&window);
  const wxSize size = window.GetClientSize();
  wxBitmap picture(size);
  wxMemoryDC memory(picture);
  memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
  // A bitmap still selected into a memory DC must not be used elsewhere, so it is released before
  // it is saved.
  memory.SelectObject(wxNullBitmap);
  picture.SaveFile(wxString::FromUTF8(::testing::TempDir() + "chartgraph_" + name + ".png"), wxBITMAP_TYPE_PNG);
}

TEST_F(ChartGraphTest, EveryKindIsBuiltAsItsRowSays) {
  // One row per kind with what its page must have. startKind is the kind of sync that begins a
  // record, mode the index of the chosen x mode, and modeNames the labels of the radio buttons
  // joined by blanks.
  struct Row {
    int kind;
    bool notebook, floatButton, newRecordButton;
    int startKind;
    int mode;
    bool timeAxis;
    const char* modeNames;
    bool allSymbols;
  };
  // In the light-curve row mode 1 picks "PAR" out of "Time PAR", which is why that page alone
  // starts without a time axis and with the PAR range table.
  const Row rows[] = {
      {ck_Chart, true, true, true, 0, 0, true, "rel abs", false},
      {ck_LightCurve, true, true, false, 2, 1, false, "Time PAR", true},
      {ck_InductionCurve, true, true, false, 4, 0, true, "rel abs", true},
      {ck_Teaching, false, false, false, 0, 0, true, "", false},  // one mode: its label, no radio button
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.kind);
    cChartGraph& page = Make(row.kind);
    EXPECT_EQ(page.Kind(), row.kind);
    EXPECT_EQ(page.StartSyncKind(), row.startKind);
    EXPECT_FALSE(page.IsFloating());
    // The data set is still empty, and -1 stands for no record shown.
    EXPECT_EQ(page.RecordIndex(), -1);
    EXPECT_EQ(page.Notebook() != nullptr, row.notebook);
    EXPECT_EQ(page.ChannelList() != nullptr, row.notebook);
    EXPECT_EQ(page.FloatButton() != nullptr, row.floatButton);
    EXPECT_EQ(page.ResolutionSelector() != nullptr, row.floatButton);
    // FindWindow gives null when the page has no child with this id, so the test needs no accessor
    // for the two buttons.
    EXPECT_EQ(page.FindWindow(cChartGraph::idNewRecord) != nullptr, row.newRecordButton);
    EXPECT_EQ(page.FindWindow(cChartGraph::idDeleteRecord) != nullptr, row.newRecordButton);
    ASSERT_NE(page.SideBar(), nullptr);
    if (row.notebook) {
      ASSERT_EQ(page.Notebook()->GetPageCount(), 3u);
      EXPECT_EQ(page.Notebook()->GetPageText(0), "Values");
      EXPECT_EQ(page.Notebook()->GetPageText(1), "Rec.");
      EXPECT_EQ(page.Notebook()->GetPageText(2), "Chan.");
    } else {
      // An assertion that stops the test, because the next lines dereference the button. It reads
      // "Stop Chart" from the start, even before there is a record.
      ASSERT_NE(page.StartStopButton(), nullptr);
      EXPECT_EQ(page.StartStopButton()->GetLabel(), "Stop Chart");
      EXPECT_EQ(page.StartStopButton()->GetBackgroundColour(), wxColour(255, 130, 130));
    }
    EXPECT_EQ(page.choiceIndex, row.mode);
    EXPECT_EQ(page.view.IsTimeAxis(), row.timeAxis);
    EXPECT_EQ(page.view.XTable(), row.timeAxis ? TimeRangeTable() : ParRangeTable());
    // Index 3 counts from zero: on the PAR axis, whose table begins 50 100 200 300, it means a
    // range of 300.
    EXPECT_EQ(page.view.xRangeIndex, 3);
    EXPECT_EQ(page.view.Scale(0).rangeIndex, 7);
    // Checks that the index leads to the right step: in a table that begins 300 400 500 600 700
    // 800 900 1000, index 7 is 1000.
    EXPECT_EQ(page.view.Scale(0).Entry().range, 1000);
    std::string modes;
    // The choice area may hold other children, such as the teaching page's label; the cast lets
    // only radio buttons into the joined text, so that page yields "".
    for (wxWindow* child : page.Canvas()->ChoiceArea()->GetChildren())
      if (auto* radio = dynamic_cast<wxRadioButton*>(child))
        modes += (modes.empty() ? "" : " ") + radio->GetLabel().utf8_string();
    EXPECT_EQ(modes, row.modeNames);
    EXPECT_EQ(page.view.drawAllSymbols, row.allSymbols) << "the curve pages' symbols are not thinned";
    for (const cChartScaleGroup& g : ChartScaleGroups()) {
      EXPECT_TRUE(page.view.Scale(g.group).hasTable) << g.group;
      EXPECT_EQ(page.view.Scale(g.group).table, ChartRangeTable(g.table)) << g.group;
      EXPECT_EQ(page.view.Scale(g.group).labelDecimals, g.labelDecimals) << g.group;
      EXPECT_EQ(page.view.Scale(g.group).allowNegative, g.belowZero) << g.group;
    }
    // The loop above has shown a table for every listed group, so 22 is none of them; a group
    // without a row must stay without a table.
    EXPECT_FALSE(page.view.Scale(22).hasTable);
    page.Show();
    // Handles the pending paint events, without which the screen copy could show an unpainted
    // page.
    wxYield();
    SaveScreenshot(page, std::to_string(row.kind));
    // Taken out of the sizer before it is destroyed, so that the next kind gets the whole holder.
    // The reference page must not be used after Destroy.
    holder->GetSizer()->Detach(&page);
    page.Destroy();
  }
}

TEST_F(ChartGraphTest, RangeTablesAreTheirRows) {
  // Writes a table as text, with the step in brackets where it is not a tenth of the range. So
  // 5000 with step 500 is "5000", while 6000 with step 500 is "6000(500)", because 500 * 10 is
  // 5000.
  const auto ranges = [](char letter) {
    std::string text;
    for (const cRangeStep& r : ChartRangeTable(letter))
      text += std::to_string(r.range) + (r.step * 10 == r.range ? "" : "(" + std::to_string(r.step) + ")") + " ";
    return text;
  };
  EXPECT_EQ(ranges('A'), "300 400 500 600 700 800 900 1000 1500 2000 3000 4000 5000 10000 15000 20000 30000 40000 ");
  EXPECT_EQ(ranges('B'), "50 100 200 300 400 500 600 700 800 900 1000 2000 3000 4000 5000 6000(500) 8000(1000) "
                         "10000 12000(2000) 15000 18000(1500) 20000 ");
  EXPECT_EQ(ranges('C'), "500 600 700 800 900 1000 1200 ");
  EXPECT_EQ(ranges('D'), "300 400 500 600 700 800 900 1000 1500 2000 3000 4000 5000 8000 10000 ");
  EXPECT_EQ(ranges('E'), "100 200 300 400 500 600 ");
  EXPECT_EQ(ranges('F'), "50 100 200 300 400 500 600 700 800 900 1000 2000 3000 4000 6000 8000 10000 15000 20000 "
                         "30000 40000 50000 70000 100000 300000 600000 1000000 ");
  EXPECT_EQ(ranges('G'), "50 100 200 300 400 500 600 700 800 900 1000 ");
  EXPECT_EQ(ranges('H'), "1000 2000 3000 4000 5000 6000 7000 8000 9000 10000 12000(1000) 14000(1000) ");
  EXPECT_EQ(ranges('I'), "10 20 50 100 200 500 1000 2000 5000 ");
  EXPECT_EQ(ranges('J'), "50 100 200 300 400 500 600 700 800 900 1000 2000 3000 4000 6000 8000 10000 15000 20000 "
                         "30000 40000 50000 60000 70000 80000 90000 100000 150000 200000 300000 400000 500000 "
                         "600000 700000 800000 900000 1000000 ");
  EXPECT_EQ(ranges('K'), "50 100 200 ");
  // A letter without a table gives an empty one, so a caller must not index into it unchecked.
  EXPECT_EQ(ChartRangeTable('L'), cRangeTable());
  // The PAR axis shares its ranges with table B, so a change to B also changes the x axis of the
  // light curve.
  EXPECT_EQ(ParRangeTable(), ChartRangeTable('B'));
}

TEST_F(ChartGraphTest, RecordListFollowsTheDataObject) {
  cChartGraph& chart = Make(ck_Chart);
  cChartGraph& curve = Make(ck_LightCurve);
  // The page lists take only syncs of their own kind and number them by themselves: chart, light
  // curve, chart gives "1" and "2" on one page and "LC 1" on the other.
  Deliver(datatest::Sync(kBaseTime, kSyncChartStart, "Chart start", "first"));
  Deliver(datatest::Sync(kBaseTime + 10, kSyncLightCurveStart, "LC start"));
  Deliver(datatest::Sync(kBaseTime + 20, kSyncChartStart, "Chart start", "second"));
  ASSERT_EQ(chart.RecordList()->GetCount(), 2u);
  EXPECT_EQ(chart.RecordList()->GetString(0), "1");
  EXPECT_EQ(chart.RecordList()->GetString(1), "2");
  ASSERT_EQ(curve.RecordList()->GetCount(), 1u);
  EXPECT_EQ(curve.RecordList()->GetString(0), "LC 1");
  // The index counts from zero and the list from one, so index 1 is the record labelled "2".
  EXPECT_EQ(chart.RecordIndex(), 1) << "a new record is shown at once";
  EXPECT_EQ(chart.RecordList()->GetSelection(), 1);
  EXPECT_EQ(chart.titleField->GetValue(), "second");
  EXPECT_EQ(curve.GetRecordKindWord(), "light curve");

  // An unchanged count leaves the shown record alone.
  chart.SelectRecord(0, true);
  // A general update with still two records. Were it taken for a new record, the page would jump
  // back to index 1 and lose the user's choice.
  Plain(0, "Update");
  EXPECT_EQ(chart.RecordIndex(), 0);
  EXPECT_EQ(chart.titleField->GetValue(), "first");

  // Editing the comment writes it back and tells the other pages of the kind.
  cChartGraph& other = Make(ck_Chart);
  // Brings the second page to the same record; its comment field must then follow an edit made on
  // the first page.
  other.SelectRecord(0, true);
  recorder->Clear();
  // SetValue sends a text event, unlike ChangeValue, so the page's handler runs as if the user had
  // typed.
  chart.titleField->SetValue("edited");
  EXPECT_EQ(data->GetSyncText(0, kSyncChartStart), "edited");
  // Exactly one announcement: the other page refreshes its field on hearing it, and that must not
  // post a further change, or the pages would answer each other.
  EXPECT_EQ(Lines({ch_Sync}), std::vector<std::string>{"4 SyncChanged 0 0"});
  EXPECT_EQ(other.titleField->GetValue(), "edited");
  EXPECT_EQ(curve.titleField->GetValue(), "") << "a light curve has no comment yet";

  // Clearing the data set empties every list.
  data->ClearAll();
  EXPECT_EQ(chart.RecordList()->GetCount(), 0u);
  EXPECT_EQ(chart.RecordIndex(), -1);
  EXPECT_TRUE(chart.view.series.empty());
  EXPECT_EQ(chart.titleField->GetValue(), "");
  recorder->Clear();
  // The field still sends its event, but without a shown record there is no sync to write to, and
  // nothing may go out on the bus.
  chart.titleField->SetValue("nothing to edit");
  EXPECT_TRUE(Lines({ch_Sync}).empty());
}

TEST_F(ChartGraphTest, PlainCommandsByPage) {
  // Each command is sent to a single page of the given kind, docked or floating, and the effect
  // column names the one thing that may change.
  struct Row {
    const char* text;
    int kind;
    bool floating;
    const char* effect;  // "record", "x-autoscale", "file", "dialog", "none"
  };
  const Row rows[] = {
      {"ChartStart", ck_Chart, false, "record"},
      {"ChartStart", ck_Chart, true, "none"},
      {"ChartStart", ck_Teaching, false, "none"},
      {"ChartStart", ck_LightCurve, false, "none"},
      {"ChartAutoscaleX", ck_Chart, false, "x-autoscale"},
      {"ChartAutoscale", ck_Teaching, false, "x-autoscale"},
      {"ChartAutoscaleX", ck_Chart, true, "none"},
      {"ChartAutoscaleX", ck_LightCurve, false, "none"},
      {"LightCurveAutoscaleX", ck_LightCurve, false, "none"},  // on PAR: the x range fits the PAR road
      {"InductionCurveAutoscaleX", ck_InductionCurve, false, "x-autoscale"},
      {"InductionCurveAutoscaleY", ck_InductionCurve, false, "none"},
      {"ChartExportAs:6", ck_Chart, false, "file"},
      {"ChartExportAs:6", ck_Chart, true, "none"},
      {"ChartExportAs:6", ck_InductionCurve, false, "none"},
      {"ChartRecordExport", ck_Chart, false, "dialog"},
      {"ChartRecordExport", ck_Teaching, false, "none"},
      {"SomethingElse", ck_Chart, false, "none"},
  };
  const std::string path = ::testing::TempDir() + "chartgraph_command.csv";
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " kind " + std::to_string(row.kind) + (row.floating ? " floating" : ""));
    data->ClearAll();
    // Starts of kinds 0 and 4 give the chart, teaching and induction pages a record to show; the
    // light-curve page, whose records start with kind 2, has none.
    for (int kind : {0, 4}) Deliver(datatest::Sync(kBaseTime, kind, "start"));
    // Three values 40, 80 and 120 seconds after the start, so that an x fit has a span for which
    // range index 0 is not the answer.
    for (int i = 1; i <= 3; ++i) Deliver(new cOnlineMeasure(kBaseTime + i * 40'000, 1, 26, i, 100, 235, 300 + i));
    // A file left by an earlier row would be taken for this row's export.
    std::remove(path.c_str());
    dialogs.asked.clear();
    cChartGraph* page = &Make(row.kind, row.floating);
    ASSERT_EQ(page->IsFloating(), row.floating);
    AddChannels();
    SlowTicks(kRedrawTicks);  // the throttled rebuild after the channel list changed
    // Index 0 is the mark: if it is no longer 0 after the command, the x axis was fitted. It is
    // set after the ticks so that nothing but the command can move it.
    page->view.xRangeIndex = 0;
    const int starts = ChartStarts();
    wxString text = row.text;
    // The path follows the digit directly, as in "ChartExportAs:6" plus the file name. With 6 the
    // header must have both the absolute and the relative milliseconds column.
    if (text.StartsWith("ChartExportAs:")) text += wxString::FromUTF8(path);
    Plain(0, text);
    // The checks run in a fixed order and a later one overwrites an earlier one, so "dialog" wins
    // over "file" and "file" over "x-autoscale". A row shows the last effect found.
    std::string effect = "none";
    if (ChartStarts() == starts + 1) effect = "record";
    if (page->view.xRangeIndex != 0) effect = "x-autoscale";
    if (!ReadFile(path).empty()) effect = "file";
    if (!dialogs.asked.empty()) effect = "dialog";
    EXPECT_EQ(effect, row.effect);
    if (effect == "file") {
      const std::string bytes = ReadFile(path);
      // Compares the header alone, up to the "\r" of the first line.
      EXPECT_EQ(bytes.substr(0, bytes.find('\r')), "1: Ft - Time (abs/ms);1: Ft - Time (rel/ms);1: Ft - Value");
    }
    // Deleting the frame takes the floating page with it. Both kinds of page must go before the
    // next row, or they would hear its command too and could change what is measured.
    if (row.floating) delete page->GetParent();
    holder->GetSizer()->Clear(true);
  }
}

// A regression result of the light curve shown ("NewSync <row> Reg <record>", as the data object announces it)
// redraws the light-curve page once; a result of another record, a text without that part, and every other
// kind of page draw nothing, as the number of records has not changed.
TEST_F(ChartGraphTest, ARegressionResultRedrawsTheLightCurveOfItsRecord) {
  // The middle part of the texts is varied on purpose: a wrong record, -1, a missing number and a
  // missing row number must all be told from the one valid form.
  const struct {
    int kind;
    const char* text;
    int redraws;
  } rows[] = {
      {ck_LightCurve, "NewSync 7 Reg 0", 1},
      {ck_LightCurve, "NewSync 7 Reg 1", 0},
      {ck_LightCurve, "NewSync 7 Reg -1", 0},
      {ck_LightCurve, "NewSync 7 Reg", 0},
      {ck_LightCurve, "NewSync Reg 0", 0},
      {ck_LightCurve, "NewSync 7", 0},
      {ck_Chart, "NewSync 7 Reg 0", 0},
      {ck_InductionCurve, "NewSync 7 Reg 0", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.text) + " kind " + std::to_string(row.kind));
    data->ClearAll();
    // The downcast holds because Make builds nothing but cTestChartGraph; it is needed to reach
    // the redraw counter.
    auto& page = static_cast<cTestChartGraph&>(Make(row.kind));
    // Uses the page's own start kind, so each page shows record 0 and a missing redraw cannot be
    // put down to an empty page.
    Deliver(datatest::Sync(kBaseTime, page.StartSyncKind(), "start"));
    for (int i = 1; i <= 3; ++i) Deliver(new cOnlineMeasure(kBaseTime + i * 40'000, 1, 26, i, 100, 235, 300 + i));
    SlowTicks(kRedrawTicks);
    ASSERT_EQ(page.RecordIndex(), 0);
    // Reset after the ticks have let the redraws of the new record happen, so that from here on
    // the command alone is counted.
    page.redraws = 0;
    Plain(ch_Sync, row.text);
    // Redraws are throttled, so a full interval has to pass before a wanted one is due; an
    // unwanted one would show up in the same time.
    SlowTicks(kRedrawTicks);
    EXPECT_EQ(page.redraws, row.redraws);
    holder->GetSizer()->Clear(true);
  }
}

// The record exists, but its start sync is followed by no values. A command has no user to ask, so
// the warning goes to the information channel and not into a message box.
TEST_F(ChartGraphTest, ExportCommandWithoutARecordWarnsAndWritesNothing) {
  cChartGraph& page = Make(ck_Chart);
  Deliver(datatest::Sync(kBaseTime, kSyncChartStart, "start"));
  ASSERT_EQ(page.RecordIndex(), 0);
  const std::string path = ::testing::TempDir() + "chartgraph_empty.csv";
  std::remove(path.c_str());
  recorder->Clear();
  Plain(0, "ChartExportAs:4" + wxString::FromUTF8(path));
  EXPECT_EQ(ReadFile(path), "");
  // Stops the test on a wrong count, as the next line reads element 0.
  ASSERT_EQ(Lines({ch_Info}).size(), 1u);
  EXPECT_NE(Lines({ch_Info})[0].find("There is no data in this Chart."), std::string::npos);
}

TEST_F(ChartGraphTest, SelectionGoesBothWays) {
  cChartGraph& page = Make(ck_Chart);
  cChartGraph& curve = Make(ck_LightCurve);
  recorder->Clear();
  // The times go out in the order of the drag, the later one first; they are not sorted. An empty
  // selection is sent as the single number 0.
  page.OnSelectionChanged(kBaseTime + 5, kBaseTime + 1);
  page.OnSelectionChanged(0, 0);
  EXPECT_EQ(Lines({ch_Unknown}),
            (std::vector<std::string>{"0 Selection=1700000000005,1700000000001", "0 Selection=0"}));
  Plain(0, "Selection=1700000000005,1700000000009");
  // Checked on the other page, to show that a selection coming over the bus reaches more than the
  // page it was made on.
  EXPECT_EQ(curve.view.selectionStart, kBaseTime + 5);
  EXPECT_EQ(curve.view.selectionEnd, kBaseTime + 9);
  Plain(0, "Selection=0");
  EXPECT_EQ(curve.view.selectionStart, 0);
  EXPECT_EQ(curve.view.selectionEnd, 0);

  // The context menu offers the selection's items only with a selection on a time axis.
  const auto ids = [](const cChartGraph& p) {
    std::vector<int> list;
    for (const auto& [id, text] : p.ContextMenuItems()) list.push_back(id);
    return list;
  };
  // Without a selection both pages are left with the two general items; the lists below grow as
  // soon as SetSelection gives two times.
  EXPECT_EQ(ids(page), (std::vector<int>{1008, 1012}));
  EXPECT_EQ(page.ContextMenuItems()[1].second, "Select current record");
  page.SetSelection(kBaseTime + 9, kBaseTime + 5);
  EXPECT_EQ(ids(page), (std::vector<int>{1008, 1012, 0, 1014, 1007, 1009}));
  curve.SetSelection(kBaseTime + 9, kBaseTime + 5);
  EXPECT_EQ(ids(curve), (std::vector<int>{1008, 1012, 1013})) << "the PAR axis is no time axis";

  // Split Selection: the two messages, then a chart start at the selection's first time.
  struct Split {
    int64_t t1, t2;
    const char* message;
  };
  // Equal times count as no selection, and so does a zero first time. The message of the third
  // case lacks the final full stop, and the texts are compared exactly, so keep the difference.
  const Split splits[] = {{0, 0, "Message: No data selected.\nPlease select data first."},
                          {kBaseTime, kBaseTime, "Message: No data selected.\nPlease select data first."},
                          {0, kBaseTime, "Message: No data selected.\nPlease select data first"},
                          {kBaseTime + 9, kBaseTime + 5, nullptr}};
  for (const Split& s : splits) {
    prompts.asked.clear();
    const int starts = ChartStarts();
    // Written straight into the view, so that the handler sees the raw pair, including half empty
    // and reversed ones, without anything on the way changing it.
    page.view.selectionStart = s.t1;
    page.view.selectionEnd = s.t2;
    wxCommandEvent item(wxEVT_MENU, cChartGraph::idSplitSelection);
    // Runs the menu handler at once, without opening the menu.
    page.GetEventHandler()->ProcessEvent(item);
    if (s.message) {
      EXPECT_EQ(prompts.asked, std::vector<std::string>{s.message});
      EXPECT_EQ(ChartStarts(), starts);
    } else {
      EXPECT_TRUE(prompts.asked.empty());
      ASSERT_EQ(ChartStarts(), starts + 1);
      // The new start lies at the first time of the drag, kBaseTime + 9, although the second, + 5,
      // is earlier. It is the one chart start in the data set, so index 0 finds it.
      EXPECT_EQ(data->Entries().Item(data->FindSync(0, 0))->GetTime(), kBaseTime + 9);
    }
  }
}

TEST_F(ChartGraphTest, TeachingButtonAndTheFoFmRise) {
  cChartGraph& chart = Make(ck_Chart);
  cChartGraph& teaching = Make(ck_Teaching);
  wxButton& button = *teaching.StartStopButton();
  wxCommandEvent click(wxEVT_BUTTON, cChartGraph::idStartStop);
  // The button begins as "Stop Chart", so the first click ends: it writes an end sync and turns
  // the button to start, although no record was ever begun.
  teaching.GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(button.GetLabel(), "Start Chart");
  EXPECT_EQ(button.GetBackgroundColour(), wxColour(130, 255, 130));
  EXPECT_EQ(data->CountSyncs(kSyncChartEnd), 1);
  teaching.GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(button.GetLabel(), "Stop Chart");
  EXPECT_EQ(ChartStarts(), 1);
  EXPECT_EQ(teaching.RecordIndex(), 0);
  EXPECT_EQ(chart.RecordIndex(), 0) << "the chart page follows the new sync";

  // "FOFM" reaches the teaching chart only; a rise starts a record 5 s back, a second rise does nothing.
  teaching.GetEventHandler()->ProcessEvent(click);  // stopped again
  poster.PostCommand(std::make_unique<cVarCommand>(ch_Status, "FOFM", 1, -1));
  ASSERT_EQ(ChartStarts(), 2);
  // The start is dated 1700000600000 - 5000 = 1700000595000, five seconds before the one made by
  // the click, so index 0 now finds the new record.
  EXPECT_EQ(data->Entries().Item(data->FindSync(0, 0))->GetTime(), now - 5000) << "it sorts first";
  EXPECT_EQ(button.GetLabel(), "Stop Chart");
  // From 1 to 2 is no rise, since a rise means leaving 0; a level that stays up must not start one
  // record after another.
  poster.PostCommand(std::make_unique<cVarCommand>(ch_Status, "FOFM", 2, -1));
  EXPECT_EQ(ChartStarts(), 2);
  // Falling to 0 makes the next rise count again. The 1 from device 3 must not use it up, so the
  // global 1 below still starts the third record.
  poster.PostCommand(std::make_unique<cVarCommand>(ch_Status, "FOFM", 0, -1));
  poster.PostCommand(std::make_unique<cVarCommand>(ch_Status, "FOFM", 1, 3));
  EXPECT_EQ(ChartStarts(), 2) << "a device's FOFM is not the global one";
  poster.PostCommand(std::make_unique<cVarCommand>(ch_Status, "FOFM", 1, -1));
  EXPECT_EQ(ChartStarts(), 3);

  // The y fit that the teaching window asks for happens at the next update, once.
  teaching.RequestYAutoscale();
  // Called directly instead of waiting for the throttle; the pending flag must be down afterwards,
  // or the axis would be fitted again at later updates.
  teaching.Update();
  EXPECT_FALSE(teaching.YAutoscalePending());
}

// The pointer through the middle of a page's plot from outside every window: the tip shows with the
// pointer's values; false when it does not within five seconds.
bool PointerThroughPlot(cGraphPanel& page) {
  wxWindow* canvas = page.Canvas();
  wxUIActionSimulator pointer;
  // Parks the pointer near the lower right corner of the display, so that the next move really
  // enters the plot, even if an earlier call had left the pointer there.
  pointer.MouseMove(wxGetDisplaySize().x - 2, wxGetDisplaySize().y - 2);
  const auto away = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Waits for the page to notice that the pointer has left. Running out of time here is not an
  // error in itself; the result is decided at the end.
  while (page.MouseInsidePlot() && std::chrono::steady_clock::now() < away) {
    wxYield();
    wxMilliSleep(2);
  }
  pointer.MouseMove(canvas->ClientToScreen(wxPoint(canvas->GetClientSize().x / 2, canvas->GetClientSize().y / 2)));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The display's own view: the toolkit may call a tip shown that is not on the screen.
  const auto tipShown = [&page] { return page.Tip()->IsShown() && qvtest::MappedOnServer(page.Tip()->GetHandle()); };
  // Yielding delivers the pointer and timer events the tip depends on, and the short sleep keeps
  // the loop from using up the processor. Steady time is used so that a clock change cannot
  // stretch or cut the wait.
  while (!(page.MouseInsidePlot() && tipShown()) && std::chrono::steady_clock::now() < deadline) {
    wxYield();
    wxMilliSleep(2);
  }
  // Asks the conditions once more, so a wait that ran out gives false. The tip must also have
  // text, as an empty box would show no values.
  return page.MouseInsidePlot() && tipShown() && !page.Tip()->Text().empty();
}

// A window manager's close request to each top-level window that a chart page makes, then the pointer over
// the charts: a tip belongs to its page and refuses, the copy's frame is the user's and goes, and the page
// that made it forgets it.
TEST_F(ChartGraphTest, CloseRequestsFromOutsideLeaveNoWindowBehindItsOwnersBack) {
  frame->SetSize(wxRect(0, 0, 1000, 600));
  cChartGraph& chart = Make(ck_Chart);
  wxCommandEvent click(wxEVT_BUTTON, cChartGraph::idFloat);
  chart.GetEventHandler()->ProcessEvent(click);
  ASSERT_NE(chart.LastCopy(), nullptr);
  cChartGraph& copy = *chart.LastCopy();
  auto* copyFrame = dynamic_cast<wxTopLevelWindow*>(copy.GetParent());
  // Stops the test if the copy has no top-level parent, since the frame is resized and closed
  // below.
  ASSERT_NE(copyFrame, nullptr);
  // Beside the page's frame, so that the pointer reaches either plot.
  copyFrame->SetSize(wxRect(0, 610, 1000, 400));
  frame->Layout();
  // Lets the window system map, size and paint both frames before the pointer is sent over them.
  for (int i = 0; i < 5; ++i) wxYield();
  SlowTicks(kRedrawTicks);
  struct Row {
    const char* name;
    wxTopLevelWindow* window;
    bool stays;
  };
  // The copy's frame comes last, because closing it destroys the copy and its tip, which the row
  // before still needs.
  const Row rows[] = {
      {"the page's pointer tip", chart.Tip(), true},
      {"the copy's pointer tip", copy.Tip(), true},
      {"the copy's frame", copyFrame, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Shown once, the window has its window on the X server.
    ASSERT_TRUE(PointerThroughPlot(chart));
    // Once the frame is closed the reference copy is dead. LastCopy turns null at that moment, so
    // it guards each use of copy.
    if (chart.LastCopy()) ASSERT_TRUE(PointerThroughPlot(copy));
    // The weak reference becomes null when the window is destroyed, so the test can ask whether it
    // lives without touching a deleted object.
    wxWeakRef<wxTopLevelWindow> window(row.window);
    EXPECT_TRUE(qvtest::CloseFromOutside(*row.window)) << "the window heard the request";
    EXPECT_EQ(window.get() != nullptr, row.stays);
    EXPECT_TRUE(PointerThroughPlot(chart)) << "the page's tip works on";
    if (chart.LastCopy()) EXPECT_TRUE(PointerThroughPlot(copy)) << "the copy's tip works on";
  }
  EXPECT_EQ(chart.LastCopy(), nullptr) << "the page forgot its closed copy";
}

TEST_F(ChartGraphTest, SidebarCommandsReachTheirPage) {
  cChartGraph& chart = Make(ck_Chart);
  cChartGraph& curve = Make(ck_LightCurve);
  wxCommandEvent click(wxEVT_BUTTON, cChartGraph::idFloat);
  chart.GetEventHandler()->ProcessEvent(click);
  cChartGraph& copy = *chart.LastCopy();
  // The first argument picks the page: 0 reaches the chart and leaves the light curve alone. The
  // page must hide its panel and also clear its check box, so that the two agree.
  poster.PostCommand(std::make_unique<cSidebarCommand>(0, false));
  EXPECT_FALSE(chart.sidePanel->IsShown());
  EXPECT_FALSE(chart.SidebarBox()->GetValue());
  EXPECT_TRUE(curve.sidePanel->IsShown());
  EXPECT_TRUE(copy.sidePanel->IsShown()) << "a floating copy ignores side-bar commands";
  // Here 1 addresses the light curve, and switching all types off must leave its list of shown
  // values empty.
  poster.PostCommand(std::make_unique<cSidebarCommand>(1, eSidebarMode(sb_AllTypes), false));
  EXPECT_TRUE(curve.SideBar()->GetShownValueTypes().empty());
  delete copy.GetParent();
}

TEST_F(ChartGraphTest, FloatingCopyTakesTheSourcesState) {
  // With two records the choice of index 0 differs from the newest one, index 1, so the copy's
  // index shows that it was taken over and not found anew.
  Deliver(datatest::Sync(kBaseTime, kSyncChartStart, "start"));
  Deliver(datatest::Sync(kBaseTime + 10, kSyncChartStart, "start"));
  cChartGraph& chart = Make(ck_Chart);
  chart.SelectRecord(0, true);
  // Mode 1 and x range 5 differ from the starting values 0 and 3, so a copy that merely kept its
  // own defaults would fail.
  chart.choiceIndex = 1;
  chart.view.xRangeIndex = 5;
  chart.view.Scale(2).rangeIndex = 4;
  wxCommandEvent click(wxEVT_BUTTON, cChartGraph::idFloat);
  chart.GetEventHandler()->ProcessEvent(click);
  cChartGraph& copy = *chart.LastCopy();
  EXPECT_TRUE(copy.IsFloating());
  EXPECT_EQ(copy.GetParent()->GetLabel(), "Chart");
  EXPECT_EQ(copy.GetParent()->GetSize(), wxSize(800, 600));
  EXPECT_TRUE(copy.GetParent()->HasFlag(wxFRAME_FLOAT_ON_PARENT));
  EXPECT_EQ(copy.RecordIndex(), 0);
  EXPECT_EQ(copy.choiceIndex, 1);
  EXPECT_EQ(copy.view.xRangeIndex, 5);
  EXPECT_EQ(copy.view.Scale(2).rangeIndex, 4);
  EXPECT_EQ(copy.SideBar()->GetShownValueTypes(), chart.SideBar()->GetShownValueTypes());
  delete copy.GetParent();

  cChartGraph& curve = Make(ck_LightCurve);
  // Moved off the light curve's starting mode 1; the copy still shows 1, so this one setting is
  // not handed over.
  curve.choiceIndex = 0;
  curve.GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(curve.LastCopy()->choiceIndex, 1) << "a light-curve copy keeps its own x mode";
  EXPECT_EQ(curve.LastCopy()->GetParent()->GetLabel(), "Light Curve");
  delete curve.LastCopy()->GetParent();
}

TEST_F(ChartGraphTest, ExportsThroughTheDialogs) {
  cChartGraph& chart = Make(ck_Chart);
  // No record is there yet, so the page must stop with its message before any dialog opens.
  chart.OnExportRecord();
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"Message: There is no data in this Chart."});
  prompts.asked.clear();
  chart.OnExportSelection();
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"Message: No data selected.\nPlease select data first"})
      << "an empty data set has no selection to export";

  Deliver(datatest::Sync(kBaseTime, kSyncChartStart, "start"));
  // Values 301 and 302 at 100 and 200 ms after the start; they come back as the lines "100;301"
  // and "200;302" of the written case.
  Deliver(new cOnlineMeasure(kBaseTime + 100, 1, 26, 1, 100, 235, 301));
  Deliver(new cOnlineMeasure(kBaseTime + 200, 1, 26, 2, 100, 235, 302));
  store.SetCurrentDevice(1);
  // asked lists the boxes and choosers expected in order, the file chooser as its title and
  // wildcard; path is what the chooser answers, empty for a cancel.
  struct Case {
    const char* name;
    bool dialogAnswer;
    cExportTimeColumns columns;
    std::string path;
    std::vector<std::string> asked;
    const char* file;  // nullptr: not written
  };
  const std::string path = ::testing::TempDir() + "chartgraph_dialog.csv";
  // The folder in this path is not created, so opening the file for writing must fail.
  const std::string blocked = ::testing::TempDir() + "chartgraph_missing/x.csv";
  const char* wildcard = "Export Chart: CSV File (*.csv)|*.csv|Text File (*.txt)|*.txt";
  const std::vector<Case> cases = {
      {"cancelled format dialog", false, {false, false, true}, path, {}, nullptr},
      {"no time column", true, {false, false, false}, path,
       {"No Timeformat given: Please choose at least one timeformat for the export"}, nullptr},
      {"cancelled file chooser", true, {false, false, true}, "", {wildcard}, nullptr},
      {"written", true, {false, false, true}, path, {wildcard},
       "1: Ft - Time (rel/ms);1: Ft - Value\r\n100;301\r\n200;302\r\n"},
      {"a file that cannot be created", true, {false, false, true}, blocked,
       {wildcard, "Error: Error saving to file " + blocked + ".\n"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path.c_str());
    prompts.asked.clear();
    dialogs.asked.clear();
    dialogs.answer = c.dialogAnswer;
    dialogs.columns = c.columns;
    prompts.savePath = wxString::FromUTF8(c.path);
    recorder->Clear();
    chart.OnExportRecord();
    // The date and time column is preset again in each case, although the scripted answers before
    // left it off, so the choice is not carried over to the next export.
    EXPECT_EQ(dialogs.asked, std::vector<std::string>{"time columns datetime preset"});
    EXPECT_EQ(prompts.asked, c.asked);
    EXPECT_EQ(ReadFile(path), c.file ? c.file : "");
    if (c.path == blocked) {
      // The failure is told twice, in a message box and as one line on the information channel.
      ASSERT_EQ(Lines({ch_Info}).size(), 1u);
      EXPECT_NE(Lines({ch_Info})[0].find("Could not create file " + blocked), std::string::npos);
    }
  }

  // A selection dragged right to left takes the entries between its times.
  std::remove(path.c_str());
  prompts.savePath = wxString::FromUTF8(path);
  // The range from 50 to 150 ms holds the value at 100 and not the one at 200. Its relative time
  // is written as 0, not as 100 as in the export of the whole record.
  chart.view.selectionStart = kBaseTime + 150;
  chart.view.selectionEnd = kBaseTime + 50;
  chart.OnExportSelection();
  EXPECT_EQ(ReadFile(path), "1: Ft - Time (rel/ms);1: Ft - Value\r\n0;301\r\n");
}

TEST_F(ChartGraphTest, ExportFormatKeyOfTheConfigurationFile) {
  {
    // The inner block closes the stream, so the text is on the disk before the configuration reads
    // it.
    std::ofstream file(ConfigPath(), std::ios::binary | std::ios::trunc);
    file << "DataExportFormat=1\n";
  }
  // The fixture's object was made before the file had this content, so a new one is needed, and
  // before Make, because the page is given the pointer.
  config = std::make_unique<wxFileConfig>(wxString(), wxString(), ConfigPath(), wxString(), wxCONFIG_USE_LOCAL_FILE);
  cChartGraph& chart = Make(ck_Chart);
  Deliver(datatest::Sync(kBaseTime, kSyncChartStart, "start"));
  Deliver(new cOnlineMeasure(kBaseTime + 100, 1, 26, 1, 100, 235, 301));
  prompts.savePath = wxString::FromUTF8(::testing::TempDir() + "chartgraph_key.csv");
  // Differs from the stored 1, so the test can tell the value read before the chooser from the one
  // written after it.
  prompts.filterChosen = 0;
  chart.OnExportRecord();
  EXPECT_EQ(prompts.filterOnEntry, 1) << "the stored type is preselected";
  // Changes stay in memory until they are flushed, and the next line reads the file itself.
  config->Flush();
  EXPECT_NE(ReadFile(ConfigPath()).find("DataExportFormat=0"), std::string::npos) << ReadFile(ConfigPath());
  // Destroyed before the file is removed, because the destructor of wxFileConfig writes unsaved
  // changes and could create the file again.
  config.reset();
  std::remove(ConfigPath().c_str());
}

TEST_F(ChartGraphTest, RegressionExportThroughTheDialog) {
  cChartGraph& curve = Make(ck_LightCurve);
  AddChannels();
  prompts.savePath = wxString::FromUTF8(::testing::TempDir() + "chartgraph_reg.csv");
  // Starts from an empty selection and goes by channel number, since the position in the list is
  // what SetSelection needs and FindChannel supplies it.
  const auto select = [&](std::vector<int> channels) {
    cChannelListBox& list = *curve.ChannelList();
    list.DeselectAll();
    for (int channel : channels) list.SetSelection(list.FindChannel(channel));
  };
  select({});
  curve.OnExportRegressionData();
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"No TOV-Devices selected: Please use channel list to select TOV channels."});

  select({5});
  prompts.asked.clear();
  curve.OnExportRegressionData();
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"No TOV-Devices selected: Please use channel list to select TOV channels."})
      << "a light meter is no fluorometer";

  // A fluorometer is now selected, so the next check is reached: the channels are looked at before
  // the light-curve data.
  select({1});
  prompts.asked.clear();
  curve.OnExportRegressionData();
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"No Light Curve Data: There is no Light Curve data available"});

  // Five light curves one second apart, each followed 10 ms later by one regression result of
  // channel 1 whose first parameter runs from 100 to 104.
  for (int i = 0; i < 5; ++i) {
    const int64_t t = kBaseTime + i * 1000;
    Deliver(datatest::Sync(t, kSyncLightCurveStart, "LC start"));
    data->InsertEntry(new cRegressionSync(t + 10, 1, 2, 500, {100.0 + i, 0.004}, wxString()), true);
  }
  // The larger number comes first on purpose; the export must turn the range round and write
  // curves 2 to 5.
  dialogs.from = "5";
  dialogs.to = "2";
  dialogs.columns = {false, false, false};
  prompts.asked.clear();
  curve.OnExportRegressionData();
  // The list was not cleared since the start of the test, so its single entry also shows that the
  // three refused attempts opened no dialog.
  EXPECT_EQ(dialogs.asked, std::vector<std::string>{"range of 5 from 1 to 1"});
  EXPECT_EQ(prompts.asked, std::vector<std::string>{"No Timeformat given: Please choose at least one timeformat for the export"});
  dialogs.columns = {false, false, true};
  curve.OnExportRegressionData();
  std::istringstream lines(ReadFile(prompts.savePath.utf8_string()));
  std::vector<std::string> numbers;  // the time and curve cells of each line; none for the header
  for (std::string line; std::getline(lines, line);) {
    const size_t curve = line.find("LC ");
    // Keeps the line up to the curve's number: three characters for "LC " and one digit, which is
    // enough for curves 1 to 9. The fitted numbers behind it are left out of the comparison.
    numbers.push_back(curve == std::string::npos ? "" : line.substr(0, curve + 4));
  }
  // Times count from the first exported curve: curve 2 began at 1000 ms and becomes 0, curve 5
  // began at 4000 and becomes 3000. The empty string is the header line.
  EXPECT_EQ(numbers, (std::vector<std::string>{"", "0;LC 2", "1000;LC 3", "2000;LC 4", "3000;LC 5"}));
}

}  // namespace chartgraph_guitest

// The ring and file download panels on a real device collection and data object with fake instruments:
// binding and posts of the ring panel, its clear question and range; the file panel's pages, rows, throttle
// and the two erase questions; the download start as one table over the data set, the dialog, a running
// measure, the clock and the data object's questions, and the end that restarts the clock; the real
// "Download" dialog through the window library's prompts.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bmpbuttn.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>

#include "tests/ui/memory/memoryfixture.h"
#include "tests/ui/support/screenshot.h"
#include "ui/downloaddialog.h"
#include "ui/memory/filepanel.h"
#include "ui/memory/ringpanel.h"
#include "ui/settingfield.h"
#include "ui/viewfield.h"
#include "ui/widgets/statictext.h"

namespace downloadpanels_guitest {

using qvtest::ClickButton;
using qvtest::kFileType;
using qvtest::kRingType;
using Answer = cDataPrompts::eAnswer;
using Target = cDataPrompts::eDownloadTarget;

// Drives the ring and file download panels with fake instruments and scripted answers, and
// compares what happens as lines of one log. The log holds questions, starting with "?", and
// posted commands together, so each expected list also fixes their order. Tests create devices,
// let them report, build a panel, empty the log with Take and only then click. The table tests
// rebuild the device collection after each row. The last test swaps the scripted answers for the
// real dialog and message boxes.
const std::string kUnsaved =
    "? Clear: The current data has not been saved.\nDo you want to save before clearing all data?";

class DownloadPanelsTest : public qvtest::MemoryWindowTest {
 protected:
  // Sends the button event straight to the button's handlers, so everything the click causes has
  // happened when the call returns, unless it waits for a later event.
  void Click(wxWindow& button) {
    wxCommandEvent click(wxEVT_BUTTON, button.GetId());
    click.SetEventObject(&button);
    button.ProcessWindowEvent(click);
  }
  // Addresses the command to the device by its number. For GetPageDetails the value is the page
  // wanted, so tests pass 0 there in place of the default 1.
  void Ask(cDevice& device, const char* name, int value = 1) {
    Post(std::make_unique<cVarCommand>(ch_MemDev, name, value, device.DeviceNumber()));
  }
  static std::vector<std::string> Rows(const wxListBox& list) {
    std::vector<std::string> rows;
    for (unsigned i = 0; i < list.GetCount(); ++i) rows.push_back(list.GetString(i).utf8_string());
    return rows;
  }
  // Selecting rows from code sends no event, so the list box event that a user's click would cause
  // is sent by hand afterwards. An empty list of rows clears the selection and still sends it.
  static void Select(wxListBox& list, std::initializer_list<int> rows) {
    list.DeselectAll();
    for (int row : rows) list.SetSelection(row, true);
    wxCommandEvent event(wxEVT_LISTBOX, list.GetId());
    event.SetEventObject(&list);
    list.ProcessWindowEvent(event);
  }
};

// --- Ring panel --------------------------------------------------------------------------------------------

TEST_F(DownloadPanelsTest, RingPanelBindsWithoutPostingAndSwitchesDevicesWithOneRequest) {
  qvtest::cFakeMemoryDevice* three = Add(3, kRingType);
  qvtest::cFakeMemoryDevice* five = Add(5, kRingType);
  // Device 5 gets values of its own, so the fields show which of the two devices they follow.
  five->start = 7, five->end = 9, five->datasets = 3;
  // Both devices report before the panel exists. It can therefore only have its first texts from
  // the stored values, not from a command it receives.
  Ask(*three, "SendMemParameters");
  Ask(*five, "SendMemParameters");
  Take();
  auto* panel = new cRBPanel(frame, 3);
  EXPECT_EQ(panel->StartField()->GetText(), "5") << "the store's value at once";
  EXPECT_EQ(panel->DateField()->GetText(), "2026-01-02");
  panel->SetDevice(3);
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "neither construction nor the same device posts";
  // A real change of device posts one request, and the answer fills all five fields. Each text is
  // then compared together with the device number its field is bound to.
  panel->SetDevice(5);
  EXPECT_EQ(Take(), std::vector<std::string>{"17 SendMemParameters=1 @5"});
  std::vector<std::string> shown;
  for (cDeviceValueViewField* field : {panel->DatasetsField(), panel->StartField(), panel->EndField(),
                                       panel->DateField(), panel->TimeField()})
    shown.push_back(field->GetText().utf8_string() + "@" + std::to_string(field->GetDevice()));
  EXPECT_EQ(shown, (std::vector<std::string>{"3@5", "7@5", "9@5", "2026-01-02@5", "12:34:56@5"}));
  Ask(*five, "MemClear");
  EXPECT_EQ(panel->EndField()->GetText(), "0") << "the device's new state reaches the fields";

  // The search is limited to this panel, so a button with the same label elsewhere cannot be found
  // instead.
  wxWindow* sync = wxWindow::FindWindowByLabel("Sync with PC", panel);
  ASSERT_NE(sync, nullptr);
  Take();
  Click(*sync);
  EXPECT_EQ(Take(), std::vector<std::string>{"0 SyncTime"}) << "no question, no device number";
  qvtest::SaveScreenshot(*frame, "memory_ring_panel");
}

TEST_F(DownloadPanelsTest, RingPanelClearAsksForItsDevice) {
  struct Row {
    const char* name;
    Answer answer;
    std::vector<std::string> posts;
  };
  // The scripted answer for the OK button is a_Yes; the two-button boxes use it for OK and Yes
  // alike.
  const Row rows[] = {
      {"OK", cDataPrompts::a_Yes, {"17 MemClear=1 @7"}},
      {"Cancel", cDataPrompts::a_Cancel, {}},
  };
  Add(7, kRingType);
  auto* panel = new cRBPanel(frame, 7);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Take();
    prompts.answers = {row.answer};
    Click(*panel->ClearButton());
    // The question is expected in both rows and names the device; the command follows it only
    // after OK.
    std::vector<std::string> expected{"? Clear: Are you sure you want to clear the memory of device #7?"};
    expected.insert(expected.end(), row.posts.begin(), row.posts.end());
    EXPECT_EQ(Take(), expected);
  }
  // With device number -1 there is no memory to clear, so the click must not even ask.
  auto* none = new cRBPanel(frame, -1);
  Click(*none->ClearButton());
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "no device, no question";
}

TEST_F(DownloadPanelsTest, RingPanelDownload) {
  struct Row {
    const char* name;
    bool unsaved;
    std::vector<Target> targets;
    std::vector<Answer> answers;
    bool emptyFields;
    std::vector<std::string> log;
    bool dataCleared;
  };
  const std::string dialog =
      "? Download: Clear existing data before Download | Merge with existing data";
  // The command carries the first and last position, both included: 4 to 119 makes 119 - 4 + 1 =
  // 116 records, the number counted as delivered below.
  const std::string download = "17 MemDownload=4 119 @3";
  // The rows run from the dialog to the data object's own question. Only Clear with unsaved data
  // leads to that second question, and its Cancel stops the download although the dialog was
  // confirmed. Merge leaves the records in place and goes straight on.
  const Row rows[] = {
      {"clear without unsaved data", false, {cDataPrompts::dt_Clear}, {}, false, {dialog, download}, true},
      {"cancel touches nothing", true, {cDataPrompts::dt_Cancel}, {}, false, {dialog}, false},
      {"clear, the data object's Cancel", true, {cDataPrompts::dt_Clear}, {cDataPrompts::a_Cancel}, false,
       {dialog, kUnsaved}, false},
      {"clear, the data object's No", true, {cDataPrompts::dt_Clear}, {cDataPrompts::a_No}, false,
       {dialog, kUnsaved, download}, true},
      {"merge asks nothing more", true, {cDataPrompts::dt_Merge}, {}, false, {dialog, download}, false},
      {"fields without numbers: nothing", true, {}, {}, true, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qvtest::cFakeMemoryDevice* device = Add(3, kRingType);
    device->holdDownload = true;
    if (row.emptyFields) {
      // Neither a dash nor an empty text is a number, so the panel has no range to ask for and
      // must stop before the dialog.
      Post(std::make_unique<cVarCommand>(ch_MemDev, "MemStart", wxString("-"), 3));
      Post(std::make_unique<cVarCommand>(ch_MemDev, "MemEnd", wxString(), 3));
    } else {
      Ask(*device, "SendMemParameters");
    }
    if (row.unsaved) AddRecord();
    // Counted after the unsaved record was added and before the click, so it is the amount that a
    // merge or a cancel has to leave untouched.
    const int before = data.Entries().GetCount();
    auto* panel = new cRBPanel(frame, 3);
    Take();
    // Assigning replaces the whole queue, so an answer left unused by one row cannot slip into the
    // next.
    prompts.targets.assign(row.targets.begin(), row.targets.end());
    prompts.answers.assign(row.answers.begin(), row.answers.end());
    Click(*panel->DownloadButton());
    EXPECT_EQ(Take(), row.log);
    EXPECT_EQ(data.Mode(), cData::kModeNormal) << "the ring panel sets no download mode";
    // An empty list means that no download reached the device, and then no records may have been
    // added either.
    const int delivered = device->downloaded.empty() ? 0 : 116;
    // Clear ends with 0 + 116 records, merge with the former count + 116, and a cancelled download
    // with the former count alone.
    EXPECT_EQ(data.Entries().GetCount(), (row.dataCleared ? 0 : before) + delivered);
    panel->Destroy();
    data.ClearWithQuestion(nullptr, true);
    // The old collection is destroyed before the new one is built. A plain assignment would build
    // the new one first and have both alive for a moment.
    collection.reset();
    collection = std::make_unique<qvtest::TestCollection>();
  }
}

// --- File panel --------------------------------------------------------------------------------------------

std::vector<wxString> Files(int count) {
  // Names count from 1 while positions count from 0, so "File 10" is at position 9. The download
  // test relies on this.
  std::vector<wxString> files;
  for (int i = 1; i <= count; ++i) files.push_back(wxString::Format("File %d", i));
  return files;
}

// The page value in the command runs against the page number shown. Of 23 files, value 0 gives
// page 3 of 3 with files 10 to 1, value 1 gives page 2, and value 2 gives page 1 with the
// remaining files 23 to 21. Previous therefore raises the value and Next lowers it.
TEST_F(DownloadPanelsTest, FilePanelPagesNewestFirst) {
  qvtest::cFakeMemoryDevice* device = Add(5, kFileType);
  device->files = Files(23);
  auto* panel = new cFileDownloadPanel(frame, 5);
  Ask(*device, "GetPageDetails", 0);
  EXPECT_EQ(panel->PageLine()->GetLabel(), "Showing page 3 out of 3 pages");
  EXPECT_TRUE(panel->PreviousButton()->IsEnabled());
  EXPECT_FALSE(panel->NextButton()->IsEnabled());
  EXPECT_EQ(Rows(*panel->FileList()), (std::vector<std::string>{"File 10", "File 9", "File 8", "File 7", "File 6",
                                                                  "File 5", "File 4", "File 3", "File 2", "File 1"}));
  Take();
  Click(*panel->PreviousButton());
  EXPECT_EQ(Take(), std::vector<std::string>{"17 GetPageDetails=1 @5"});
  EXPECT_EQ(panel->PageLine()->GetLabel(), "Showing page 2 out of 3 pages");
  EXPECT_TRUE(panel->PreviousButton()->IsEnabled());
  EXPECT_TRUE(panel->NextButton()->IsEnabled());
  Click(*panel->NextButton());
  EXPECT_EQ(Take(), std::vector<std::string>{"17 GetPageDetails=0 @5"});
  // Two steps back from value 0 reach value 2, the first page, which holds only the three files
  // left over from full pages of ten.
  Click(*panel->PreviousButton());
  Click(*panel->PreviousButton());
  EXPECT_EQ(panel->PageLine()->GetLabel(), "Showing page 1 out of 3 pages");
  EXPECT_EQ(Rows(*panel->FileList()), (std::vector<std::string>{"File 23", "File 22", "File 21"}));
  EXPECT_FALSE(panel->PreviousButton()->IsEnabled());

  // Another device's list and other string commands are not shown.
  Post(std::make_unique<cMemoryListCommand>(wxArrayString(), 6, 0, 0));
  // Both posted lists are empty and addressed to device 6. Had the panel taken either one, its
  // three rows would be gone.
  Post(std::make_unique<cStringArrayCommand>("MemoryList", wxArrayString(), 6));
  EXPECT_EQ(panel->FileList()->GetCount(), 3u);
  Take();
  Click(*panel->NewFileButton());
  EXPECT_EQ(Take(), std::vector<std::string>{"17 CreateNewFile=1 @5"});
  qvtest::SaveScreenshot(*frame, "memory_file_panel");
}

// The download button follows the selection: it is enabled with one or more rows selected and
// disabled again when the selection or the list itself changes to nothing chosen.
TEST_F(DownloadPanelsTest, FilePanelSelectionEnablesDownload) {
  qvtest::cFakeMemoryDevice* device = Add(5, kFileType);
  device->files = {"A", "B", "C"};
  auto* panel = new cFileDownloadPanel(frame, 5);
  Ask(*device, "GetPageDetails", 0);
  EXPECT_EQ(Rows(*panel->FileList()), (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(panel->PageLine()->GetLabel(), "Showing page 1 out of 1 pages");
  EXPECT_FALSE(panel->DownloadButton()->IsEnabled());
  Select(*panel->FileList(), {0, 2});
  EXPECT_TRUE(panel->DownloadButton()->IsEnabled());
  Select(*panel->FileList(), {});
  EXPECT_FALSE(panel->DownloadButton()->IsEnabled());
  Select(*panel->FileList(), {1});
  // A row is selected just before, so the button can only be disabled by the arrival of the list,
  // although that list has the same files.
  Ask(*device, "GetPageDetails", 0);
  EXPECT_FALSE(panel->DownloadButton()->IsEnabled()) << "a new list";
  // A plain string array (not a page of a memory list) shows page 1 out of 0 pages.
  Post(std::make_unique<cStringArrayCommand>("MemoryList", wxArrayString(), 5));
  EXPECT_EQ(panel->PageLine()->GetLabel(), "Showing page 1 out of 0 pages");
}

TEST_F(DownloadPanelsTest, FilePanelAsksForParametersAtTheThrottleBoundary) {
  Add(5, kFileType);
  auto* panel = new cFileDownloadPanel(frame, 5);
  // Building the panel for a device leaves a request waiting, and it goes out as soon as the panel
  // becomes active.
  panel->SetUpdateActive(true);
  EXPECT_EQ(Take(), std::vector<std::string>{"17 SendMemParameters=1 @5"}) << "shown with a request pending";
  SlowTicks(10);
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "nothing asked for, nothing sent";
  // Setting the same device again still counts as a new request, but it comes too soon after the
  // last one and has to wait for the ticks.
  panel->SetDevice(5);
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "not at once";
  // Counts the ticks until the request appears. The limit of 20 ends the loop when none comes, and
  // the checks after it then fail instead of the test hanging.
  int ticks = 0;
  while (log.empty() && ticks < 20) {
    SlowTicks(1);
    ++ticks;
  }
  EXPECT_EQ(Take(), std::vector<std::string>{"17 SendMemParameters=1 @5"}) << "the same device too";
  EXPECT_LE(ticks, 10);
  SlowTicks(20);
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "once";
  // The request made while the panel is inactive stays unsent through 20 ticks, twice the wait
  // that was enough above.
  panel->SetUpdateActive(false);
  panel->SetDevice(5);
  SlowTicks(20);
  EXPECT_EQ(Take(), std::vector<std::string>{}) << "an inactive panel waits until it is shown";
}

// The two questions point in opposite directions: Yes to the first goes on, Yes to the second
// gives up. Only OK followed by No erases the memory, and closing the second box counts as giving
// up.
TEST_F(DownloadPanelsTest, FilePanelEraseNeedsOkThenNo) {
  // The asterisk marks the default button. In both boxes the default is the one that keeps the
  // memory.
  const std::string first = "? Clear Memory: Are you sure that you\nwant to clear the complete\ndevice memory? [OK|Cancel*]";
  const std::string second =
      "? Clear Memory: Deleting the device's internal\nmemory can not be undone and thus all\ndata will be lost. Do you "
      "want to\nabort the operation now? [Yes*|No]";
  struct Row {
    const char* name;
    std::vector<Answer> answers;
    std::vector<std::string> log;
  };
  const Row rows[] = {
      {"Cancel", {cDataPrompts::a_Cancel}, {first}},
      {"OK, Yes", {cDataPrompts::a_Yes, cDataPrompts::a_Yes}, {first, second}},
      {"OK, closed", {cDataPrompts::a_Yes, cDataPrompts::a_Cancel}, {first, second}},
      {"OK, No", {cDataPrompts::a_Yes, cDataPrompts::a_No}, {first, second, "17 ClearDeviceMemory=1 @5"}},
  };
  Add(5, kFileType);
  auto* panel = new cFileDownloadPanel(frame, 5);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Take();
    prompts.answers.assign(row.answers.begin(), row.answers.end());
    Click(*panel->ClearButton());
    EXPECT_EQ(Take(), row.log);
  }
}

// Fixes the order of a start: the choice of target, the check for a running measure, stopping the
// clock, the data object's own question, and last the command to the device. Whatever ends the
// start after the clock was stopped must set it going again.
TEST_F(DownloadPanelsTest, FilePanelDownloadStart) {
  const std::string dialog =
      "? Download: Clear existing data in Quorvantel before Download | Merge with current data in Quorvantel";
  const std::string running = "? Measure running: Please do not start downloading while a measure is running.";
  const std::string merge = "? Max. time distance";
  const std::string download = "17 MemDownload=7 9 @5";
  const std::string stop = "10 C=0 @-1";
  // The first fields set the scene and script the answers; the rest say what must be true right
  // after the click. The field running is the panel's download, while measuring is the state that
  // forbids it.
  struct Row {
    const char* name;
    bool records;
    std::vector<Target> targets;
    bool measuring;
    bool clock;
    std::vector<Answer> answers;  // the data object's unsaved-data question
    std::vector<int> distances;   // its merge dialog; 0 cancels
    std::vector<std::string> log;
    int mode;
    bool restartClock;
    bool running;
  };
  // Mode 1 goes with empty or cleared data, 2 with a merge, and 0 is back to normal or never left.
  // With records, a clock and Clear, the answer Cancel logs the dialog, C=0, the question and C=1,
  // and leaves mode 0 with no restart pending.
  const Row rows[] = {
      {"empty data: no dialog", false, {}, false, false, {}, {}, {download}, 1, false, true},
      {"empty data, the clock stopped first", false, {}, false, true, {}, {}, {stop, download}, 1, true, true},
      {"records, Cancel stops no clock", true, {cDataPrompts::dt_Cancel}, false, true, {}, {}, {dialog}, 0, false,
       false},
      {"records, clear, No", true, {cDataPrompts::dt_Clear}, false, true, {cDataPrompts::a_No}, {},
       {dialog, stop, kUnsaved, download}, 1, true, true},
      {"records, clear, Cancel: the clock runs again", true, {cDataPrompts::dt_Clear}, false, true,
       {cDataPrompts::a_Cancel}, {}, {dialog, stop, kUnsaved, "10 C=1 @-1"}, 0, false, false},
      {"records, clear, Cancel without a clock", true, {cDataPrompts::dt_Clear}, false, false,
       {cDataPrompts::a_Cancel}, {}, {dialog, kUnsaved}, 0, false, false},
      {"records, merge", true, {cDataPrompts::dt_Merge}, false, false, {}, {60000}, {dialog, merge, download}, 2,
       false, true},
      {"records, merge with the clock", true, {cDataPrompts::dt_Merge}, false, true, {}, {60000},
       {dialog, stop, merge, download}, 2, true, true},
      {"records, merge cancelled: the clock runs again", true, {cDataPrompts::dt_Merge}, false, true, {}, {0},
       {dialog, stop, merge, "10 C=1 @-1"}, 0, false, false},
      {"a measure running: the box after the dialog, nothing else", true, {cDataPrompts::dt_Clear}, true, true, {},
       {}, {dialog, running}, 0, false, false},
      {"a measure running with empty data", false, {}, true, false, {}, {}, {running}, 0, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qvtest::cFakeMemoryDevice* device = Add(5, kFileType);
    device->files = Files(10);
    // Keeps the download open after the click, so the running state can be examined before Finish
    // ends it further down.
    device->holdDownload = true;
    if (row.records) AddRecord();
    SetStatus("C", row.clock ? 1 : 0);
    // Written after the clock's state, so that the row's own value for S is the one in the store
    // when the button is clicked.
    store.Update(cVarCommand(ch_Status, "S", row.measuring ? 1 : 0, -1));
    auto* panel = new cFileDownloadPanel(frame, 5);
    Ask(*device, "GetPageDetails", 0);
    // The list shows the highest file first, so rows 0 and 2 are File 10 and File 8. Counted from
    // 0 these are positions 9 and 7, sent in rising order as "7 9".
    Select(*panel->FileList(), {0, 2});
    Take();
    prompts.targets.assign(row.targets.begin(), row.targets.end());
    prompts.answers.assign(row.answers.begin(), row.answers.end());
    prompts.distances.assign(row.distances.begin(), row.distances.end());
    Click(*panel->DownloadButton());
    EXPECT_EQ(Take(), row.log);
    EXPECT_EQ(data.Mode(), row.mode);
    // The panel remembers that it stopped a running clock. A clock that was not running must not
    // be started at the end.
    EXPECT_EQ(panel->RestartClock(), row.restartClock);
    EXPECT_EQ(panel->DownloadRunning(), row.running);
    if (row.running) {
      EXPECT_EQ(device->downloaded, (std::vector<int>{7, 9}));
      // The device reports the end on the bus, and the panel answers by restarting the clock if it
      // had stopped it. The restart is therefore expected after DownloadFinished, and the data
      // object must be back in its normal mode.
      recorder->Run([&] { device->Finish(1); });
      std::vector<std::string> end{"16 DownloadFinished=1 @5"};
      if (row.restartClock) end.push_back("10 C=1 @-1");
      EXPECT_EQ(Take(), end);
      EXPECT_EQ(data.Mode(), cData::kModeNormal);
      EXPECT_FALSE(panel->DownloadRunning());
      wxArrayInt selected;
      // The end of a download also clears the selection, so the same files are not sent for again
      // by another click.
      EXPECT_EQ(panel->FileList()->GetSelections(selected), 0);
      EXPECT_FALSE(panel->DownloadButton()->IsEnabled());
    }
    panel->Destroy();
    store.Update(cVarCommand(ch_Status, "S", 0, -1));
    data.ClearWithQuestion(nullptr, true);
    collection.reset();
    collection = std::make_unique<qvtest::TestCollection>();
  }
}

// The end is recognised by channel and device number, not by its value: 0 ends the download just
// as 1 does. A report for device 6, or one on another channel, must leave the download running and
// the clock stopped.
TEST_F(DownloadPanelsTest, DownloadFinishedEndsOnlyThisPanelsRunningDownload) {
  struct Row {
    const char* name;
    int channel;
    int device;
    int value;
    bool ends;
  };
  const Row rows[] = {
      {"value 1", ch_OtherVars, 5, 1, true},
      {"value 0 ends it too", ch_OtherVars, 5, 0, true},
      {"another device", ch_OtherVars, 6, 1, false},
      {"another channel", ch_MemDev, 5, 1, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qvtest::cFakeMemoryDevice* device = Add(5, kFileType);
    Add(6, kFileType);
    device->files = Files(3);
    device->holdDownload = true;
    SetStatus("C", 1);
    store.Update(cVarCommand(ch_Status, "S", 0, -1));  // the clock's first measurement is not running here
    auto* panel = new cFileDownloadPanel(frame, 5);
    Ask(*device, "GetPageDetails", 0);
    Select(*panel->FileList(), {1});
    Click(*panel->DownloadButton());
    ASSERT_TRUE(panel->DownloadRunning());
    Take();
    // The report is posted by the test in place of the device, which still holds its download
    // open.
    Post(std::make_unique<cVarCommand>(row.channel, "DownloadFinished", row.value, row.device));
    EXPECT_EQ(!panel->DownloadRunning(), row.ends);
    const std::vector<std::string> taken = Take();
    // Counts only the restart, whatever else the log holds, and so also catches a clock that is
    // started twice.
    EXPECT_EQ(std::count(taken.begin(), taken.end(), "10 C=1 @-1"), row.ends ? 1 : 0);
    panel->Destroy();
    data.ClearWithQuestion(nullptr, true);
    collection.reset();
    collection = std::make_unique<qvtest::TestCollection>();
  }
}

// --- The real dialog and boxes ---------------------------------------------------------------------------------

TEST_F(DownloadPanelsTest, WindowPromptsShowTheDialogAndTheDefaults) {
  // Takes away the scripted answers for this test, so that real windows open; the last line of the
  // test puts them back.
  SetControlPromptsOverride(nullptr);
  cGuiDataPrompts gui;
  struct Row {
    const char* name;
    // Only the value 1 changes anything in the dialog; any other leaves the choice as it opens.
    int choose;  // 0 the first choice, 1 the second
    int end;
    Target target;
  };
  const Row rows[] = {
      {"OK with the first choice as it opens", -1, wxID_OK, cDataPrompts::dt_Clear},
      {"OK with the second", 1, wxID_OK, cDataPrompts::dt_Merge},
      {"Cancel", 1, wxID_CANCEL, cDataPrompts::dt_Cancel},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    qvtest::cModalScript script;
    // The step runs while the dialog is open, and its return value is the code the dialog ends
    // with.
    script.Then([&](wxDialog& dialog) {
      auto* download = dynamic_cast<cDownloadDialog*>(&dialog);
      // The step must return a value, which the ASSERT macros do not allow. A wrong dialog is
      // therefore reported and then closed with Cancel.
      EXPECT_NE(download, nullptr);
      if (!download) return int(wxID_CANCEL);
      EXPECT_EQ(dialog.GetTitle(), "Download");
      EXPECT_EQ(dialog.GetName(), "dialog");
      EXPECT_EQ(download->ClearButton()->GetLabel(), "Clear first");
      EXPECT_EQ(download->MergeButton()->GetLabel(), "Merge");
      // Read before the row makes its choice, so it shows the state in which the dialog opens.
      EXPECT_TRUE(download->ClearChosen());
      if (row.choose == 1) download->MergeButton()->SetValue(true);
      return row.end;
    });
    EXPECT_EQ(gui.ChooseDownloadTarget(frame, "Clear first", "Merge"), row.target);
  }
  qvtest::cModalScript boxes;
  std::vector<long> styles;
  // One step for each of the two boxes below, in their order. The number i is copied into the step
  // because the loop is over by the time it runs, while the styles are collected in the shared
  // list.
  for (int i = 0; i < 2; ++i)
    boxes.Then([&styles, i](wxDialog& dialog) {
      auto* box = dynamic_cast<wxMessageDialogBase*>(&dialog);
      // A dialog that is no message box records 0, which then fails the style checks below.
      styles.push_back(box ? box->GetMessageDialogStyle() : 0);
      return int(i == 0 ? wxID_OK : wxID_NO);
    });
  // The OK of this box must come back as a_Yes, the same answer that Yes gives in the other kind.
  EXPECT_EQ(gui.AskTwoButtons(frame, "Clear Memory", "first", cDataPrompts::b_OkCancel, cDataPrompts::a_Cancel),
            cDataPrompts::a_Yes);
  EXPECT_EQ(gui.AskTwoButtons(frame, "Clear Memory", "second", cDataPrompts::b_YesNo, cDataPrompts::a_Yes),
            cDataPrompts::a_No);
  // Stops here if a box did not open, because the checks below index both entries.
  ASSERT_EQ(styles.size(), 2u);
  EXPECT_TRUE(styles[0] & wxCANCEL_DEFAULT);
  // In a Yes and No box the library makes Yes the default unless wxNO_DEFAULT is given, so the
  // default is proved by the flag being absent.
  EXPECT_FALSE(styles[1] & wxNO_DEFAULT);
  EXPECT_TRUE(styles[1] & wxYES_NO);
  SetControlPromptsOverride(&prompts);
}

}  // namespace downloadpanels_guitest

// The report on the bus: every command text it takes on each channel with its handled mark, the update on
// the throttle, the selection it shares with the charts, and the texts it writes into records.
#include <sstream>

#include "core/tools/folders.h"
#include "core/tools/decimaltext.h"
#include "support/referencerows.h"
#include "tests/report/support/csvreading.h"
#include "tests/report/support/reportfixture.h"

using namespace reporttest;

namespace reportcommands_test {

// Talks to the report by commands on the bus and reads the outcome from the report's fields, the
// files it writes, its trace output and the traffic the recorder saw. PostPlain() returns the
// handled mark of a command, while Posted() lists traffic as channel number and text, so a test
// that judges it clears the recorder just before the action. Rows come in through the data object,
// and Show() makes the report build lines for them; a report not yet shown leaves its cache empty.
class ReportCommands : public ReportTest {
 protected:
  bool PostPlain(int channel, const wxString& text) {
    return recorder->Post(std::make_unique<cCommand>(channel, text));
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (int c = cReportCore::kFixedColumns; c < report->columnCount; ++c)
      titles.push_back(report->GetColumnTitle(c).utf8_string());
    return titles;
  }
};

// Whether a text is taken depends on its channel: NewComment counts on the comment and unknown
// channels but not on the slow-measure one. ReportShowMark, ReportHideMark and ReportExport are
// acted on yet come back as not handled, and Reportage shares just the prefix. A row of -1 in a
// notice leaves the cache as it is.
TEST_F(ReportCommands, EachTextOnItsChannelsWithItsHandledMark) {
  struct Case {
    int channel;
    const char* text;
    bool handled;
    bool rebuildNext;  // needsRebuild afterwards
  };
  const Case cases[] = {
      {ch_Selection, "Selection=0", false, false},
      {ch_Selection, "Selection=5,7", false, false},
      {ch_Unknown, "SelectionChanged", true, false},
      {ch_Unknown, "UnitsChanged", true, true},
      {ch_Sync, "SyncChanged 11 0", true, false},
      {ch_Sync, "NewSync -1", true, false},
      {ch_Sync, "RemovedSync -1", true, false},
      {ch_Comment, "NewComment -1", true, false},
      {ch_Unknown, "NewComment -1", true, false},
      {ch_SlowMeasure, "NewComment -1", false, false},
      {ch_Comment, "RemovedComment -1", true, false},
      {ch_Comment, "CommentChanged 11 -1", true, false},
      {ch_SlowMeasure, "NewSlowData -1", true, false},
      {ch_Unknown, "NewSlowData -1", true, false},
      {ch_Comment, "NewSlowData -1", false, false},
      {ch_SlowMeasure, "RemovedSlowMeasure -1", true, false},
      {ch_Comment, "RemovedSlowMeasure -1", false, false},
      {ch_Unknown, "Update", true, true},
      {ch_Unknown, "DataCleared", true, true},
      {ch_Unknown, "RemovedSelectedData", true, true},
      {ch_Unknown, "ReportShowMark", false, false},
      {ch_Unknown, "ReportHideMark", false, false},
      {ch_Unknown, "ReportExport", false, false},
      {ch_Unknown, "Reportage", false, false},
  };
  AddPulses(8);
  // The report is the only subscriber that takes these texts: without it, none is handled.
  report->Unsubscribe();
  recorder->WatchHandled();
  // A first pass without the report proves that the marks of the second pass are the report's own.
  for (const Case& c : cases)
    EXPECT_FALSE(PostPlain(c.channel, c.text)) << c.text << " reached a handler besides the report";
  report->SubscribeToBus();
  recorder->WatchHandled();
  Show();
  for (const Case& c : cases) {
    // Cleared first, so that a rebuild asked for by the previous text is not counted for this one.
    report->needsRebuild = false;
    EXPECT_EQ(PostPlain(c.channel, c.text), c.handled) << c.channel << " " << c.text;
    EXPECT_EQ(report->needsRebuild, c.rebuildNext) << c.channel << " " << c.text;
    Check(c.text);
  }
}

TEST_F(ReportCommands, AHiddenReportRebuildsOnceForFiveHundredRows) {
  AddPulses(500);
  EXPECT_EQ(report->rebuilds, 0);
  EXPECT_EQ(report->CacheSize(), 0);
  Show();
  EXPECT_EQ(report->rebuilds, 1);
  // Ten lines rather than 500: showing builds just what fits the canvas.
  EXPECT_EQ(report->CacheSize(), report->visibleRows);
  Check();
  // Shown, each new row patches the cache.
  AddPulses(20, 500);
  EXPECT_EQ(report->rebuilds, 1);
  Check();
}

TEST_F(ReportCommands, TheReportsOwnSelectionReachesTheDataObjectAndLeavesTheView) {
  AddPulses(40);
  Show();
  report->ScrollTo(10, true);
  recorder->Clear();
  // The range is given backwards; rows 12 and 14 have to come out in ascending order, both in the
  // posted times and in the selection fields.
  report->SelectRange(14, 12);
  EXPECT_EQ(Posted({ch_Selection}), (std::vector<std::string>{"8 Selection=" + UInt64ToText(data->RowTime(12)).utf8_string() +
                                                                "," + UInt64ToText(data->RowTime(14)).utf8_string()}));
  // The report's own selection must not scroll, unlike one from a chart that is being followed.
  EXPECT_EQ(report->FirstVisibleRow(), 10);
  EXPECT_EQ(report->selectionFirst, 12);
  EXPECT_EQ(report->selectionLast, 14);
  EXPECT_TRUE(report->ignoreNextSelectionChanged) << "the echo was taken";
}

TEST_F(ReportCommands, AChartSelectionScrollsOnlyWhenFollowSelectionIsChecked) {
  for (bool follow : {true, false}) {
    data->ClearAll();
    AddPulses(40);
    Show();
    report->ScrollTo(0, true);
    report->SetFollowSelection(follow);
    data->SetSelection(30, 33);
    EXPECT_TRUE(report->hasSelection);
    EXPECT_EQ(report->selectionFirst, 30);
    EXPECT_EQ(report->selectionLast, 33);
    // The lowest view of 40 rows starts at 40 + 2 - 10 = 32, so row 30 can still become the top
    // row when the selection is followed.
    EXPECT_EQ(report->FirstVisibleRow(), follow ? 30 : 0) << follow;
    Check();
    recorder->Post(std::make_unique<cCommand>(ch_Selection, "Selection=0"));
    EXPECT_FALSE(report->hasSelection);
  }
}

TEST_F(ReportCommands, MarkCommandsAddAndDropAMarkColumnPerShownChannel) {
  AddPulses(3);
  Show();
  EXPECT_EQ(Titles(), (std::vector<std::string>{"1:F", "1:Fm'", "1:PAR", "2:F", "2:PAR"}));
  PostPlain(ch_Unknown, "ReportShowMark");
  EXPECT_TRUE(report->ShowMark());
  // The mark column goes in front of the values of its channel, so seven columns take the place of
  // five.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"1:Mark", "1:F", "1:Fm'", "1:PAR", "2:Mark", "2:F", "2:PAR"}));
  PostPlain(ch_Unknown, "ReportHideMark");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"1:F", "1:Fm'", "1:PAR", "2:F", "2:PAR"}));
  Check();
}

// "ReportExport" opens the dialog over every row; the batch programs' exports write the report's own lines,
// built afresh, into the documents folder's time-stamped file without asking.
TEST_F(ReportCommands, ExportCommandsWriteTheReportsLines) {
  AddPulses(6);
  // The comment becomes row 6, the seventh, which is why the dialog is opened for rows 0 to 6.
  AddComment(TimeOfRow(6), "done; for now");
  Show();
  PostPlain(ch_Unknown, "ReportExport");
  EXPECT_EQ(report->exports, std::vector<wxString>{"dialog 0-6"});

  // The expected file name is worked out by a separate script from the data object's clock in
  // seconds, so the report's own naming is not used to check itself.
  const auto name = qvtest::ReferenceRows("tests/report/localtime_reference.py",
                                          {"--name", std::to_string(data->Now() / 1000)});
  ASSERT_EQ(name.size(), 1u);
  const std::string stem = GetDocumentsFolder().utf8_string() + "/" + name[0][0];
  PostPlain(ch_Unknown, "ReportExportCsv");
  const cCsvReading csv = ReadCsv(stem + ".csv");
  EXPECT_EQ(csv.facts, "utf8=1 bom=0 lf=1 cr=0");
  // The report-file line, the titles, the six measure rows and the comment.
  ASSERT_EQ(csv.rows.size(), 9u);
  // In the file these four columns replace the report's first three; from column 3 on the titles
  // agree.
  std::vector<std::string> titles{"Sync", "Datetime", "Time (abs/ms)", "Time (rel/ms)"};
  for (int c = 3; c < report->columnCount; ++c) titles.push_back(report->GetColumnTitle(c).utf8_string());
  EXPECT_EQ(csv.rows[1], titles);
  for (int r = 0; r < 6; ++r) {
    SCOPED_TRACE(r);
    // Rows are one second apart on whole seconds, hence .000 and 1000 * r.
    std::vector<std::string> expected{"", (Cell(r, 1) + " " + Cell(r, 2) + ".000").utf8_string(),
                                      std::to_string(TimeOfRow(r)), std::to_string(1000 * r)};
    for (int c = 3; c < report->columnCount; ++c) expected.push_back(Cell(r, c) == "-" ? "" : Cell(r, c).utf8_string());
    // A row ends with its last cell that holds a value: channel 2 has none here.
    while (expected.back().empty()) expected.pop_back();
    EXPECT_EQ(csv.rows[size_t(2 + r)], expected);
  }
  // The semicolon inside the text must not split it: the comment reads back as one cell.
  EXPECT_EQ(csv.rows[8], std::vector<std::string>{"done; for now"});

  PostPlain(ch_Unknown, "ReportExportExcel(1)");
  const auto book = qvtest::ReferenceRows("tests/report/xlsx_reference.py", {stem + ".xlsx"});
  ASSERT_FALSE(book.empty());
  EXPECT_EQ(book[0], (std::vector<std::string>{"sheets", "Sheet1"}));
  int typeCells = 0;
  // Adds 1 for a cell line whose text is the type of row 0; the size test comes first because a
  // short line has no index 3. Six measure rows give six.
  for (const auto& line : book) typeCells += line.size() > 3 && line[0] == "cell" && line[3] == Cell(0, 3).utf8_string();
  EXPECT_EQ(typeCells, 6);
  EXPECT_TRUE(report->exportPrompts.messages.empty());
  // Still the one entry from ReportExport: the batch exports opened no dialog.
  EXPECT_EQ(report->exports.size(), 1u);
}

// Each new last row goes on the trace as the report builds its line, shown or hidden.
TEST_F(ReportCommands, ANewLastRowIsTracedWithItsCells) {
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    data->ClearAll();
    if (shown) Show();
    // Capture starts after Show(), so it holds what the new rows print.
    testing::internal::CaptureStdout();
    AddPulses(2);
    AddComment(TimeOfRow(2), "after");
    const std::string out = testing::internal::GetCapturedStdout();
    std::vector<std::string> expected;
    for (int r = 0; r < 3; ++r) {
      wxString line = "Report: newest line";
      for (const wxString& cell : report->BuildLine(r).cells) line += " | " + cell;
      expected.push_back(line.utf8_string());
    }
    EXPECT_EQ(expected[2], "Report: newest line | 3 | after");
    std::vector<std::string> traced;
    std::istringstream lines(out);
    // Other output may share the stream, so lines without the prefix are skipped.
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("Report: ", 0) == 0) traced.push_back(l);
    EXPECT_EQ(traced, expected);
  }
}

TEST_F(ReportCommands, SidebarCommandsForTheReportPageOnly) {
  recorder->Post(std::make_unique<cSidebarCommand>(3, false));
  recorder->Post(std::make_unique<cSidebarCommand>(4, true));
  recorder->Post(std::make_unique<cSidebarCommand>(3, true));
  EXPECT_EQ(report->sidebar, (std::vector<std::string>{"hide with box", "show with box"}));
  // Mode 1 ticks or unticks one type, mode 2 every type; for another page nothing.
  const struct {
    int target;
    int mode;  // -1: one type
    int valueType;
    bool show;
  } commands[] = {{3, -1, vt_YII, true},        {3, -1, vt_F, false},         {4, -1, vt_F, true},
                  {3, sb_AllTypes, 0, false}, {4, sb_AllTypes, 0, true},  {3, sb_AllTypes, 0, true}};
  // A negative mode selects the constructor for a single value type; otherwise the type is not
  // passed on.
  for (const auto& c : commands)
    recorder->Post(c.mode < 0 ? std::make_unique<cSidebarCommand>(c.target, c.valueType, c.show)
                              : std::make_unique<cSidebarCommand>(c.target, eSidebarMode(c.mode), c.show));
  EXPECT_EQ(report->sideBar.calls,
            (std::vector<std::string>{"tick " + std::to_string(vt_YII), "untick " + std::to_string(vt_F), "untick all",
                                      "tick all"}));
}

TEST_F(ReportCommands, EditedTextsGoIntoTheRecordAndOutOnTheBus) {
  data->SetChartStartNeeded(false);
  store.CreateVariable("DeviceComment(#13)");
  struct Case {
    const char* name;
    int code;
    const char* description;
    // Bus lines that must remain after filtering; an empty list means that an AddError is expected
    // instead.
    std::vector<std::string> posted;
    bool changesText;
  };
  // SyncChanged carries the code and the ordinal, so the light curve start, the one sync present,
  // gives 2 and 0. A device line posts by the number after its #: #13 gives @13, while a missing
  // or non-numeric one posts no DeviceComment but still has its text changed.
  const Case cases[] = {
      // Comments are no syncs: the data object gives them no ordinal.
      {"a comment", kSyncUserComment, "", {"4 SyncChanged 11 -1"}, true},
      {"a device event", kSyncComment, "Light", {"4 SyncChanged 10 -1"}, true},
      {"a device line names its device", kSyncDeviceLine, "Device Nr: #13, VELL-TOV-II", {"16 DeviceComment=new @13"}, true},
      {"a device line without a number word", kSyncDeviceLine, "Device", {}, true},
      {"a device line whose word is no number", kSyncDeviceLine, "Device Nr: #x3, VELL", {}, true},
      {"a mark below comments is written as well", kSyncLightCurveStart, "Light Curve start", {"4 SyncChanged 2 0"}, true},
  };
  for (const Case& c : cases) {
    data->ClearAll();
    Deliver(datatest::Sync(datatest::kBaseTime, c.code, c.description, "old"));
    Show();
    // Drops the traffic of the delivery and of Show(), leaving what SetRowText causes.
    recorder->Clear();
    report->SetRowText(0, "new");
    std::vector<std::string> posted;
    bool error = false;
    // Sorts the traffic: the error is noted apart, channel 7 and the CommentChanged texts are left
    // out, and the rest has to match.
    for (const std::string& line : Posted()) {
      if (line.rfind("24 AddError Report::SetRowText", 0) == 0) error = true;
      else if (line.rfind("7 ", 0) != 0 && line.rfind("5 CommentChanged", 0) != 0) posted.push_back(line);
    }
    EXPECT_EQ(posted, c.posted) << c.name;
    EXPECT_EQ(error, c.posted.empty()) << c.name;
    EXPECT_EQ(static_cast<const cSync*>(data->Entries().Item(0))->GetText(), c.changesText ? "new" : "old") << c.name;
  }
}

}  // namespace reportcommands_test

// The report export over a fake report: which rows become which cells for each choice of options, read through
// a writer that records every call; then the whole road into real files, and the batch commands' files.
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "core/tools/folders.h"
#include "data/dataprompts.h"
#include "data/sync.h"
#include "report/csv.h"
#include "report/export.h"
#include "support/nodetargets.h"
#include "support/referencerows.h"
#include "support/testsupport.h"
#include "tests/report/fakereport.h"
#include "tests/report/support/recordingwriter.h"
#include "support/filesizelimit.h"
#include "tests/report/support/noprompts.h"
#include "tests/data/testzone.h"

namespace export_test {

using reporttest::cNoPrompts;

using Grid = std::vector<std::vector<std::string>>;

using reporttest::cFakeReport;
using reporttest::cFakeRow;
using reporttest::Comment;
using reporttest::Measure;
using reporttest::Text;

using reporttest::cRecordingWriter;

using datatest::cZone;

// 2015-03-20 15:05:03 UTC.
constexpr int64_t T0 = 1426863903000;
// Passed to FillExport as the time of the export, so that the date and time in the report-file
// line are fixed. It has nothing to do with the rows' times, which start at T0.
constexpr int64_t kNow = 1426870000000;  // 2015-03-20 16:46:40 UTC

// A light curve of two measures, with a device line (no time) and a device note before it.
std::vector<cFakeRow> LightCurve() {
  // The odd cells are deliberate: trailing blanks must be cut, "-" and " " leave a cell empty, "~"
  // may be dropped and ";;" holds an empty piece. The device line has time 0, which means no time,
  // so relative time counts from the note at T0 and the measures stand at 2000 and 3500.
  return {
      Text(kSyncDeviceLine, 0, "DEV", "", "LUN-TOV SN 123 "),
      Text(kSyncComment, T0, "Note", "", "Gain=3;;Damp=2 "),
      Text(kSyncLightCurveStart, T0 + 1000, "LCS", "Light curve 1 ", ""),
      Measure(T0 + 2000, {"SAT", "12", "A", "0.800", "~0.345"}),
      Measure(T0 + 3500, {"SAT", "13", " ", "-", "0.5"}),
      Text(kSyncLightCurveEnd, T0 + 4000, "LCE", "Light curve 1 ", ""),
  };
}

// End marks that land on a measure row with other rows after it, as the marking column takes them.
std::vector<cFakeRow> EndMarksBehindOtherRows() {
  // The first LCE goes back over the regression row and the comment to measure 2. ICS waits for
  // measure 3, ICE replaces it there, and the last LCE goes back over "after" and replaces ICE.
  // Measure 4 follows all marks and gets none.
  return {
      Text(kSyncLightCurveStart, T0, "LCS", "", ""),
      Measure(T0 + 1, {"SAT", "1", "-", "1", "2"}),
      Measure(T0 + 2, {"SAT", "2", "-", "3", "4"}),
      Comment(T0 + 3, "between"),
      Text(kSyncRegression, T0 + 4, "REG", "fit ", "Fm=1"),
      Text(kSyncLightCurveEnd, T0 + 5, "LCE", "", ""),
      Text(kSyncInductionCurveStart, T0 + 6, "ICS", "", ""),
      Measure(T0 + 7, {"SAT", "3", "-", "5", "6"}),
      Text(kSyncInductionCurveEnd, T0 + 8, "ICE", "", ""),
      Comment(T0 + 9, "after"),
      Text(kSyncLightCurveEnd, T0 + 10, "LCE", "", ""),
      Measure(T0 + 11, {"SAT", "4", "-", "7", "8"}),
  };
}

// In the recorded cells N stands before a number and the digit after '/' is its count of shown
// decimals, so "0.800" is N0.8/3. Text has no prefix, which lets the tables tell the text "0" from
// the number N0.
const Grid kEndMarksGrid = {{"Sync", "Type", "No.", "Mark", "Fo'", "Y(II)"},
                            {"LCS", "SAT", "N1/0", "", "N1/0", "N2/0"},
                            {"LCE", "SAT", "N2/0", "", "N3/0", "N4/0"},
                            {"between"},
                            {"", "REG", "", "fit", "Fm=1"},
                            {"LCE", "SAT", "N3/0", "", "N5/0", "N6/0"},
                            {"after"},
                            {"", "SAT", "N4/0", "", "N7/0", "N8/0"}};

cExportOptions Defaults() { return cExportOptions{}; }
// The row count of 1000 is larger than any table built here. The test that loops over the cases
// cuts the resulting last row to the real one.
cExportOptions Excel() { return CommandExportOptions(ec_Excel, 1000, "x.xlsx"); }
cExportOptions Csv() { return CommandExportOptions(ec_Csv, 1000, "x.csv"); }

using Change = std::function<void(cExportOptions&)>;

// The line that stands above the titles in a ';' file when comments are on: the export time as a
// date cell, the same instant as a time cell, and a fixed text.
const std::string kFileLine[] = {"D0:2015-03-20 16:46:40.000", "D2:2015-03-20 16:46:40.000",
                                 "Quorvantel (rev1255) report file"};

}  // namespace export_test

using namespace export_test;

// Each case starts from the options of the dialog or of a batch command and alters a few, so an
// expected grid shows the effect of those few. The grids are compared whole: a row or an empty
// cell too many fails as well.
TEST(ExportLines, BuildsTheTableForEachChoiceOfOptions) {
  cZone utc("UTC");
  const std::vector<std::string> fileLine(std::begin(kFileLine), std::end(kFileLine));
  const struct {
    const char* name;
    std::vector<cFakeRow> rows;
    cExportOptions base;
    Change change;
    Grid expected;
  } cases[] = {
      {"dialog defaults: report-file line, relative time, marks as rows of their own",
       LightCurve(),
       Defaults(),
       {},
       {fileLine,
        {"Time (rel/ms)", "Type", "No.", "Mark", "Fo'", "Y(II)"},
        {"0", "DEV", "", "", "LUN-TOV SN 123"},
        {"0", "Note", "", "", "Gain=3;;Damp=2"},
        {"1000", "LCS", "", "Light curve 1", ""},
        {"N2000", "SAT", "N12/0", "A", "N0.8/3", "N0.345/3"},
        {"N3500", "SAT", "N13/0", "", "", "N0.5/1"},
        {"4000", "LCE", "", "Light curve 1", ""}}},
      {"ExportExcel: marks in column 0 of the curve's first and last measure, date and time cells",
       LightCurve(),
       Excel(),
       {},
       {{"Sync", "Date", "Time", "Type", "No.", "Mark", "Fo'", "Y(II)"},
        {"", "", "", "DEV", "", "", "LUN-TOV SN 123"},
        {"", "D0:2015-03-20 15:05:03.000", "D2:2015-03-20 15:05:03.000", "Note", "Gain=3", "Damp=2"},
        {"LCS", "D0:2015-03-20 15:05:05.000", "D2:2015-03-20 15:05:05.000", "SAT", "N12/0", "A", "N0.8/3", "N0.345/3"},
        {"LCE", "D0:2015-03-20 15:05:06.500", "D2:2015-03-20 15:05:06.500", "SAT", "N13/0", "", "", "N0.5/1"}}},
      {"ExportCsv: report-file line, one date-time text, absolute and relative time",
       LightCurve(),
       Csv(),
       {},
       {fileLine,
        {"Sync", "Datetime", "Time (abs/ms)", "Time (rel/ms)", "Type", "No.", "Mark", "Fo'", "Y(II)"},
        {"", "", "", "0", "DEV", "", "", "LUN-TOV SN 123"},
        {"", "2015-03-20 15:05:03.000", "1426863903000", "0", "Note", "Gain=3", "Damp=2"},
        {"LCS", "2015-03-20 15:05:05.000", "N1426863905000", "N2000", "SAT", "N12/0", "A", "N0.8/3", "N0.345/3"},
        {"LCE", "2015-03-20 15:05:06.500", "N1426863906500", "N3500", "SAT", "N13/0", "", "", "N0.5/1"}}},
      {"a light curve of one measure shows only its end mark",
       {Text(kSyncLightCurveStart, T0, "LCS", "", ""), Measure(T0 + 10, {"SAT", "1", "-", "1", "2"}),
        Text(kSyncLightCurveEnd, T0 + 20, "LCE", "", "")},
       Defaults(),
       [](cExportOptions& o) {
         // With the other columns off, the mark stands directly before the measure's cells. The
         // single measure first takes LCS as the start of the curve and is then also its last
         // measure, so LCE overwrites it.
         o.marksInColumn = true;
         o.withHeaders = o.withComments = o.withRelTime = false;
       },
       {{"LCE", "SAT", "N1/0", "", "N1/0", "N2/0"}}},
      {"an end mark before any measure and a start mark never followed are dropped; a later start replaces one",
       {Text(kSyncInductionCurveEnd, T0, "ICE", "", ""), Text(kSyncLightCurveStart, T0 + 1, "LCS", "", ""),
        Text(kSyncRecoveryStart, T0 + 2, "REC", "", ""), Measure(T0 + 3, {"SAT", "1", "-", "1", "2"}),
        Text(kSyncInductionCurveStart, T0 + 4, "ICS", "", ""), Text(kSyncInductionCurveEnd, T0 + 5, "ICE", "", ""),
        Text(kSyncLightCurveStart, T0 + 6, "LCS", "", "")},
       Defaults(),
       [](cExportOptions& o) {
         // ICE finds no measure before it and is dropped. LCS is replaced by REC while it waits,
         // the measure takes REC, and the second ICE overwrites that. ICS and the last LCS find no
         // measure after them.
         o.marksInColumn = true;
         o.withHeaders = o.withComments = o.withRelTime = false;
       },
       {{"ICE", "SAT", "N1/0", "", "N1/0", "N2/0"}}},
      {"an end mark goes back over a comment and a regression row to the curve's last measure; the last mark wins",
       EndMarksBehindOtherRows(),
       Excel(),
       [](cExportOptions& o) { o.withDateTime = false; },
       kEndMarksGrid},
      {"a comment in marking-column mode stands in column 0, under Sync",
       {Comment(T0, "=1+1 here"), Measure(T0 + 5, {"SAT", "1", "-", "1", "2"})},
       Excel(),
       [](cExportOptions& o) { o.withDateTime = false; },
       {{"Sync", "Type", "No.", "Mark", "Fo'", "Y(II)"}, {"=1+1 here"}, {"", "SAT", "N1/0", "", "N1/0", "N2/0"}}},
      {"a device line without time keeps its text cells in the columns of timed rows",
       {Text(kSyncDeviceLine, 0, "DEV", "", "SN 1"), Text(kSyncDeviceLine, T0 + 7, "DEV", "", "SN 2"),
        Measure(T0 + 9, {"SAT", "4", "-", "1", "2"})},
       Defaults(),
       [](cExportOptions& o) {
         // All three time columns are on. The row without time leaves the first two empty but
         // keeps their places, so "SN 1" and "SN 2" stand in the same column. Relative time counts
         // from T0 + 7, the first row with a time, which makes the measure N2.
         o.withDateTime = o.withAbsTime = o.withRelTime = true;
         o.withComments = true;
         o.withHeaders = false;
         // The defaults aim at a ';' file, so a case for another target has to clear that one as
         // well. The clipboard gets no report-file line, which keeps the grid short although
         // comments are on.
         o.toSemicolonFile = false;
         o.toClipboard = true;
       },
       {{"", "", "0", "DEV", "", "", "SN 1"},
        {"2015-03-20 15:05:03.007", "1426863903007", "0", "DEV", "", "", "SN 2"},
        {"2015-03-20 15:05:03.009", "N1426863903009", "N2", "SAT", "N4/0", "", "N1/0", "N2/0"}}},
      {"the workbook always drops '~'; a text target only when asked",
       {Measure(T0, {"SAT", "1", "-", "~0.345", "~12"})},
       Defaults(),
       [](cExportOptions& o) {
         o.withHeaders = o.withComments = o.withRelTime = false;
         // A value that keeps its '~' is no longer a number: "~0.345" stays text, while the next
         // case turns it into N0.345/3.
         o.removeTildeMarks = false;
       },
       {{"SAT", "N1/0", "", "~0.345", "~12"}}},
      {"'~' removed in a text target",
       {Measure(T0, {"SAT", "1", "-", "~0.345", "~12"})},
       Defaults(),
       [](cExportOptions& o) { o.withHeaders = o.withComments = o.withRelTime = false; },
       {{"SAT", "N1/0", "", "N0.345/3", "N12/0"}}},
      {"'~' removed in the workbook even when kept otherwise",
       {Measure(T0, {"SAT", "1", "-", "~0.345", "~12"})},
       Excel(),
       [](cExportOptions& o) {
         o.withHeaders = o.withDateTime = o.marksInColumn = false;
         // The option asks to keep the '~', but the workbook does not follow it, and both values
         // arrive as numbers.
         o.removeTildeMarks = false;
       },
       {{"SAT", "N1/0", "", "N0.345/3", "N12/0"}}},
      {"the type cell stays text, a letter is text, '-' and blanks leave the cell empty",
       {Measure(T0, {"12", "12", "A", "-", " ", "", "- 2.50"})},
       Defaults(),
       [](cExportOptions& o) { o.withHeaders = o.withComments = o.withRelTime = false; },
       {{"12", "N12/0", "A", "", "", "", "N-2.5/2"}}},
      {"a device note without splitting is one cell, its trailing blank cut",
       {Text(kSyncComment, T0, "Note", "", "Gain=3;;Damp=2 ")},
       Defaults(),
       [](cExportOptions& o) {
         o.withHeaders = o.withRelTime = false;
         // The target is changed to the workbook because comments must stay on for the note, and a
         // ';' file would then begin with the report-file line.
         o.toSemicolonFile = false;
         o.toExcelFile = true;
       },
       {{"Note", "", "", "Gain=3;;Damp=2"}}},
      {"splitting at ';' applies to device notes only",
       {Text(kSyncComment, T0, "Note", "", "Gain=3;;Damp=2 "), Text(kSyncDeviceLine, T0, "DEV", "", "a;b"),
        Text(kSyncRegression, T0, "REG", "#1: alpha: - ; ETRm: - ", "")},
       Defaults(),
       [](cExportOptions& o) {
         o.withHeaders = o.withRelTime = false;
         // The note is split into "Gain=3" and "Damp=2": the empty piece between the two
         // semicolons gives no cell, and the blank at the end is cut. The device line and the
         // regression row keep their semicolons, and the '-' inside the regression text stays.
         o.splitAtSemicolon = true;
         o.toSemicolonFile = false;
         o.toClipboard = true;
       },
       {{"Note", "Gain=3", "Damp=2"}, {"DEV", "", "", "a;b"}, {"REG", "", "#1: alpha: - ; ETRm: -", ""}}},
      {"first after last still writes the report-file line and the title row",
       LightCurve(),
       Csv(),
       [](cExportOptions& o) { o.first = 3, o.last = 2; },
       {fileLine, {"Sync", "Datetime", "Time (abs/ms)", "Time (rel/ms)", "Type", "No.", "Mark", "Fo'", "Y(II)"}}},
      {"a range beyond the report ends with its last row; a negative first counts from 0",
       {Measure(T0, {"SAT", "1"}), Measure(T0 + 1, {"SAT", "2"})},
       Defaults(),
       [](cExportOptions& o) {
         // These values are set after the loop has cut the last row to the table, so the limits
         // are applied by the export itself: -4 becomes 0 and 9 becomes 1, the index of the second
         // row.
         o.first = -4, o.last = 9;
         o.withHeaders = o.withComments = o.withRelTime = false;
       },
       {{"SAT", "N1/0"}, {"SAT", "N2/0"}}},
      {"without comments: no report-file line, comments, device notes or device lines",
       {Comment(T0, "c"), Text(kSyncComment, T0, "Note", "", "n"), Text(kSyncDeviceLine, T0, "DEV", "", "d"),
        Text(kSyncRegression, T0, "REG", "r", ""), Measure(T0, {"SAT", "1"})},
       Defaults(),
       [](cExportOptions& o) { o.withComments = o.withHeaders = o.withRelTime = false; },
       {{"REG", "", "r", ""}, {"SAT", "N1/0"}}},
      {"without measure rows, regression or marks; other kinds never",
       {Measure(T0, {"SAT", "1"}), Text(kSyncRegression, T0, "REG", "r", ""),
        Text(kSyncLightCurveStart, T0, "LCS", "", ""), Text(kSyncChartStart, T0, "CS", "", ""),
        Text(kSyncChartEnd, T0, "CE", "", ""), Text(kSyncSpectrum, T0, "SP", "", ""), Text(9, T0, "K9", "", ""),
        Comment(T0, "kept")},
       Defaults(),
       [](cExportOptions& o) {
         // With these three off just the comment is left. The chart, spectrum and unknown rows
         // have no option that would bring them in, so they are missing here although nothing
         // names them.
         o.withMeasureRows = o.withRegression = o.withMarks = false;
         o.withHeaders = o.withRelTime = false;
         o.toSemicolonFile = false;
         o.toClipboard = true;
       },
       {{"kept"}}},
      {"the clipboard gets no report-file line and a single Datetime title",
       {Measure(T0, {"SAT", "1"})},
       Defaults(),
       [](cExportOptions& o) {
         o.toSemicolonFile = false;
         o.toClipboard = true;
         // Date and time share one text column on the clipboard, where the workbook has two cells
         // for them.
         o.withDateTime = true;
       },
       {{"Datetime", "Time (rel/ms)", "Type", "No.", "Mark", "Fo'", "Y(II)"},
        {"2015-03-20 15:05:03.000", "N0", "SAT", "N1/0"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeReport report(c.rows);
    cExportOptions options = c.base;
    // Cuts the 1000 rows of the batch commands to the table's own. A negative last row, as in the
    // dialog defaults, passes through this unchanged and is set by the next line.
    options.last = std::min(options.last, int(c.rows.size()) - 1);
    if (c.base.last < 0) options.last = int(c.rows.size()) - 1;
    // Must come after the limits above, or the cases that set their own first and last row would
    // have them overwritten.
    if (c.change) c.change(options);
    cRecordingWriter writer;
    FillExport(writer, report, options, kNow);
    EXPECT_EQ(writer.grid, c.expected);
    EXPECT_TRUE(report.errors.empty());
  }
}

// Each pair is a column index and its width. The widths belong to the date, time and absolute-time
// columns and move by one with the marking column in front: the date is column 1 with it and
// column 0 without it.
TEST(ExportLines, WorkbookColumnWidthsFollowTheMarkingColumn) {
  const struct {
    const char* name;
    Change change;
    std::vector<std::pair<uint32_t, uint32_t>> widths;
  } cases[] = {
      {"ExportExcel: date and time after the marking column", {}, {{1, 10}, {2, 13}}},
      {"with the absolute time after them",
       [](cExportOptions& o) { o.withAbsTime = true; },
       {{1, 10}, {2, 13}, {3, 15}}},
      {"marks as rows",
       [](cExportOptions& o) {
         // Marks as rows of their own need no column, so the three time columns start at 0.
         o.marksInColumn = false;
         o.withAbsTime = true;
       },
       {{0, 10}, {1, 13}, {2, 15}}},
      {"marks off leave no marking column", [](cExportOptions& o) { o.withMarks = false; }, {{0, 10}, {1, 13}}},
      {"absolute time alone",
       [](cExportOptions& o) {
         // Without date and time the absolute time moves up to column 1, directly after the
         // marking column, and keeps its width of 15.
         o.withDateTime = false;
         o.withAbsTime = true;
       },
       {{1, 15}}},
      {"a text target sets none",
       [](cExportOptions& o) {
         o.toExcelFile = false;
         o.toSemicolonFile = true;
       },
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cFakeReport report(LightCurve());
    cExportOptions options = Excel();
    if (c.change) c.change(options);
    cRecordingWriter writer;
    FillExport(writer, report, options, kNow);
    EXPECT_EQ(writer.widths, c.widths);
  }
}

TEST(ExportLines, MeasureLineOfFewerThanTwoCellsIsReportedAndLeftOut) {
  cZone utc("UTC");
  cFakeRow broken = Measure(T0, {});
  // The helper's cells are replaced afterwards by a single one, which is below the two that a
  // measure line needs.
  broken.line.cells = {"n"};
  cFakeReport report({Measure(T0, {"SAT", "1"}), broken, Measure(T0 + 1, {"SAT", "2"})});
  cExportOptions options = Defaults();
  options.last = 2;
  options.withHeaders = options.withComments = false;
  cRecordingWriter writer;
  FillExport(writer, report, options, kNow);
  // The broken row leaves no empty line behind: its neighbours follow each other with relative
  // times 0 and 1.
  EXPECT_EQ(writer.grid, (Grid{{"N0", "SAT", "N1/0"}, {"N1", "SAT", "N2/0"}}));
  EXPECT_EQ(report.errors, std::vector<std::string>{"Report::ExportLines: line has less than 2 cols"});
  // The broken line counts as built too, so an export that tried it a second time would show here.
  EXPECT_EQ(report.built, 3) << "each row's line is built once";
}

namespace export_test {

// Reads in binary mode so that no line end is changed. A file that cannot be opened gives an empty
// string and no error, so a test that must tell a missing file from an empty one has to check for
// it separately.
std::string FileBytes(const wxString& path) {
  std::ifstream file(path.utf8_string(), std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace export_test

// The batch commands' files: named by the local second, in the documents folder, without a chooser.
TEST(ExportLines, CommandsWriteATimeStampedFileIntoTheDocumentsFolder) {
  const struct {
    eExportCommand command;
    const char* extension;
  } cases[] = {{ec_Csv, ".csv"}, {ec_Excel, ".xlsx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    cFakeReport report(LightCurve());
    cNoPrompts prompts;
    // The 250 ms must not reach the name: the reference script gets now / 1000, the whole second.
    // The value is taken once, so the later exports ask for the same name even when the clock has
    // moved on.
    const int64_t now = int64_t(std::time(nullptr)) * 1000 + 250;
    const wxString path = ExportToDocuments(report, c.command, prompts, nullptr, now);
    const auto expected =
        qvtest::ReferenceRows("tests/report/localtime_reference.py", {"--name", std::to_string(now / 1000)});
    ASSERT_EQ(expected.size(), 1u);
    EXPECT_EQ(path, wxFileName(GetDocumentsFolder(), wxString::FromUTF8(expected[0][0]) + c.extension).GetFullPath());
    EXPECT_TRUE(path.StartsWith(wxString::FromUTF8(qvtest::TestHome()))) << path;
    EXPECT_TRUE(wxFileName::FileExists(path)) << path;
    EXPECT_TRUE(prompts.messages.empty());
    // Written again in the same second: a file of its own, the first one kept. Whatever stands at a coming
    // name (a link to the user's file, a FIFO with a reader) is passed over and left as it is.
    const std::string first = export_test::FileBytes(path);
    // The counter goes between the name and the extension, so the second file of a second is the
    // stem with "-2" and the extension.
    const wxString stem = path.BeforeLast('.');
    const std::string victim = qvtest::TestHome() + "/victim.txt";
    std::ofstream(victim) << "ours";
    // Name 3 is taken by a link to a file with known contents. An export that wrote through the
    // link would change "ours".
    std::filesystem::create_symlink(victim, (stem + "-3" + c.extension).utf8_string());
    const std::string fifo = (stem + "-4" + c.extension).utf8_string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return although nobody writes. With a reader present, an export
    // that opened the FIFO for writing would get through, and its bytes could be read below.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_EQ(ExportToDocuments(report, c.command, prompts, nullptr, now), stem + "-2" + c.extension);
    // "-2" is taken by the export just before, "-3" by the link and "-4" by the FIFO, so the next
    // free name is "-5".
    EXPECT_EQ(ExportToDocuments(report, c.command, prompts, nullptr, now), stem + "-5" + c.extension);
    char byte = 0;
    // read gives 0 when no writer is there and -1 when one has the FIFO open without data. A
    // positive result means that bytes were written.
    EXPECT_LE(read(reader, &byte, 1), 0) << "the FIFO got bytes";
    close(reader);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(export_test::FileBytes(path).size(), first.size());
    EXPECT_EQ(export_test::FileBytes(wxString::FromUTF8(victim)), "ours");
    EXPECT_TRUE(wxFileName::FileExists(stem + "-5" + c.extension));
    // An export that fails gives back the name it had made.
    {
      // The limit lives for this block alone, so that the checks and the clean-up after it run
      // without it.
      const qvtest::cFileSizeLimit limit(100);
      // The path comes back even though the export failed, so the result does not tell success.
      // The message and the missing file below do.
      EXPECT_EQ(ExportToDocuments(report, c.command, prompts, nullptr, now), stem + "-6" + c.extension);
    }
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_FALSE(wxFileName::Exists(stem + "-6" + c.extension));
    prompts.messages.clear();
    // Removing the "-3" entry takes away the link itself and not the file it points to, which is
    // why the victim is removed separately. The next case creates it again.
    for (const char* n : {"-2", "-3", "-4", "-5"}) std::filesystem::remove((stem + n + c.extension).utf8_string());
    std::filesystem::remove(victim);
  }
}

// The whole road into real files: what the writer's reader sees, and the box a failure brings.
TEST(ExportLines, WritesTheTargetFileAndReportsOneThatCannotBeWritten) {
  cZone utc("UTC");
  const std::string home = qvtest::TestHome();
  // A plain file that serves as a folder further down: no file can be created under home/regular,
  // whatever rights the test runs with.
  std::ofstream(home + "/regular") << "x";
  cFakeReport report(LightCurve());
  cNoPrompts prompts;
  wxWindow* const parent = reinterpret_cast<wxWindow*>(&prompts);  // only compared
  cExportOptions options = Defaults();
  // LightCurve has six rows, so 5 is the last one.
  options.last = 5;
  options.fileName = wxString::FromUTF8(home + "/lines.csv");
  ASSERT_TRUE(ExportLines(report, options, prompts, parent));
  const std::string bytes = FileBytes(options.fileName);
  // The search text starts with the line feed after the report-file line, because that first line
  // holds the time of the real export and changes from run to run.
  EXPECT_NE(bytes.find("\nTime (rel/ms);Type;No.;Mark;Fo';Y(II)\n0;DEV;;;LUN-TOV SN 123\n"), std::string::npos)
      << bytes;
  // A text file gets the value without the shown decimals: "0.800" is written as 0.8. The '~' is
  // gone, and the "-" of the second measure is an empty field.
  EXPECT_NE(bytes.find("\n2000;SAT;12;A;0.8;0.345\n3500;SAT;13;;;0.5\n4000;LCE;;Light curve 1;\n"), std::string::npos)
      << bytes;

  // Both targets must fail in the same way: one message for each export, shown over the window
  // that was passed in.
  for (const bool excel : {false, true}) {
    options.toSemicolonFile = !excel;
    options.toExcelFile = excel;
    options.fileName = wxString::FromUTF8(home + "/regular/lines.x");
    EXPECT_FALSE(ExportLines(report, options, prompts, parent));
  }
  EXPECT_EQ(prompts.messages,
            (std::vector<std::string>{"Error: Error writing to file.", "Error: Error writing to file."}));
  EXPECT_EQ(prompts.parents, (std::vector<wxWindow*>{parent, parent}));
}

// A target that is no plain file (a device, a FIFO, a socket, a link to one) is never replaced by a file: a
// FIFO's reader or a device gets the bytes as it stands, else the export says it could not write.
TEST(ExportLines, SendsIntoFifosAndDevicesAndNeverReplacesThem) {
  cZone utc("UTC");
  cFakeReport report(LightCurve());
  for (const eExportCommand command : {ec_Csv, ec_Excel}) {
    SCOPED_TRACE(command == ec_Csv ? "text file" : "workbook");
    qvtest::cNodeSaver saver;
    // An empty string means success to the saver. An export that fails without a message is given
    // a text of its own, so that it cannot pass for a success.
    saver.save = [&](const std::string& path) {
      cExportOptions options = CommandExportOptions(command, report.GetRowCount(), wxString::FromUTF8(path));
      options.withComments = false;  // no line with the time of the export: every save gives the same bytes
      cNoPrompts prompts;
      if (ExportLines(report, options, prompts, nullptr)) return std::string();
      return prompts.messages.empty() ? std::string("nothing told") : prompts.messages.front();
    };
    // The one failure text accepted for a target that cannot be written, whatever kind of node
    // stands there.
    saver.failures = [](const std::string&) { return std::vector<std::string>{"Error: Error writing to file."}; };
    saver.bytesVary = command == ec_Excel;
    qvtest::SaveOverEveryNodeKind(qvtest::TestHome(), saver);
  }
}

// A file cut by the file-size limit (as when the temporary folder is full): the workbook library itself reports
// success, the export finds the file incomplete, says so and leaves the target as it was, with or without an
// earlier file of the name.
TEST(ExportLines, AnExportCutByTheFileSizeLimitSaysSoAndKeepsTheEarlierFile) {
  struct Case {
    const char* what;
    eExportCommand command;
    rlim_t limit;
    bool earlier;
  };
  // A file-size limit holds for each file on its own. Under 256 KB the finished zip can fit while
  // the larger sheet behind it is cut, which is a different failure from the cut zip under 16 KB,
  // so the workbook is tried with both.
  const Case cases[] = {
      {"text file", ec_Csv, 16 << 10, true},
      {"text file, none before", ec_Csv, 16 << 10, false},
      {"workbook, cut zip", ec_Excel, 16 << 10, true},
      {"workbook, zip within the limit, cut sheet", ec_Excel, 256 << 10, true},
      {"workbook, none before", ec_Excel, 256 << 10, false},
  };
  cZone utc("UTC");
  std::vector<cFakeRow> rows;
  // 3002 rows of more than 50 bytes each make a text file of over 150 KB, far beyond its limit of
  // 16 KB.
  for (int i = 0; i < 3002; ++i)
    rows.push_back(Measure(T0 + i * 1000, {"SAT", wxString::Format("%d", i), "A", "0.800", "~0.345"}));
  cFakeReport report(rows);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case lets the checks below list everything the export left there,
    // temporary copies included.
    const std::string folder = qvtest::TestHome() + "/cut" + std::to_string(n++);
    ASSERT_TRUE(wxFileName::Mkdir(wxString::FromUTF8(folder)));
    const char* name = c.command == ec_Csv ? "table.csv" : "table.xlsx";
    const std::string path = folder + "/" + name;
    // The stream is a temporary and is closed at the end of this statement, so the earlier file is
    // complete before the export starts.
    if (c.earlier) std::ofstream(path) << "earlier";
    const cExportOptions options = CommandExportOptions(c.command, report.GetRowCount(), wxString::FromUTF8(path));
    cNoPrompts prompts;
    {
      // The limit must end before the second attempt below, which uses the same options and has to
      // succeed.
      const qvtest::cFileSizeLimit limit(c.limit);
      EXPECT_FALSE(ExportLines(report, options, prompts, nullptr));
    }
    EXPECT_EQ(prompts.messages, std::vector<std::string>{"Error: Error writing to file."});
    if (c.earlier) {
      EXPECT_EQ(FileBytes(wxString::FromUTF8(path)), "earlier");
      EXPECT_EQ(qvtest::FolderEntries(folder), std::vector<std::string>{name}) << "no copy beside it";
    } else {
      EXPECT_TRUE(qvtest::FolderEntries(folder).empty()) << "nothing left at the target";
    }
    prompts.messages.clear();
    // The same export once more shows that the failed one left nothing behind that blocks the
    // target, and that the limit alone was the reason.
    EXPECT_TRUE(ExportLines(report, options, prompts, nullptr)) << "without the limit";
    EXPECT_TRUE(prompts.messages.empty());
  }
}

namespace export_test {

// The script prints several kinds of lines, of which the ones beginning with "cell" are kept
// without that word. What remains is the cell's reference, its type, its value and its number
// format, so the value is at index 2.
Grid WorkbookCells(const std::string& path) {
  Grid cells;
  for (std::vector<std::string>& line : qvtest::ReferenceRows("tests/report/xlsx_reference.py", {path}))
    if (line.front() == "cell") cells.push_back(std::vector<std::string>(line.begin() + 1, line.end()));
  return cells;
}

}  // namespace export_test

// Date and time cells hold the local instant with its milliseconds on both sides of each daylight-saving change.
TEST(ExportLines, WorkbookHoldsLocalTimesAndShownDecimals) {
  cZone berlin("Europe/Berlin");
  // The first two lie on both sides of the change in March: 01:59:59.123 and, a good second later,
  // 03:00:00.456. The other two are an hour apart in October and both read 02:30:00 on the local
  // clock, with 789 and 1 ms, so they differ in the milliseconds alone.
  const int64_t times[] = {1427590799123, 1427590800456, 1445733000789, 1445736600001};
  std::vector<cFakeRow> rows;
  std::vector<std::string> args;
  for (int64_t t : times) {
    rows.push_back(Measure(t, {"SAT", "7", "-", "0.800", "~0.345"}));
    args.push_back(std::to_string(t));
  }
  const auto local = qvtest::ReferenceRows("tests/report/localtime_reference.py", args);
  ASSERT_EQ(local.size(), std::size(times));
  cFakeReport report(rows);
  cNoPrompts prompts;
  const std::string path = qvtest::TestHome() + "/times.xlsx";
  cExportOptions options = CommandExportOptions(ec_Excel, report.GetRowCount(), wxString::FromUTF8(path));
  // Without the marking column the date is column A, as the expected references need.
  options.marksInColumn = false;
  ASSERT_TRUE(ExportLines(report, options, prompts, nullptr));
  Grid expected = {{"A1", "s", "Date", "General"}, {"B1", "s", "Time", "General"}, {"C1", "s", "Type", "General"},
                   {"D1", "s", "No.", "General"},  {"E1", "s", "Mark", "General"}, {"F1", "s", "Fo'", "General"},
                   {"G1", "s", "Y(II)", "General"}};
  for (size_t i = 0; i < std::size(times); ++i) {
    // Row 1 holds the titles and sheet rows count from 1, so measure 0 is in row 2.
    const std::string row = std::to_string(i + 2);
    expected.push_back({"A" + row, "d", local[i][0], "yy-mm-dd"});
    // The date and the time cell hold the same full instant and differ in their format alone.
    // Column E has no entry because the mark "-" leaves the cell out of the sheet.
    expected.push_back({"B" + row, "d", local[i][0], "hh:mm:ss.000"});
    expected.push_back({"C" + row, "s", "SAT", "General"});
    expected.push_back({"D" + row, "n", "7", "0"});
    // The number is stored as 0.8, and the three decimals of the report's "0.800" live on in the
    // format.
    expected.push_back({"F" + row, "n", "0.8", "0.000"});
    expected.push_back({"G" + row, "n", "0.345", "0.000"});
  }
  EXPECT_EQ(WorkbookCells(path), expected);
}

namespace export_test {

// The report's rows with the end marks of EndMarksBehindOtherRows, and then one whose measure row has no line:
// its mark goes back to the measure before it, over a comment already written out.
std::vector<cFakeRow> EndMarksOfEveryKind() {
  std::vector<cFakeRow> rows = EndMarksBehindOtherRows();
  cFakeRow broken = Measure(T0 + 14, {});
  // One cell is too few for a measure line, so this row exists in the report but gives no row in
  // the table. The LCE after it therefore ends on measure 5, where it replaces LCS.
  broken.line.cells = {"n"};
  const std::vector<cFakeRow> more = {Text(kSyncLightCurveStart, T0 + 12, "LCS", "", ""),
                                      Measure(T0 + 13, {"SAT", "5", "-", "9", "10"}),
                                      Comment(T0 + 13, "then a measure without a line"),
                                      broken,
                                      Text(kSyncLightCurveEnd, T0 + 15, "LCE", "", "")};
  rows.insert(rows.end(), more.begin(), more.end());
  return rows;
}

// The marks again after a comment that the workbook keeps as an escape look-alike, "_x005F_x0041_".
std::vector<cFakeRow> WithAnEscapeLookAlike() {
  std::vector<cFakeRow> rows = EndMarksBehindOtherRows();
  // Index 3 is just behind the second measure, so the first LCE now has one more row to go back
  // over.
  rows.insert(rows.begin() + 3, Comment(T0 + 2, "not _x0041_ but itself"));
  return rows;
}

}  // namespace export_test

// A file streams its rows, so the end marks that go back into earlier rows must be known before those rows
// are written: both files hold what the table held whole holds, read back by their readers (the ';' file
// byte for byte, the workbook through openpyxl), and a mark the streamed rows could not take still lands.
TEST(ExportLines, FilesHoldTheEndMarksOfEarlierRows) {
  cZone utc("UTC");
  const std::string home = qvtest::TestHome();
  const struct {
    const char* name;
    std::vector<cFakeRow> rows;
    size_t errors;
    bool madeAgainAsWorkbook;
  } fixtures[] = {{"marks behind comments and a regression row", EndMarksBehindOtherRows(), 0, false},
                  {"and a mark whose measure row has no line", EndMarksOfEveryKind(), 1, true},
                  {"and a comment that a streamed sheet would store otherwise", WithAnEscapeLookAlike(), 0, true}};
  for (const auto& fixture : fixtures) {
    for (const eExportCommand command : {ec_Csv, ec_Excel}) {
      SCOPED_TRACE(std::string(fixture.name) + (command == ec_Excel ? ", workbook" : ", ';' file"));
      const std::string extension = command == ec_Excel ? ".xlsx" : ".csv";
      cFakeReport report(fixture.rows);
      cNoPrompts prompts;
      const std::string streamed = home + "/streamed" + extension, whole = home + "/whole" + extension;
      cExportOptions options =
          CommandExportOptions(command, report.GetRowCount(), wxString::FromUTF8(streamed));
      ASSERT_TRUE(ExportLines(report, options, prompts, nullptr));
      // A table made a second time meets the broken row again, and that must not add a second
      // report.
      EXPECT_EQ(report.errors.size(), fixture.errors) << "each inconsistency is reported once";
      // The comparison table is held whole until Save, so an end mark can still be put into any
      // earlier row of it.
      std::unique_ptr<Export::cExport> held =
          command == ec_Excel ? Export::CreateXlsx(whole) : Export::CreateCsv(whole, ";");
      // A second report keeps its own count of built lines, which then serves as the measure of
      // one pass over the rows.
      cFakeReport again(fixture.rows);
      FillExport(*held, again, options, kNow);
      ASSERT_TRUE(held->Save());
      // Rows streamed build each line once; a table made again, a second time.
      const bool madeAgain = fixture.errors > 0 || (command == ec_Excel && fixture.madeAgainAsWorkbook);
      // The broken measure row makes both kinds of file start over, since neither could place its
      // mark while streaming. The escape look-alike does so for the workbook alone, and the ';'
      // file stays at one pass.
      EXPECT_EQ(report.built, (madeAgain ? 2 : 1) * again.built);
      if (command == ec_Excel) {
        const Grid cells = WorkbookCells(streamed);
        EXPECT_EQ(cells, WorkbookCells(whole));
        const auto lce = std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c[2] == "LCE"; });
        // LCE stands on measures 2 and 3, and in the fixture with the broken row on measure 5 as
        // well.
        EXPECT_EQ(lce, fixture.errors ? 3 : 2);
        if (fixture.madeAgainAsWorkbook && fixture.errors == 0)
          EXPECT_TRUE(std::any_of(cells.begin(), cells.end(),
                                  [](const auto& c) { return c[2] == "not _x0041_ but itself"; }));
      } else {
        // The report-file line names the time of the export.
        const std::string bytes = FileBytes(wxString::FromUTF8(streamed));
        const std::string expected = FileBytes(wxString::FromUTF8(whole));
        // Compared from the first line feed on, since one file was given kNow and the other the
        // real time.
        EXPECT_EQ(bytes.substr(bytes.find('\n')), expected.substr(expected.find('\n')));
        // The line feed before LCE shows that the mark is in the first column. The time T0 + 2 ms
        // belongs to the second measure, to which the first end mark had to go back.
        EXPECT_NE(bytes.find("\nLCE;2015-03-20 15:05:03.002;"), std::string::npos) << bytes;
      }
    }
  }
}

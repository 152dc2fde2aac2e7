// The chart pages' ';' files without windows, read back by python3's csv module (and, where one is
// installed, by a spreadsheet program through a workbook).
#include "charts/chartexport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/tools/novalue.h"
#include "data/onlinemeasure.h"
#include "fit/regressionsync.h"
#include "tests/data/support/datafixture.h"
#include "tests/support/testsupport.h"

namespace chartexport_test {

using datatest::DataTest;
using datatest::kBaseTime;
using datatest::Sync;

// Value types by number, as the export takes them in its list of types; the headers show them as
// F, Fm', PAR and Ft.
constexpr int vtF = 6, vtFm = 7, vtPar = 8, vtFt = 1;

// The prefix keeps these files apart from those of other tests that share the temporary folder.
std::string Path(const std::string& name) { return ::testing::TempDir() + "chartexport_" + name; }

// Opened in binary mode, so line ends and any leading bytes arrive as they are in the file.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The rows as python3's csv module reads them, one JSON list a line, after any raw findings.
std::string ReadBack(const std::string& path) {
  // A failed run is reported here, but its output is still returned, so the caller's comparison
  // then fails as well and shows what was printed.
  const qvtest::ProcessResult result = qvtest::RunPython("tests/charts/chartexport_reference.py", {"csv", path});
  EXPECT_EQ(result.status, 0);
  return result.out;
}

// An online record whose Ft is given, at an offset from the base time.
cRecord* Ft(int64_t dt, int device, int32_t ft) { return new cOnlineMeasure(kBaseTime + dt, device, 26, 1, 100, 235, ft); }

// Fills the data with records and sends them through WriteChartExport; Export gives back what a
// foreign reader makes of the file, and result keeps the writer's own verdict.
class ChartExport : public DataTest {
 public:
  void Add(cRecord* record) { data->InsertEntry(record, true); }
  // The range ends one past the last index, so the entry count covers the whole record; the
  // default -1 for last stands for that count.
  std::string Export(std::vector<int> channels, std::vector<int> types, cExportTimeColumns columns, int first = 0,
                     int last = -1) {
    const std::string path = Path("out.csv");
    result = WriteChartExport(data->Entries(), first, last < 0 ? data->Entries().GetCount() : last, channels, types,
                              columns, path);
    return ReadBack(path);
  }
  // Starts as a failure, so a test that checks for ef_Written cannot pass without an export having
  // run.
  eExportFileResult result = ef_CannotWrite;
};

// The order of the flags is also the order of the time cells in a block: datetime, absolute,
// relative, then the value.
cExportTimeColumns Columns(bool datetime, bool absolute, bool relative) { return {datetime, absolute, relative}; }

// A block is one channel with one value type, and blocks stand side by side. Line n holds the n-th
// value of each block, so values in one line need not have the same time. A block that has run out
// still gives its empty cells, which keeps later blocks in their columns.
TEST_F(ChartExport, BlocksAndLines) {
  struct Case {
    const char* name;
    std::function<void(ChartExport&)> fill;
    std::vector<int> channels;
    std::vector<int> types;
    cExportTimeColumns columns;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"datetime and relative, one channel, two types: three cells a block",
       [](ChartExport& t) {
         // The sync at the base time is not exported itself but sets the zero of the relative
         // times, so the pulse 1500 ms later reads 1500. The one pulse fills two blocks, F with
         // 500 and PAR with 120.
         t.Add(Sync(kBaseTime, 0));
         t.Add(datatest::Pulse(kBaseTime + 1500, 1, 1, 120, 500));
       },
       {1}, {vtF, vtPar}, Columns(true, false, true),
       "[\"1: F - Datetime\", \"1: F - Time (rel/ms)\", \"1: F - Value\", \"1: PAR - Datetime\", "
       "\"1: PAR - Time (rel/ms)\", \"1: PAR - Value\"]\n"
       "[\"2023-11-14 22:13:21.500\", \"1500\", \"500\", \"2023-11-14 22:13:21.500\", \"1500\", \"120\"]\n"},
      {"series of 5 and 3 values: 5 lines, the shorter block gives its separators only",
       [](ChartExport& t) {
         // Channel 1 gets times 0 to 4000 and channel 2 gets 1, 1001 and 2001. Lines four and five
         // therefore have values in the first block alone.
         for (int i = 0; i < 5; ++i) t.Add(Ft(1000 * i, 1, 10 + i));
         for (int i = 0; i < 3; ++i) t.Add(Ft(1000 * i + 1, 2, 20 + i));
       },
       {1, 2}, {vtFt}, Columns(false, false, true),
       "[\"1: Ft - Time (rel/ms)\", \"1: Ft - Value\", \"2: Ft - Time (rel/ms)\", \"2: Ft - Value\"]\n"
       "[\"0\", \"10\", \"1\", \"20\"]\n[\"1000\", \"11\", \"1001\", \"21\"]\n[\"2000\", \"12\", \"2001\", \"22\"]\n"
       "[\"3000\", \"13\", \"\", \"\"]\n[\"4000\", \"14\", \"\", \"\"]\n"},
      {"a block that runs out first leaves its cells empty in front of the longer one",
       [](ChartExport& t) {
         // Here the first block is the short one: without its two empty cells, 21 would slide
         // under channel 1 in the second line.
         t.Add(Ft(0, 1, 10));
         t.Add(Ft(1, 2, 20));
         t.Add(Ft(2, 2, 21));
       },
       {1, 2}, {vtFt}, Columns(false, true, false),
       "[\"1: Ft - Time (abs/ms)\", \"1: Ft - Value\", \"2: Ft - Time (abs/ms)\", \"2: Ft - Value\"]\n"
       "[\"1700000000000\", \"10\", \"1700000000001\", \"20\"]\n[\"\", \"\", \"1700000000002\", \"21\"]\n"},
      {"relative times count from the first entry of the range, the record's opening sync",
       [](ChartExport& t) {
         // If the first exported value set the base, the cell would read 0; the 700 shows that the
         // sync before it does.
         t.Add(Sync(kBaseTime, 0));
         t.Add(Ft(700, 1, 10));
       },
       {1}, {vtFt}, Columns(false, false, true), "[\"1: Ft - Time (rel/ms)\", \"1: Ft - Value\"]\n[\"700\", \"10\"]\n"},
      {"multi-sample entry: times step by the interval, a missing sample still takes its step",
       [](ChartExport& t) {
         // Four samples 100 ms apart, the second one missing: 7 is written at 200 and not at 100,
         // so a gap is left out as a line but still counts as time.
         t.Add(new cMultiOnlineMeasure(kBaseTime, 1, 26, 1, 100, vtFt, {5, NO_VALUE, 7, 8}));
       },
       {1}, {vtFt}, Columns(false, false, true),
       "[\"1: Ft - Time (rel/ms)\", \"1: Ft - Value\"]\n[\"0\", \"5\"]\n[\"200\", \"7\"]\n[\"300\", \"8\"]\n"},
      {"syncs, slow records below 15, channels and types not exported are skipped; values only",
       [](ChartExport& t) {
         // The comment text holds a separator, which would split a cell if syncs reached the file.
         t.Add(Sync(kBaseTime, 11, "comment", "a;b"));
         // Type 14 is the highest value below the limit of 15, so a limit that is off by one would
         // let it through.
         t.Add(new datatest::TestRecord(14, kBaseTime + 1));
         t.Add(Ft(2, 3, 30));
         // The only Ft value that belongs in the file. It shares the line with the pulse's Fm' of
         // 1000, although the two were recorded 1 ms apart.
         t.Add(Ft(3, 1, 11));
         t.Add(datatest::Pulse(kBaseTime + 4, 1, 1, 120, 500));
       },
       {1}, {vtFt, vtFm}, Columns(false, false, false),
       "[\"1: Ft - Value\", \"1: Fm' - Value\"]\n[\"11\", \"1000\"]\n"},
      {"no exported channel: the empty header line alone", [](ChartExport& t) { t.Add(Ft(0, 1, 10)); }, {}, {vtFt},
       Columns(true, true, true), "[]\n"},
      {"no value in the range: the empty header line alone", [](ChartExport& t) { t.Add(Sync(kBaseTime, 0)); },
       {1}, {vtFt}, Columns(true, true, true), "[]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases use one fixture, and records left over from the case before would appear as extra
    // lines and move the relative base.
    data->ClearAll();
    c.fill(*this);
    EXPECT_EQ(Export(c.channels, c.types, c.columns), c.expected);
    EXPECT_EQ(result, ef_Written);
  }
}

// The digit is a sum of 1 for datetime, 2 for absolute and 4 for relative time, so 6 switches on
// the last two. NO_VALUE must give no columns instead of having its bits read as flags.
TEST_F(ChartExport, FormatDigitBits) {
  const struct {
    int32_t digit;
    bool datetime, absolute, relative;
  } rows[] = {{0, false, false, false}, {1, true, false, false}, {4, false, false, true},
              {6, false, true, true},   {7, true, true, true},   {NO_VALUE, false, false, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.digit);
    const cExportTimeColumns c = cExportTimeColumns::FromDigit(row.digit);
    EXPECT_EQ(c.datetime, row.datetime);
    EXPECT_EQ(c.absolute, row.absolute);
    EXPECT_EQ(c.relative, row.relative);
  }
}

TEST_F(ChartExport, FileIsCrLfUtf8WithoutBomAndNegativesReadAsNumbers) {
  // The temperature is given in tenths, so -235 has to appear as -23.5, while Ft is a whole
  // number. In both rows the minus sign must stand directly before the digits for a reader to take
  // the cell as a number.
  const struct {
    int32_t temperature, ft;
    int type;
    const char* head;
    const char* cell;
  } rows[] = {
      {-235, 10, 3, "Temp*", "-23.5"},
      {235, -1, vtFt, "Ft", "-1"},  // "- 1": the shortest text that has the blank
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cell);
    data->ClearAll();
    Add(new cOnlineMeasure(kBaseTime, 1, 26, 1, 100, row.temperature, row.ft));
    const std::string path = Path("raw.csv");
    ASSERT_EQ(WriteChartExport(data->Entries(), 0, 1, {1}, {row.type}, Columns(false, false, true), path), ef_Written);
    const std::string head = std::string("1: ") + row.head;
    // Comparing the raw bytes from the very start rules out a byte order mark, and the explicit
    // line ends would not match if they were changed on writing. A chart line has no separator
    // after its last cell.
    EXPECT_EQ(ReadBytes(path), head + " - Time (rel/ms);" + head + " - Value\r\n0;" + row.cell + "\r\n");
    EXPECT_EQ(ReadBack(path), "[\"" + head + " - Time (rel/ms)\", \"" + head + " - Value\"]\n[\"0\", \"" + row.cell +
                                  "\"]\n");
  }
}

// Far more cells than the writer holds at once, with the shorter block running out between two of its writes:
// every line arrives, in order, whole.
TEST_F(ChartExport, ALongRecordArrivesWholeAcrossTheWritersFlushes) {
  constexpr int kLong = 40000, kShort = 25000;
  std::string expected = "1: Ft - Time (abs/ms);1: Ft - Time (rel/ms);1: Ft - Value;"
                         "2: Ft - Time (abs/ms);2: Ft - Time (rel/ms);2: Ft - Value\r\n";
  // Channel 1 takes the even offsets and channel 2 the odd ones, which adds the records in time
  // order. For i = 1 the line holds offset 2 with value 1, then offset 3 with value 5001; the
  // different number ranges would show a mix-up of the channels.
  for (int i = 0; i < kLong; ++i) {
    Add(Ft(2 * i, 1, i % 1000));
    expected += std::to_string(kBaseTime + 2 * i) + ";" + std::to_string(2 * i) + ";" + std::to_string(i % 1000);
    if (i < kShort) {
      Add(Ft(2 * i + 1, 2, 5000 + i));
      expected += ";" + std::to_string(kBaseTime + 2 * i + 1) + ";" + std::to_string(2 * i + 1) + ";" +
                  std::to_string(5000 + i) + "\r\n";
    } else {
      // The first separator closes the cell of channel 1, and the other two part the three empty
      // cells of channel 2.
      expected += ";;;\r\n";
    }
  }
  const std::string path = Path("long.csv");
  ASSERT_EQ(WriteChartExport(data->Entries(), 0, data->Entries().GetCount(), {1, 2}, {vtFt},
                             Columns(false, true, true), path),
            ef_Written);
  const std::string bytes = ReadBytes(path);
  // Sizes are compared first and the texts only as true or false, so a failure prints two numbers
  // instead of two very long files.
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == expected);
}

TEST_F(ChartExport, DatetimeCellsAreLocalTimeAsPythonSeesIt) {
  // Both sides of the change to summer time in Berlin, and a millisecond part.
  const std::vector<int64_t> times = {1700000000007, 1711846799123, 1711846800456};
  // The last two times lie on either side of the clock change: Berlin shows 01:59:59.123 and then
  // 03:00:00.456, while UTC moves on by little more than a second. The 007 in the first time
  // checks that milliseconds keep their leading zeros.
  for (const char* zone : {"Europe/Berlin", "UTC"}) {
    SCOPED_TRACE(zone);
    // Changing TZ alone may not reach this process's local time functions, so tzset has to follow.
    // Child processes inherit the variable by default, which puts Python in the same zone.
    setenv("TZ", zone, 1);
    tzset();
    data->ClearAll();
    for (int64_t t : times) Add(new cOnlineMeasure(t, 1, 26, 1, 100, 235, 10));
    const std::string path = Path("times.csv");
    ASSERT_EQ(WriteChartExport(data->Entries(), 0, 3, {1}, {vtFt}, Columns(true, false, false), path), ef_Written);
    std::vector<std::string> args = {"datetime"};
    for (int64_t t : times) args.push_back(std::to_string(t));
    const qvtest::ProcessResult expected = qvtest::RunPython("tests/charts/chartexport_reference.py", args);
    ASSERT_EQ(expected.status, 0);
    std::string lines;
    std::istringstream rows(ReadBack(path));
    std::string row;
    // The header is read and dropped. A data row looks like a JSON list with one text, so the loop
    // below skips its two opening characters and takes the 23 characters of date, time and
    // milliseconds.
    std::getline(rows, row);  // header
    while (std::getline(rows, row)) lines += row.substr(2, 23) + "\n";
    EXPECT_EQ(lines, expected.out);
  }
}

TEST_F(ChartExport, ReplacesAnyFileAndNamesWhatFailed) {
  Add(Ft(0, 1, 10));
  const std::string existing = Path("binary.csv");
  {
    std::ofstream file(existing, std::ios::binary);
    // The length is passed explicitly because the text begins with a zero byte, at which a plain C
    // string would end.
    file << std::string("\x00\xff\xfe binary\n\x80", 12);
  }
  EXPECT_EQ(WriteChartExport(data->Entries(), 0, 1, {1}, {vtFt}, Columns(false, false, false), existing), ef_Written);
  // The whole content is compared, so no byte of the old file may be left behind the new text.
  EXPECT_EQ(ReadBytes(existing), "1: Ft - Value\r\n10\r\n");

  const std::string folder = Path("folder");
  // The result is not needed: a folder left over from an earlier run serves just as well.
  mkdir(folder.c_str(), 0700);
  // A path that exists but cannot be written as a file gives the open failure; a path whose parent
  // folder does not exist gives the create failure below. The user is told which of the two
  // happened.
  EXPECT_EQ(WriteChartExport(data->Entries(), 0, 1, {1}, {vtFt}, Columns(false, false, false), folder),
            ef_CannotOpen);
  EXPECT_EQ(WriteChartExport(data->Entries(), 0, 1, {1}, {vtFt}, Columns(false, false, false),
                             Path("missing/x.csv")),
            ef_CannotCreate);
  // The texts end in a blank so that a file name can follow directly.
  EXPECT_EQ(ExportFailureText(ef_CannotOpen), "Could not open file ");
  EXPECT_EQ(ExportFailureText(ef_CannotCreate), "Could not create file ");
  EXPECT_EQ(ExportFailureText(ef_CannotWrite), "Could not write to file ");
}

TEST_F(ChartExport, SpreadsheetProgramReadsTheCells) {
  Add(Sync(kBaseTime, 0));
  Add(datatest::Pulse(kBaseTime + 250, 1, 1, 120, 500));
  const std::string path = Path("sheet.csv");
  ASSERT_EQ(WriteChartExport(data->Entries(), 0, 2, {1}, {vtF, vtPar}, Columns(false, true, true), path), ef_Written);
  const qvtest::ProcessResult shown = qvtest::RunPython("tests/charts/chartexport_reference.py", {"xlsx", path});
  // Status 77 means that the needed programs are not installed. It has to be tested before the
  // check for 0, which would otherwise turn a missing tool into a failure.
  if (shown.status == 77) GTEST_SKIP() << "no headless spreadsheet program or openpyxl";
  ASSERT_EQ(shown.status, 0);
  // Header cells come back in quotes and values without them, so the spreadsheet took the values
  // as numbers; even the 13-digit absolute time arrives with all its digits.
  EXPECT_EQ(shown.out,
            "A1\t'1: F - Time (abs/ms)'\nB1\t'1: F - Time (rel/ms)'\nC1\t'1: F - Value'\n"
            "D1\t'1: PAR - Time (abs/ms)'\nE1\t'1: PAR - Time (rel/ms)'\nF1\t'1: PAR - Value'\n"
            "A2\t1700000000250\nB2\t250\nC2\t500\nD2\t1700000000250\nE2\t250\nF2\t120\n");
}

// --- Regression export ----------------------------------------------------------------------------------------

class RegressionExport : public ChartExport {
 public:
  // Makes a regression result from ready parameters. In these tests model 1 takes three of them
  // and fills the REG1 cells, model 2 takes two and fills REG2.
  cRegressionSync* Fit(int64_t dt, int channel, int model, std::vector<double> p) {
    return new cRegressionSync(kBaseTime + dt, channel, model, 500, std::move(p), wxString());
  }
  // Light curve starts at the given offsets, each followed by its results and an end.
  void Curve(int64_t dt, std::vector<cRecord*> results) {
    // Sync 2 opens a curve and sync 3 closes it 900 ms later, so results given with offsets such
    // as dt + 100 lie between the two.
    Add(Sync(kBaseTime + dt, 2));
    for (cRecord* r : results) Add(r);
    Add(Sync(kBaseTime + dt + 900, 3));
  }
  // Curves are counted from 1 and the range includes both ends. The lines are split at the line
  // feed alone, so each one keeps its carriage return and the tests can check it.
  std::vector<std::string> Lines(int from, int to, std::vector<int> channels, cExportTimeColumns columns) {
    const std::string path = Path("reg.csv");
    result = WriteRegressionExport(*data, from, to, channels, columns, path);
    std::vector<std::string> lines;
    std::istringstream text(ReadBytes(path));
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }
};

// In a regression file the last cell is followed by a separator too, so the number of separators
// is the number of cells.
size_t Cells(const std::string& line) { return size_t(std::count(line.begin(), line.end(), ';')); }

// One line for each curve that has at least one valid fit, with alpha, ETRm and Ek for REG1 and
// then REG2 of each channel. A missing or invalid fit leaves its three cells empty.
TEST_F(RegressionExport, LinesPerCurve) {
  struct Case {
    const char* name;
    std::function<void(RegressionExport&)> fill;
    int from, to;
    std::vector<int> channels;
    cExportTimeColumns columns;
    std::vector<std::string> expected;
  };
  // Builds the expected cells from the record's own getters, so these cases test the placing and
  // the formatting, not the fitting. Values are held in thousandths: 400 becomes 0.400, and
  // NO_VALUE becomes an empty cell.
  const auto fitCells = [](const cRegressionSync& fit) {
    const auto f = [](int32_t v) {
      return v == NO_VALUE ? std::string() : wxString::Format("%d.%03d", v / 1000, v % 1000).utf8_string();
    };
    return f(fit.GetAlpha()) + ";" + f(fit.GetETRm()) + ";" + f(fit.GetIk()) + ";";
  };
  cRegressionSync tanh3(kBaseTime, 3, 2, 500, {100.0, 0.004}, wxString());
  cRegressionSync platt3(kBaseTime, 3, 1, 500, {120.0, 0.003, 0.0001}, wxString());
  const std::string head3 = "#3: REG1 - alpha;#3: REG1 - ETRm;#3: REG1 - Ek;#3: REG2 - alpha;#3: REG2 - ETRm;"
                            "#3: REG2 - Ek;";
  const std::vector<Case> cases = {
      {"only a REG2 result: empty REG1 cells, then its values",
       [](RegressionExport& t) { t.Curve(0, {t.Fit(100, 3, 2, {100.0, 0.004})}); }, 1, 1, {3},
       Columns(false, false, true),
       {"Time (rel/ms);lc nr;" + head3 + "\r", "0;LC 1;;;;" + fitCells(tanh3) + "\r"}},
      {"status 0 and 3 give empty cells like a missing fit; no line without a valid fit",
       [](RegressionExport& t) {
         // One fit has a negative parameter and the other carries an error text instead of
         // parameters. Neither counts as valid, so only the header is left.
         t.Curve(0, {t.Fit(100, 3, 2, {-5.0, 0.004}), new cRegressionSync(kBaseTime + 101, 3, 1, "err", 500)});
       },
       1, 1, {3}, Columns(false, false, true), {"Time (rel/ms);lc nr;" + head3 + "\r"}},
      {"a first curve without fits writes no line but sets the relative base",
       [](RegressionExport& t) {
         // The curve without fits starts at 0 and the next one at 1000, so LC 2 shows 1000 in its
         // relative time. The third curve has a valid fit but lies outside the range 1 to 2.
         t.Curve(0, {});
         t.Curve(1000, {t.Fit(1100, 3, 1, {120.0, 0.003, 0.0001})});
         t.Curve(2000, {t.Fit(2100, 3, 1, {120.0, 0.003, 0.0001})});
       },
       1, 2, {3}, Columns(false, true, true),
       {"Time (abs/ms);Time (rel/ms);lc nr;" + head3 + "\r",
        "1700000001000;1000;LC 2;" + fitCells(platt3) + ";;;\r"}},
      {"the earlier of two valid results of a model and channel is written",
       [](RegressionExport& t) {
         // Both fits are valid and differ in their parameters, so the cells tell which one was
         // taken.
         t.Curve(0, {t.Fit(100, 3, 1, {120.0, 0.003, 0.0001}), t.Fit(101, 3, 1, {50.0, 0.001, 0.0001})});
       },
       1, 1, {3}, Columns(false, false, false), {"lc nr;" + head3 + "\r", "LC 1;" + fitCells(platt3) + ";;;\r"}},
      {"results after the next curve's start belong to that curve",
       [](RegressionExport& t) {
         // The first curve has no end sync, so only the second start separates them. The fit at 20
         // must count for LC 2, and LC 1, having none, gets no line.
         t.Add(Sync(kBaseTime, 2));
         t.Add(Sync(kBaseTime + 10, 2));
         t.Add(t.Fit(20, 3, 2, {100.0, 0.004}));
       },
       1, 2, {3}, Columns(false, false, false),
       {"lc nr;" + head3 + "\r", "LC 2;;;;" + fitCells(tanh3) + "\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data->ClearAll();
    c.fill(*this);
    const std::vector<std::string> lines = Lines(c.from, c.to, c.channels, c.columns);
    EXPECT_EQ(result, ef_Written);
    EXPECT_EQ(lines, c.expected);
    for (const std::string& line : lines) {
      // Checks the form apart from the content: header and data lines end in a separator and have
      // the same number of cells, so columns line up however many fits are missing.
      EXPECT_EQ(line.substr(line.size() - 2), ";\r") << line;
      EXPECT_EQ(Cells(line), Cells(lines[0])) << line;
    }
  }
}

TEST_F(RegressionExport, ThousandthsAndUndefinedValues) {
  // A valid fit whose ETRm and Ik (10^12 thousandths) do not fit the record's 32-bit fields.
  Curve(0, {Fit(100, 1, 2, {1e9, 1e-9})});
  const auto lines = Lines(1, 1, {1}, Columns(false, false, false));
  ASSERT_EQ(lines.size(), 2u);
  // The fit is valid, so its line is written, but only alpha (1e9 x 1e-9 = 1) can be stored. The
  // other two cells must stay empty rather than show an overflowed number.
  EXPECT_EQ(lines[1], "LC 1;;;;1.000;;;\r");

  data->ClearAll();
  Curve(0, {Fit(100, 1, 2, {100.0, 0.004})});
  // The same parameters as in the exported record, to pin alpha to a fixed number. The curve cases
  // above take their expected cells from the getters and would not notice a wrong scale.
  cRegressionSync probe(kBaseTime, 1, 2, 500, {100.0, 0.004}, wxString());
  ASSERT_NE(probe.GetAlpha(), NO_VALUE);
  const auto written = Lines(1, 1, {1}, Columns(false, false, false));
  ASSERT_EQ(written.size(), 2u);
  // alpha = a x b, stored as thousandths: 400 is written 0.400.
  EXPECT_EQ(probe.GetAlpha(), 400);
  // The first 14 characters reach just past alpha: the curve number, three empty REG1 cells and
  // 0.400. The remaining values are not fixed here.
  EXPECT_EQ(written[1].substr(0, 14), "LC 1;;;;0.400;");
}

}  // namespace chartexport_test

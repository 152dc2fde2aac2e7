// The export's short roads pinned to the long ones they replace: a number cell written from its fixed-point
// value against the same cell read from its text, a whole number against the shortest form, a row streamed
// cell by cell against the whole table, a line of numbers against the line of texts it stands for (over a
// fake report and the real one), and the time cell against FormatTimestamp.
#include <bit>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/tools/fixedpoint.h"
#include "core/tools/timestamps.h"
#include "core/valuetypes.h"
#include "data/sync.h"
#include "report/csv.h"
#include "report/export.h"
#include "support/testsupport.h"
#include "tests/data/testzone.h"
#include "tests/report/support/recordingwriter.h"
#include "tests/report/support/reportfixture.h"

namespace exportcells_test {

std::string HomeFile(const std::string& name) { return qvtest::TestHome() + "/" + name; }

std::string BytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The double that the export read from a number's text before: its exact decimal reading, blanks left out.
double ReadBack(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  double value = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return value;
}

// Fixed-point values where digits go wrong: zeros, fives, tens, the 32-bit ends, every length of digits, and
// a spread of others from a fixed sequence.
std::vector<int32_t> EdgeValues() {
  std::vector<int32_t> values = {0,     1,      -1,        5,          -5,          9,          10,
                                 -10,   50,     99,        100,        500,         -500,       1005,
                                 -1005, 12345,  100000,    123456789,  1000000000,  2147483640, 999999999,
                                 -1000, 105000, INT32_MAX, -INT32_MAX, NO_VALUE + 1};
  uint64_t state = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < 4000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const uint32_t digits = uint32_t(state >> 60) % 10 + 1;
    uint64_t limit = 1;
    for (uint32_t d = 0; d < digits; ++d) limit *= 10;
    const auto magnitude = int64_t((state >> 20) % std::min<uint64_t>(limit, uint64_t(INT32_MAX)));
    values.push_back(int32_t((state & 1) ? -magnitude : magnitude));
  }
  return values;
}

// Every SetNumber call as the bits of its double.
class cNumberBits : public Export::cExport {
 public:
  void SetText(uint32_t, uint32_t, const std::string&) override {}
  void SetNumber(uint32_t, uint32_t, double value, uint32_t decimals) override {
    bits = std::bit_cast<uint64_t>(value);
    places = decimals;
  }
  void SetNumber(uint32_t row, uint32_t col, double value) override { SetNumber(row, col, value, 0); }
  void SetDateTime(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                   uint32_t) override {}
  void SetColumnWidth(uint32_t, uint32_t) override {}
  bool Save() override { return true; }
  bool CopyToClipboard() override { return true; }

  uint64_t bits = 0;
  uint32_t places = 0;
};

}  // namespace exportcells_test

using namespace exportcells_test;

TEST(ExportNumbers, FixedPointCellsAreTheTextsAndDoublesOfTheirDecimalReading) {
  const uint32_t placesTried[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 22, 23, 30};
  cNumberBits workbookLike;
  size_t checked = 0;
  for (const int32_t value : EdgeValues()) {
    for (const uint32_t places : placesTried) {
      const std::string shown = FormatFixedPointRaw(value, int(places), true);
      const double before = ReadBack(shown);
      ASSERT_EQ(Export::FixedPointText(value, places), Export::NumberText(before)) << shown;
      workbookLike.SetFixedPoint(0, 0, value, places);
      ASSERT_EQ(workbookLike.bits, std::bit_cast<uint64_t>(before)) << shown;
      ASSERT_EQ(workbookLike.places, places);
      ++checked;
    }
  }
  EXPECT_GT(checked, 60000u);
  // Through the writer, the places beyond the digits' table and NO_VALUE included.
  const std::string path = HomeFile("fixed.csv");
  Export::cCsv writer(path, ";", Export::ro_RowsInOrder);
  writer.SetFixedPoint(0, 0, -5, 3);
  writer.SetFixedPoint(0, 1, 1234500, 2);
  writer.SetFixedPoint(0, 2, 7, 30);
  writer.SetFixedPoint(0, 3, NO_VALUE, 3);
  writer.SetFixedPoint(0, 4, 0, 9);
  ASSERT_TRUE(writer.Save());
  EXPECT_EQ(BytesOf(path), "-0.005;12345;" + Export::NumberText(7e-30) + ";-;0\n");
}

TEST(ExportNumbers, WholeNumbersTakeTheShortestFormsDigits) {
  constexpr double kTwo53 = 9007199254740992.0;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::vector<double> values = {0.0,  -0.0, 1.0,  -1.0,   kTwo53 - 1, kTwo53,       -kTwo53,        kTwo53 + 2,
                                1e15, 1e16, 1e20, -1e22,  1e300,      1.4e12,       1426863903000., 0.5,
                                -0.5, 0.1,  1e-7, 5e-324, 123456.75,  -2147483648., kInfinity,      -kInfinity};
  values.push_back(std::nan(""));
  values.push_back(std::numeric_limits<double>::max());
  for (int i = -3000; i <= 3000; ++i) values.push_back(double(i) * 1000.25 + 1426863903000.0);
  for (const double value : values) {
    char text[400];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
    EXPECT_EQ(Export::NumberText(value), std::string(text, end)) << value;
  }
}

// The ';' and TAB writers streaming their rows against the writers holding the whole table, for calls in row
// order that a streamed row must take in place: a cell replaced in the middle of its row by a longer, shorter
// or quoted text, a gap filled later, rows skipped, separators of several characters and of a number's.
TEST(ExportNumbers, StreamedRowsTakeEveryChangeTheWholeTableTakes) {
  using Fill = std::function<void(Export::cExport&)>;
  const struct {
    const char* name;
    Fill fill;
  } cases[] = {
      {"a middle cell replaced longer, shorter and quoted",
       [](Export::cExport& w) {
         for (uint32_t c = 0; c < 5; ++c) w.SetText(0, c, "cell" + std::to_string(c));
         w.SetText(0, 1, "a much longer text");
         w.SetText(0, 3, "");
         w.SetText(0, 2, "with; separator and \"quotes\"");
         w.SetText(0, 0, "x");
         w.SetText(0, 4, "end\nline");
         w.SetFixedPoint(0, 1, -1250, 2);
       }},
      {"a gap filled later, then a cell past the end",
       [](Export::cExport& w) {
         w.SetText(1, 3, "d");
         w.SetText(1, 1, "b");
         w.SetNumber(1, 0, 0.25);
         w.SetText(1, 6, "g");
         w.SetText(1, 2, "\t");
         w.SetFixedPoint(1, 7, 1205, 1);
         w.SetNumber(1, 8, -12.0);
       }},
      {"rows skipped, rows of one empty cell, bytes of UTF-8 and CR",
       [](Export::cExport& w) {
         w.SetText(2, 0, "");
         w.SetText(5, 1, "\xc3\xa9t\xc3\xa9\r");
         w.SetText(6, 0, "=formula");
         w.SetDateTime(9, 2, 2015, 2, 27, 9, 5, 3, 7, Export::dt_TimeWithMilliseconds);
         w.SetText(9, 0, "a||b");
       }},
  };
  for (const std::string separator : {";", "\t", "||", ",", ".", "-", "0", "12"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " with separator " + separator);
      const std::string whole = HomeFile("whole.csv"), streamed = HomeFile("streamed.csv");
      Export::cCsv held(whole, separator, Export::ro_AnyOrder);
      c.fill(held);
      ASSERT_TRUE(held.Save());
      Export::cCsv inOrder(streamed, separator, Export::ro_RowsInOrder);
      c.fill(inOrder);
      EXPECT_FALSE(inOrder.MissedCells());
      ASSERT_TRUE(inOrder.Save());
      EXPECT_EQ(BytesOf(streamed), BytesOf(whole));
    }
  }
  // One fixture by hand, so that a fault both writers share shows too.
  const std::string path = HomeFile("fixture.csv");
  Export::cCsv writer(path, ";", Export::ro_RowsInOrder);
  writer.SetText(0, 0, "a");
  writer.SetText(0, 2, "c");
  writer.SetText(0, 1, "b;b");
  writer.SetText(0, 0, "say \"x\"");
  writer.SetFixedPoint(2, 1, -800, 3);
  ASSERT_TRUE(writer.Save());
  EXPECT_EQ(BytesOf(path), "\"say \"\"x\"\"\";\"b;b\";c\n\n;-0.8\n");
}

namespace exportcells_test {

// A measure row's cell: a text, or a value as its fixed-point number.
struct cNumberCell {
  int32_t value;
  int decimals;
  bool approximate;
  bool blankAfterMinus = true;
};
using PlannedCell = std::variant<std::string, cNumberCell>;

struct cPlannedRow {
  bool measure = false;
  int32_t type = 0;
  int64_t time = 0;
  std::vector<PlannedCell> cells;  // from the type column on
};

// Rows whose measure lines come either as texts alone (BuildLine, the export's old road) or as the numbers
// their value texts stand for.
class cPlannedRows : public cExportRows {
 public:
  cPlannedRows(std::vector<cPlannedRow> rows, bool numbers) : rows(std::move(rows)), numbers(numbers) {}

  int GetRowCount() const override { return int(rows.size()); }
  int GetColumnCount() const override { return 12; }
  wxString GetColumnTitle(int column) const override { return wxString::Format("C%d;", column); }
  bool IsMeasureRow(int row) const override { return rows[size_t(row)].measure; }
  int32_t FirstRecordType(int row) const override { return rows[size_t(row)].type; }
  cExportLine BuildLine(int row) const override {
    const cPlannedRow& planned = rows[size_t(row)];
    cExportLine line{planned.time, {"n", "date", "time"}};
    if (planned.type == kSyncUserComment) line.cells.resize(1);
    for (const PlannedCell& cell : planned.cells) {
      if (const auto* text = std::get_if<std::string>(&cell)) {
        line.cells.push_back(wxString::FromUTF8(*text));
        continue;
      }
      const auto& number = std::get<cNumberCell>(cell);
      line.cells.push_back((number.approximate ? "~" : "") +
                           FormatFixedPoint(number.value, number.decimals, number.blankAfterMinus));
    }
    return line;
  }
  void BuildExportCells(int row, cExportCells& cells) const override {
    const cPlannedRow& planned = rows[size_t(row)];
    if (!numbers || !planned.measure) return cExportRows::BuildExportCells(row, cells);
    cells.Clear(planned.time);
    for (int c = 0; c < 3; ++c) cells.AddText(std::string_view());
    for (const PlannedCell& cell : planned.cells) {
      if (const auto* text = std::get_if<std::string>(&cell)) {
        cells.AddText(std::string_view(*text));
        continue;
      }
      const auto& number = std::get<cNumberCell>(cell);
      cells.AddNumber(number.value, number.decimals, number.approximate, number.blankAfterMinus);
    }
  }
  void ExportError(const wxString& text) override { errors.push_back(text.utf8_string()); }

  std::vector<cPlannedRow> rows;
  bool numbers;
  std::vector<std::string> errors;
};

constexpr int64_t kT0 = 1426863903000;  // 2015-03-20 15:05:03 UTC

cPlannedRow TextRow(int32_t type, int64_t time, std::vector<PlannedCell> cells) {
  return {false, type, time, std::move(cells)};
}

// Every kind of cell a measure row holds, in rows between the marks, comments and notes that end, start and
// interleave them.
std::vector<cPlannedRow> EveryCellKind() {
  std::vector<cPlannedRow> rows;
  rows.push_back(
      TextRow(kSyncDeviceLine, 0, {std::string("DEV"), std::string(""), std::string("TOV; \"7\""), std::string("")}));
  rows.push_back(TextRow(kSyncComment, kT0,
                         {std::string("C"), std::string(""), std::string("Gain=3;;x "), std::string("\xc3\xa4 note")}));
  rows.push_back(TextRow(kSyncLightCurveStart, kT0 + 1, {std::string("LCS"), std::string(""), std::string("")}));
  const std::vector<int32_t> values = {0, 5, -5, 500, -1005, 123456789, INT32_MAX, -INT32_MAX, 1000, -1};
  int64_t time = kT0 + 1000;
  for (int places = 0; places <= 9; ++places) {
    for (size_t v = 0; v < values.size(); v += 2) {
      cPlannedRow row{
          true, 20, time += 999, {std::string("SAT"), cNumberCell{int32_t(places * 10 + int(v)), 0, false, false}}};
      row.cells.push_back(cNumberCell{values[v], places, false});
      row.cells.push_back(cNumberCell{values[v + 1], places, true});
      row.cells.push_back(cNumberCell{NO_VALUE, places, v % 4 == 0});
      row.cells.push_back(cNumberCell{-values[v + 1], places, v % 4 == 2, v % 4 == 0});
      rows.push_back(std::move(row));
    }
  }
  // Texts in value columns: marks (a letter, a blank, none, a digit, an 8-bit one), a decimal comma, and
  // texts a reader would take apart or run.
  rows.push_back({true,
                  20,
                  time += 1000,
                  {std::string("F/FO"), cNumberCell{77, 0, false, false}, std::string("A"), std::string(" "),
                   std::string("-"), std::string("1"), std::string("\xc3\xa9"), std::string("1,5"), std::string("~2.5"),
                   std::string("=1+1"), std::string("a;b"), std::string("q\"t\nz")}});
  rows.push_back({true, 20, time += 1000, {std::string("SAT"), cNumberCell{78, 0, false, false}}});
  rows.push_back({true, 20, 0, {std::string("SAT")}});
  rows.push_back(TextRow(kSyncUserComment, time += 1000, {std::string("a comment; with \"quotes\"")}));
  rows.push_back(TextRow(kSyncRegression, time += 1,
                         {std::string("REG"), std::string(""), std::string("fit "), std::string("Fm=1;Fo=2")}));
  rows.push_back(TextRow(kSyncLightCurveEnd, time += 1, {std::string("LCE"), std::string(""), std::string("")}));
  rows.push_back(TextRow(kSyncInductionCurveStart, time += 1, {std::string("ICS"), std::string(""), std::string("")}));
  rows.push_back(
      {true, 20, time += 1, {std::string("SAT"), cNumberCell{79, 0, false, false}, cNumberCell{-2500, 3, true}}});
  rows.push_back(TextRow(kSyncInductionCurveEnd, time += 1, {std::string("ICE"), std::string(""), std::string("")}));
  rows.push_back(TextRow(kSyncRecoveryStart, time += 1, {std::string("REC"), std::string(""), std::string("")}));
  rows.push_back({true, 20, time += 1, {std::string("SAT"), cNumberCell{80, 0, false, false}}});
  return rows;
}

// The options the export knows, each changed alone and together, for the three targets.
std::vector<std::pair<std::string, cExportOptions>> EveryChoice() {
  std::vector<std::pair<std::string, cExportOptions>> choices;
  const std::pair<std::string, cExportOptions> bases[] = {{"dialog", cExportOptions{}},
                                                          {"ExportCsv", CommandExportOptions(ec_Csv, 1000, "x")},
                                                          {"ExportExcel", CommandExportOptions(ec_Excel, 1000, "x")}};
  for (const auto& [name, base] : bases) {
    for (int mask = 0; mask < 16; ++mask) {
      cExportOptions options = base;
      if (mask & 1) options.removeTildeMarks = !options.removeTildeMarks;
      if (mask & 2) options.marksInColumn = !options.marksInColumn;
      if (mask & 4) options.withDateTime = options.withAbsTime = options.withRelTime = !options.withDateTime;
      if (mask & 8) options.splitAtSemicolon = !options.splitAtSemicolon;
      choices.push_back({name + " changes " + std::to_string(mask), options});
    }
  }
  return choices;
}

using reporttest::cRecordingWriter;

constexpr int64_t kNowMs = 1426870000123;

// The ';' file of rows as ExportLines streams it, for fixed now.
std::string CsvBytes(cExportRows& rows, cExportOptions options, const std::string& name) {
  const std::string path = HomeFile(name);
  options.toSemicolonFile = true;
  Export::cCsv writer(path, ";", Export::ro_RowsInOrder);
  FillExport(writer, rows, options, kNowMs);
  EXPECT_FALSE(writer.MissedCells());
  EXPECT_TRUE(writer.Save());
  return BytesOf(path);
}

}  // namespace exportcells_test

TEST(ExportNumbers, LinesOfNumbersExportAsTheLinesOfTextsTheyStandFor) {
  const datatest::cZone zone("Europe/Berlin");
  cPlannedRows texts(EveryCellKind(), false), numbers(EveryCellKind(), true);
  for (const auto& [name, options] : EveryChoice()) {
    SCOPED_TRACE(name);
    cExportOptions all = options;
    all.last = texts.GetRowCount() - 1;
    cRecordingWriter before, after;
    FillExport(before, texts, all, kNowMs);
    FillExport(after, numbers, all, kNowMs);
    EXPECT_EQ(after.grid, before.grid);
    EXPECT_EQ(after.widths, before.widths);
    EXPECT_GT(before.grid.size(), 50u);
    if (all.toExcelFile) continue;
    const std::string file = CsvBytes(numbers, all, "numbers.csv");
    EXPECT_EQ(file, CsvBytes(texts, all, "texts.csv"));
  }
  EXPECT_EQ(texts.errors, numbers.errors);
  // A few cells by hand: the same on both roads, so that a fault they share shows here.
  cExportOptions csv = CommandExportOptions(ec_Csv, texts.GetRowCount(), "x");
  const std::string file = CsvBytes(numbers, csv, "numbers.csv");
  EXPECT_NE(file.find(";SAT;90;0;0.000000005;;-0.000000005\n"), std::string::npos) << file;
  EXPECT_NE(file.find(";SAT;96;2.147483647;-2.147483647;;2.147483647\n"), std::string::npos) << file;
  EXPECT_NE(file.find(";SAT;34;-1.005;123456.789;;-123456.789\n"), std::string::npos) << file;
  EXPECT_NE(file.find(";F/FO;77;A;;;1;"), std::string::npos) << file;
  EXPECT_NE(file.find("\n;;;0;DEV;;\"TOV; \"\"7\"\"\";\n"), std::string::npos) << file;
  csv.removeTildeMarks = false;
  const std::string kept = CsvBytes(numbers, csv, "kept.csv");
  EXPECT_NE(kept.find(";SAT;90;0;~0.000000005;~-;-0.000000005\n"), std::string::npos) << kept;
}

TEST(ExportNumbers, TimeCellsAreFormatTimestampsTextInEveryZone) {
  const int64_t times[] = {kT0,
                           kT0 + 7,
                           1,
                           -1,
                           -999,
                           -1000,
                           -1001,
                           1711846799999,
                           1711846800000,
                           1729990799999,
                           1729990800000,
                           -1640995200000,
                           253402300799999,
                           253402300800000,
                           -62167219200001,
                           951782400000};
  for (const char* name : {"UTC", "Europe/Berlin", "Asia/Kathmandu", "Europe/Amsterdam", "America/St_Johns"}) {
    const datatest::cZone zone(name);
    std::vector<cPlannedRow> rows;
    for (const int64_t t : times) rows.push_back({true, 20, t, {std::string("SAT"), cNumberCell{1, 0, false, false}}});
    cPlannedRows numbers(rows, true);
    cExportOptions options = CommandExportOptions(ec_Csv, int(rows.size()), "x");
    options.withComments = false;
    options.withHeaders = false;
    cRecordingWriter grid;
    FillExport(grid, numbers, options, kNowMs);
    ASSERT_EQ(grid.grid.size(), std::size(times));
    for (size_t i = 0; i < std::size(times); ++i)
      EXPECT_EQ(grid.grid[i][1], FormatTimestamp(times[i], true).utf8_string()) << name << " " << times[i];
  }
}

namespace exportcells_test {

// The real report's rows with its export cells left to the default, which reads BuildLine's texts.
class cTextRoad : public cForwardedRows {
 public:
  using cForwardedRows::cForwardedRows;
  void BuildExportCells(int row, cExportCells& cells) const override { cExportRows::BuildExportCells(row, cells); }
};

class ReportExportCells : public reporttest::ReportTest {};

}  // namespace exportcells_test

// The report's own lines of numbers against its lines of texts: negative, calculated and missing values, a
// channel with a value type twice, marks of every kind, a measure joined from two records, and temperatures
// shown in Fahrenheit, which stay texts.
TEST_F(ReportExportCells, TheReportsNumbersExportAsItsTexts) {
  report->devices = {{1, {vt_F, vt_FmPrime, vt_PAR, vt_YII, 9, 12, 13}}, {2, {vt_F, vt_PAR, vt_F}}};
  report->shownTypes = {vt_F, vt_FmPrime, vt_PAR, vt_YII, 9, 12, 13};
  data->SetChartStartNeeded(false);
  const int64_t t = datatest::kBaseTime;
  Deliver(datatest::Sync(t, kSyncLightCurveStart, "LC", ""));
  Deliver(new cSatMeasure(t + 1000, 1, 26, 1, 500, 1000, 120, -55, 84, NO_VALUE, 300, 1200, false, 'A', true));
  Deliver(new cSatMeasure(t + 1010, 2, 26, 1, -510, 1000, NO_VALUE, 235, 84, 400, false, ' ', true));
  Deliver(new cSatMeasure(t + 2000, 1, 26, 2, 0, 1, 2147483647, 0, -84, 5, false, char(0xE9), true));
  Deliver(new cSatMeasure(t + 2005, 1, 26, 2, 7, 8, 9, 10, 11, 12, false, ' ', true));
  Deliver(new cSatMeasure(t + 3000, 2, 26, 3, 999, 1000, 5, -5, 84, 400, false, '1', true));
  AddComment(t + 3500, "note; \"q\"");
  Deliver(datatest::Sync(t + 4000, kSyncLightCurveEnd, "LC", ""));
  Deliver(new cSatMeasure(t + 5000, 1, 26, 4, 500, 1000, 120, 235, 84, 410, false, 'z', true));
  Show();
  cTextRoad texts(*report);
  for (const bool showMark : {true, false}) {
    report->SetShowMark(showMark);
    report->ResetColumns();
    report->RebuildColumns();
    for (const bool celsius : {true, false}) {
      GetValueTypes().SetCelsius(celsius);
      for (const auto& [name, options] : EveryChoice()) {
        SCOPED_TRACE(name + (celsius ? " in Celsius" : " in Fahrenheit") + (showMark ? " with marks" : ""));
        cExportOptions all = options;
        all.last = report->GetRowCount() - 1;
        cRecordingWriter before, after;
        FillExport(before, texts, all, kNowMs);
        FillExport(after, *report, all, kNowMs);
        EXPECT_EQ(after.grid, before.grid);
        size_t values = 0, calculated = 0;
        for (const std::vector<std::string>& line : after.grid)
          for (const std::string& cell : line) {
            values += cell.starts_with("N") && cell.find('/') != std::string::npos;
            calculated += cell.starts_with("~");
          }
        EXPECT_GE(values, 20u);
        EXPECT_EQ(calculated > 0, !all.removeTildeMarks && !all.toExcelFile) << "the calculated Fo'";
      }
    }
  }
  GetValueTypes().SetCelsius(true);
}

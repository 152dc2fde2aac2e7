// The table writers read back by other programs: python3's csv module for the ';' file, numpy for the number
// texts, openpyxl and the styles part for the workbook, and a headless spreadsheet program for what it shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "core/tools/novalue.h"
#include "report/csv.h"
#include "report/workbookcheck.h"
#include "report/xlsx.h"
#include "support/referencerows.h"
#include "support/testsupport.h"
#include "tests/report/support/csvreading.h"
#include "support/filesizelimit.h"

namespace tablewriter_test {

using qvtest::cFileSizeLimit;
using qvtest::FolderEntries;
using reporttest::cCsvReading;
using reporttest::ReadCsv;

using Rows = std::vector<std::vector<std::string>>;

// The path is only put together here, nothing is created or removed, so two tests that use the
// same name meet on the same file.
std::string TempFile(const std::string& name) { return qvtest::TestHome() + "/" + name; }

// Binary mode keeps "\r" and "\n" as they are stored, which the exact comparisons below depend on.
// A file that cannot be opened gives an empty string, just as an empty file does.
std::string FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

using Fill = std::function<void(Export::cExport&)>;

}  // namespace tablewriter_test

using namespace tablewriter_test;

// The text writer's cases, each for the ';' file and the TAB-separated clipboard text.
TEST(CsvWriter, WritesEachCaseToFileAndClipboardText) {
  // Each fill runs on two new writers, so no cell carries over between cases. The file path is
  // shared, so each save also has to replace the previous case's file.
  const std::string path = TempFile("cases.csv");
  const struct {
    const char* name;
    Fill fill;
    std::string file;
    std::string clipboard;
  } cases[] = {
      {"no cells", [](Export::cExport&) {}, "", ""},
      {"gaps and cells out of order give empty fields, no trailing separators",
       [](Export::cExport& w) {
         // Cells are given as row, then column, both from 0. Row 1 gets two empty fields before
         // "c", row 2 is never written and becomes an empty line, and row 3 gets one empty field
         // before "d".
         w.SetText(1, 2, "c");
         w.SetText(0, 0, "a");
         w.SetText(3, 1, "d");
       },
       "a\n;;c\n\n;d\n", "a\n\t\tc\n\n\td\n"},
      {"a second text replaces the first",
       [](Export::cExport& w) {
         w.SetText(0, 0, "first");
         w.SetText(0, 0, "second");
       },
       "second\n", "second\n"},
      {"a separator, a quote or a line break keeps its cell whole",
       [](Export::cExport& w) {
         // The file quotes a field that holds the separator, a quote, "\n" or "\r", and doubles
         // the quotes inside; a TAB needs nothing there. The clipboard text has no quoting, so a
         // TAB or a line break, which would split the cell, becomes a blank, while ";" and quotes
         // stay.
         w.SetText(0, 0, "a;b");
         w.SetText(0, 1, "say \"hi\"");
         w.SetText(0, 2, "two\nlines");
         w.SetText(0, 3, "tab\there");
         w.SetText(0, 4, "cr\r");
       },
       "\"a;b\";\"say \"\"hi\"\"\";\"two\nlines\";tab\there;\"cr\r\"\n", "a;b\tsay \"hi\"\ttwo lines\ttab here\tcr \n"},
      {"dates and times in fixed-width fields",
       [](Export::cExport& w) {
         // Months count from 0, so 2 comes out as "03". The last argument picks which of the
         // values are shown.
         w.SetDateTime(0, 0, 2015, 2, 27, 9, 5, 3, 7, Export::dt_Date);
         w.SetDateTime(0, 1, 2015, 2, 27, 9, 5, 3, 7, Export::dt_TimeWithMilliseconds);
         w.SetDateTime(0, 2, 2015, 2, 27, 9, 5, 3, 7, Export::dt_Time);
         // 1234 milliseconds come out as ".234": the field keeps three digits and nothing is
         // carried into the seconds, which would have changed the hour and the day here.
         w.SetDateTime(0, 3, 2009, 11, 1, 23, 59, 59, 1234, Export::dt_TimeWithMilliseconds);
       },
       "15-03-27;09:05:03.007;09:05:03;23:59:59.234\n", "15-03-27\t09:05:03.007\t09:05:03\t23:59:59.234\n"},
      {"numbers: shortest text whatever the decimals; NO_VALUE as the report shows it",
       [](Export::cExport& w) {
         // The 3 decimals do not pad 0.8 to "0.800" in the text forms; the workbook writer turns
         // the same argument into a number format instead.
         w.SetNumber(0, 0, 0.8, 3);
         w.SetNumber(0, 1, 12);
         w.SetNumber(0, 2, -0.5, 1);
         w.SetNumber(0, 3, double(NO_VALUE));
       },
       "0.8;12;-0.5;-\n", "0.8\t12\t-0.5\t-\n"},
      {"column widths change nothing",
       [](Export::cExport& w) {
         // A width for column 5, which has no cell, must not widen the row: the expected line ends
         // after "x" without separators.
         w.SetColumnWidth(0, 10);
         w.SetText(0, 0, "x");
         w.SetColumnWidth(5, 15);
       },
       "x\n", "x\n"},
      {"texts that would run as formulas are defused, numbers and plain texts are not",
       [](Export::cExport& w) {
         // A text starting with "=", "+", "-" or "@" gets an apostrophe in front unless it reads
         // as a plain number, so "-3.25" and "+7" stay while "-inf" is changed. The apostrophe
         // goes in before the quoting: in the file it stands inside the quotes of the first cell.
         w.SetText(0, 0, "=HYPERLINK(\"x\")");
         w.SetText(0, 1, "+cmd");
         w.SetText(0, 2, "-cmd");
         w.SetText(0, 3, "@SUM(A1)");
         w.SetText(0, 4, "-3.25");
         w.SetText(0, 5, "+7");
         w.SetText(0, 6, "a=b");
         w.SetText(0, 7, "-inf");
       },
       "\"'=HYPERLINK(\"\"x\"\")\";'+cmd;'-cmd;'@SUM(A1);-3.25;+7;a=b;'-inf\n",
       "'=HYPERLINK(\"x\")\t'+cmd\t'-cmd\t'@SUM(A1)\t-3.25\t+7\ta=b\t'-inf\n"},
      {"UTF-8 passes as it is", [](Export::cExport& w) { w.SetText(0, 0, "\xc2\xb5mol m\xe2\x81\xbb\xc2\xb2"); },
       "\xc2\xb5mol m\xe2\x81\xbb\xc2\xb2\n", "\xc2\xb5mol m\xe2\x81\xbb\xc2\xb2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Export::cCsv file(path, ";");
    c.fill(file);
    ASSERT_TRUE(file.Save());
    EXPECT_EQ(FileBytes(path), c.file);
    // The second writer has no path and is never saved; its text is taken directly from
    // ClipboardText.
    Export::cCsv clipboard("", "\t");
    c.fill(clipboard);
    EXPECT_EQ(clipboard.ClipboardText(), c.clipboard);
  }
}

TEST(CsvWriter, CsvModuleReadsBackEveryCellAsWritten) {
  const std::string path = TempFile("readback.csv");
  // The empty third row gets no SetText call at all, as the inner loop has nothing to run over. It
  // appears in the file just because a later row follows it.
  const Rows table = {
      {"Type", "No.", "comment; with separator", "", "quoted \"word\""},
      {"SAT", "12", "line\nbreak", "crlf\r\nend", "\xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac"},
      {},
      {"", "", "last"},
  };
  Export::cCsv writer(path, ";");
  for (size_t r = 0; r < table.size(); ++r)
    for (size_t c = 0; c < table[r].size(); ++c) writer.SetText(uint32_t(r), uint32_t(c), table[r][c]);
  ASSERT_TRUE(writer.Save());
  const cCsvReading reading = ReadCsv(path);
  // The one CR in the table sits inside the "crlf\r\nend" cell, so the line ends of the file
  // itself have to be a bare "\n".
  EXPECT_EQ(reading.facts, "utf8=1 bom=0 lf=1 cr=1");
  // The row without cells has to come back as a row with no fields, not as a row with one empty
  // field.
  EXPECT_EQ(reading.rows, (Rows{table[0], table[1], {}, table[3]}));
  EXPECT_EQ(FileBytes(path).back(), '\n');
}

TEST(CsvWriter, NumberTextsAreNumpysShortestPositionalForm) {
  // The values cover the awkward cases: 0.1 + 0.2 needs 17 digits (0.30000000000000004),
  // 9007199254740992 is 2 to the power 53, 5e-324 is the smallest positive double, and 1e-7 and
  // 1e22 would usually be printed with an exponent, which the positional form does not use.
  const double values[] = {0.8,    0.1 + 0.2, -3.25, 1e-7, 1734567890123.0, 9007199254740992.0, 123456.789, -0.0,
                           5e-324, 1e22,      0.1,   100};
  std::vector<std::string> hex;
  for (double v : values) {
    char text[64];
    // "%a" writes the exact binary value in hexadecimal, so the reference script works on the same
    // double. A decimal text would already need the shortest-form conversion that is being tested.
    std::snprintf(text, sizeof text, "%a", v);
    hex.push_back(text);
  }
  const Rows expected = qvtest::ReferenceRows("tests/report/number_reference.py", hex);
  ASSERT_EQ(expected.size(), std::size(values));
  const std::string path = TempFile("numbers.csv");
  Export::cCsv writer(path, ";");
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(Export::NumberText(values[i]), expected[i][0]) << hex[i];
    // The 3 decimals are passed on purpose: if they rounded the text, 1e-7 would become zero and
    // the exact comparison below would fail.
    writer.SetNumber(uint32_t(i), 0, values[i], 3);
  }
  ASSERT_TRUE(writer.Save());
  const cCsvReading reading = ReadCsv(path);
  ASSERT_EQ(reading.rows.size(), std::size(values));
  for (size_t i = 0; i < std::size(values); ++i) {
    EXPECT_EQ(reading.rows[i], std::vector<std::string>{expected[i][0]}) << hex[i];
    // -0.0 and 0.0 compare equal as numbers, so a lost minus sign shows up in the text comparison
    // above and not here.
    EXPECT_EQ(std::strtod(reading.rows[i][0].c_str(), nullptr), values[i]) << "reads back exactly: " << hex[i];
  }
}

TEST(CsvWriter, FileThatCannotBeCreatedFailsAndAnExistingOneIsReplaced) {
  // A plain file stands where the path needs a folder, so the table cannot be created below it,
  // whatever rights the process has.
  const std::string blocker = TempFile("plain-file");
  std::ofstream(blocker) << "x";
  Export::cCsv under(blocker + "/table.csv", ";");
  under.SetText(0, 0, "a");
  EXPECT_FALSE(under.Save());

  const std::string path = TempFile("replaced.csv");
  // The earlier content is longer than the new one, so a save that wrote over it without cutting
  // it off would leave a tail of "z" behind.
  std::ofstream(path) << std::string(200, 'z');
  Export::cCsv writer(path, ";");
  writer.SetText(0, 0, "short");
  ASSERT_TRUE(writer.Save());
  ASSERT_TRUE(writer.Save()) << "the cells stay and can go out again";
  EXPECT_EQ(FileBytes(path), "short\n");
}

namespace tablewriter_test {

// Each row here is one line of the reference script without its leading kind word. The cell rows
// hold address, type, value and number format; the width rows hold column letter and width.
struct cWorkbookReading {
  Rows sheets, cells, widths, formats;
};

// The first field of each line decides which list the rest goes to, and lines keep their order
// within a list. A line needs at least that one field, since front() is taken unchecked; a kind
// not named here is dropped.
cWorkbookReading ReadWorkbook(const std::string& path) {
  cWorkbookReading reading;
  for (std::vector<std::string>& line : qvtest::ReferenceRows("tests/report/xlsx_reference.py", {path})) {
    const std::string kind = line.front();
    line.erase(line.begin());
    if (kind == "sheets") reading.sheets.push_back(line);
    if (kind == "cell") reading.cells.push_back(line);
    if (kind == "width") reading.widths.push_back(line);
    if (kind == "formats") reading.formats.push_back(line);
  }
  return reading;
}

}  // namespace tablewriter_test

TEST(XlsxWriter, OpenpyxlSeesTheCellsTheirFormatsAndWidths) {
  const std::string path = TempFile("cells.xlsx");
  Export::cXlsx writer(path);
  writer.SetText(0, 0, "Type");
  writer.SetText(0, 1, "replaced");
  writer.SetText(0, 1, "No.");
  // An empty text makes no cell: C1 is absent from the expected list.
  writer.SetText(0, 2, "");
  // The value is stored unrounded and the decimals choose the number format, here "0.000"; without
  // the argument, as in the next call, the format is "0".
  writer.SetNumber(1, 0, 0.8, 3);
  writer.SetNumber(1, 1, 12);
  writer.SetNumber(1, 2, 0.345, 3);
  // NO_VALUE leaves D2 without a cell, where the text writer puts "-".
  writer.SetNumber(1, 3, double(NO_VALUE), 3);
  writer.SetNumber(1, 4, -1.5, 2);
  writer.SetDateTime(2, 0, 2015, 2, 27, 9, 5, 3, 7, Export::dt_Date);
  writer.SetDateTime(2, 1, 2015, 2, 27, 9, 5, 3, 7, Export::dt_TimeWithMilliseconds);
  writer.SetDateTime(2, 2, 2015, 2, 27, 9, 5, 3, 7, Export::dt_Time);
  // A sheet cell holds at most 32767 characters. The text one over that is left out whole, so A4
  // is absent, the one at the limit is kept, and the row goes on with C4. The save still succeeds.
  writer.SetText(3, 0, std::string(32768, 'x'));
  writer.SetText(3, 1, std::string(32767, 'y'));
  writer.SetText(3, 2, "after");
  // The format has no number for these: the cells stay empty.
  writer.SetNumber(4, 0, std::nan(""), 3);
  writer.SetNumber(4, 1, HUGE_VAL, 3);
  writer.SetNumber(4, 2, -HUGE_VAL);
  // Texts that a reader would take for escaped characters, also where one escape's "_" starts the next.
  writer.SetText(4, 3, "_x0041_");
  writer.SetText(4, 4, "_x0041_x0042_");
  // None of the three is an escape: the first has a capital "X", the second a "g" among its hex
  // digits, and the third just three digits.
  writer.SetText(4, 5, "a_X00fF_ _x00g1_ _x004_");
  writer.SetColumnWidth(1, 10);
  writer.SetColumnWidth(2, 13);
  writer.SetColumnWidth(3, 15);
  EXPECT_FALSE(writer.CopyToClipboard());
  ASSERT_TRUE(writer.Save());

  const cWorkbookReading reading = ReadWorkbook(path);
  EXPECT_EQ(reading.sheets, (Rows{{"Sheet1"}}));
  // The three date-time cells store the same full moment, milliseconds included. What was asked
  // for as date or time differs in the number format alone.
  const std::string date = "2015-03-27T09:05:03.007000";
  EXPECT_EQ(reading.cells, (Rows{
                               {"A1", "s", "Type", "General"},
                               {"B1", "s", "No.", "General"},
                               {"A2", "n", "0.8", "0.000"},
                               {"B2", "n", "12", "0"},
                               {"C2", "n", "0.345", "0.000"},
                               {"E2", "n", "-1.5", "0.00"},
                               {"A3", "d", date, "yy-mm-dd"},
                               {"B3", "d", date, "hh:mm:ss.000"},
                               {"C3", "d", date, "hh:mm:ss"},
                               {"B4", "s", std::string(32767, 'y'), "General"},
                               {"C4", "s", "after", "General"},
                               {"D5", "s", "_x0041_", "General"},
                               {"E5", "s", "_x0041_x0042_", "General"},
                               {"F5", "s", "a_X00fF_ _x00g1_ _x004_", "General"},
                           }));
  // The library stores a width with the padding of its cell margins, just under one character more.
  ASSERT_EQ(reading.widths.size(), 3u);
  // Columns 1, 2 and 3 of the SetColumnWidth calls are the sheet's B, C and D.
  const std::pair<const char*, double> widths[] = {{"B", 10}, {"C", 13}, {"D", 15}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reading.widths[i][0], widths[i].first);
    const double width = std::stod(reading.widths[i][1]);
    EXPECT_GE(width, widths[i].second);
    EXPECT_LT(width, widths[i].second + 1);
  }
  // The default format and one for each of "0.000", "0", "0.00" and the three date-time formats.
  EXPECT_EQ(reading.formats, (Rows{{"7", "7"}}));
}

TEST(XlsxWriter, FormatKeysOrderByTheirTupleAlone) {
  Export::cXlsxFormat plain, coloured;
  coloured.hasColour = true;
  // Neither being less than the other makes the two equivalent, so an ordered container would hold
  // them as one key.
  EXPECT_FALSE(plain < coloured || coloured < plain) << "the colour flag takes no part in the order";
  Export::cXlsxFormat bold = plain;
  // The second element of the key tuple is a flag, and false sorts before true, so the plain
  // format comes first.
  std::get<1>(bold.key) = true;
  EXPECT_TRUE(plain < bold);
  const std::pair<uint32_t, const char*> decimals[] = {{0, "0"}, {1, "0.0"}, {3, "0.000"}, {6, "0.000000"}};
  for (const auto& [n, format] : decimals) EXPECT_EQ(Export::DecimalsFormat(n), format) << n;
  // 3 is one past the known date-time kinds and gives an empty format text.
  const std::pair<uint32_t, const char*> dates[] = {{0, "yy-mm-dd"}, {1, "hh:mm:ss"}, {2, "hh:mm:ss.000"}, {3, ""}};
  for (const auto& [n, format] : dates) EXPECT_EQ(Export::DateTimeFormat(n), format) << n;
}

TEST(XlsxWriter, WorkbookThatCannotBeWrittenFailsToSave) {
  const std::string blocker = TempFile("not-a-folder");
  std::ofstream(blocker) << "x";
  std::unique_ptr<Export::cExport> writer = Export::CreateXlsx(blocker + "/book.xlsx");
  writer->SetText(0, 0, "a");
  EXPECT_FALSE(writer->Save());
  // The first failed save has already given up the workbook, so later calls on this writer have to
  // cope without one.
  EXPECT_FALSE(writer->Save()) << "a second save finds no workbook";
  writer->SetText(0, 0, "after the close");  // ignored, not a crash
  // A writer dropped unsaved frees its workbook and writes nothing.
  const std::string unsaved = TempFile("unsaved.xlsx");
  {
    Export::cXlsx dropped(unsaved);
    dropped.SetNumber(0, 0, 1);
  }
  EXPECT_FALSE(std::ifstream(unsaved).good());
}

TEST(XlsxWriter, StoredTextsKeepTheUnderscoresOfEscapeLookalikes) {
  // The stored form puts "_x005F_" in place of an "_" that starts a full escape: "_x", four hex
  // digits of either case, and "_". In "_x0041_x0042_" the middle "_" closes one escape and opens
  // the next, so it is replaced too. The last pair holds near misses, among them one without the
  // closing "_", and they stay unchanged.
  const std::pair<const char*, const char*> cases[] = {
      {"plain", "plain"},
      {"_x0041_", "_x005F_x0041_"},
      {"_x0041_x0042_", "_x005F_x0041_x005F_x0042_"},
      {"_xABCD_ _xabcd_", "_x005F_xABCD_ _x005F_xabcd_"},
      {"_x005F_", "_x005F_x005F_"},
      {"_X0041_ _x00G1_ _x041_ _x0041", "_X0041_ _x00G1_ _x041_ _x0041"},
  };
  for (const auto& [text, stored] : cases) EXPECT_EQ(Export::StoredText(text), stored) << text;
}

// A failure to write the whole file, to the size limit of the process: the earlier file of the name stays, and
// no copy is left beside it. The workbook library reports success at both limits: its temporary sheet is cut,
// and the zip holds the cut part under a CRC that matches it.
TEST(TableFiles, AFailedSaveKeepsTheEarlierFileAndLeavesNoCopy) {
  struct Case {
    const char* what;
    const char* extension;
    rlim_t limit;
    Export::eRowOrder order;  // rows in order: streamed while they are filled, under the limit too
  };
  // The rows filled below make a text file of about 140 kB: the last line alone has 49 bytes, and
  // there are 3002 lines. That is far over the 16 kB limit but under 256 kB, which is why the
  // larger limit is tried on workbooks alone.
  const Case cases[] = {
      {"text file", "csv", 16 << 10, Export::ro_AnyOrder},
      {"workbook under a small limit", "xlsx", 16 << 10, Export::ro_AnyOrder},
      {"workbook whose zip fits the limit", "xlsx", 256 << 10, Export::ro_AnyOrder},
      {"streamed text file", "csv", 16 << 10, Export::ro_RowsInOrder},
      {"streamed workbook whose temporary sheet meets the limit", "xlsx", 16 << 10, Export::ro_RowsInOrder},
      {"streamed workbook whose zip fits the limit", "xlsx", 256 << 10, Export::ro_RowsInOrder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Limit, extension and order together differ for each case, so each gets a folder of its own
    // and the entry lists below show nothing of the others.
    const std::string folder =
        TempFile(std::string("limit-") + std::to_string(c.limit) + c.extension + std::to_string(int(c.order)));
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const std::string path = folder + "/table." + c.extension;
    std::ofstream(path) << "earlier";
    // Builds and fills a new writer on the same path at each call. The rows go up one by one, so
    // the same fill suits both row orders.
    const auto make = [&]() -> std::unique_ptr<Export::cExport> {
      std::unique_ptr<Export::cExport> writer = std::string(c.extension) == "csv"
                                                    ? Export::CreateCsv(path, ";", c.order)
                                                    : Export::CreateXlsx(path, c.order);
      for (uint32_t row = 0; row < 3002; ++row) {
        writer->SetText(row, 0, "SAT \xc3\xa4\xc3\xb6 row " + std::to_string(row));
        for (uint32_t col = 1; col < 6; ++col) writer->SetNumber(row, col, row + col * 0.5, 1);
      }
      return writer;
    };
    // A table held whole is filled before the limit; a streamed one writes while it is filled.
    std::unique_ptr<Export::cExport> cut = c.order == Export::ro_AnyOrder ? make() : nullptr;
    {
      // The limit has to cover the save, and for a streamed table the filling as well. It ends
      // with this block, so the later save runs without it.
      const cFileSizeLimit limit(c.limit);
      if (!cut) cut = make();
      // For a streamed table the loss may already have happened during the filling; Save still has
      // to report it.
      EXPECT_FALSE(cut->Save());
    }
    EXPECT_EQ(FileBytes(path), "earlier");
    // The one entry is the table itself, so a temporary copy left beside it would make this fail.
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{std::string("table.") + c.extension});
    ASSERT_TRUE(make()->Save()) << "without the limit";
    // The last row shows that the text is complete: row 3001 holds 3001 + 0.5 in column 1 up to
    // 3001 + 2.5 in column 5.
    EXPECT_TRUE(std::string(c.extension) == "csv" ? FileBytes(path).ends_with("row 3001;3001.5;3002;3002.5;3003;3003.5\n")
                                                  : Export::IsWholeWorkbook(path));
    EXPECT_EQ(FolderEntries(folder).size(), 1u);
  }
}

// A workbook cut anywhere, or with a byte changed, does not read back whole.
TEST(XlsxWriter, DamagedWorkbooksAreNotWhole) {
  const std::string path = TempFile("whole.xlsx");
  {
    Export::cXlsx writer(path);
    for (uint32_t row = 0; row < 200; ++row) writer.SetNumber(row, 0, row);
    ASSERT_TRUE(writer.Save());
  }
  ASSERT_TRUE(Export::IsWholeWorkbook(path));
  const std::string bytes = FileBytes(path);
  // Writes the changed bytes to a copy, cut to nothing first so that no earlier bytes remain, and
  // returns true when the check rejects it.
  const auto damaged = [&](const std::string& changed) {
    const std::string copy = TempFile("damaged.xlsx");
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << changed;
    return !Export::IsWholeWorkbook(copy);
  };
  // The end record of a zip without a comment has 22 bytes, so size - 23 removes it with one byte
  // of the directory before it, while size - 1 merely shortens the record.
  for (const size_t size : {size_t(0), size_t(100), bytes.size() / 2, bytes.size() - 23, bytes.size() - 1})
    EXPECT_TRUE(damaged(bytes.substr(0, size))) << "cut to " << size;
  // Inside the deflated bytes of the first member and of the sheet, and the sheet's CRC in the directory.
  const size_t sheet = bytes.find("xl/worksheets/sheet1.xml");
  const size_t sheetEntry = bytes.rfind("xl/worksheets/sheet1.xml");
  ASSERT_NE(sheet, sheetEntry);
  // The name has 24 characters, so sheet + 30 lies just behind it. A directory entry has 46 bytes
  // before its name with the CRC at offset 16, so the last position is the first byte of the
  // sheet's CRC.
  for (const size_t at : {size_t(60), sheet + 30, sheetEntry - 46 + 16}) {
    std::string changed = bytes;
    // Flipping one bit changes the byte whatever its value was and leaves the length alone, so the
    // size cannot give the damage away.
    changed[at] = char(changed[at] ^ 0x10);
    EXPECT_TRUE(damaged(changed)) << "byte " << at;
  }
  EXPECT_TRUE(damaged(bytes + "x")) << "bytes after the end record";
  EXPECT_FALSE(Export::IsWholeWorkbook(TempFile("missing.xlsx")));
}

TEST(XlsxWriter, SpreadsheetProgramShowsDecimalsAndKeepsTextsText) {
  const std::string path = TempFile("shown.xlsx");
  Export::cXlsx writer(path);
  // The text "12" beside the number 12 shows whether the type survives: the program's output puts
  // quotes around texts and none around numbers.
  writer.SetText(0, 0, "12");
  writer.SetNumber(0, 1, 12);
  writer.SetNumber(0, 2, 0.8, 3);
  writer.SetNumber(0, 3, 0.345, 3);
  writer.SetDateTime(0, 4, 2015, 2, 27, 9, 5, 3, 7, Export::dt_Date);
  writer.SetDateTime(0, 5, 2015, 2, 27, 9, 5, 3, 7, Export::dt_TimeWithMilliseconds);
  writer.SetText(0, 6, "_x0041_x0042_");
  ASSERT_TRUE(writer.Save());
  const qvtest::ProcessResult shown = qvtest::RunPython("tests/report/calc_reference.py", {path});
  // The script uses status 77 to say that it found no program to run. That skips the test, while
  // any other status than 0 fails it.
  if (shown.status == 77) GTEST_SKIP() << "no headless spreadsheet program installed";
  ASSERT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "\"12\";12;0.800;0.345;15-03-27;09:05:03.007;\"_x0041_x0042_\"\n");
}

// A writer of rows in order streams each row out once a later one begins: it must leave the same file as the
// writer that holds every cell, and a cell that still comes for a row gone is missed and fails the save.
namespace tablewriter_test {

// Rows in order, with what a streamed row is most likely to get wrong: rows before the first one written,
// rows never written between, a cell replaced and one left empty in the row kept, texts the file format
// treats specially (blanks at the ends, mark-up, control characters, line breaks, the separator, a quote, the
// longest text a sheet holds and one over it), numbers and dates.
void FillInOrder(Export::cExport& writer) {
  // Row 2 comes first, so rows 0 and 1 are never written. Column 1 is set twice while its row is
  // still kept, and column 3 gets an empty text.
  const std::pair<uint32_t, std::string> titles[] = {{0, "Type"}, {1, "replaced"}, {1, "No."}, {3, ""}};
  for (const auto& [col, text] : titles) writer.SetText(2, col, text);
  writer.SetNumber(2, 4, 0.8, 3);
  // Column 1 is set before column 0: the order matters between rows, not within one. NO_VALUE and
  // NaN make no workbook cell, so 12 is the one number this loop leaves in row 3.
  const std::pair<uint32_t, double> numbers[] = {{1, 12}, {0, double(NO_VALUE)}, {2, std::nan("")}};
  for (const auto& [col, value] : numbers) writer.SetNumber(3, col, value, 2);
  writer.SetDateTime(3, 3, 2015, 2, 27, 9, 5, 3, 7, Export::dt_Date);
  writer.SetDateTime(3, 4, 2015, 2, 27, 9, 5, 3, 7, Export::dt_TimeWithMilliseconds);
  const std::string texts[] = {" leading and trailing ",
                               "x0041 _x41_",
                               "<a href=\"x\">&amp;</a> 'q'",
                               "tab\there\x01\x1f bell\x07",
                               "two\nlines;\"quoted\"\r\n",
                               "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"};
  // Going from row 3 to row 6 leaves two rows in between that must still count in the streamed
  // file.
  for (uint32_t col = 0; col < std::size(texts); ++col) writer.SetText(6, col, texts[col]);
  writer.SetText(7, 0, std::string(32767, 'y'));
  writer.SetText(7, 1, std::string(32768, 'x'));
  writer.SetNumber(7, 2, -1.5, 2);
  // The widths come last, when the streamed writer has already sent earlier rows out, and must
  // still reach the file.
  writer.SetColumnWidth(1, 10);
  writer.SetColumnWidth(3, 15);
}

}  // namespace tablewriter_test

TEST(StreamedTables, RowsInOrderWriteTheFileOfTheWholeTable) {
  for (const char* extension : {"csv", "xlsx"}) {
    SCOPED_TRACE(extension);
    const bool workbook = std::string(extension) == "xlsx";
    const auto writer = [&](const std::string& path, Export::eRowOrder order) {
      return workbook ? Export::CreateXlsx(path, order) : Export::CreateCsv(path, ";", order);
    };
    const std::string whole = TempFile(std::string("whole.") + extension);
    const std::string streamed = TempFile(std::string("streamed.") + extension);
    std::unique_ptr<Export::cExport> held = writer(whole, Export::ro_AnyOrder);
    FillInOrder(*held);
    ASSERT_TRUE(held->Save());
    std::unique_ptr<Export::cExport> inOrder = writer(streamed, Export::ro_RowsInOrder);
    FillInOrder(*inOrder);
    EXPECT_FALSE(inOrder->MissedCells());
    // With its earlier rows gone, a streamed table cannot offer the clipboard a whole text, so
    // this holds for the text writer too.
    EXPECT_FALSE(inOrder->CopyToClipboard());
    ASSERT_TRUE(inOrder->Save());
    EXPECT_FALSE(inOrder->Save()) << "a streamed table goes out once";
    if (!workbook) {
      EXPECT_EQ(FileBytes(streamed), FileBytes(whole));
      continue;
    }
    // Workbooks are compared by what a reader sees, since the two ways of writing may store the
    // same text in different places.
    const cWorkbookReading expected = ReadWorkbook(whole), reading = ReadWorkbook(streamed);
    // Three cells from row 2, three from row 3, six from row 6 and two from row 7 make 14; the
    // empty, missing and overlong values add none. The count keeps two equally empty readings from
    // passing.
    ASSERT_EQ(expected.cells.size(), 14u);
    EXPECT_EQ(reading.sheets, expected.sheets);
    EXPECT_EQ(reading.cells, expected.cells);
    EXPECT_EQ(reading.widths, expected.widths);
    EXPECT_EQ(reading.formats, expected.formats);
    EXPECT_TRUE(Export::IsWholeWorkbook(streamed));
  }
}

TEST(StreamedTables, ACellForARowWrittenOutIsMissedAndNothingIsSaved) {
  for (const char* extension : {"csv", "xlsx"}) {
    SCOPED_TRACE(extension);
    const std::string folder = TempFile(std::string("missed-") + extension);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const std::string path = folder + "/table." + extension;
    std::ofstream(path) << "earlier";
    std::unique_ptr<Export::cExport> writer = std::string(extension) == "csv"
                                                  ? Export::CreateCsv(path, ";", Export::ro_RowsInOrder)
                                                  : Export::CreateXlsx(path, Export::ro_RowsInOrder);
    for (uint32_t row = 0; row < 3000; ++row) writer->SetNumber(row, 0, row);
    // Row 2999 is the newest one, so it is still held and can take another cell.
    writer->SetText(2999, 1, "the row kept takes changes");
    EXPECT_FALSE(writer->MissedCells());
    writer->SetText(0, 1, "LCE");  // an end mark written back after its row went out
    // SetText itself reports nothing here; the miss is kept in the writer, where the caller asks
    // for it and Save refuses because of it.
    EXPECT_TRUE(writer->MissedCells());
    EXPECT_FALSE(writer->Save());
    EXPECT_EQ(FileBytes(path), "earlier");
    EXPECT_EQ(FolderEntries(folder), std::vector<std::string>{std::string("table.") + extension});
  }
}

// openpyxl reads "_x005F_" back as "_" in the shared texts of a sheet but leaves it in a text kept in its cell,
// as the streaming library keeps them: the workbook writer hands such a text back to the whole table.
TEST(StreamedTables, AWorkbookTextWithAnEscapeLookAlikeNeedsTheWholeTable) {
  const std::string path = TempFile("escape.xlsx");
  Export::cXlsx streamed(path, Export::ro_RowsInOrder);
  // The first part lacks the closing "_", the second the opening one, and the third has a capital
  // "X".
  streamed.SetText(0, 0, "_x0041 x0041_ _X0041_");
  EXPECT_FALSE(streamed.MissedCells()) << "nothing a reader takes for an escape";
  streamed.SetText(0, 1, "a _x0041_ b");
  EXPECT_TRUE(streamed.MissedCells());
  // The text file has no such escapes, so the same text passes in a streamed table. Column 0 is
  // never set and gives the empty field before the ";".
  Export::cCsv text(TempFile("escape.csv"), ";", Export::ro_RowsInOrder);
  text.SetText(0, 1, "a _x0041_ b");
  EXPECT_FALSE(text.MissedCells());
  ASSERT_TRUE(text.Save());
  EXPECT_EQ(FileBytes(TempFile("escape.csv")), ";a _x0041_ b\n");
}

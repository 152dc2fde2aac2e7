// The report's keys as sequences on a real data object: caret moves, the edits of comment texts and what
// they write into the records.
#include "tests/report/support/reportfixture.h"

using namespace reporttest;

namespace reportkeys_test {

// Plays sequences of key presses on a filled report and checks the record texts, the caret, the
// beeps and the result of the last key. A table of cases gives the rows and keys; Fill() turns the
// rows into records, Show() displays them, HandleKey() edits them, and Texts() reads the records
// back through the data object's row index. CheckCells() then compares the cached cells with those
// records, so an edit that reaches the record but not the display is noticed too. Further tests
// follow the caret limits, the record made by a new comment and paging.
struct cKey {
  int code;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

constexpr int kHome = cReportCore::key_Home, kEnd = cReportCore::key_End, kLeft = cReportCore::key_Left,
              kRight = cReportCore::key_Right, kUp = cReportCore::key_Up, kDown = cReportCore::key_Down,
              kPageUp = cReportCore::key_PageUp, kPageDown = cReportCore::key_PageDown,
              kBack = cReportCore::key_Back, kReturn = cReportCore::key_Return, kDelete = cReportCore::key_Delete;

// One sequence and its outcome. A caret row equal to the number of rows is the place after the
// last row, where typing starts a new comment.
struct cKeyCase {
  const char* name;
  std::vector<std::string> rows;  // "P" a pulse, "c:" a comment, "d:" a device line, "e:" a device event
  int caretRow;
  std::vector<cKey> keys;
  std::vector<std::string> after;  // each row's text, "P" for a pulse
  int caretAfter;
  // The result of the last key, which does not tell whether a text changed: 'x' on a pulse row
  // gives true and changes nothing, Return gives false though it splits a text.
  bool lastResult;
  // Counted over the whole sequence, not just the last key.
  int beeps;
};

class ReportKeys : public ReportTest {
 protected:
  void Fill(const std::vector<std::string>& rows) {
    // The cases share one data object, so the rows of the case before have to go first.
    data->ClearAll();
    data->SetChartStartNeeded(false);
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string& row = rows[i];
      const int64_t t = TimeOfRow(int(i));
      // The text starts behind the two-character prefix. The length check keeps substr(2) from
      // throwing on "P", which has one character; "c:" gives an empty text.
      const wxString text = wxString::FromUTF8(row.size() > 2 ? row.substr(2) : std::string());
      if (row == "P")
        Deliver(datatest::Pulse(t, 1, int(i) + 1));
      else if (row[0] == 'c')
        Deliver(datatest::Sync(t, kSyncUserComment, "", text));
      else if (row[0] == 'd')
        Deliver(datatest::Sync(t, kSyncDeviceLine, "Device Nr: #1, VELL-TOV-II", text));
      else
        Deliver(datatest::Sync(t, kSyncComment, "Event", text));
    }
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (int row = 0; row < data->ReportRowCount(); ++row) {
      // Three steps lead from a row to its record: the row names its first report line, the report
      // line holds an index into the entries, and the entry is the record.
      const cRecord* r = data->Entries().Item(data->ReportLines()[size_t(data->ReportRows()[size_t(row)]->reportLine)]);
      const auto* sync = dynamic_cast<const cSync*>(r);
      texts.push_back(sync ? sync->GetText().utf8_string() : "P");
    }
    return texts;
  }
  // Every cached editable cell shows its record's text.
  std::string CheckCells() const {
    std::string fault;
    for (int i = 0; i < report->CacheSize(); ++i) {
      const cReportLine* line = report->LineAt(i);
      // A negative index means that the line has no editable cell, so there is nothing to compare.
      if (line->EditableCell() < 0) continue;
      const std::string shown = line->cells[size_t(line->EditableCell())].utf8_string();
      // Position i in the cache is row firstRow + i of the data, so the check also holds when the
      // view is scrolled.
      if (shown != Texts()[size_t(report->firstRow + i)]) fault += "row " + std::to_string(report->firstRow + i) + " shows " + shown + "; ";
    }
    return fault;
  }
};

TEST_F(ReportKeys, SequencesMoveTheCaretAndEditTheRecords) {
  // One short of the device line's limit of 20 characters: 'x' still fits as the 20th, 'y' is
  // refused with one beep.
  const std::string nineteen(19, 'n');
  // The keys walk from a known end of the text: with "abcd", Home, Right, Right puts the caret
  // behind "ab", and Return leaves "ab" and moves "cd" to row 2. The refused join would need 15 +
  // 6 = 21 characters in a device line, so both texts stay as they were and the caret remains on
  // row 1.
  const cKeyCase cases[] = {
      {"down from the last row goes after it", {"P", "P", "c:ab"}, 2, {{kDown}}, {"P", "P", "ab"}, 3, false, 0},
      {"down after the last row does nothing", {"P", "c:ab"}, 2, {{kDown}}, {"P", "ab"}, 2, false, 0},
      {"typing after the last row makes a comment", {"P", "c:ab"}, 2, {{'x'}, {'y'}}, {"P", "ab", "xy"}, 2, true, 0},
      {"up at row 0", {"P", "P"}, 0, {{kUp}}, {"P", "P"}, 0, false, 0},
      {"page up at the top", {"P", "P"}, 0, {{kPageUp}}, {"P", "P"}, 0, false, 0},
      {"return before the first character moves the whole text down",
       {"P", "c:abc"}, 1, {{kHome}, {kReturn}}, {"P", "", "abc"}, 2, false, 0},
      {"return inside the text splits it at the caret",
       {"P", "c:abcd"}, 1, {{kHome}, {kRight}, {kRight}, {kReturn}}, {"P", "ab", "cd"}, 2, false, 0},
      {"return at the end adds an empty comment", {"P", "c:ab"}, 1, {{kEnd}, {kReturn}}, {"P", "ab", ""}, 2, false, 0},
      {"return splits a device event", {"e:abcd"}, 0, {{kEnd}, {kLeft}, {kReturn}}, {"abc", "d"}, 1, false, 0},
      {"return leaves a device line whole", {"d:abcd"}, 0, {{kEnd}, {kLeft}, {kReturn}}, {"abcd", ""}, 1, false, 0},
      {"backspace on an empty comment deletes it", {"P", "c:ab", "c:"}, 2, {{kHome}, {kBack}}, {"P", "ab"}, 1, true, 0},
      {"backspace at the start joins the comment above",
       {"P", "c:ab", "c:cd"}, 2, {{kHome}, {kBack}}, {"P", "abcd"}, 1, false, 0},
      {"backspace at the start joins a device event above",
       {"e:ab", "c:cd"}, 1, {{kHome}, {kBack}}, {"abcd"}, 0, false, 0},
      {"backspace inside deletes the character before the caret",
       {"c:abc"}, 0, {{kHome}, {kRight}, {kRight}, {kBack}}, {"ac"}, 0, false, 0},
      {"backspace at the end deletes the last character", {"c:abc"}, 0, {{kEnd}, {kBack}}, {"ab"}, 0, false, 0},
      {"delete removes the character after the caret", {"c:abc"}, 0, {{kHome}, {kRight}, {kDelete}}, {"ac"}, 0, false, 0},
      {"delete at the end does nothing", {"c:abc"}, 0, {{kEnd}, {kDelete}}, {"abc"}, 0, false, 0},
      {"left and right walk the characters", {"c:abc"}, 0, {{kEnd}, {kLeft}, {kLeft}, {kRight}, {'x'}}, {"abxc"}, 0, true, 0},
      {"a device line takes a 20th character but not a 21st",
       {"d:" + nineteen}, 0, {{kEnd}, {'x'}, {'y'}}, {nineteen + "x"}, 0, true, 1},
      {"a join past a device line's limit beeps",
       {"d:" + std::string(15, 'd'), "c:cccccc"}, 1, {{kHome}, {kBack}}, {std::string(15, 'd'), "cccccc"}, 1, false, 1},
      {"typing on a pulse row does nothing", {"P"}, 0, {{kHome}, {'x'}}, {"P"}, 0, true, 0},
      {"alt with a key does nothing", {"c:ab"}, 0, {{kHome}, {'x', false, false, true}}, {"ab"}, 0, false, 0},
      {"shift changes nothing", {"c:ab"}, 0, {{kHome}, {'x', true}}, {"xab"}, 0, true, 0},
      {"an 8-bit key goes through the code page", {"c:ab"}, 0, {{kEnd}, {0xE9}}, {"ab\xc3\xa9"}, 0, true, 0},
  };
  store.CreateVariable("DeviceComment(#1)");
  for (const cKeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    report->SetUpdateActive(false);
    // A new comment is stamped with this time. Being later than the filled rows, it lands behind
    // them, as the case that types after the last row expects.
    now = TimeOfRow(100);
    Fill(c.rows);
    Show();
    report->caretRow = c.caretRow;
    // At x = 0 the caret stands left of the text, which is why the cases that edit an existing row
    // begin with Home or End.
    report->caretX = report->desiredX = 0;
    // The report is shared by the cases, so beeps of an earlier one would be counted again.
    report->beeps = 0;
    bool result = false;
    for (const cKey& key : c.keys) result = report->HandleKey(key.code, key.shift, key.ctrl, key.alt);
    EXPECT_EQ(Texts(), c.after);
    EXPECT_EQ(report->caretRow, c.caretAfter);
    EXPECT_EQ(result, c.lastResult);
    EXPECT_EQ(report->beeps, c.beeps);
    EXPECT_EQ(CheckCells(), "");
    Check();
  }
}

TEST_F(ReportKeys, HomeKeepsTheCaretOutOfTheNumberColumnAndDownFromTheLastRowAtZero) {
  AddPulses(2);
  AddComment(TimeOfRow(2), "note");
  Show();
  // Row 0 is a pulse and row 2 a comment, so Home is tried with and without an editable text. The
  // loop ends on row 2, the last row, where the Down below starts.
  for (int row : {0, 2}) {
    report->caretRow = row;
    report->HandleKey(kHome, false, false, false);
    EXPECT_GE(report->caretX, report->columnWidth[cReportCore::kNumberWidthIndex]) << row;
  }
  report->HandleKey(kDown, false, false, false);
  EXPECT_EQ(report->caretRow, 3);
  EXPECT_EQ(report->caretX, 0);
}

TEST_F(ReportKeys, ANewCommentGoesOutAsAUserSyncThatTheDataObjectTakes) {
  AddPulses(2);
  Show();
  now = TimeOfRow(50);
  // Two pulses fill rows 0 and 1, so row 2 is the place after the last row.
  report->caretRow = 2;
  recorder->Clear();
  EXPECT_TRUE(report->HandleKey('q', false, false, false));
  const cRecord* last = data->Entries().Last();
  EXPECT_EQ(last->GetTypeCode(), kSyncUserComment);
  EXPECT_EQ(last->GetTime(), TimeOfRow(50));
  EXPECT_EQ(static_cast<const cSync*>(last)->GetText(), "q");
  // Cell 0 of a comment line is its row number, cell 1 the text.
  EXPECT_EQ(Cell(2, 1), "q");
  // The data object's notice came back at once and put the caret at the end of the new text.
  EXPECT_EQ(report->caretX, report->columnWidth[cReportCore::kNumberWidthIndex] + kCharWidth);
}

TEST_F(ReportKeys, PageKeysLoadOnlyRowsThatExist) {
  AddPulses(25);
  Show();
  recorder->Clear();
  for (int i = 0; i < 4; ++i) {
    report->HandleKey(kPageDown, false, false, false);
    Check("page down " + std::to_string(i));
  }
  // Row 25 is one past the last of the 25 rows, and the caret may stand there.
  EXPECT_LE(report->caretRow, 25);
  // The cache has to end exactly at the last row, not a page beyond it.
  EXPECT_EQ(report->firstRow + report->CacheSize(), 25);
  // One page up more than pages down, so the last presses also try the key at the top.
  for (int i = 0; i < 5; ++i) report->HandleKey(kPageUp, false, false, false);
  Check("page up");
  EXPECT_EQ(report->FirstVisibleRow(), 0);
  // A refused DoAddLine() posts a message with its name, so finding none means that paging asked
  // for no row outside the index.
  for (const std::string& line : Posted()) EXPECT_EQ(line.find("DoAddLine"), std::string::npos) << line;
}

}  // namespace reportkeys_test

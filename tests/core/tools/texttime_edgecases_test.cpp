// The edge cases of the time and text helpers, one row each: what the row calls, and the text it must give.
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include "core/tools/durations.h"
#include "core/tools/linetokens.h"
#include "core/tools/novalue.h"
#include "core/tools/texttools.h"
#include "core/tools/timestamps.h"
#include "core/tools/varnames.h"

namespace texttime_edgecases_test {

// Writes the number of pieces and then each piece in brackets, so that one text compares a whole
// list. The count tells apart lists that would otherwise read alike: no piece is "0:" and one
// empty piece is "1:[]", while the single piece "a][b" is "1:[a][b]" and the pieces "a" and "b"
// are "2:[a][b]".
wxString Joined(const wxArrayString& pieces) {
  wxString text = wxString::Format("%zu:", pieces.size());
  for (const wxString& piece : pieces) text << "[" << piece << "]";
  return text;
}

// NO_VALUE is spelled out, so a row can expect it without knowing its number and a failure shows
// it by name. The cast makes the argument fit %lld on platforms where int64_t is a long.
wxString Number(int64_t n) { return n == NO_VALUE ? wxString("NO_VALUE") : wxString::Format("%lld", (long long)n); }

// SplitQuotedLine appends to the array it is given, so each call starts with a new one; the count
// in the text is then that of this line alone.
wxString Split(const wxString& line) {
  wxArrayString fields;
  SplitQuotedLine(line, fields);
  return Joined(fields);
}

// One row of the table below. The test sets the row's time zone first and only then calls its
// function, so a row can depend on the zone without setting anything itself.
struct EdgeCase {
  const char* name;
  // A POSIX TZ value, whose sign counts westward: "UTC-1" is one hour east of UTC, which is why
  // 1000 ms is expected as 01:00:01.000 there. Rows that don't depend on the zone still name one,
  // as setenv is called for each row.
  const char* tz;
  // A function rather than a finished text: the table is filled before the test has set a zone, so
  // a text computed there would be in whatever zone the process started with.
  std::function<wxString()> actual;
  // Taken as UTF-8 when compared, so a character beyond ASCII is given by its bytes, such as
  // \xe2\x82\xac for the euro sign.
  const char* expected;
};

// Some expected values sit exactly on a limit. 596523:14:07 is 596523 * 3600 + 14 * 60 + 7 =
// 2147483647, the largest 32-bit int, and one second more must give NO_VALUE. The same number
// written as minutes is 35791394 * 60 + 7, hence 35791394:07. The last argument of
// FormatShortDateTime tells milliseconds from seconds, so 1797227768123 with true and 1797227768
// with false are the same second. A new row needs no other change, since the test walks the whole
// table.
const EdgeCase kEdgeCases[] = {
    // clang-format off
    {"timestamp 0 is no time",              "UTC",    [] { return FormatTimestamp(0, true); },         ""},
    {"timestamp 0 without ms is no time",   "UTC",    [] { return FormatTimestamp(0, false); },        ""},
    {"file-name timestamp 0 is no time",    "UTC",    [] { return FormatTimestampForFileName(0); },    ""},
    {"999 ms is not 0",                     "UTC",    [] { return FormatTimestamp(999, false); },      "1970-01-01 00:00:00"},
    {"999 ms with milliseconds",            "UTC",    [] { return FormatTimestamp(999, true); },       "1970-01-01 00:00:00.999"},
    {"5 ms is written .005",                "UTC",    [] { return FormatTimestamp(5, true); },         "1970-01-01 00:00:00.005"},
    {"one hour east of UTC",                "UTC-1",  [] { return FormatTimestamp(1000, true); },      "1970-01-01 01:00:01.000"},
    {"file name form",                      "UTC",    [] { return FormatTimestampForFileName(1797227768000); },
                                                                                                       "2026-12-14-05_56_08"},
    {"short form from milliseconds",        "UTC",    [] { return FormatShortDateTime(1797227768123, true, true); },
                                                                                                       "Dec 14 5:56:08"},
    {"short form from seconds",             "UTC",    [] { return FormatShortDateTime(1797227768, true, false); },
                                                                                                       "Dec 14 5:56:08"},
    {"short form without seconds",          "UTC",    [] { return FormatShortDateTime(1797227768000, false, true); },
                                                                                                       "Dec 14 5:56"},
    {"instrument clock ignores the zone",   "UTC-1",  [] { return FormatUtc(1797227768123, "%Y-%m-%d %H:%M:%S"); },
                                                                                                       "2026-12-14 05:56:08"},
    {"minutes 0",                           "UTC",    [] { return FormatMinutesSeconds(0); },          "0:00"},
    {"minutes 59",                          "UTC",    [] { return FormatMinutesSeconds(59); },         "0:59"},
    {"minutes -5",                          "UTC",    [] { return FormatMinutesSeconds(-5); },         "-0:05"},
    {"minutes 75",                          "UTC",    [] { return FormatMinutesSeconds(75); },         "1:15"},
    {"minutes -75",                         "UTC",    [] { return FormatMinutesSeconds(-75); },        "-1:15"},
    {"minutes have no hours",               "UTC",    [] { return FormatMinutesSeconds(3600); },       "60:00"},
    {"minutes of no value",                 "UTC",    [] { return FormatMinutesSeconds(NO_VALUE); },   "-"},
    {"minutes of the largest int",          "UTC",    [] { return FormatMinutesSeconds(INT32_MAX); },  "35791394:07"},
    {"duration 1::30 skips the empty piece","UTC",    [] { return Number(ParseDuration("1::30")); },   "90"},
    {"duration 1.5 skips the dot",          "UTC",    [] { return Number(ParseDuration("1.5")); },     "15"},
    {"duration 5",                          "UTC",    [] { return Number(ParseDuration("5")); },       "5"},
    {"duration 90",                         "UTC",    [] { return Number(ParseDuration("90")); },      "90"},
    {"duration -",                          "UTC",    [] { return Number(ParseDuration("-")); },       "NO_VALUE"},
    {"duration h:mm:ss",                    "UTC",    [] { return Number(ParseDuration("1:02:03")); }, "3723"},
    {"duration m:ss",                       "UTC",    [] { return Number(ParseDuration("2:30")); },    "150"},
    {"duration decimals cut off",           "UTC",    [] { return Number(ParseDuration("1:30.5")); },  "90"},
    {"duration field no number",            "UTC",    [] { return Number(ParseDuration("1:x")); },     "NO_VALUE"},
    {"duration lone minus field",           "UTC",    [] { return Number(ParseDuration("1:-")); },     "NO_VALUE"},
    {"duration minus negates the whole",    "UTC",    [] { return Number(ParseDuration("-1:15")); },   "-75"},
    {"duration minus blank form",           "UTC",    [] { return Number(ParseDuration("- 1:15")); },  "-75"},
    {"duration minus over hours",           "UTC",    [] { return Number(ParseDuration("-1:02:03")); },"-3723"},
    {"duration at the 32-bit limit",        "UTC",    [] { return Number(ParseDuration("596523:14:07")); },
                                                                                                       "2147483647"},
    {"duration beyond 32 bits",             "UTC",    [] { return Number(ParseDuration("596523:14:08")); },
                                                                                                       "NO_VALUE"},
    {"sorted names of an empty map",        "UTC",    [] { return Joined(SortedVariableNames(std::map<wxString, int>())); },
                                                                                                       "0:"},
    {"sorted names example",                "UTC",    [] {
       // The map hands its keys over in text order, where Fo(#10) stands before Fo(#2). The
       // expected order compares the numbers as numbers: names without one come first, then both
       // names with 2, by name, and 10 last.
       std::map<wxString, wxString> names{{"Fm", ""}, {"Fo(#2)", ""}, {"Fo(#10)", ""}, {"Y(#2)", ""}, {"F0", ""}};
       return Joined(SortedVariableNames(names)); },                                                   "5:[F0][Fm][Fo(#2)][Y(#2)][Fo(#10)]"},
    {"sorted names unreadable number first","UTC",    [] {
       // C, which has no number part, leads; B(#x) and A(#, whose numbers cannot be read, follow;
       // A(#1) comes last. B stands before A here, so name order alone does not settle the place
       // of these two.
       std::map<wxString, int> names{{"A(#1)", 0}, {"B(#x)", 0}, {"C", 0}, {"A(#", 0}};
       return Joined(SortedVariableNames(names)); },                                                   "4:[C][B(#x)][A(#][A(#1)]"},
    {"split runs of delimiters",            "UTC",    [] { return Joined(SplitText(";a;;b;", ";")); }, "2:[a][b]"},
    {"split the empty text",                "UTC",    [] { return Joined(SplitText("", ";")); },       "0:"},
    {"split at any delimiter character",    "UTC",    [] { return Joined(SplitText("a b,c", " ,")); }, "3:[a][b][c]"},
    {"double quotes of one quote",          "UTC",    [] { return DoubleQuotes("a\"b"); },             "a\"\"b"},
    {"double quotes of two quotes",         "UTC",    [] { return DoubleQuotes("\"\""); },             "\"\"\"\""},
    {"double quotes of the empty text",     "UTC",    [] { return DoubleQuotes(""); },                 ""},
    {"double quotes: CR LF is one blank",   "UTC",    [] { return DoubleQuotes("line\r\nbreak"); },   "line break"},
    {"double quotes: lone CR and LF",       "UTC",    [] { return DoubleQuotes("a\rb\nc"); },         "a b c"},
    {"reply code of 01O",                   "UTC",    [] { return ReplyCommandCode("01O"); },          "O"},
    {"reply code of two characters",        "UTC",    [] { return ReplyCommandCode("01"); },           ""},
    {"reply code of 01KT12",                "UTC",    [] { return ReplyCommandCode("01KT12"); },       "KT"},
    {"reply code counts upper-case hex",    "UTC",    [] { return ReplyCommandCode("01ABcd9"); },      "AB"},
    {"message prefix 1",                    "UTC",    [] { return MessageKindPrefix(1); },             "ERROR: "},
    {"message prefix 2",                    "UTC",    [] { return MessageKindPrefix(2); },             "BARCODE: "},
    {"message prefix 0",                    "UTC",    [] { return MessageKindPrefix(0); },             ""},
    {"message name 3",                      "UTC",    [] { return MessageKindName(3); },               ""},
    {"string array from an index",          "UTC",    [] { return Joined(ToStringArray({"a", "b", "c"}, 1)); },
                                                                                                       "2:[b][c]"},
    {"string array past the end",           "UTC",    [] { return Joined(ToStringArray({"a", "b"}, 2)); }, "0:"},
    {"line breaks shown in groups",         "UTC",    [] { return ShowLineBreaks("0123456789\r\n"); }, "01234567 89<\\r><\\n> "},
    {"line breaks of the empty text",       "UTC",    [] { return ShowLineBreaks(""); },               ""},
    {"controls escaped, the rest kept",     "UTC",
     [] { return EscapeControlCharacters(wxString(L"a\r\n\tb\x01\x7f\x80", 8)); }, "a\\r\\n\\tb\\x01\\x7f\xc2\x80"},
    {"NUL escaped",                         "UTC",    [] { return EscapeControlCharacters(wxString(L"\0", 1)); },
                                                                                                       "\\x00"},
    {"quote of the full length is whole",   "UTC",    [] { return BoundedQuote("abcd", 4); },         "abcd"},
    {"quote one longer is cut with an ellipsis", "UTC", [] { return BoundedQuote("abcde", 4); },      "abcd\u2026"},
    {"quote cut before escaping",           "UTC",    [] { return BoundedQuote("\r\r\r\r\r", 2); }, "\\r\\r\u2026"},
    {"quoted field keeps its semicolon",    "UTC",    [] { return Split("a;\"b;c\""); },               "2:[a][b;c]"},
    {"two quotes inside quotes are one",    "UTC",    [] { return Split("\"a\"\"b\";c"); },            "2:[a\"b][c]"},
    {"text after a closing quote",          "UTC",    [] { return Split("\"ab\"c;d"); },               "2:[abc][d]"},
    {"closing quote before a semicolon",    "UTC",    [] { return Split("\"a\";;"); },                 "3:[a][][]"},
    {"quote at the end ends the line",      "UTC",    [] { return Split("a;\"b\""); },                 "2:[a][b]"},
    {"quote opens mid-field",               "UTC",    [] { return Split("a\"b;c\";d"); },              "2:[ab;c][d]"},
    {"empty line is one empty field",       "UTC",    [] { return Split(""); },                        "1:[]"},
    {"code page character kept",            "UTC",    [] { return Split(wxString::FromUTF8("\xc3\xa9;\xe2\x82\xac")); },
                                                                                                       "2:[\xc3\xa9][\xe2\x82\xac]"},
    {"character outside the code page",     "UTC",    [] { return Split(wxString::FromUTF8("CO\xe2\x82\x82")); },
                                                                                                       "1:[CO?]"},
    // clang-format on
};

// Walks the table under each row's zone and then puts the process's own zone back, since TZ is
// shared with the other tests of the program. The checks are EXPECT, not ASSERT: a failing row
// neither hides the rows after it nor leaves the test before the zone is restored.
TEST(TextTimeEdgeCases, EveryRowGivesItsText) {
  const char* tz = getenv("TZ");
  // Copied now because the first setenv in the loop may invalidate the pointer that getenv
  // returned.
  const std::string savedTz = tz ? tz : "";
  // Kept apart from the text, as savedTz is empty both for an unset TZ and for an empty one, and
  // the two are different settings: unset means the system's default zone.
  const bool hadTz = tz != nullptr;
  for (const EdgeCase& row : kEdgeCases) {
    setenv("TZ", row.tz, 1);
    // Changing the variable is not enough: localtime_r, for one, need not look at TZ again, so
    // without this call a row could be formatted in the zone of the row before it.
    tzset();
    EXPECT_EQ(row.actual(), wxString::FromUTF8(row.expected)) << row.name;
  }
  if (hadTz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  // Makes the C library take up the restored setting; otherwise later tests could still run in the
  // last row's zone.
  tzset();
}

// Outside texts in messages: whole up to the bound, else the bound's characters and the count of the rest.
TEST(BoundOutsideText, KeepsTheBoundAndCountsWhatItCut) {
  // One character, but three bytes in UTF-8. Three of them with a bound of 2 must keep two whole
  // signs and report 1 cut; a bound counted in bytes would split the first sign and report 7.
  const wxString euro = wxString::FromUTF8("\xe2\x82\xac");
  // Holds wxString where EdgeCase holds plain literals, because these texts are built by repeating
  // and joining.
  struct Row {
    const char* name;
    wxString text;
    // The bound, in characters. It limits only the part of the text that is kept: the note about
    // the rest is added on top, so 301 characters come out longer than they went in.
    size_t shown;
    wxString expected;
  };
  // The rows of 300 and 301 characters also pin kOutsideTextShown to 300: a smaller bound would
  // cut the first, a larger one would leave the second whole or cut nothing from it. A change of
  // the constant therefore needs new rows here. The note counts what is missing, 100000 - 300 =
  // 99700, and says "character" for one and "characters" for more.
  const Row rows[] = {
      {"empty", "", kOutsideTextShown, ""},
      {"at the bound, whole", wxString('a', 300), kOutsideTextShown, wxString('a', 300)},
      {"one over", wxString('a', 301), kOutsideTextShown, wxString('a', 300) + "... (1 character cut)"},
      {"a line of 100,000", wxString('A', 100000), kOutsideTextShown, wxString('A', 300) + "... (99700 characters cut)"},
      {"characters, not bytes", euro + euro + euro, 2, euro + euro + "... (1 character cut)"},
      {"line breaks count as characters", "a\nb\nc", 3, "a\nb... (2 characters cut)"},
  };
  for (const Row& r : rows) EXPECT_EQ(BoundOutsideText(r.text, r.shown), r.expected) << r.name;
}

TEST(LineTokens, HandsOutFieldsInOrder) {
  // The quoted semicolon belongs to its field, so there are three fields; a cut at every semicolon
  // would give four.
  cLineTokens tokens("a;\"b;c\";d");
  EXPECT_EQ(tokens.CountTokens(), 3);
  EXPECT_EQ(tokens.GetNextToken(), "a");
  // Looking at the remaining fields does not use them up: the next call still hands out "b;c", the
  // first of the two listed here.
  EXPECT_EQ(Joined(tokens.GetRemainingTokens()), "2:[b;c][d]");
  EXPECT_EQ(tokens.GetNextToken(), "b;c");
  EXPECT_EQ(tokens.GetNextToken(), "d");
  EXPECT_FALSE(tokens.HasMoreTokens());
  // The count is of the fields still to come, not of the whole line: 3 before the first call, 0
  // after the last.
  EXPECT_EQ(tokens.CountTokens(), 0);
  // Reading past the end gives the empty text instead of failing. An empty field is an empty text
  // as well, so a caller has to ask HasMoreTokens or CountTokens to know that the line is used up.
  EXPECT_EQ(tokens.GetNextToken(), "");
  EXPECT_EQ(Joined(tokens.GetRemainingTokens()), "0:");
}

}  // namespace texttime_edgecases_test

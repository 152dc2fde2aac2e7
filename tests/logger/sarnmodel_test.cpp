// Compiled programs run on the logger model (tests/sim/tovsim/sarnlogger.py), which takes the upload commands as
// the logger would: what they do is held against what the source says, and against python3's own arithmetic
// (tests/logger/sarn_reference.py).
#include "logger/sarnbatchparser.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sarnmodel_test {

// Keeps trailing spaces, which matter for the event of an empty text, "PRINT ".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compiles the source and returns its upload commands, one a line, as the model reads them. What
// the compile wrote to stderr is captured and shown only when it fails.
std::string UploadOf(const std::string& source) {
  cSarnBatchParser parser(wxString::FromUTF8(source));
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  int result = parser.Compile();
  testing::internal::GetCapturedStdout();
  std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, 0) << source << errors;
  std::vector<wxString> commands;
  EXPECT_TRUE(parser.BuildUploadCommands(commands));
  std::string upload;
  for (const auto& c : commands) upload += c.utf8_string() + "\n";
  return upload;
}

// The model's events for each clock start, only those whose kind is listed.
std::vector<std::string> RunOnModel(const std::string& source, const std::vector<int>& starts,
                             const std::vector<std::string>& kinds = {"NOW", "PRINT", "LOG", "COMMENT", "DELAY"}) {
  // One python process runs the program for all the starts, each given in seconds as its own
  // --now. The events come back as a single list in order, where the NOW lines part one start from
  // the next.
  std::vector<std::string> args{"run"};
  for (int start : starts) {
    args.push_back("--now");
    args.push_back(std::to_string(start));
  }
  auto result = qvtest::RunPython("tests/sim/sarn_model.py", args, UploadOf(source));
  EXPECT_EQ(result.status, 0) << source << result.out;
  std::vector<std::string> events;
  for (const auto& line : Lines(result.out)) {
    for (const auto& kind : kinds) {
      // The space makes the whole word match, and it is there even when the text after it is
      // empty.
      if (line.starts_with(kind + " ")) events.push_back(line);
    }
  }
  return events;
}

// Leaves out NOW and DELAY, for programs where only the texts count.
std::vector<std::string> Prints(const std::string& source, int start = 0) {
  auto events = RunOnModel(source, {start}, {"PRINT", "LOG", "COMMENT"});
  return events;
}

struct LoopRow {
  const char* variable;
  int first, bound, step;  // step 0: none given
  bool up;
};

TEST(SarnModelRun, ForLoopsPassAsPythonCounts) {
  // A step of 3 from 1 to 10 lands on the bound, one of 4 passes over it (1, 5, 9), 5 to 1 starts
  // beyond its bound, and 2 to 2 starts on it.
  const LoopRow rows[] = {
      {"i", 1, 3, 0, true},   {"i", 3, 1, 0, false},  {"i", 1, 10, 3, true}, {"i", 1, 10, 4, true},
      {"i", 5, 1, 0, true},   {"i", 10, 1, 4, false}, {"i", 2, 2, 0, true},  {"CW", 1, 3, 0, true},
      {"CW", 3, 1, 0, false}, {"CW", 2, 9, 3, true},  {"CW", 9, 2, 3, false},
  };
  std::string table;
  for (const auto& r : rows) {
    // The reference always needs a step, so a row without one passes 1 here, while the source
    // below leaves the step out and tests the compiler's default.
    table += std::to_string(r.first) + " " + std::to_string(r.bound) + " " + std::to_string(r.step ? r.step : 1) +
             (r.up ? " up\n" : " down\n");
  }
  auto reference = qvtest::RunPython("tests/logger/sarn_reference.py", {"for"}, table);
  ASSERT_EQ(reference.status, 0);
  auto expected = Lines(reference.out);
  ASSERT_EQ(expected.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& r = rows[i];
    std::string v = std::string("$") + r.variable;
    // The body counts its passes in $n, and the print after the loop shows that count and the
    // value the loop variable is left with, so both are checked against python.
    std::string source = "$n = 0\nfor " + v + " = " + std::to_string(r.first) + (r.up ? " to " : " downto ") +
                         std::to_string(r.bound) + (r.step ? " step " + std::to_string(r.step) : "") +
                         "\n$n = $n + 1\nnext\nprint \"$n " + v + "\"\n";
    EXPECT_EQ(Prints(source), std::vector<std::string>{"PRINT " + expected[i]}) << source;
  }
}

TEST(SarnModelRun, ControlFlowTakesTheBranchTheSourceSays) {
  // Exactly one branch may print, and "after" shows that each of them leaves the chain at the
  // endif. 3 and 4 both meet the range condition, and 9 is left for the else.
  const std::string chain =
      "if $a = 1\nprint \"one\"\nelse if $a = 2\nprint \"two\"\nelse if $a > 2 and $a < 5\nprint \"few\"\n"
      "else\nprint \"many\"\nendif\nprint \"after\"\n";
  const std::pair<int, const char*> branches[] = {{1, "one"}, {2, "two"}, {3, "few"}, {4, "few"}, {9, "many"}};
  for (const auto& [a, branch] : branches) {
    EXPECT_EQ(Prints("$a = " + std::to_string(a) + "\n" + chain),
              (std::vector<std::string>{std::string("PRINT ") + branch, "PRINT after"}))
        << a;
  }
  struct Case {
    std::string source;
    std::vector<std::string> prints;
  };
  // The while counts the odd numbers below 5, 1 and 3, so $odd is 2. A do loop runs its body
  // before the test, so "until 1" still makes one pass. In the last case 7 - 6 + 2 gives 3, 10 / 4
  // keeps its fraction, and !3 or 0 is 0.
  const Case cases[] = {
      {"$i = 0\n$odd = 0\nwhile $i < 5\nif $i % 2 = 1\ninc $odd\nendif\ninc $i\nwend\nprint \"$i $odd\"\n",
       {"PRINT 5 2"}},
      {"if 0\nprint \"no\"\nendif\nif 1\nprint \"yes\"\nelse\nprint \"no\"\nendif\n", {"PRINT yes"}},
      {"$n = 0\ndo\n$n = $n + 1\nuntil $n >= 3\nprint \"$n\"\n", {"PRINT 3"}},
      {"$n = 0\ndo\ninc $n\nuntil 1\nprint \"$n\"\n", {"PRINT 1"}},
      {"wait $NOW >= 100\nprint \"waited\"\n", {"PRINT waited"}},
      {"$x = 7 - 2 * 3 + -(1 - 3)\n$y = 10 / 4\n$z = !$x or 0\nprint \"$x $y $z\"\n", {"PRINT 3 2.5 0"}},
  };
  // The clock starts at 200, so the wait for $NOW >= 100 is met from the start.
  for (const auto& c : cases) EXPECT_EQ(Prints(c.source, 200), c.prints) << c.source;
}

TEST(SarnModelRun, TextsPutTheValuesIn) {
  // "$$" stands for one dollar sign and a variable's name ends at the next "$". So "$$$a$$" is a
  // dollar, the 2 and a dollar, and "$SW$b" puts 1.25 and 3 side by side as 1.253.
  const std::string source =
      "$a = 2\n$b = 3\n$SW = 1.25\nprint \"cost $$5: $a and $a$b, $$\"\nlog \"$$$a$$\"\ncomment \"$SW$b\"\n"
      "print \"\"\n";
  EXPECT_EQ(Prints(source),
            (std::vector<std::string>{"PRINT cost $5: 2 and 23, $", "LOG $2$", "COMMENT 1.253", "PRINT "}));
}

struct Item {
  int first;
  int last = 0;
  int step = 0;
  // A flag of its own, since a range with a step of 0 is among the tested rows and the step can't
  // tell the two kinds apart.
  bool range = false;
};
Item At(int t) { return {t}; }
Item Range(int a, int b, int s) { return {a, b, s, true}; }

struct Case {
  std::string name;
  std::vector<Item> items;
  // The cases of a switch nested in this one. The default lets a row leave it out, and std::vector
  // accepts the element type while it is still incomplete.
  std::vector<Case> inner = {};
};

// Writes a time in one of three source forms: below 0 as a bracketed number, [-10800]; whole
// minutes within a day as a clock time, 37800 as 10:30; anything else as plain seconds, 46807. The
// rows thereby cover all three notations.
std::string Time(int seconds) {
  if (seconds < 0) return "[" + std::to_string(seconds) + "]";
  if (seconds < 86400 && seconds % 60 == 0) {
    return std::to_string(seconds / 3600) + ":" + (seconds / 60 % 60 < 10 ? "0" : "") +
           std::to_string(seconds / 60 % 60);
  }
  return std::to_string(seconds);
}

// Writes the cases as a timeswitch. A nested switch follows the print of its case, so the outer
// name is printed before the inner wait begins.
std::string Source(const std::vector<Case>& cases) {
  std::string s = "timeswitch\n";
  for (const auto& c : cases) {
    s += "case ";
    for (size_t i = 0; i < c.items.size(); ++i) {
      const Item& item = c.items[i];
      if (i) s += ", ";
      s += item.range ? "from " + Time(item.first) + " to " + Time(item.last) + " step " + Time(item.step)
                      : Time(item.first);
    }
    s += "\nprint \"" + c.name + "\"\n";
    if (!c.inner.empty()) s += Source(c.inner);
    s += "endcase\n";
  }
  return s + "endtimeswitch\n";
}

// Gives the reference the same cases as data. Names go in without escaping, so a row's name must
// hold no quote or backslash.
std::string Json(const std::vector<Case>& cases) {
  std::string s = "[";
  for (const auto& c : cases) {
    // A size above 1 means that something follows the opening bracket, so a comma is due.
    s += (s.size() > 1 ? ", " : "") + std::string("{\"name\": \"") + c.name + "\", \"items\": [";
    for (size_t i = 0; i < c.items.size(); ++i) {
      const Item& item = c.items[i];
      // The length tells the kinds apart: a single time has one number, a range has three.
      s += (i ? ", [" : "[") + std::to_string(item.first);
      if (item.range) s += ", " + std::to_string(item.last) + ", " + std::to_string(item.step);
      s += "]";
    }
    s += "], \"inner\": " + Json(c.inner) + "}";
  }
  return s + "]";
}

// Times in the rows are seconds from midnight: 12 * h + 1800 is 12:30.
constexpr int h = 3600;

// Every row runs at each quarter hour of a day: the wait and the case equal python's datetime arithmetic.
TEST(SarnModelRun, TimeSwitchesWaitAsPythonReckons) {
  struct Row {
    const char* what;
    std::vector<Case> cases;
  };
  const Row rows[] = {
      {"one time per case", {{"a", {At(8 * h)}}, {"b", {At(12 * h + 1800)}}}},
      {"several times in a case", {{"a", {At(6 * h), At(18 * h), At(13 * h + 7)}}, {"b", {At(12 * h)}}}},
      {"equal waits go to the later case", {{"a", {At(9 * h)}}, {"b", {At(9 * h)}}, {"c", {At(21 * h)}}}},
      {"a time on the quarter hour meets now", {{"a", {At(10 * h + 900)}}}},
      {"times of a day or more", {{"a", {At(86400 + 2 * h)}}, {"b", {At(3 * 86400 - 900)}}, {"c", {At(-3 * h)}}}},
      {"a range within a day", {{"r", {Range(8 * h, 17 * h, 2 * h + 1800)}}, {"x", {At(23 * h)}}}},
      {"a range across midnight", {{"r", {Range(22 * h, 6 * h, 3 * h)}}}},
      {"a range across midnight with a short step", {{"r", {Range(20 * h, 4 * h, 1000)}}, {"x", {At(12 * h)}}}},
      {"equal ends", {{"r", {Range(7 * h, 7 * h, 900)}}, {"x", {At(19 * h)}}}},
      {"steps of 0 and below", {{"z", {Range(10 * h, 14 * h, 0)}}, {"n", {Range(2 * h, 1 * h, -60)}}}},
      {"ranges with ends of a day or more", {{"r", {Range(86400 + 6 * h, 2 * 86400 + 9 * h, 1800)}}}},
      {"a switch nested in a case",
       {{"a", {At(6 * h)}, {{"a1", {At(7 * h)}}, {"a2", {Range(6 * h, 8 * h, 900)}}}}, {"b", {At(18 * h)}}}},
  };
  std::vector<int> starts;
  // 96 starts; 10:15 is one of them, so the row that meets now does so exactly once.
  for (int t = 0; t < 86400; t += 900) starts.push_back(t);
  std::vector<std::string> args{"timeswitch"};
  for (int t : starts) args.push_back(std::to_string(t));
  for (const auto& row : rows) {
    std::string source = Source(row.cases);
    auto reference = qvtest::RunPython("tests/logger/sarn_reference.py", args, Json(row.cases));
    ASSERT_EQ(reference.status, 0) << row.what;
    std::vector<std::string> expected;
    for (const auto& line : Lines(reference.out)) {
      // RunOnModel drops the END events by its list of kinds, so they are dropped here too and
      // both lists line up.
      if (line != "END") expected.push_back(line);
    }
    // The default kinds include NOW and DELAY, so the length of each wait is compared as well as
    // the case that is taken.
    EXPECT_EQ(RunOnModel(source, starts), expected) << row.what << "\n" << source;
  }
}

// The mended cases: at 05:30 inside 22:00-06:00 every 3 h the next step point, 07:00, lies past the end, so
// the case waits for 22:00; a time equal to now waits a whole day.
TEST(SarnModelRun, TimeSwitchEdgesPinned) {
  // 05:30 is 19800 and 22:00 is 79200, which leaves a wait of 59400.
  EXPECT_EQ(RunOnModel(Source({{"r", {Range(22 * h, 6 * h, 3 * h)}}}), {5 * h + 1800}),
            (std::vector<std::string>{"NOW 19800", "DELAY 59400", "PRINT r"}));
  // From 23:30 the next step point is 01:00 of the following day, 90000 - 84600 = 5400 seconds
  // away.
  EXPECT_EQ(RunOnModel(Source({{"r", {Range(22 * h, 6 * h, 3 * h)}}}), {23 * h + 1800}),
            (std::vector<std::string>{"NOW 84600", "DELAY 5400", "PRINT r"}));
  EXPECT_EQ(RunOnModel(Source({{"a", {At(12 * h)}}}), {12 * h}), (std::vector<std::string>{"NOW 43200", "DELAY 86400", "PRINT a"}));
}

}  // namespace sarnmodel_test

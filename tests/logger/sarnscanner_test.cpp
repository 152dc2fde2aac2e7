// The logger scanner's tokens, values and lines, the token descriptions, and the names a program can use.
#include "logger/sarnscanner.h"
#include "logger/sarnvariables.h"

#include "core/valuetypes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sarnscanner_test {

// The value is what the scanner left in the value slot, and the line is its counter after the
// token was read. The defaulted comparison lets whole token lists be compared at once.
struct Token {
  int32_t token;
  std::string value;
  int32_t line;
  bool operator==(const Token&) const = default;
};

// gtest finds this by the argument's namespace, so it must stay beside Token; without it a failed
// comparison would print raw bytes.
void PrintTo(const Token& t, std::ostream* os) {
  *os << "{" << t.token << ", \"" << t.value << "\", " << t.line << "}";
}

struct Scan {
  std::vector<Token> tokens;  // up to and without the end of input
  std::vector<std::pair<std::string, int32_t>> errors;
};

// Runs the scanner the way the parser tests cannot show: token by token, with every report kept in
// order.
Scan ScanAll(const wxString& source) {
  Scan scan;
  wxString value;
  SarnScanner scanner;
  // The scanner writes through this pointer on each Lex call, so the string is declared before the
  // scanner and outlives it.
  scanner.SetValueSlot(&value);
  // The sink is set before the source, so that a report made while the source is taken in would be
  // kept as well.
  scanner.SetErrorSink(
      [&](const wxString& message, int32_t line) { scan.errors.emplace_back(message.utf8_string(), line); });
  scanner.SetSource(source);
  // The bound ends the test if the scanner never reaches the end. A source of more than 1000
  // tokens would be cut here without notice.
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t token = scanner.Lex();
    // Token 0 also follows a rejected character, so the list stops there as well; only the error
    // list tells the two apart.
    if (token == 0) break;
    // The value is copied at once because the next Lex call overwrites the slot.
    scan.tokens.push_back({token, value.utf8_string(), scanner.GetLineNr()});
  }
  return scan;
}

struct ScanCase {
  const char* source;
  std::vector<Token> tokens;
};

// clang-format off
const ScanCase scanCases[] = {
    {"3.5 12:30 abc", {{257, "3.5", 1}, {265, "12:30", 1}, {264, "abc", 1}}},
    {"$Fo $Fo(#3) $Fo(#$ch)", {{258, "Fo", 1}, {259, "Fo", 1}, {260, "3", 1}, {259, "Fo", 1}, {261, "ch", 1}}},
    // text, string variable, the three escapes
    {"\"a&s$$b&&\"\"\"", {{34, "1", 1}, {262, "a", 1}, {262, "", 1}, {262, "$", 1}, {262, "b", 1},
                           {262, "&", 1}, {262, "\"", 1}, {34, "1", 1}}},
    {"\"x $v y\"", {{34, "1", 1}, {262, "x ", 1}, {258, "v", 1}, {262, " y", 1}, {34, "1", 1}}},
    {"if else if else endif do until while wend wait for downto to step next delay contdelay at stop break end",
     {{266, "1", 1}, {267, "1", 1}, {268, "1", 1}, {269, "1", 1}, {270, "1", 1}, {271, "1", 1}, {272, "1", 1},
      {273, "1", 1}, {274, "1", 1}, {275, "1", 1}, {276, "1", 1}, {277, "1", 1}, {278, "1", 1}, {279, "1", 1},
      {280, "1", 1}, {281, "1", 1}, {282, "1", 1}, {283, "1", 1}, {284, "1", 1}, {285, "1", 1}}},
    {"input OK input  YN input", {{286, "input OK", 1}, {287, "input  YN", 1}, {288, "input", 1}}},
    {"print comment log gosub return include local card",
     {{289, "1", 1}, {290, "1", 1}, {291, "1", 1}, {292, "1", 1}, {293, "1", 1}, {294, "1", 1}, {295, "1", 1},
      {296, "1", 1}}},
    {"timeswitch case endcase endtimeswitch from or || and && != <= >= inc dec",
     {{297, "1", 1}, {298, "1", 1}, {299, "1", 1}, {300, "1", 1}, {301, "1", 1}, {303, "1", 1}, {303, "1", 1},
      {304, "1", 1}, {304, "1", 1}, {305, "1", 1}, {306, "1", 1}, {307, "1", 1}, {308, "1", 1}, {309, "1", 1}}},
    {"()[]+-*/%^=!<>:.,", {{'(', "1", 1}, {')', "1", 1}, {'[', "1", 1}, {']', "1", 1}, {'+', "1", 1},
                           {'-', "1", 1}, {'*', "1", 1}, {'/', "1", 1}, {'%', "1", 1}, {'^', "1", 1},
                           {'=', "1", 1}, {'!', "1", 1}, {'<', "1", 1}, {'>', "1", 1}, {':', "1", 1},
                           {'.', "1", 1}, {',', "1", 1}}},
    // comments, blanks and the channel brackets never reach the parser
    {"stop // all\t done\n", {{283, "1", 1}, {263, "1", 1}}},
    // a run of line ends is one token whose value is the line it ends; the next token counts every line
    {"$a = 1\n\n\n\n$b = 2", {{258, "a", 1}, {'=', "1", 1}, {257, "1", 1}, {263, "1", 1}, {258, "b", 5},
                              {'=', "5", 5}, {257, "2", 5}}},
    {"stop\nend\n", {{283, "1", 1}, {263, "1", 1}, {285, "2", 2}, {263, "2", 2}}},
    // Windows-1252 both ways: the euro sign is byte 0x80
    {"\"\u20ac\"", {{34, "1", 1}, {262, "\u20ac", 1}, {34, "1", 1}}},
};
// clang-format on

TEST(SarnScannerTokens, EachSourceGivesItsTokensValuesAndLines) {
  for (const auto& c : scanCases) {
    Scan scan = ScanAll(wxString::FromUTF8(c.source));
    EXPECT_EQ(scan.tokens, c.tokens) << c.source;
    // A rejected last character would leave the same tokens as a clean end, so the empty error
    // list has to be checked too.
    EXPECT_TRUE(scan.errors.empty()) << c.source;
  }
}

TEST(SarnScannerTokens, EndOfInputCarriesTheLastLine) {
  wxString value;
  SarnScanner scanner;
  scanner.SetValueSlot(&value);
  scanner.SetSource("stop\n");
  EXPECT_EQ(scanner.Lex(), 283);
  EXPECT_EQ(scanner.Lex(), 263);
  EXPECT_EQ(scanner.Lex(), 0);
  EXPECT_EQ(value, "2");
}

// A rejected character or one the code page lacks must fail the compile instead of cutting the program short.
TEST(SarnScannerTokens, UnscannableTextIsReportedWithItsLine) {
  struct Case {
    const char* source;
    size_t tokensBefore;
    std::string error;
    int32_t line;
  };
  const Case cases[] = {
      {"stop\n#x\nstop", 2, "Error: read '#'", 2},
      {"stop;", 1, "Error: read ';'", 1},
      {"'", 0, "Error: read '''", 1},
      {"stop\nprint \"\u0100\"", 0, "Error: character '\u0100' (U+0100) cannot be compiled", 2},
  };
  for (const auto& c : cases) {
    Scan scan = ScanAll(wxString::FromUTF8(c.source));
    EXPECT_EQ(scan.tokens.size(), c.tokensBefore) << c.source;
    // The ASSERT guards the reads of errors[0] below, and it also proves that one fault is
    // reported once.
    ASSERT_EQ(scan.errors.size(), 1u) << c.source;
    EXPECT_EQ(scan.errors[0].first, c.error);
    EXPECT_EQ(scan.errors[0].second, c.line);
  }
}

// A character code describes itself, as 65 gives "A", and a number without a text gives "unknown",
// -1 included. The numbers differ from those in the scan cases: 263 is "text" here but a line end
// there.
TEST(SarnScannerTokens, DescriptionsFollowTheScannerNumbers) {
  const std::pair<int32_t, const char*> cases[] = {
      // clang-format off
      {65, "A"},          {'"', "\""},      {257, "number"},   {259, "channel variable"},
      {261, "variable telling channel"}, {262, "string variable"}, {263, "text"}, {264, "cr"},
      {268, "else if"},   {272, "unknown"}, {282, "unknown"},  {287, "input OK"}, {291, "unknown"},
      {292, "unknown"},   {297, "unknown"}, {298, "escaped $ in string"},       {299, "escaped & in string"},
      {300, "unknown"},   {301, "unknown"}, {303, "unknown"},  {304, "unknown"},  {305, "unknown"},
      {307, "unknown"},   {308, "unknown"}, {309, "as"},       {310, "or"},       {312, "!="},
      {317, "neg"},       {318, "unknown"}, {-1, "unknown"},
      // clang-format on
  };
  for (const auto& [token, text] : cases) EXPECT_EQ(DescribeSarnToken(token), text) << token;
}

TEST(SarnNames, TheTableHoldsEveryNameOnce) {
  size_t count = 0;
  const SarnPredefinedRow* rows = SarnPredefinedRows(count);
  ASSERT_EQ(count, 66u);
  std::set<std::string> names;
  std::set<int32_t> codes;
  for (size_t i = 0; i < count; ++i) {
    // The sets drop duplicates, so the sizes checked after the loop prove that no name and no code
    // occurs twice.
    names.insert(rows[i].name);
    codes.insert(rows[i].code);
    SarnPredefined found = LookupSarnPredefined(rows[i].name);
    EXPECT_EQ(found.kind, rows[i].kind) << rows[i].name;
    EXPECT_EQ(found.code, rows[i].code) << rows[i].name;
  }
  EXPECT_EQ(names.size(), 66u);
  EXPECT_EQ(codes.size(), 66u);
  // With these six left out, 256 to 291 gives 30 codes. The 13 from 34816 to 34828 and the 23
  // measured values from 384 on make up the 66.
  for (int32_t code : {258, 262, 271, 283, 289, 290}) EXPECT_EQ(codes.count(code), 0u) << code;
  for (int32_t code = 256; code <= 291; ++code) {
    if (code != 258 && code != 262 && code != 271 && code != 283 && code != 289 && code != 290) {
      EXPECT_EQ(codes.count(code), 1u) << code;
    }
  }
  for (int32_t code = 34816; code <= 34828; ++code) EXPECT_EQ(codes.count(code), 1u) << code;
  EXPECT_EQ(LookupSarnPredefined("AW").code, 291);
  // Names are matched with their case: "Fo" is in the table, "fo" is not, and kind 0 means not
  // found.
  EXPECT_EQ(LookupSarnPredefined("fo").kind, 0);
}

// The rows, in their order, against the logger dialect's list of names: name, kind, code, value type.
TEST(SarnNames, TheRowsAreTheDialectsNames) {
  // Holds the name as a string, so that rows are compared by text and not by pointer.
  struct Row {
    std::string name;
    int32_t kind, code, valueType;
    bool operator==(const Row&) const = default;
  };
  const Row expected[] = {
      // clang-format off
      {"AI", 1, 256, 0}, {"A", 1, 257, 0}, {"MI", 1, 259, 0}, {"EF", 1, 260, 0}, {"SLO", 1, 261, 0},
      {"MEA", 1, 263, 0}, {"G", 1, 264, 0}, {"CI", 1, 265, 0}, {"FOM", 1, 266, 0}, {"SI", 1, 267, 0},
      {"SW", 1, 268, 0}, {"FRI", 1, 269, 0}, {"FRW", 1, 270, 0}, {"DAY", 1, 272, 0}, {"ICD", 1, 273, 0},
      {"ICW", 1, 274, 0}, {"ICL", 1, 275, 0}, {"LCW", 1, 276, 0}, {"LCI", 1, 277, 0}, {"EPAR", 1, 278, 0},
      {"DCT", 1, 279, 0}, {"FR", 1, 280, 0}, {"MLF", 1, 281, 0}, {"M", 1, 282, 0}, {"ICR", 1, 284, 0},
      {"IC", 1, 285, 0}, {"LCR", 1, 286, 0}, {"LC", 1, 287, 0}, {"AY", 1, 288, 0}, {"AW", 1, 291, 0},
      {"C", 1, 34816, 0}, {"FOFM", 1, 34817, 0}, {"S", 1, 34818, 0}, {"DT", 1, 34819, 0},
      {"CC", 1, 34820, 0}, {"CurrentChannel", 1, 34822, 0}, {"CW", 1, 34823, 0},
      {"DEVICELATITUDE", 1, 34826, 0}, {"DEVICELONGITUDE", 1, 34827, 0}, {"TIMEOFFSET", 1, 34828, 0},
      {"NOW", 2, 34821, 0}, {"CALCSUNRISE", 2, 34824, 0}, {"CALCSUNSET", 2, 34825, 0},
      {"cFt", 2, 384, 1}, {"cPar", 2, 385, 2}, {"cTemp", 2, 386, 3}, {"F", 2, 387, 6},
      {"FmPrime", 2, 388, 7}, {"PAR", 2, 389, 8}, {"Temp", 2, 390, 9}, {"YII", 2, 391, 10},
      {"ETR", 2, 392, 11}, {"Fo", 2, 393, 23}, {"Fm", 2, 394, 24}, {"Fv", 2, 395, 25},
      {"EtrFactor", 2, 396, 13}, {"FoPrime", 2, 397, 12}, {"qP", 2, 398, 16}, {"qN", 2, 399, 17},
      {"qL", 2, 400, 18}, {"NPQ", 2, 401, 19}, {"YNO", 2, 402, 20}, {"YNPQ", 2, 403, 21},
      {"cUbat", 2, 404, 197}, {"cAirHum", 2, 405, 63}, {"AirHum", 2, 406, 75},
      // clang-format on
  };
  size_t count = 0;
  const SarnPredefinedRow* rows = SarnPredefinedRows(count);
  // The loop below indexes both lists by this count, so a table of another length must stop the
  // test here.
  ASSERT_EQ(count, std::size(expected));
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ((Row{rows[i].name, rows[i].kind, rows[i].code, rows[i].valueType}), expected[i]) << "row " << i;
  }
}

TEST(SarnNames, MeasuredValuesCarryTheirValueTypesNames) {
  size_t count = 0;
  const SarnPredefinedRow* rows = SarnPredefinedRows(count);
  int measured = 0;
  for (size_t i = 0; i < count; ++i) {
    // Value type 0 marks a name without a measured value type, such as NOW, although its kind is 2
    // as well.
    if (rows[i].valueType == 0) continue;
    ++measured;
    EXPECT_EQ(GetValueTypes().GetName(rows[i].valueType), rows[i].name) << rows[i].valueType;
    // The codes must run on without a gap in row order: the first measured row, cFt, has 384 and
    // the third, cTemp, has 386.
    EXPECT_EQ(rows[i].code, 384 + measured - 1);
  }
  EXPECT_EQ(measured, 23);
}

TEST(SarnNames, UserVariablesTakeRegisters90To118) {
  cSarnVariables variables;
  // A predefined name returns its own code and takes no register, so the count stays 0 and the
  // first user variable still gets 90.
  EXPECT_EQ(variables.AddVariable("Fo"), 393);
  EXPECT_EQ(variables.GetCount(), 0);
  EXPECT_EQ(variables.AddVariable("x"), 90);
  EXPECT_EQ(variables.AddVariable("y"), 91);
  EXPECT_EQ(variables.AddVariable("x"), 90);
  EXPECT_TRUE(variables.IsKnownVariable("y"));
  EXPECT_FALSE(variables.IsKnownVariable("X"));
  EXPECT_EQ(variables.GetRegister("X"), -1);
  // x and y hold 90 and 91, so v3 gets 92 and v29 gets 118, the last register. The next new name
  // is refused with -1 and not stored.
  for (int i = 3; i <= 29; ++i) variables.AddVariable(wxString::Format("v%d", i));
  EXPECT_EQ(variables.GetRegister("v29"), 118);
  EXPECT_EQ(variables.AddVariable("one_too_many"), -1);
  EXPECT_EQ(variables.GetCount(), 29);
  EXPECT_FALSE(variables.IsKnownVariable("one_too_many"));
}

TEST(SarnNames, OperandsResolveToKindRegisterAndChannel) {
  cSarnBatchVariables variables;
  // The order of adding fixes the registers used below: a is 90, b is 91 and x is 92.
  variables.AddVariable("a");
  variables.AddVariable("b");
  variables.AddVariable("x");
  struct Case {
    const char* reference;
    int32_t kind, channelKind, reg, channel;
  };
  // A channel follows the name after "|", as "#" and a number or as a variable. Kind 0 is a user
  // variable and 3 an unresolved operand; otherwise it is the table's kind. Channel kind 1 is a
  // number, 2 a register and 3 an unusable channel, which still keeps its value: 300 stays 300, an
  // unknown variable gives -1 and "#y" gives INT32_MIN. A user variable takes no channel, so
  // "##x|#3" is unresolved.
  const Case cases[] = {
      // clang-format off
      {"Fo", 2, 0, 393, 0},        {"AI", 1, 0, 256, 0},        {"x", 0, 0, 92, 0},
      {"nobody", 3, 0, -1, 0},     {"##Fo|#3", 2, 1, 393, 3},   {"##Fo|#255", 2, 1, 393, 255},
      {"##Fo|#300", 2, 3, 393, 300}, {"##Fo|x", 2, 2, 393, 92}, {"##Fo|nobody", 2, 3, 393, -1},
      {"##x|#3", 3, 0, 0, 0},      {"##Fo|#y", 2, 3, 393, INT32_MIN},
      // clang-format on
  };
  for (const auto& c : cases) {
    SarnOperand operand = variables.ResolveOperand(c.reference);
    EXPECT_EQ(operand.kind, c.kind) << c.reference;
    EXPECT_EQ(operand.channelKind, c.channelKind) << c.reference;
    EXPECT_EQ(operand.reg, c.reg) << c.reference;
    EXPECT_EQ(operand.channel, c.channel) << c.reference;
  }
  // The name comes back without the "##" and the channel part.
  EXPECT_EQ(variables.ResolveOperand("##Fo|#3").name, "Fo");
}

}  // namespace sarnscanner_test

/*
 * Feeds short source texts to the Scanner wrapper and to the bare flex lexer beneath it, and
 * compares tokens, values, line numbers and error reports with written-out rows. Scan drives the
 * wrapper with a value slot, a variable scope and an error sink, and has Describe turn every token
 * into text before the next one replaces its value. BareIds drives the lexer alone, and
 * AsGrammarSees reduces its ids to what the wrapper should deliver, so a row is checked along both
 * paths. The bare lexer reads bytes, so texts are encoded as ISO-8859-15 before they go to it. The
 * last test counts buffer reads to keep the cost of very long words down.
 */
#include "batch/scanner.h"

#include <FlexLexer.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "batch/actionnode.h"
#include "batch/batchtokens.h"
#include "batch/commandnode.h"
#include "batch/expressionnodes.h"
#include "batch/iso885915.h"
#include "batch/variables.h"

using namespace batchtoken;

namespace scanner_test {

// Named tokens get their symbol by expanding the token table into case labels, so a new table
// entry needs no change here. Single-character tokens use their character code as id and fall
// through to the default: 61 gives '=' in single quotes.
std::string SymbolName(int32_t id) {
// clang-format off
#define QV_TOKEN_CASE(symbol, number, name) \
  case number:                              \
    return #symbol;
  // clang-format on
  switch (id) {
    // Only the symbol and the number of an entry are used; the display name is what TokenName is
    // tested for. The macro is undefined again after the switch to keep it out of the rest of the
    // file.
    QV_BATCH_TOKEN_TABLE(QV_TOKEN_CASE)
    case END_OF_INPUT: return "END";
    // QUOTE has the id 34, the character code of the quote itself. Without its own label it would
    // come out through the default as a quote between single quotes.
    case QUOTE: return "QUOTE";
    default: return std::string("'") + static_cast<char>(id) + "'";
  }
#undef QV_TOKEN_CASE
}

std::string Utf8(const wxString& text) { return text.utf8_string(); }

// One token as a row shows it: the symbol, then what its semantic value holds.
std::string Describe(int32_t token, const cNodePointer& value) {
  // The node class is asked before the value, because line ends, actions, commands and operators
  // tell what they are through their own fields. What is left is described by the value it holds,
  // and the first match wins, so the order of the tests decides the text.
  std::string out = SymbolName(token);
  cNode* node = value.Get();
  // No row expects this text, so a token that arrives without a value shows up as a mismatch.
  if (node == nullptr) return out + " <no value>";
  if (auto lineEnd = dynamic_cast<cLineEndNode*>(node)) return out + " " + std::to_string(lineEnd->lineNr);
  if (auto action = dynamic_cast<cActionNode*>(node)) return out + " action " + std::to_string(action->kind);
  if (auto command = dynamic_cast<cCommandNode*>(node))
    return out + " command " + Utf8(command->namespaceName) + "." + Utf8(command->commandName);
  if (auto bin = dynamic_cast<cBinOpNode*>(node)) return out + " binop " + std::to_string(bin->op);
  if (auto un = dynamic_cast<cUnOpNode*>(node)) return out + " unop " + std::to_string(un->op);
  // Tells a node that can take children from a plain one. Rows say "token" and never "leaf token",
  // so they also pin down that keywords and character tokens arrive as inner nodes.
  bool inner = dynamic_cast<cInnerNode*>(node) != nullptr;
  cVTBase* v = node->value.Get();
  if (auto t = dynamic_cast<cVTToken*>(v))
    return out + (inner ? " token " : " leaf token ") + std::to_string(t->GetCode()) + "/" +
           std::to_string(t->GetLine());
  if (inner) return out + " inner";
  if (auto n = dynamic_cast<cVTNumber*>(v)) return out + " " + Utf8(n->GetNumber().Format());
  // The channel form is asked before the plain variable, so a name with an open channel prints as
  // Fo(#) and not as $Fo.
  if (auto ch = dynamic_cast<cVTVarCh*>(v)) return out + " " + Utf8(ch->GetBaseName()) + "(#)";
  if (auto var = dynamic_cast<cVTVar*>(v)) return out + " $" + Utf8(var->GetBaseName());
  if (auto c = dynamic_cast<cVTChannel*>(v)) return out + " #" + std::to_string(c->GetNumber());
  if (auto s = dynamic_cast<cVTStringVar*>(v)) return out + " &" + Utf8(s->GetName());
  if (auto text = dynamic_cast<cVTText*>(v))
    return out + " '" + Utf8(text->GetText()) + "'" + (text->GetKind() == cVTText::kindIdentifier ? "i" : "");
  return out + " ?";
}

// The tokens and ids run in step, one id for each described token. Errors are kept apart because a
// rejected character ends the stream without adding a token.
struct Scanned {
  std::string tokens;  // comma-separated; "@N" before the first token of a new line
  std::vector<int32_t> ids;
  std::string errors;  // what the error sink was told, one "line: message" per line
};

// The slot holds one value at a time and is overwritten by the next Lex, so a token has to be
// described right after it was read. Scope, slot and scanner live only for this call, so no
// variable carries over into the next row.
Scanned Scan(const wxString& text) {
  cVariables scope;
  cNodePointer slot;
  Scanner scanner;
  Scanned result;
  scanner.SetValueSlot(&slot);
  scanner.SetVariables(&scope);
  // Installed before the source is set, so that a complaint about the text as a whole is caught as
  // well as one about a single character.
  scanner.SetErrorSink([&](const wxString& message, int32_t line) {
    result.errors += std::to_string(line) + ": " + Utf8(message) + "\n";
  });
  scanner.SetSource(text);
  int32_t line = 1;
  // The bound turns a scanner that never reaches its end into a failed comparison instead of a
  // test that hangs.
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t token = scanner.Lex();
    // Ends the loop both at the end of input and at a rejected character; the two differ only in
    // what the sink has received.
    if (token <= 0) break;
    if (!result.tokens.empty()) result.tokens += ", ";
    if (scanner.GetLineNr() != line) {
      line = scanner.GetLineNr();
      result.tokens += "@" + std::to_string(line) + " ";
    }
    result.tokens += Describe(token, slot);
    result.ids.push_back(token);
  }
  return result;
}

// The ids that the editor sees from a bare lexer, every token included, up to the end or a rejection.
std::vector<int32_t> BareIds(const std::string& bytes) {
  std::istringstream in(bytes);
  std::ostringstream echo;
  // The second stream takes what flex would otherwise copy to standard output for input that no
  // rule matches.
  yyFlexLexer lexer(&in, &echo);
  std::vector<int32_t> ids;
  for (int guard = 0; guard < 1000; ++guard) {
    int32_t token = lexer.yylex();
    if (token <= 0) break;
    ids.push_back(token);
  }
  return ids;
}

// What the wrapper makes of bare ids: skipped tokens dropped, escapes as text, runs of line ends as one.
std::vector<int32_t> AsGrammarSees(const std::vector<int32_t>& bare) {
  std::vector<int32_t> ids;
  for (int32_t id : bare) {
    // Dropped before line ends are compared, so a blank or comment line does not break a run of
    // them. For a, a line of blanks, a comment line and b, the result is IDENTIFIER, CR,
    // IDENTIFIER.
    if (id == LINECOMMENT || id == WHITESPACE || id == CHANNELSKIP) continue;
    if (id == ESCAPEDDOLLAR || id == ESCAPEDAMP || id == ESCAPEDQUOTE) id = TEXT;
    // The test for an empty list guards back() and lets a line end at the very start of the source
    // through.
    if (id == CR && !ids.empty() && ids.back() == CR) continue;
    ids.push_back(id);
  }
  return ids;
}

struct ScanCase {
  const char* name;
  const char* text;  // UTF-8
  const char* tokens;
};

const ScanCase scanCases[] = {
    {"comment after a statement", "x = 1.5 // a comment\n", "IDENTIFIER 'x'i, '=' token 61/1, NUMBER 1.5, CR 1"},
    {"empty lines merge into one line end", "x = 1\n\n\n\ny\n",
     "IDENTIFIER 'x'i, '=' token 61/1, NUMBER 1, CR 1, @5 IDENTIFIER 'y'i, CR 5"},
    {"blank and comment lines merge too", "a\n  \n// c\nb", "IDENTIFIER 'a'i, CR 1, @4 IDENTIFIER 'b'i"},
    {"variable inside quotes", "\"a $x b\"", "QUOTE token 34/1, TEXT 'a ', VARIABLE $x, TEXT ' b', QUOTE token 34/1"},
    {"escaped dollar", "\"a $$ b\"", "QUOTE token 34/1, TEXT 'a ', TEXT '$', TEXT ' b', QUOTE token 34/1"},
    {"escaped ampersand and quote", "\"&&\"\"\"", "QUOTE token 34/1, TEXT '&', TEXT '\"', QUOTE token 34/1"},
    {"empty quotes", "\"\"", "QUOTE token 34/1, QUOTE token 34/1"},
    {"string variable", "&s", "STRINGVAR &s"},
    {"underscore stops a string variable", "&s_t", "STRINGVAR &s"},
    {"underscore is text inside quotes", "\"&s_t\"", "QUOTE token 34/1, STRINGVAR &s, TEXT '_t', QUOTE token 34/1"},
    {"line end inside quotes", "\"a\nb\"", "QUOTE token 34/1, TEXT 'a', CR 1, @2 TEXT 'b', QUOTE token 34/2"},
    {"channel number", "$Fo(#2) x", "VARCH Fo(#), CHANNELNUMBER #2, IDENTIFIER 'x'i"},
    {"channel variable", "$Fo(#$n)", "VARCH Fo(#), CHANNELVAR $n"},
    {"blanks inside a channel", "$Fo(# 2 )", "VARCH Fo(#), CHANNELNUMBER #2"},
    {"channel variable inside quotes", "\"$Fo(#1)\"",
     "QUOTE token 34/1, VARCH Fo(#), CHANNELNUMBER #1, QUOTE token 34/1"},
    {"open channel at the end", "$a(#", "VARCH a(#)"},
    {"blank before a channel", "$a (#1)", "VARIABLE $a, '(' token 40/1"},
    {"else if with blanks", "else   if", "ELSEIF token 268/1"},
    {"elseif is a name", "elseif", "IDENTIFIER 'elseif'i"},
    {"input ok is not input OK", "input ok", "INPUT action 5, IDENTIFIER 'ok'i"},
    {"input OK and input YN", "input OK\ninput\tYN", "INPUTOK action 3, CR 1, @2 INPUTYN action 4"},
    {"and in any case", "AND And and android", "AND binop 311, AND binop 311, AND binop 311, IDENTIFIER 'android'i"},
    {"or in any case", "or OR || orx", "OR binop 310, OR binop 310, OR binop 310, IDENTIFIER 'orx'i"},
    {"keywords as whole words only", "if endif ifx if1 iF IF",
     "IF token 267/1, ENDIF token 270/1, IDENTIFIER 'ifx'i, IDENTIFIER 'if1'i, IDENTIFIER 'iF'i, "
     "IDENTIFIER 'IF'i"},
    {"inc and dec are never names", "inc dec incx", "INC action 12, DEC action 13, IDENTIFIER 'incx'i"},
    {"time of two parts", "12:30", "TIME 45000"},
    {"time of three parts", "12:30:15", "TIME 45015"},
    {"one-digit hour", "8:05", "TIME 29100"},
    {"short third part", "12:30:1", "TIME 45000, ':' token 58/1, NUMBER 1"},
    {"three-digit hour", "123:45", "NUMBER 123, ':' token 58/1, NUMBER 45"},
    {"one-digit minute", "1:2", "NUMBER 1, ':' token 58/1, NUMBER 2"},
    {"second point", "1.5.2", "NUMBER 1.5, '.' token 46/1, NUMBER 2"},
    {"leading point", ".5", "'.' token 46/1, NUMBER 5"},
    {"trailing point", "1.", "NUMBER 1"},
    {"rejected character", "x #", "IDENTIFIER 'x'i"},
    {"ISO-8859-15 letters inside quotes", "\"€Šé\"", "QUOTE token 34/1, TEXT '€Šé', QUOTE token 34/1"},
    {"character tokens", "( ) [ ] : , . =",
     "'(' token 40/1, ')' token 41/1, '[' token 91/1, ']' token 93/1, ':' token 58/1, ',' token 44/1, "
     "'.' token 46/1, '=' token 61/1"},
    {"operators", "! % * + - / < > ^ != <= >=",
     "'!' unop 33, '%' binop 37, '*' binop 42, '+' binop 43, '-' binop 45, '/' binop 47, '<' binop 60, "
     "'>' binop 62, '^' binop 94, NE binop 312, LE binop 313, GE binop 314"},
    {"statement keywords", "print comment log delay contdelay at end stop",
     "PRINT action 0, COMMENT action 1, LOG action 2, DELAY action 6, CONTDELAY action 7, AT action 9, "
     "END action 10, STOP action 11"},
    {"card", "card", "CARD command card."},
    {"block keywords", "do until while wend wait for downto to step next break gosub return include local",
     "DO token 271/1, UNTIL token 272/1, WHILE token 273/1, WEND token 274/1, WAIT token 275/1, "
     "FOR token 276/1, DOWNTO token 277/1, TO token 278/1, STEP token 279/1, NEXT token 280/1, "
     "BREAK token 285/1, GOSUB token 293/1, RETURN token 294/1, INCLUDE token 295/1, LOCAL token 296/1"},
    {"time switch keywords", "timeswitch case endcase endtimeswitch from",
     "TIMESWITCH token 304/1, CASE token 305/1, ENDCASE token 306/1, ENDTIMESWITCH token 307/1, "
     "FROM token 308/1"},
};

TEST(Scanner, TokenStreams) {
  for (const auto& c : scanCases) {
    wxString text = wxString::FromUTF8(c.text);
    // Keeps the message about a rejected character out of the test output. The captured text is
    // thrown away here, as the test of rejected characters compares it.
    testing::internal::CaptureStdout();
    Scanned scanned = Scan(text);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(scanned.tokens, c.tokens) << c.name;

    std::string bytes;
    size_t bad = 0;
    // The bare lexer gets one byte per character, so the euro sign, three bytes in UTF-8, has to
    // become one. A row that cannot be encoded has nothing to compare, hence the ASSERT.
    ASSERT_TRUE(EncodeIso885915(text, bytes, bad)) << c.name;
    EXPECT_EQ(AsGrammarSees(BareIds(bytes)), scanned.ids) << c.name << ": the bare lexer's ids";
  }
}

// Pins down the raw ids that AsGrammarSees relies on. The last row shows that tab, carriage return
// and blank form one WHITESPACE token, and that two line ends stay two CR tokens until the wrapper
// merges them.
TEST(Scanner, BareLexerGivesTheSkippedTokens) {
  struct Case {
    const char* text;
    std::vector<int32_t> ids;
  } cases[] = {
      {"x = 1 // c\n", {IDENTIFIER, WHITESPACE, '=', WHITESPACE, NUMBER, WHITESPACE, LINECOMMENT, CR}},
      {"$a(# 2)", {VARCH, CHANNELSKIP, CHANNELSKIP, CHANNELNUMBER, CHANNELSKIP}},
      {"\"$$&&\"\"\"", {QUOTE, ESCAPEDDOLLAR, ESCAPEDAMP, ESCAPEDQUOTE, QUOTE}},
      {"\t\r \n\n", {WHITESPACE, CR, CR}},
  };
  for (const auto& c : cases) EXPECT_EQ(BareIds(c.text), c.ids) << c.text;
}

// A rejection is visible in two places, the lexer's own line on standard output and the message
// with its line number for the parser, and inside a channel the two wordings differ. A lone $ or &
// inside quotes is only echoed and not reported. Control characters appear as escapes such as
// \x1b, so a terminal sequence in the source is not replayed when the message is printed.
TEST(Scanner, RejectedCharactersEndTheStreamAndAreReported) {
  struct Case {
    const char* text;
    const char* stdoutText;  // what the lexer writes itself
    const char* reported;    // what the parser is told, with the line
  } cases[] = {
      {"x = 1\n# note\ny = 2\n", "Error: read '#'\n", "2: Error: read '#'\n"},
      {"x\n\n;", "Error: read ';'\n", "3: Error: read ';'\n"},
      {"a 'b'", "Error: read '''\n", "1: Error: read '''\n"},
      {"_x", "Error: read '_'\n", "1: Error: read '_'\n"},
      {"a | b", "Error: read '|'\n", "1: Error: read '|'\n"},
      {"$Fo(#x)", "Error: read 'x' in channel mode\n", "1: Error: read 'x'\n"},
      {"\"a $ b & c\"", "$&", ""},
      // The trace shows the character in UTF-8, as a whole, never the code page's byte alone.
      {"y = é", "Error: read 'é'\n", "1: Error: read 'é'\n"},
      {"y = \xE2\x82\xAC", "Error: read '\xE2\x82\xAC'\n", "1: Error: read '\xE2\x82\xAC'\n"},
      {"y = \x01", "Error: read '\\x01'\n", "1: Error: read '\\x01'\n"},
      {"y = \x1B[2J", "Error: read '\\x1b'\n", "1: Error: read '\\x1b'\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStdout();
    Scanned scanned = Scan(wxString::FromUTF8(c.text));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.stdoutText) << c.text;
    EXPECT_EQ(scanned.errors, c.reported) << c.text;
  }
}

TEST(Scanner, TextOutsideTheCodePageScansEmptyAndNamesTheCharacter) {
  Scanned scanned = Scan(wxString::FromUTF8("x = 1\n// pasted \xE2\x80\x93 dash\ny = 2\n"));
  EXPECT_EQ(scanned.tokens, "");
  EXPECT_EQ(scanned.errors, "2: Error: character U+2013 is outside ISO-8859-15\n");

  // Both curly quotes are outside the code page, but only the first, U+201C, is reported.
  scanned = Scan(wxString::FromUTF8("print \"\xE2\x80\x9Cquoted\xE2\x80\x9D\""));
  EXPECT_EQ(scanned.errors, "1: Error: character U+201C is outside ISO-8859-15\n");
}

TEST(Scanner, EndOfInputStaysTheEnd) {
  cNodePointer slot;
  Scanner scanner;
  EXPECT_EQ(scanner.Lex(), END_OF_INPUT) << "no source yet";
  scanner.SetValueSlot(&slot);
  scanner.SetSource("a\n");
  EXPECT_EQ(scanner.Lex(), IDENTIFIER);
  EXPECT_EQ(scanner.Lex(), CR);
  // A line end belongs to the line it closes, so the count moves on only with the following read.
  EXPECT_EQ(scanner.GetLineNr(), 1);
  // The parser may ask again after the end, so reading past it must neither restart the source nor
  // count further lines.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(scanner.Lex(), END_OF_INPUT);
  EXPECT_EQ(scanner.GetLineNr(), 2) << "the last line end is counted when the end is read";
}

TEST(Scanner, WithoutValueSlotNoValuesAndNoLineCounting) {
  Scanner scanner;
  scanner.SetSource("a\n\n\"$$\"");
  std::vector<int32_t> ids;
  for (int32_t t = scanner.Lex(); t > 0; t = scanner.Lex()) ids.push_back(t);
  // Without a slot the wrapper passes on what the lexer gives: two line ends stay two CR tokens,
  // and the escaped dollar keeps its own id instead of becoming TEXT.
  EXPECT_EQ(ids, (std::vector<int32_t>{IDENTIFIER, CR, CR, QUOTE, ESCAPEDDOLLAR, QUOTE}));
  EXPECT_EQ(scanner.GetLineNr(), 1);
}

TEST(Scanner, LexersAreIndependent) {
  std::istringstream in1("a b"), in2("\"x y\"");
  std::ostringstream echo;
  // Reads from the two lexers alternate on purpose. If the quote mode or the read position were
  // shared, the letter a would come back as text of the quoted string, or the blank after it would
  // be missed.
  yyFlexLexer one(&in1, &echo), two(&in2, &echo);
  EXPECT_EQ(two.yylex(), QUOTE);
  EXPECT_EQ(one.yylex(), IDENTIFIER);
  EXPECT_EQ(two.yylex(), TEXT) << "the string mode belongs to the second lexer";
  EXPECT_EQ(std::string(two.YYText(), two.YYLeng()), "x y");
  EXPECT_EQ(one.yylex(), WHITESPACE);
}

// Single characters name themselves, and ids below, between or beyond the named ones give
// "unknown". The id 272 is the keyword until, which has a symbol in the table but no display name.
TEST(TokenName, Cases) {
  struct Case {
    int32_t id;
    const char* name;
  } cases[] = {
      {43, "+"},
      {34, "\""},
      {257, "number"},
      {264, "cr"},
      {272, "unknown"},
      {268, "else if"},
      {298, "escaped $ in string"},
      {300, "escaped quote in string"},
      {303, "unknown"},
      {309, "eq"},
      {312, "!="},
      {317, "neg"},
      {318, "unknown"},
      {-1, "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(TokenName(c.id), wxString::FromUTF8(c.name)) << c.id;
}

// The token table against its fixture: id, symbol and display name, one row per named token.
TEST(TokenName, TableMatchesFixture) {
  std::ifstream fixture(std::string(QV_TEST_SOURCE_DIR) + "/tokens.fixture");
  ASSERT_TRUE(fixture) << "tokens.fixture";
  std::vector<std::string> expected, actual;
  // Empty lines and lines starting with # are notes in the fixture and take no part in the
  // comparison.
  for (std::string line; std::getline(fixture, line);)
    if (!line.empty() && line[0] != '#') expected.push_back(line);
  // Runs over the whole range of ids, both ends included, so a token added, removed or renumbered
  // in the table without a matching fixture row makes the lists differ.
  for (int32_t id = firstNamed; id <= lastNamed; ++id)
    actual.push_back(std::to_string(id) + "\t" + SymbolName(id) + "\t" + Utf8(TokenName(id)));
  EXPECT_EQ(actual, expected);
}

// The scanner matches the token it stands in again from its start after every read, so the number of reads
// within one word decides whether a long word costs linear or square time. Reads that fill the room the buffer
// has let it double: a word of megabytes takes a handful of reads, not one per few kilobytes.
class cCountingLexer : public yyFlexLexer {
 public:
  using yyFlexLexer::yyFlexLexer;
  int reads = 0;

 protected:
  // flex calls this whenever its buffer needs more input, so counting the calls counts the reads;
  // the reading itself stays with the base class.
  int LexerInput(char* buffer, int size) override {
    ++reads;
    return yyFlexLexer::LexerInput(buffer, size);
  }
};

TEST(ScannerTest, ALongWordIsReadInFewGrowingReads) {
  struct Case {
    const char* name;
    std::string text;
    int32_t longToken;
  };
  // 4 << 20 is 4194304 bytes. Read 8 KB at a time, the word would need 512 reads, whereas a buffer
  // that doubles from 16 KB gets there in 8 steps. The limit of 40 lies well between the two.
  const std::string word(4u << 20, 'a');
  const Case cases[] = {
      {"identifier", word + " = 1", IDENTIFIER},
      {"text in quotes", "print \"" + word + "\"", TEXT},
      {"comment", "//" + word, LINECOMMENT},
  };
  for (const Case& c : cases) {
    std::istringstream input(c.text);
    std::ostringstream output;
    cCountingLexer lexer(&input, &output);
    // Set only when one token of the expected kind is at least as long as the word, so a word
    // returned in pieces fails. The comparison allows more because the comment token includes its
    // two slashes.
    bool seen = false;
    for (int32_t token = lexer.yylex(); token != END_OF_INPUT; token = lexer.yylex())
      if (token == c.longToken && size_t(lexer.YYLeng()) >= word.size()) seen = true;
    EXPECT_TRUE(seen) << c.name;
    EXPECT_LT(lexer.reads, 40) << c.name;
  }
}

}  // namespace scanner_test

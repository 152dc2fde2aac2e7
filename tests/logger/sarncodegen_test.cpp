// The code generator: batch programs in the logger dialect against the assembly text they compile to, the
// first error with its line, every error line and the warnings.
#include "batch/literals.h"
#include "logger/sarnbatchparser.h"
#include "tests/logger/sarngolden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarncodegen_test {

// Compiles small batch programs and compares everything a compile leaves behind: result, assembly
// text, first error, error stream and warnings. CompileProgram gathers these into one value, and
// the tables of accepted and refused programs are checked against it row by row. Programs that
// need a nearly full register stack are built by putting a refused command in front, whose
// registers stay taken. The last tests look at nested programs and time literals, where the text
// must hold no placeholder and must agree with the interpreter's reading.
struct Compiled {
  int result = 0;
  std::string text;
  std::string firstError;
  int32_t errorLine = -1;
  std::string errors;                 // every error line, as the error stream got it
  std::vector<std::string> warnings;  // "line: text"
};

// Runs one source through a parser of its own, so variables, labels, strings and registers start
// afresh each time. Both streams are captured only around Compile, and both captures are ended
// before anything is returned, because GoogleTest allows one capture of a stream at a time and the
// next call starts new ones.
Compiled CompileProgram(const std::string& source) {
  cSarnBatchParser parser(wxString::FromUTF8(source));
  Compiled c;
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  c.result = parser.Compile();
  // Ends the capture and drops what Compile printed; only the error stream is compared.
  testing::internal::GetCapturedStdout();
  c.errors = testing::internal::GetCapturedStderr();
  c.text = parser.GetProgramText().utf8_string();
  c.firstError = parser.GetFirstErrorText().utf8_string();
  c.errorLine = parser.GetFirstErrorLine();
  for (const auto& w : parser.GetWarnings()) c.warnings.push_back(std::to_string(w.lineNr) + ": " + w.text.utf8_string());
  return c;
}

// A device command holding n registers: what a refused statement leaves, so the next ones start high.
std::string Fill(int n) {
  std::string line = "d.c";
  // Each [1] takes one register and the refused command never gives it back, so Fill(90) leaves
  // none of the 90 free and Fill(88) leaves two.
  for (int i = 0; i < n; ++i) line += " [1]";
  return line + "\n";
}

// Worked examples: a for loop, an expression on line 12, a time switch of two cases.
TEST(SarnCodeGolden, WorkedExamplesCompileToTheirLines) {
  for (const char* name : sarngolden::workedExamples) {
    std::string source = sarngolden::ReadGoldenFile(std::string(name) + ".qvb");
    // An empty source also compiles with result 0, to a lone END, so an empty read has to stop the
    // test before the comparison.
    ASSERT_FALSE(source.empty()) << name;
    Compiled c = CompileProgram(source);
    EXPECT_EQ(c.result, 0) << name;
    EXPECT_EQ(c.text, sarngolden::ReadGoldenFile(std::string(name) + ".qva")) << name;
    EXPECT_TRUE(c.warnings.empty()) << name;
  }
}

struct TextCase {
  const char* what;
  std::string source;
  // A loop tests for passing its bound and then for reaching it before it steps. With $i = 3
  // downto 1 step 2, 3 is neither below 1 nor equal to it, SUB makes it 1, and the equality test
  // then leaves at LABEL1. So $i ends on its bound, not beyond it.
  std::string text;
  std::vector<std::string> warnings;
};

// clang-format off
const TextCase textCases[] = {
    {"empty source", "", "END#1\n", {}},
    {"blank lines only", "\n\n\n", "#1\nEND#4\n", {}},
    {"if alone: its label marks what follows",
     "if $a\nstop\nendif\nstop\n",
     "MOV,0,90#1\nJF,0,JUMPTO0#1\nSTOP#2\nLABEL0|STOP#4\nEND#5\n", {}},
    {"an empty else is no else",
     "if $a\nstop\nelse\nendif\nstop\n",
     "MOV,0,90#1\nJF,0,JUMPTO0#1\nSTOP#2\nLABEL0|STOP#5\nEND#6\n", {}},
    {"two else-ifs and an else all jump to the end",
     "if $a = 1\nstop\nelse if $a = 2\nend\nelse if $a = 3\nstop\nelse\nend\nendif\n",
     "MOV,0,90#1\nMOVD,1,1#1\nE,0,1#1\nJF,0,JUMPTO2#1\nSTOP#2\nJMP,JUMPTO3#1\n"
     "LABEL2|MOV,1,90#3\nMOVD,2,2#3\nE,1,2#3\nJF,1,JUMPTO0#3\nEND#4\n#3\nJMP,JUMPTO3#1\n"
     "LABEL0|MOV,1,90#5\nMOVD,2,3#5\nE,1,2#5\nJF,1,JUMPTO1#5\nSTOP#6\n#5\nJMP,JUMPTO3#1\n"
     "LABEL1|END#8\n#1\nLABEL3|END#10\n", {}},
    {"an if in a while takes its labels first",
     "while $a < 3\nif $a\ninc $a\nendif\nwend\n",
     "LABEL1|MOV,0,90#1\nMOVD,1,3#1\nLT,0,1#1\n#1\nJF,0,JUMPTO2#1\nMOV,1,90#2\nJF,1,JUMPTO0#2\nINC,90#3\n#3\n"
     "LABEL0|JMP,JUMPTO1#5\nLABEL2|END#6\n", {}},
    {"statements in sequence number their labels upwards",
     "wait $a\nwait $b\n",
     "LABEL0|MOV,0,90#1\nJF,0,JUMPTO0#1\nLABEL1|MOV,0,91#2\nJF,0,JUMPTO1#2\nEND#3\n", {}},
    {"do/until runs its body before the test",
     "do\ndec $x\nuntil $x = 0\n",
     "LABEL0|DEC,90#2\n#2\n#3\nMOV,0,90#3\nMOVD,1,0#3\nE,0,1#3\n#3\nJF,0,JUMPTO0#3\nEND#4\n", {}},
    {"downto with a step: LT, SUB and the step's own register",
     "for $i = 3 downto 1 step 2\nnext\n",
     "MOVD,0,3#1\nMOV,90,0#1\nLABEL0|MOVD,1,1#1\nMOV,0,90#1\nLT,0,1#1\nJT,0,JUMPTO1#1\nMOV,0,90#1\nE,0,1#1\n"
     "JT,0,JUMPTO1#1\nMOVD,2,2#1\nSUB,90,2#1\nJMP,JUMPTO0#1\nLABEL1|END#3\n",
     {"1: step may not be implemented yet"}},
    {"a loop over a setting reloads it before the step is added",
     "for $CW = 1 to 3\nnext\n",
     "MOVD,0,1#1\nSET,129,34823,0#1\nLABEL0|MOVD,1,3#1\nGET,0,129,34823#1\nGT,0,1#1\nJT,0,JUMPTO1#1\n"
     "GET,0,129,34823#1\nE,0,1#1\nJT,0,JUMPTO1#1\nMOVD,2,1#1\nGET,0,129,34823#1\nADD,0,2#1\nSET,129,34823,0#1\n"
     "JMP,JUMPTO0#1\nLABEL1|END#3\n", {}},
    {"a loop over a setting whose channel a variable holds",
     "for $DAY(#$c) = 1 to 2\nnext\n",
     "MOVD,0,1#1\nSETR,90,272,0#1\nLABEL0|MOVD,1,2#1\nGETR,0,90,272#1\nGT,0,1#1\nJT,0,JUMPTO1#1\n"
     "GETR,0,90,272#1\nE,0,1#1\nJT,0,JUMPTO1#1\nMOVD,2,1#1\nGETR,0,90,272#1\nADD,0,2#1\nSETR,90,272,0#1\n"
     "JMP,JUMPTO0#1\nLABEL1|END#3\n", {}},
    {"a refused statement leaves its registers: the memory-leak warning",
     "x.y [1] [2]\n",
     "#1\nEND#2\n", {"1: Command not supported in SarnDA-Batch", "2: WARNING!!!!!!! Memoryleak detected: Stackpointer on 1"}},
    {"an empty text still takes its entry", "print \"\"\n", "PRINT,0#1\n#1\nEND#2\n", {}},
    {"texts without variables: no loads", "print \"a$$b\"\nlog \"c\"\n", "PRINT,0#1\n#1\nLOG,1#2\n#2\nEND#3\n", {}},
    {"one variable, two adjacent, a setting read on its channels",
     "comment \"$a\"\nprint \"$a$b\"\nprint \"$Fo$ $Fo(#255) $SW(#$c)\"\n",
     "MOV,0,90#1\nCOMMENT,0#1\n#1\nMOV,0,90#2\nMOV,1,91#2\nPRINT,1#2\n#2\n"
     "GET,0,129,393#3\nGET,1,255,393#3\nGETR,2,92,268#3\nPRINT,2#3\n#3\nEND#4\n", {}},
    {"settings are written on channel 129, a number or a variable's register",
     "$SW = 4\n$SW(#3) = 1\n$DAY(#$c) = 2\ninc $SW\ndec $DAY(#$c)\ninc $x\ndec $x\n",
     "MOVD,0,4#1\nSET,129,268,0#1\n#1\nMOVD,0,1#2\nSET,3,268,0#2\n#2\nMOVD,0,2#3\nSETR,90,272,0#3\n#3\n"
     "SETINC,129,268#4\n#4\nSETDECR,90,272#5\n#5\nINC,91#6\n#6\nDEC,91#7\n#7\nEND#8\n", {}},
    {"stop, end and the timed waits: one line and the terminator",
     "stop\nend\ndelay 5\nat 12:00\n",
     "STOP#1\nEND#2\nMOVD,0,5#3\nDELAY,0#3\n#3\nMOVD,0,43200#4\nAT,0#4\n#4\nEND#5\n", {}},
    {"refused statements with warnings keep their texts' entries",
     "input OK \"a\"\ncard \"b\"\nx.y \"c\"\nprint \"d\"\n",
     "#1\n#2\n#3\nPRINT,3#4\n#4\nEND#5\n",
     {"1: Input OK not supported in SarnDA-Batch", "2: Card not supported in SarnDA-Batch",
      "3: Command not supported in SarnDA-Batch"}},
    {"a number on line 3; brackets add nothing", "\n\nwait ((5))\n", "#1\nLABEL0|MOVD,0,5#3\nJF,0,JUMPTO0#3\nEND#4\n", {}},
    {"a prefix minus works in place", "\n\n\n$y = -$x\n", "#1\nMOV,0,91#4\nINV,0#4\nMOV,90,0#4\n#4\nEND#5\n", {}},
    {"the largest constants still load", "$a = 2147483647\n$b = 2147483.647\n",
     "MOVD,0,2147483647#1\nMOV,90,0#1\n#1\nMOVD,0,2147483.647#2\nMOV,91,0#2\n#2\nEND#3\n", {}},
    {"a - b - c groups from the left",
     "$r = $a - $b - $c\n",
     "MOV,0,91#1\nMOV,1,92#1\nSUB,0,1#1\nMOV,1,93#1\nSUB,0,1#1\nMOV,90,0#1\n#1\nEND#2\n", {}},
    {"a < b = c compares first",
     "$r = $a < $b = $c\n",
     "MOV,0,91#1\nMOV,1,92#1\nLT,0,1#1\nMOV,1,93#1\nE,0,1#1\nMOV,90,0#1\n#1\nEND#2\n", {}},
    {"not, or, and, >=",
     "$r = !($a or $b) and 2 >= 1\n",
     "MOV,0,91#1\nMOV,1,92#1\nOR,0,1#1\nNOT,0#1\nMOVD,1,2#1\nMOVD,2,1#1\nGE,1,2#1\nAND,0,1#1\nMOV,90,0#1\n#1\nEND#2\n",
     {}},
    {"a time switch without cases compiles to nothing and takes no label",
     "timeswitch\nendtimeswitch\nwait $a\n",
     "LABEL0|MOV,0,90#3\nJF,0,JUMPTO0#3\nEND#4\n", {}},
};
// clang-format on

TEST(SarnCodeText, SourcesCompileToTheirAssemblyText) {
  // In an if chain each failed test jumps to the next branch, and each branch but the last ends in
  // a jump past the chain. In the row with two else-ifs those targets are labels 2, 0 and 1, and
  // the common end is label 3. The jumps to it carry #1, the line of the if, wherever their branch
  // stands.
  for (const auto& c : textCases) {
    Compiled out = CompileProgram(c.source);
    EXPECT_EQ(out.result, 0) << c.what << "\n" << out.errors;
    // The comparison is exact, so register reuse is pinned too. For $a - $b - $c the first SUB,0,1
    // frees register 1, $c is loaded into it, and the second SUB,0,1 works on the running result.
    // Settings take another path than user variables: GET and SET name a channel by number, GETR
    // and SETR name the register of the variable that holds it.
    EXPECT_EQ(out.text, c.text) << c.what;
    EXPECT_EQ(out.text.find("xyz"), std::string::npos) << c.what;
    // Compared for every row, so an empty list means that no warning may appear.
    EXPECT_EQ(out.warnings, c.warnings) << c.what;
  }
}

struct ErrorCase {
  const char* what;
  std::string source;
  std::string firstError;
  int32_t line;
  std::string errors;  // every error line; empty when only the first
  std::vector<std::string> warnings;
  // Set only by the row for the 91st live register, to pin an instruction that is in the text
  // although the compile failed.
  std::string textHas = {};  // a line the program text holds
};

std::string Variables(int n) {
  std::string source;
  for (int i = 0; i < n; ++i) source += "$v" + std::to_string(i) + " = 1\n";
  return source;
}

// clang-format off
const ErrorCase errorCases[] = {
    {"include", "include \"lib\"\nstop\n", "Include not supported for SarnDA-Batch", 1, "", {}},
    {"gosub", "stop\ngosub sub 1\n", "Gosub not supported for SarnDA-Batch", 2, "", {}},
    {"subroutine", "sub:\nreturn\n", "Subroutine not supported in SarnDA-Batch", 2, "", {}},
    {"break", "break\n", "break not implemented yet", 1, "", {}},
    {"contdelay leaves its register", "contdelay 5\n", "contdelay not supported in SarnDA-Batch", 1, "",
     {"2: WARNING!!!!!!! Memoryleak detected: Stackpointer on 0"}},
    {"input YN", "input YN $a \"q\"\n", "Input YN not supported in SarnDA-Batch", 1, "", {}},
    {"input", "input $a [1] - [9] \"q\"\n", "Input not supported in SarnDA-Batch", 1, "",
     {"2: WARNING!!!!!!! Memoryleak detected: Stackpointer on 1"}},
    {"an unsupported statement on line 2 stays first before a syntax error on line 5",
     "stop\ngosub sub\nstop\nstop\nwend\n", "Gosub not supported for SarnDA-Batch", 2,
     "Gosub not supported for SarnDA-Batch in  --- line 2\nSyntax error in  --- line 5\n", {}},
    {"assignment to a measured value", "$Fo = 1\n", "Assignment to Fo not allowed", 1, "", {}},
    {"inc of a computed value", "inc $NOW\n", "Assignment to NOW not allowed", 1, "", {}},
    {"a channel on a user variable", "$a = $x(#3)\n", "Variable x not valid", 1, "", {}},
    {"dec of a channel on a user variable", "dec $x(#3)\n", "Variable x not valid", 1, "", {}},
    {"a text variable that is no predefined name takes no channel", "print \"$x(#1)\"\n", "Variable x not valid", 1, "", {}},
    {"channel 256 reads nothing", "$a = $Fo(#256)\n", "Channel not valid", 1, "", {}},
    {"channel 256 writes nothing", "$SW(#256) = 1\n", "Channel not valid", 1, "", {}},
    {"channel 256 in a text", "print \"$Fo(#256)\"\n", "Channel not valid", 1, "", {}},
    {"channel 256 in inc", "inc $SW(#256)\n", "Channel not valid", 1, "", {}},
    {"the power operator, also in brackets", "$a = (2 ^ 3)\n", "Exponentiation not supported in SarnDa-Batch", 1, "",
     {"2: WARNING!!!!!!! Memoryleak detected: Stackpointer on 0"}},
    {"the 30th user variable", Variables(30), "Too many self defined variables for SarnDA", 30, "", {}},
    {"the 30th user variable as a channel", Variables(29) + "$a = $Fo(#$w)\n",
     "Too many self defined variables for SarnDA", 30, "", {}},
    {"the 91st live register", Fill(90) + "$a = 5\n", "Stack is full", 2,
     "Stack is full in  --- line 2\n", {"1: Command not supported in SarnDA-Batch",
      "3: WARNING!!!!!!! Memoryleak detected: Stackpointer on 88"}, "MOVD,- 1,5#2\n"},
    {"the 91st register for a text variable", Fill(90) + "print \"$a\"\n", "Stack is full", 2, "",
     {"1: Command not supported in SarnDA-Batch", "3: WARNING!!!!!!! Memoryleak detected: Stackpointer on 88"}},
    {"the 91st register for a time", Fill(90) + "wait 12:00\n", "Stack is full", 2, "",
     {"1: Command not supported in SarnDA-Batch", "3: WARNING!!!!!!! Memoryleak detected: Stackpointer on 88"}},
    {"a case's number without a register", Fill(90) + "timeswitch\ncase 5\nendcase\nendtimeswitch\n",
     "Stack is full 5", 3, "", {}},
    {"a case's variable without a register", Fill(90) + "timeswitch\ncase $a\nendcase\nendtimeswitch\n",
     "Stack is full 6", 3, "", {}},
    {"a case's time without a register", Fill(90) + "timeswitch\ncase 8:00\nendcase\nendtimeswitch\n",
     "Stack is full 7", 3, "", {}},
    {"no room for a time's temporary", Fill(89) + "timeswitch\ncase 8:00\nendcase\nendtimeswitch\n",
     "error in tscaseparam", 3, "", {}},
    {"no room for the seconds-until temporaries", Fill(88) + "timeswitch\ncase 8:00\nendcase\nendtimeswitch\n",
     "Stack is full", 3, "", {}},
    {"no room for a range's temporary, then for its case's address",
     Fill(87) + "timeswitch\ncase from 1 to 2 step 3\nstop\nendcase\nendtimeswitch\n", "error in tscaseparam", 3,
     "error in tscaseparam in  --- line 3\nStack is full in  --- line 3\nError in tscase in  --- line 5\n", {}},
    {"no room for a range's second temporary", Fill(86) + "timeswitch\ncase from 1 to 2 step 3\nendcase\nendtimeswitch\n",
     "Stack is full 2", 3, "", {}},
    {"no room for a range's third temporary", Fill(85) + "timeswitch\ncase from 1 to 2 step 3\nendcase\nendtimeswitch\n",
     "Stack is full 4", 3, "", {}},
    {"no room for the loop's default step", Fill(88) + "for $i = 1 to 3\nnext\n", "Stack error (sytem error)", 3,
     "Stack error (sytem error) in  --- line 3\n", {}},
    {"no room for the loop's bound or its default step", Fill(89) + "for $i = 1 to 3\nnext\n", "Stack is full", 2,
     "Stack is full in  --- line 2\nInternal error (step) in  --- line 3\nStack error (sytem error) in  --- line 3\n", {}},
    {"a loop variable that was never stored", "for $Fo = 1 to 2\nnext\n", "Assignment to Fo not allowed", 1,
     "Assignment to Fo not allowed in  --- line 1\nline MOVD,0,1#1 not valid in  --- line 2\n", {}},
    // Constants the logger's 32-bit fixed point cannot hold are the program's error, not the assembler's.
    {"a constant one above 32 bits", "stop\n$a = 2147483648\n", "Number out of range for SarnDA-Batch", 2,
     "Number out of range for SarnDA-Batch in  --- line 2\n", {}},
    {"a constant whose three decimals overflow", "$a = 2147483.6475\n", "Number out of range for SarnDA-Batch", 1,
     "", {}},
    {"a constant of a million digits", "$a = " + std::string(1000000, '7') + "\n",
     "Number out of range for SarnDA-Batch", 1, "", {}},
    {"a case's constant", "timeswitch\ncase 99999999999\nendcase\nendtimeswitch\n",
     "Number out of range for SarnDA-Batch", 2, "", {}},
};
// clang-format on

TEST(SarnCodeErrors, EveryMessageWithItsLine) {
  // The rows after Fill choose which push fails by how many registers are free. A loop needs
  // three, for start, bound and step: Fill(88) leaves two and only the step fails, while Fill(89)
  // leaves one and the bound fails first. For a range case, Fill(87) leaves just enough for from,
  // to and step; Fill(86) and Fill(85) each let one more temporary through before the stack is
  // full.
  for (const auto& c : errorCases) {
    // The constant rows sit just past what still loads. 2147483647 and 2147483.647 are accepted in
    // the text table, while 2147483648 is one too many. 2147483.6475 is refused because at three
    // decimals it rounds up to 2147483.648, the same digits as the whole number that is refused.
    Compiled out = CompileProgram(c.source);
    EXPECT_EQ(out.result, 1) << c.what;
    EXPECT_EQ(out.firstError, c.firstError) << c.what << "\n" << out.errors;
    EXPECT_EQ(out.errorLine, c.line) << c.what;
    // Rows with an empty errors string check the first error only, so further lines on the error
    // stream don't fail them.
    if (!c.errors.empty()) {
      EXPECT_EQ(out.errors, c.errors) << c.what;
    }
    // only the rows that list warnings pin them
    if (!c.warnings.empty()) {
      EXPECT_EQ(out.warnings, c.warnings) << c.what;
    }
    // A row without textHas passes here, since searching for an empty string finds it at position
    // 0.
    EXPECT_NE(out.text.find(c.textHas), std::string::npos) << c.what;
    // Programs with errors still leave a text, and neither placeholder may remain in it.
    EXPECT_EQ(out.text.find("xyz"), std::string::npos) << c.what;
    EXPECT_EQ(out.text.find("endtimeswitchjump"), std::string::npos) << c.what;
  }
}

// Each of these programs draws a warning but still returns 0. The cut texts show the limit of 100
// characters: 150 letters are cut to 100, but 99 letters and $$ make 101, and a cut at 100 would
// keep a single dollar sign, so 99 remain.
TEST(SarnCodeErrors, WarningsKeepTheCompile) {
  struct Case {
    std::string source;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {"input OK \"a\"\n", {"1: Input OK not supported in SarnDA-Batch"}},
      {"card \"a\"\n", {"1: Card not supported in SarnDA-Batch"}},
      {"for $i = 1 to 9 step 3\nnext\n", {"1: step may not be implemented yet"}},
      // a text cut at 100 characters would leave a "$" of its placeholder behind
      {"print \"" + std::string(98, 'a') + "$x\"\n", {"1: Text cut to 98 characters"}},
      {"print \"" + std::string(99, 'a') + "$$\"\n", {"1: Text cut to 99 characters"}},
      {"print \"" + std::string(150, 'a') + "\"\n", {"1: Text cut to 100 characters"}},
  };
  for (const auto& c : cases) {
    Compiled out = CompileProgram(c.source);
    EXPECT_EQ(out.result, 0) << c.source << out.errors;
    EXPECT_EQ(out.warnings, c.warnings) << c.source;
  }
}

// The if chain's jump to its end and the time switch's end label replace their placeholders at every depth.
TEST(SarnCodeText, NoPlaceholderSurvivesNesting) {
  // Nests each construct in itself and in the other: an if chain within a branch of an if chain
  // inside a while, a time switch within a case of another, and a time switch within an else-if.
  // An inner construct that filled in the outer one's placeholder, or left its own, would show up
  // here.
  const char* programs[] = {
      "while $a\nif $a = 1\nstop\nelse if $a = 2\nif $b\nstop\nelse if $b = 1\nend\nendif\nelse\nend\nendif\nwend\n",
      "timeswitch\ncase 1:00\ntimeswitch\ncase 2:00, from 1:00 to 3:00 step 0:10\nif $a\nstop\nelse if $b\nend\n"
      "endif\nendcase\ncase 4:00\nendcase\nendtimeswitch\nendcase\ncase 3:00\nendcase\nendtimeswitch\n",
      "if $a\nelse if $b\ntimeswitch\ncase 1:00\n$e = 1\nendcase\nendtimeswitch\nendif\n",
  };
  for (const char* program : programs) {
    // Works on the parser directly because the built flag is needed below and Compiled doesn't
    // carry it.
    cSarnBatchParser parser(program);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    parser.Compile();
    testing::internal::GetCapturedStdout();
    std::string errors = testing::internal::GetCapturedStderr();
    std::string text = parser.GetProgramText().utf8_string();
    EXPECT_EQ(text.find("xyz"), std::string::npos) << program;
    EXPECT_EQ(text.find("endtimeswitchjump"), std::string::npos) << program;
    // The flag is set only when the text also assembled, so it shows that every jump found its
    // label, which the two searches above can't tell.
    EXPECT_TRUE(parser.IsBytecodeBuilt()) << program << errors;
  }
}

// Both compilers read a time literal alike: two parts are h:mm, three h:mm:ss.
TEST(SarnCodeText, TimeLiteralsLoadWhatTheInterpreterReads) {
  // Parts are multiplied out without a range check on them: 1:30:15 is 3600 + 1800 + 15 = 5415,
  // and 99:99:99 is 356400 + 5940 + 99 = 362439. 8:00 shows that two parts are hours and minutes,
  // 28800, and not minutes and seconds.
  const std::pair<const char*, int32_t> cases[] = {
      {"0:00", 0}, {"8:00", 28800}, {"12:30", 45000}, {"1:30:15", 5415}, {"23:59:59", 86399}, {"99:99:99", 362439},
  };
  for (const auto& [literal, seconds] : cases) {
    // The interpreter's reading is checked against the same number that the compiled text must
    // contain below, so a change to either side alone fails.
    EXPECT_EQ(ReadTimeLiteral(literal).scaled, seconds) << literal;
    // A delay loads its literal with a single MOVD into register 0, so the seconds can be read
    // straight from the text.
    Compiled out = CompileProgram(std::string("delay ") + literal + "\n");
    EXPECT_EQ(out.text, "MOVD,0," + std::to_string(seconds) + "#1\nDELAY,0#1\n#1\nEND#2\n") << literal;
  }
}

}  // namespace sarncodegen_test

// The assembler's label, jump and encoding passes over program texts, and the operations that the code
// generator builds its text with: the register stack, the emit operations, the string table and SplitAtDollar.
#include "logger/sarnbatchparser.h"
#include "logger/sarntrace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnassembler_test {

// Checks the assembler on finished texts and the operations that build such texts. Each table row
// goes straight to Assemble, and the records, message and built flag left in the parser are
// compared afterwards, so a failing row also pins how far assembly got. The trace test watches
// that path through a sink, and one test takes batch source through Compile to its records. The
// remaining tests call the register, emit and string operations directly and check the state each
// leaves, because the next operation starts from it.
struct Record {
  int32_t line;
  std::string text;
  bool operator==(const Record&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints a failed comparison as {5,
// STOP} instead of raw bytes.
void PrintTo(const Record& r, std::ostream* os) { *os << "{" << r.line << ", " << r.text << "}"; }

// Leaves out the hex, so the table compares only source line and resolved text.
std::vector<Record> Records(const cSarnBatchParser& parser) {
  std::vector<Record> out;
  for (const auto& r : parser.GetRecords()) out.push_back({r.lineNr, r.text.ToStdString()});
  return out;
}

struct AssembleCase {
  // One instruction per line, with any LABELn| prefixes in front and the source line after #. A
  // line with nothing but its number, such as #14, makes no record.
  const char* text;
  int result;
  // What stays in the parser, also after a failure: a bad line keeps the records before it, while
  // an unknown jump target keeps its own record with JUMPTO unresolved.
  std::vector<Record> records;
  const char* message;
};

// clang-format off
const AssembleCase assembleCases[] = {
    {"", 0, {}, ""},
    {"\n  \n#14\n", 0, {}, ""},
    {"LABEL1|LABEL2|STOP#5\nJMP,JUMPTO2#6\nJT,0,JUMPTO1#7", 0,
     {{5, "STOP"}, {6, "JMP,0"}, {7, "JT,0,0"}}, ""},
    {"MOVD,0,25#7\nLABEL7|#9\n  INC,0#10  \nJMP,JUMPTO7#11", 0, {{7, "MOVD,0,25"}, {10, "INC,0"}, {11, "JMP,1"}}, ""},
    {"JMP,JUMPTO3#4\nSTOP#5\nLABEL3|END#6", 0, {{4, "JMP,2"}, {5, "STOP"}, {6, "END"}}, ""},
    // a label that closes the program binds one past the last record
    {"JF,2,JUMPTO4#12\nSTOP#13\nLABEL4|", 0, {{12, "JF,2,2"}, {13, "STOP"}}, ""},
    {"LABEL1|STOP#1\nLABEL1|END#2", 1, {{1, "STOP"}},
     "ERROR!!!!!!!!!!!!! Label nr 1 already existing!!!!!!!!"},
    {"STOP#1\nJMP,JUMPTO9#2", 1, {{1, "STOP"}, {2, "JMP,JUMPTO9"}},
     "ERROR!!!!!!!!!!!!! Label nr 9 dos not exist!!!!!!!!"},
    {"JMP,JUMPTOx#2", 1, {{2, "JMP,JUMPTOx"}}, "ERRORR!!!! Label for jumpto is not number!"},
    {"JT,1,JUMPTO#2", 1, {{2, "JT,1,JUMPTO"}}, "ERRORR!!!! Label for jumpto is not number!"},
    {"STOP#1\nMOV,1,2", 1, {{1, "STOP"}}, "ERROR! linenr negative and token not empty: MOV,1,2"},
    {"MOV,1,2#x", 1, {}, "ERROR! linenr negative and token not empty: MOV,1,2"},
    {"MOV,1,2#12#3", 1, {}, "ERROR! linenr negative and token not empty: MOV,1,2"},
    {"xLABEL3|MOV,1,2#1", 1, {}, "ERROR!!!!!!!!!!!!! Label not at start of line!!!!!!!!"},
    {"LABEL3|xLABEL4|MOV,1,2#1", 1, {}, "ERROR!!!!!!!!!!!!! Label not at start of line!!!!!!!!"},
    {"LABELa|STOP#1", 1, {}, "ERRORR!!!! Label number is not number!"},
    {"LABEL|STOP#1", 1, {}, "ERRORR!!!! Label number is not number!"},
    {"LABEL99999999999|STOP#1", 1, {}, "ERROR!!!!!!!!!!!!! Label has negative number!!!!!!!!"},
    // the encoder's failure stops the encoding; the records stay
    {"STOP#1\nADD,1#2\nEND#3", 1, {{1, "STOP"}, {2, "ADD,1"}, {3, "END"}},
     "Error constructing bytecode: Paramcount does not match (ADD,1)"},
};
// clang-format on

TEST(SarnAssemblerPasses, ProgramTextsAssembleOrFailWithTheirMessage) {
  // Jump targets are record indexes, not source lines. In JMP,JUMPTO3#4, STOP#5, LABEL3|END#6 the
  // label stands at the third record, so the jump becomes JMP,2; it points forward, so labels must
  // be bound before jumps are resolved.
  for (const auto& c : assembleCases) {
    cSarnBatchParser parser("");
    EXPECT_EQ(parser.Assemble(c.text), c.result) << c.text;
    EXPECT_EQ(Records(parser), c.records) << c.text;
    EXPECT_EQ(parser.GetAssemblerMessage(), c.message) << c.text;
    EXPECT_EQ(parser.IsBytecodeBuilt(), c.result == 0) << c.text;
    EXPECT_EQ(parser.GetFirstErrorLine(), -1) << "assembler failures record no error: " << c.text;
    for (const auto& record : parser.GetRecords()) {
      // A row that fails may hold records that were never encoded, so the length is checked on
      // success only.
      if (c.result == 0) {
        EXPECT_EQ(record.hex.length(), 32u) << c.text;
      }
    }
  }
}

TEST(SarnAssemblerPasses, RecordsAreTracedWithTheirHex) {
  std::vector<std::string> lines;
  SetSarnTraceSink([&](const wxString& line) { lines.push_back(line.ToStdString()); });
  cSarnBatchParser parser("");
  int result = parser.Assemble("LABEL0|STOP#3\nFOO#4\nJMP,JUMPTO0#5");
  // The sink holds a reference to the local lines, so it is removed before that vector goes out of
  // scope.
  SetSarnTraceSink({});
  EXPECT_EQ(result, 1);
  // Encoding stops at FOO, so it and the record after it show empty hex, yet the last one already
  // reads JMP,0 because jumps are resolved earlier.
  const std::vector<std::string> expected = {
      "LABEL: Inserting label 0 at line 0",
      "Error: Command not found in list: FOO",
      "Constructing bytecode failed",
      "0(3): STOP (00fe0000000000000000000000000003)",
      "1(4): FOO ()",
      "2(5): JMP,0 ()",
  };
  EXPECT_EQ(lines, expected);
}

TEST(SarnAssemblerPasses, CompileOfAnAcceptedProgramBuildsItsRecords) {
  cSarnBatchParser parser("stop\n\n");
  EXPECT_EQ(parser.Compile(), 0);
  EXPECT_TRUE(parser.IsBytecodeBuilt());
  EXPECT_EQ(Records(parser), (std::vector<Record>{{1, "STOP"}, {3, "END"}}));
}

TEST(SarnCodeOperations, RegisterStack) {
  cSarnBatchVariables variables;
  EXPECT_EQ(variables.TopRegister(), -1);
  EXPECT_EQ(variables.PopRegister(), -1);
  EXPECT_EQ(variables.TopRegister(), -1);
  for (int32_t r = 0; r < 90; ++r) ASSERT_EQ(variables.PushRegister(), r);
  // Registers run from 0 to 89. The refused push returns -1 and leaves the stack as it was, so 89
  // is still on top.
  EXPECT_EQ(variables.PushRegister(), -1);
  EXPECT_EQ(variables.TopRegister(), 89);
  EXPECT_EQ(variables.PopRegister(), 89);
  EXPECT_EQ(variables.TopRegister(), 88);
}

TEST(SarnCodeOperations, EmitOperationsOnEveryStackDepth) {
  struct Case {
    int depth;       // registers pushed before the operation
    const char* op;  // "unary", "binary", "smaller"
    std::string text;
    // A binary operation leaves its result in the lower register and frees the upper: depth 5
    // gives ADD,3,4 and top 3. At depth 1 it fails, but the one register is gone too, hence -1.
    int32_t topAfter;
    int32_t labelsAfter;
  };
  const Case cases[] = {
      {0, "unary", "", -1, 0},
      {1, "unary", "CODEINV,0#7\n", 0, 0},
      {3, "unary", "CODEINV,2#7\n", 2, 0},
      {0, "binary", "", -1, 0},
      {1, "binary", "", -1, 0},
      {2, "binary",
       "LR"
       "ADD,0,1#7\n",
       0, 0},
      {5, "binary",
       "LR"
       "ADD,3,4#7\n",
       3, 0},
      {0, "smaller", "", -1, 0},
      {1, "smaller", "", 0, 0},
      {2, "smaller", "MOV,2,0#7\nLT,2,1#7\nJT,2,JUMPTO0#7\nMOV,0,1#7\nLABEL0|", 0, 1},
      {4, "smaller", "MOV,4,2#7\nLT,4,3#7\nJT,4,JUMPTO0#7\nMOV,2,3#7\nLABEL0|", 2, 1},
      // no room for the scratch register
      {90, "smaller", "", 89, 0},
  };
  for (const auto& c : cases) {
    // A new object for each case starts label numbers at 0 and the stack empty.
    cSarnBatchVariables variables;
    for (int i = 0; i < c.depth; ++i) variables.PushRegister();
    wxString text;
    std::string op = c.op;
    // The operations append to the code they are given and empty it when they fail.
    if (op == "unary") {
      text = "CODE";
      EXPECT_EQ(variables.AppendUnaryOp(text, "INV", "7"), !c.text.empty()) << op << " at depth " << c.depth;
    }
    if (op == "binary") {
      text = "L";
      EXPECT_EQ(variables.AppendBinaryOp(text, "ADD", "R", "7"), !c.text.empty()) << op << " at depth " << c.depth;
    }
    // Keeps the smaller of the top two in the lower one. At depth 4, register 4 is scratch for
    // comparing 2 with 3; the jump skips MOV,2,3 when 2 already holds the smaller.
    if (op == "smaller") text = variables.EmitKeepSmaller("7");
    EXPECT_EQ(text.ToStdString(), c.text) << op << " at depth " << c.depth;
    EXPECT_EQ(variables.TopRegister(), c.topAfter) << op << " at depth " << c.depth;
    EXPECT_EQ(variables.GetLabelCounter(), c.labelsAfter) << op << " at depth " << c.depth;
  }
}

TEST(SarnCodeOperations, StringsAndDollarSplits) {
  cSarnBatchParser parser("");
  EXPECT_EQ(parser.AddString(wxString('a', 150)), 0);
  EXPECT_EQ(parser.AddString("same"), 1);
  // Equal strings are not merged; each call takes the next index.
  EXPECT_EQ(parser.AddString("same"), 2);
  ASSERT_EQ(parser.GetStrings().size(), 3u);
  EXPECT_EQ(parser.GetStrings()[0], wxString('a', 100));

  struct Case {
    const char* text;
    // Tells whether the first piece is literal text or a name; pieces alternate from there. An
    // empty piece in the middle is kept to hold that order, while empty ones at the end are
    // dropped.
    bool literalFirst;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"$Fo$ is high", false, {"Fo", " is high"}},
      {"a$$b", true, {"a", "", "b"}},
      {"a$", true, {"a"}},
      {"a$$$", true, {"a"}},
      {"", true, {}},
      {"$", false, {}},
      {"x $v$ y", true, {"x ", "v", " y"}},
  };
  for (const auto& c : cases) {
    // The entry already present shows that pieces are appended and the vector is not cleared.
    std::vector<wxString> pieces{"kept"};
    EXPECT_EQ(SplitAtDollar(c.text, pieces), c.literalFirst) << c.text;
    std::vector<std::string> got;
    for (size_t i = 1; i < pieces.size(); ++i) got.push_back(pieces[i].ToStdString());
    EXPECT_EQ(got, c.pieces) << c.text;
    EXPECT_EQ(pieces[0], "kept");
  }
}

}  // namespace sarnassembler_test

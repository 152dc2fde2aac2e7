// The logger instruction encoder: exact records and messages, and every operand kind at the limits of its
// width, checked against the python model of the logger.
#include "logger/sarnencoder.h"

#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <sstream>
#include <string>
#include <vector>

namespace sarnencoder_test {

// Splits at each newline; an empty line in the middle stays as an empty entry, while the newline
// that ends the text adds none. So a text of n ended lines gives exactly n entries, which the size
// checks below rely on.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Counts hex digits, not bytes: two of them make one byte of padding.
std::string Zeros(size_t n) { return std::string(n, '0'); }

TEST(SarnEncoderRecords, InstructionsEncodeExactly) {
  struct Case {
    const char* instruction;
    int32_t line;
    std::string hex;
  };
  const Case cases[] = {
      {"MOVD,3,2.5", 12,
       "0081"
       "03"
       "0000001901" +
           Zeros(12) + "000c"},
      {"END", 1, "00ff" + Zeros(24) + "0001"},
      {"STOP", 2, "00fe" + Zeros(24) + "0002"},
      {"JMP,17", 3,
       "0032"
       "0011" +
           Zeros(20) + "0003"},
      {"GET,4,129,393", 1,
       "0084"
       "04"
       "81"
       "0189" +
           Zeros(16) + "0001"},
      {"MOVD,0,-1", 1,
       "0081"
       "00"
       "ffffffff"
       "00" +
           Zeros(12) + "0001"},
      {"MOVD,0,1.250", 1,
       "0081"
       "00"
       "0000007d"
       "02" +
           Zeros(12) + "0001"},
      {"MOV,,1,2", 70000,
       "0080"
       "01"
       "02" +
           Zeros(20) + "1170"},
  };
  for (const auto& c : cases) {
    wxString out;
    wxString message;
    ASSERT_TRUE(EncodeSarnInstruction(c.instruction, c.line, out, &message)) << c.instruction << message;
    EXPECT_EQ(out.ToStdString(), c.hex) << c.instruction;
  }
  // The model table below uses 42 different mnemonics, so a new instruction fails here until the
  // count is raised, and it needs a row in that table too.
  EXPECT_EQ(SarnInstructionCount(), 42u);
}

TEST(SarnEncoderRecords, BadInstructionsFailWithTheirMessage) {
  // The param number in a message counts the operands from 0, so the bad second operand of MOVD is
  // param 1. Names match by case, and a text of nothing but commas counts as empty.
  const std::pair<const char*, const char*> cases[] = {
      {"ADD,1", "Error constructing bytecode: Paramcount does not match (ADD,1)"},
      {"MOV,a,2", "Error constructing bytecode in command MOV,a,2, param: 0"},
      {"FOO,1", "Error: Command not found in list: FOO"},
      {"", "Error: command empty"},
      {",,", "Error: command empty"},
      {"move,1,2", "Error: Command not found in list: move"},
      {"JMP,x", "Error constructing bytecode in command JMP,x, param: 0"},
      // beyond the fixed-point range the number has no value: no marker digits reach the logger
      {"MOVD,1,3000000000", "Error constructing bytecode in command MOVD,1,3000000000, param: 1"},
      {"MOVD,1,-", "Error constructing bytecode in command MOVD,1,-, param: 1"},
  };
  for (const auto& [instruction, expected] : cases) {
    // A marker value shows that a failing call leaves the output as it was and fills in only the
    // message.
    wxString out = "untouched";
    wxString message;
    EXPECT_FALSE(EncodeSarnInstruction(instruction, 1, out, &message)) << instruction;
    EXPECT_EQ(message, expected);
    EXPECT_EQ(out, "untouched");
  }
}

// The instruction texts at the edges of each operand width, with what the logger reads back.
struct ModelCase {
  // The instruction, then '#' and the line number it is encoded with.
  const char* instruction;
  // The operands as they come back after wrapping to their width, then the line number: 256 in a
  // one-byte operand reads 0, -1 reads 255, and 0.0005 is rounded to the three decimals that fit,
  // 0.001.
  const char* decoded;
};
// clang-format off
const ModelCase modelCases[] = {
    {"MOV,255,256#1", "MOV,255,0 1"},
    {"MOVR,-1,-256#65535", "MOVR,255,0 65535"},
    {"MOVD,89,0#65536", "MOVD,89,0 0"},
    {"MOVD,1,-2.5#2", "MOVD,1,-2.5 2"},
    {"MOVRD,2,12.345#3", "MOVRD,2,12.345 3"},
    {"MOVD,3,-0.001#4", "MOVD,3,-0.001 4"},
    {"MOVD,4,2147483647#5", "MOVD,4,2147483647 5"},
    {"MOVD,5,-2147483.647#6", "MOVD,5,-2147483.647 6"},
    {"MOVD,6,7.10#7", "MOVD,6,7.1 7"},
    {"MOVD,7,0.0005#8", "MOVD,7,0.001 8"},
    {"GET,4,255,65535#9", "GET,4,255,65535 9"},
    {"GET,4,256,65536#10", "GET,4,0,0 10"},
    {"SET,129,34828,118#11", "SET,129,34828,118 11"},
    {"SETINC,-1,-1#12", "SETINC,255,65535 12"},
    {"SETDEC,0,0#13", "SETDEC,0,0 13"},
    {"GETR,1,90,384#14", "GETR,1,90,384 14"},
    {"SETR,2,406,3#15", "SETR,2,406,3 15"},
    {"SETINCR,1,256#16", "SETINCR,1,256 16"},
    {"SETDECR,1,34816#17", "SETDECR,1,34816 17"},
    {"JT,0,65535#18", "JT,0,65535 18"},
    {"JF,1,65536#19", "JF,1,0 19"},
    {"JMP,-1#20", "JMP,65535 20"},
    {"JTR,1,2#21", "JTR,1,2 21"},
    {"JFR,1,2#22", "JFR,1,2 22"},
    {"JMPR,3#23", "JMPR,3 23"},
    {"PRINT,498#24", "PRINT,498 24"},
    {"LOG,0#25", "LOG,0 25"},
    {"COMMENT,1#26", "COMMENT,1 26"},
    {"DELAY,0#27", "DELAY,0 27"},
    {"AT,1#28", "AT,1 28"},
    {"ADD,0,1#29", "ADD,0,1 29"},   {"SUB,0,1#30", "SUB,0,1 30"}, {"MUL,0,1#31", "MUL,0,1 31"},
    {"DIV,0,1#32", "DIV,0,1 32"},   {"MOD,0,1#33", "MOD,0,1 33"}, {"INC,0#34", "INC,0 34"},
    {"DEC,0#35", "DEC,0 35"},       {"INV,0#36", "INV,0 36"},     {"LT,0,1#37", "LT,0,1 37"},
    {"GT,0,1#38", "GT,0,1 38"},     {"E,0,1#39", "E,0,1 39"},     {"NE,0,1#40", "NE,0,1 40"},
    {"LE,0,1#41", "LE,0,1 41"},     {"GE,0,1#42", "GE,0,1 42"},   {"AND,0,1#43", "AND,0,1 43"},
    {"OR,0,1#44", "OR,0,1 44"},     {"NOT,0#45", "NOT,0 45"},     {"STOP#46", "STOP 46"},
    {"END#-1", "END 65535"},
};
// clang-format on

TEST(SarnEncoderModel, RecordsMatchTheModelBothWays) {
  std::string instructions;
  std::string records;
  for (const auto& c : modelCases) {
    wxString text(c.instruction);
    wxString out;
    wxString message;
    ASSERT_TRUE(
        EncodeSarnInstruction(text.BeforeLast('#'), std::stoi(text.AfterLast('#').ToStdString()), out, &message))
        << c.instruction << " " << message;
    // The model gets the text with its '#' and line number, so it encodes from the same input as
    // the encoder under test.
    instructions += std::string(c.instruction) + "\n";
    records += out.ToStdString() + "\n";
  }
  // The model encodes the texts by itself and, in a second run, decodes our records. The first
  // comparison finds any difference in the bytes; the second holds their meaning against the
  // values written in the table.
  auto encoded = qvtest::RunPython("tests/sim/sarn_model.py", {"encode"}, instructions);
  auto decoded = qvtest::RunPython("tests/sim/sarn_model.py", {"decode"}, records);
  ASSERT_EQ(encoded.status, 0);
  ASSERT_EQ(decoded.status, 0);
  std::vector<std::string> expectedRecords = Lines(encoded.out);
  std::vector<std::string> readBack = Lines(decoded.out);
  std::vector<std::string> ours = Lines(records);
  // The sizes are asserted before the loop, which indexes all the lists by the row number; a model
  // that skipped a line would otherwise shift or overrun them.
  ASSERT_EQ(expectedRecords.size(), std::size(modelCases));
  ASSERT_EQ(readBack.size(), std::size(modelCases));
  for (size_t i = 0; i < std::size(modelCases); ++i) {
    EXPECT_EQ(ours[i], expectedRecords[i]) << modelCases[i].instruction;
    EXPECT_EQ(readBack[i], modelCases[i].decoded) << modelCases[i].instruction;
  }
}

// GTK sets a comma-decimal LC_NUMERIC in German; the records must not follow it.
TEST(SarnEncoderModel, NumbersIgnoreTheLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the pointer
  // refers to.
  std::string saved = previous ? previous : "C";
  // A null result leaves the locale unchanged, so the skip has nothing to restore.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale";
  wxString out;
  bool ok = EncodeSarnInstruction("MOVD,3,2.5", 12, out);
  // Restored before the assertion, which returns from the test when it fails; the locale belongs
  // to the whole process and would leak into later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(ok);
  // The same record as the first case of InstructionsEncodeExactly, here written with a comma as
  // the decimal sign in force.
  EXPECT_EQ(out, "0081030000001901" + Zeros(12) + "000c");
}

}  // namespace sarnencoder_test

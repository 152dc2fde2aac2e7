// The logger parser object as its callers see it: the result of a parse, the first error kept among all those
// printed, the warnings, the texts of 8-bit messages, and the program-wide tables filled once.
#include "logger/sarnbatchparser.h"
#include "logger/sarnencoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sarnobject_test {

struct Outcome {
  int result = -1;
  std::string out, err;
};

Outcome ParseCapturing(cSarnBatchParser& parser) {
  Outcome run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run.result = parser.Parse();
  run.err = testing::internal::GetCapturedStderr();
  run.out = testing::internal::GetCapturedStdout();
  return run;
}

std::string Lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line;
  return text;
}

TEST(SarnBatchParserObject, ParseResultsAndReports) {
  struct Case {
    const char* what;
    std::string program;
    int result;
    std::string err;         // exactly
    bool listing;            // the state stack on the standard output
    std::string firstError;
    int32_t firstErrorLine;
  };
  const std::string stop = "stop\n";
  const Case cases[] = {
      {"the empty source", "", 0, "", false, "", -1},
      {"a complete program and a stray token", stop + stop + ")\n", 1, "Syntax error in  --- line 3\n", true,
       "Syntax error", 3},
      {"two action errors", Lines(11, stop) + "break\n" + Lines(7, stop) + "break\n", 0,
       "break not implemented yet in  --- line 12\nbreak not implemented yet in  --- line 20\n", false,
       "break not implemented yet", 12},
      {"an action error, then a syntax error", Lines(11, stop) + "break\n" + Lines(7, stop) + "wend\n", 1,
       "break not implemented yet in  --- line 12\nSyntax error in  --- line 20\n", true,
       "break not implemented yet", 12},
  };
  for (const auto& c : cases) {
    cSarnBatchParser parser(c.program);
    Outcome run = ParseCapturing(parser);
    EXPECT_EQ(run.result, c.result) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(run.out.rfind("Parser State stack containing ", 0) == 0, c.listing) << c.what << ": " << run.out;
    EXPECT_EQ(parser.GetFirstErrorText().utf8_string(), c.firstError) << c.what;
    EXPECT_EQ(parser.GetFirstErrorLine(), c.firstErrorLine) << c.what;
    EXPECT_EQ(parser.GetSyntaxErrorCount(), c.listing ? 1u : 0u) << c.what;
  }
}

TEST(SarnBatchParserObject, WarningsGoToTheOutputAndTheList) {
  cSarnBatchParser parser("stop\ninput OK \"go\"\nstop\n");
  Outcome run = ParseCapturing(parser);
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "Warning: Input OK not supported in SarnDA-Batch in  --- line 2\n");
  EXPECT_EQ(parser.GetFirstErrorLine(), -1);
  ASSERT_EQ(parser.GetWarnings().size(), 1u);
  EXPECT_EQ(parser.GetWarnings()[0].lineNr, 2);
  EXPECT_EQ(parser.GetWarnings()[0].text, "Input OK not supported in SarnDA-Batch");
}

// 8-bit messages read Windows-1252 both ways, whatever the C locale drops.
TEST(SarnBatchParserObject, EightBitMessagesKeepTheirCharacters) {
  cSarnBatchParser parser("");
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  parser.Error("Variable \xe4\x80 not valid");
  parser.Error(static_cast<const char*>(nullptr));
  parser.Warning("Text \xfc cut");
  std::string err = testing::internal::GetCapturedStderr();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(parser.GetFirstErrorText(), wxString::FromUTF8("Variable \u00e4\u20ac not valid"));
  EXPECT_EQ(err, "Variable \xe4\x80 not valid in  --- line 1\n in  --- line 1\n");
  ASSERT_EQ(parser.GetWarnings().size(), 1u);
  EXPECT_EQ(parser.GetWarnings()[0].text, wxString::FromUTF8("Text \u00fc cut"));
  EXPECT_EQ(out, "Warning: Text \xfc cut in  --- line 1\n");
}

// A second object finds the program-wide tables filled and leaves them as they are.
TEST(SarnBatchParserObject, TheProgramWideTablesAreFilledOnce) {
  cSarnBatchParser first("stop\n");
  ASSERT_FALSE(IsSarnInstructionTableEmpty());
  ASSERT_FALSE(IsSarnPredefinedTableEmpty());
  const SarnInstruction* mov = FindSarnInstruction("MOV");
  ASSERT_NE(mov, nullptr);
  cSarnBatchParser second("stop\n");
  // a refill would have freed the entry (the sanitizer reports the read) or moved it
  EXPECT_EQ(mov->opcode, 0x80);
  EXPECT_EQ(FindSarnInstruction("MOV"), mov);
  // the names hold what their source rows say, and nothing that differs from a row only in case
  size_t count = 0;
  const SarnPredefinedRow* rows = SarnPredefinedRows(count);
  for (size_t i = 0; i < count; ++i) {
    SarnPredefined found = LookupSarnPredefined(rows[i].name);
    EXPECT_EQ(found.kind, rows[i].kind) << rows[i].name;
    EXPECT_EQ(found.code, rows[i].code) << rows[i].name;
    EXPECT_EQ(LookupSarnPredefined(wxString(rows[i].name).Lower() + "_").kind, 0) << rows[i].name;
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(second.Compile(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace sarnobject_test

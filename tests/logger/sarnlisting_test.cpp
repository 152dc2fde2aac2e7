// The listing of an exported program and the upload commands: their layout, the texts' bytes, and the logger
// model rebuilding the listing from the commands.
#include "logger/sarnbatchparser.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace sarnlisting_test {

// Converted to UTF-8 so that whole lists can be compared with std::string literals.
std::vector<std::string> Texts(const std::vector<wxString>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(l.utf8_string());
  return out;
}

struct Output {
  std::vector<std::string> listing, upload;
};

// Compiles the source and collects both outputs. With an expected result other than 0 it also
// checks that both builders return false. The checks are EXPECTs because an ASSERT can leave only
// a function that returns void.
Output Compiled(const std::string& source, int expected = 0) {
  cSarnBatchParser parser(wxString::FromUTF8(source));
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  EXPECT_EQ(parser.Compile(), expected) << source;
  testing::internal::GetCapturedStdout();
  testing::internal::GetCapturedStderr();
  // One marker entry in each list, to see that the builders append instead of replacing.
  std::vector<wxString> listing{"kept"}, upload{"kept"};
  EXPECT_EQ(parser.WriteListing(listing), expected == 0);
  EXPECT_EQ(parser.BuildUploadCommands(upload), expected == 0);
  // both append to what the array holds
  EXPECT_EQ(listing.front(), "kept");
  EXPECT_EQ(upload.front(), "kept");
  // The markers go, so that index 0 is the first line the builder wrote.
  listing.erase(listing.begin());
  upload.erase(upload.begin());
  return {Texts(listing), Texts(upload)};
}

// A STOP record without its last four digits, which hold the line number.
const std::string stopHex = "00fe" + std::string(24, '0');

TEST(SarnListing, ExamplesAndEdges) {
  // three instructions: a pair at 0, the odd one at 2; "Hi" at text index 1, an empty text at 0
  Output three = Compiled("print \"\"\nprint \"Hi\"\n");
  // Seven lines: the text heading, the records of two prints and the closing END, the data heading
  // and the two texts.
  ASSERT_EQ(three.listing.size(), 7u);
  EXPECT_EQ(three.listing[0], ":-----TEXT-----");
  EXPECT_EQ(three.listing[4], ":-----DATA-----");
  EXPECT_EQ(three.listing[5], "");
  EXPECT_EQ(three.listing[6], "4869");
  // An IW command holds the number of its records and the index of the first, four hex digits
  // each, then the records; at most two go in one. An IC command holds the text's index in six
  // digits and then its bytes, so the empty text ends after its index.
  EXPECT_EQ(three.upload, (std::vector<std::string>{"IW00020000" + three.listing[1] + three.listing[2],
                                                    "IW00010002" + three.listing[3], "IC000000", "IC0000014869",
                                                    "SW0401"}));
  // two instructions: one command
  Output two = Compiled("stop\n");
  // The END that the compile adds carries the line after the last statement, here 2.
  EXPECT_EQ(two.upload, (std::vector<std::string>{"IW00020000" + stopHex + "0001" + "00ff" + std::string(24, '0') +
                                                      "0002",
                                                  "SW0401"}));
  // a failed compile appends nothing
  Output failed = Compiled("gosub x\n", 1);
  EXPECT_TRUE(failed.listing.empty());
  EXPECT_TRUE(failed.upload.empty());
}

TEST(SarnListing, TheEmptyProgramThroughTheAssembler) {
  cSarnBatchParser parser("");
  // Assembling directly adds no END, so unlike a compiled program this one has no records at all.
  ASSERT_EQ(parser.Assemble(""), 0);
  std::vector<wxString> listing, upload;
  EXPECT_TRUE(parser.WriteListing(listing));
  EXPECT_TRUE(parser.BuildUploadCommands(upload));
  EXPECT_EQ(Texts(listing), (std::vector<std::string>{":-----TEXT-----", ":-----DATA-----"}));
  EXPECT_EQ(Texts(upload), std::vector<std::string>{"SW0401"});
}

// Each character goes out as its Windows-1252 byte, the code page the source was read in.
TEST(SarnListing, TextsGoOutInTheSourcesCodePage) {
  // The euro sign, the quote and the S with caron have Windows-1252 bytes that differ from the low
  // byte of their code point, so cutting the code point short would fail here.
  const std::pair<const char*, const char*> cases[] = {
      {"\u20ac", "80"}, {"\u00e9", "e9"}, {"\u00a0\u00ff", "a0ff"}, {"\u2019\u0160", "928a"}, {"A~", "417e"},
  };
  for (const auto& [text, hex] : cases) {
    Output out = Compiled(std::string("print \"") + text + "\"\n");
    ASSERT_EQ(out.listing.size(), 5u) << text;
    EXPECT_EQ(out.listing[4], hex) << text;
    // The first command holds both records, PRINT and END, so the text is in the second.
    EXPECT_EQ(out.upload[1], std::string("IC000000") + hex) << text;
  }
  // at most 100 characters a text
  Output out = Compiled("print \"" + std::string(130, 'x') + "\"\n");
  std::string cut;
  // 'x' is 78, so the text of 130 characters goes out as 200 hex digits, and the compile still
  // succeeds.
  for (int i = 0; i < 100; ++i) cut += "78";
  EXPECT_EQ(out.listing[4], cut);
}

// The most the engine takes: 2549 instructions and 499 texts.
std::string LargestProgram() {
  // Each print makes one instruction and each delay two; with the stop and the added END that is
  // 499 + 2048 + 1 + 1 = 2549.
  std::string source;
  for (int i = 0; i < 499; ++i) source += "print \"text " + std::to_string(i) + " \u20ac\"\n";
  for (int i = 0; i < 1024; ++i) source += "delay " + std::to_string(i) + "\n";
  return source + "stop\n";
}

TEST(SarnListing, TheLargestProgramAndTheModelsRebuild) {
  cSarnBatchParser parser(wxString::FromUTF8(LargestProgram()));
  testing::internal::CaptureStdout();
  ASSERT_EQ(parser.Compile(), 0);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(parser.GetRecords().size(), 2549u);
  ASSERT_EQ(parser.GetStrings().size(), 499u);
  std::vector<wxString> listing, upload;
  ASSERT_TRUE(parser.WriteListing(listing));
  ASSERT_TRUE(parser.BuildUploadCommands(upload));
  // 2549 records make 1274 pairs and a single one, then come the 499 texts and the closing
  // command.
  ASSERT_EQ(upload.size(), 1275u + 499u + 1u);
  // The odd record starts at index 2 * 1274 = 2548, which is 09f4.
  EXPECT_TRUE(upload[1274].StartsWith("IW000109f4")) << upload[1274];
  // Ten characters of head and one record of 32 digits; a full pair has 10 + 64 = 74.
  EXPECT_EQ(upload[1274].length(), 10u + 32u);
  EXPECT_EQ(upload[1273].length(), 74u);
  EXPECT_TRUE(upload[1275].StartsWith("IC0000"));
  EXPECT_TRUE(upload[1275 + 498].StartsWith("IC0001f2"));
  EXPECT_EQ(upload.back(), "SW0401");
  std::string commands;
  for (const auto& line : upload) commands += line.utf8_string() + "\n";
  // The model sees only the commands, so an equal listing means that they carry every record and
  // text in its place.
  auto rebuilt = qvtest::RunPython("tests/sim/sarn_model.py", {"listing"}, commands);
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.out;
  std::string expected;
  for (const auto& line : listing) expected += line.utf8_string() + "\n";
  EXPECT_EQ(rebuilt.out, expected);
}

}  // namespace sarnlisting_test

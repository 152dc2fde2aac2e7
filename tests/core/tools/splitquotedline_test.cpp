// SplitQuotedLine against Python's csv.reader with ";" and '"' on well-formed lines.
#include <gtest/gtest.h>
#include <wx/tokenzr.h>
#include "core/tools/linetokens.h"
#include "support/testsupport.h"

namespace splitquotedline_test {

// Skips one leading marker, then reads two hex digits per byte: a marker and 613b give "a;". The
// marker keeps an empty field from being an empty token, which wxTOKEN_STRTOK would drop. Bytes
// are joined before decoding because a UTF-8 character may span several pairs.
wxString FromHex(const wxString& token) {
  std::string bytes;
  for (size_t i = 1; i + 1 < token.length(); i += 2)
    bytes += char(std::stoi(token.Mid(i, 2).ToStdString(), nullptr, 16));
  return wxString::FromUTF8(bytes);
}

TEST(SplitQuotedLine, MatchesCsvReader) {
  qvtest::ProcessResult ref = qvtest::RunPython("tests/core/tools/splitquotedline_reference.py", {"500"});
  ASSERT_EQ(ref.status, 0);
  wxArrayString lines = wxStringTokenize(wxString::FromUTF8(ref.out), "\n", wxTOKEN_STRTOK);
  // Without this floor, a script that printed next to nothing would pass with hardly a line
  // compared.
  ASSERT_GT(lines.size(), 400u);
  for (const wxString& record : lines) {
    // The first token is the line, the others its expected fields.
    wxArrayString tokens = wxStringTokenize(record, " ", wxTOKEN_STRTOK);
    ASSERT_GE(tokens.size(), 2u) << record;
    wxString line = FromHex(tokens[0]);
    wxArrayString fields;
    SplitQuotedLine(line, fields);
    ASSERT_EQ(fields.size(), tokens.size() - 1) << line;
    for (size_t i = 0; i < fields.size(); ++i) EXPECT_EQ(fields[i], FromHex(tokens[i + 1])) << line;
  }
}

TEST(SplitQuotedLine, AppendsToFieldsAlreadyThere) {
  wxArrayString fields;
  fields.Add("kept");
  // Clearing the array first would leave two fields, not three.
  SplitQuotedLine("a;b", fields);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0], "kept");
  EXPECT_EQ(fields[1], "a");
  EXPECT_EQ(fields[2], "b");
}

}  // namespace splitquotedline_test

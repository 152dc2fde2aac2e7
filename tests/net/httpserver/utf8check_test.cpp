// The UTF-8 check that the WebSocket reader runs over a text's fragments: whole texts, and the same texts
// cut at every byte, must be judged alike.
#include <gtest/gtest.h>

#include "net/httpserver/utf8check.h"

namespace utf8check_test {

TEST(Utf8Check, JudgesTextsWholeAndInPieces) {
  struct Row {
    const char* name;
    std::string text;
    bool valid;
  } rows[] = {
      {"ASCII", "plain text", true},
      {"nothing", "", true},
      {"two, three and four bytes", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", true},
      {"the last code point", "\xf4\x8f\xbf\xbf", true},
      {"past U+10FFFF", "\xf4\x90\x80\x80", false},
      {"an overlong slash", "\xc0\xaf", false},
      {"an overlong three-byte form", "\xe0\x80\xaf", false},
      {"an overlong four-byte form", "\xf0\x80\x80\xaf", false},
      {"a surrogate", "\xed\xa0\x80", false},
      {"the last before the surrogates", "\xed\x9f\xbf", true},
      {"a lone continuation byte", "a\x80", false},
      {"a lead byte that never starts UTF-8", "\xff", false},
      {"a character cut at the end", "\xe2\x82", false},
      {"a lead byte where a continuation must come", "\xe2\x41\x82", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(IsWholeUtf8(row.text), row.valid) << row.name;
    for (std::size_t cut = 0; cut <= row.text.size(); ++cut) {
      cUtf8Check check;
      check.Add(row.text.substr(0, cut));
      check.Add(row.text.substr(cut));
      EXPECT_EQ(check.Complete(), row.valid) << row.name << " cut at " << cut;
    }
  }
  // Once failed it stays failed, whatever comes after.
  cUtf8Check check;
  EXPECT_FALSE(check.Add("\xff"));
  EXPECT_FALSE(check.Add("a"));
  check.Reset();
  EXPECT_TRUE(check.Add("a"));
}

}  // namespace utf8check_test

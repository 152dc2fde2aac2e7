// Text to strict UTF-8: every code point in its shortest form, and U+FFFD where UTF-8 has no form.
#include <gtest/gtest.h>
#include "core/tools/utf8text.h"

namespace utf8text_test {

TEST(ToStrictUtf8, EncodesEveryRangeOfCodePoints) {
  struct Row {
    const char* name;
    std::vector<uint32_t> codePoints;
    std::string bytes;
  };
  const Row rows[] = {
      // clang-format off
      {"empty text",                  {},                 ""},
      {"ASCII, NUL included",         {'a', 0, 0x7F},     std::string("a\0\x7f", 3)},
      {"two bytes",                   {0x80, 0x7FF},      "\xc2\x80\xdf\xbf"},
      {"three bytes",                 {0x800, 0x20AC},    "\xe0\xa0\x80\xe2\x82\xac"},
      {"last of the basic plane",     {0xFFFF},           "\xef\xbf\xbf"},
      {"four bytes",                  {0x10000, 0x10FFFF}, "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf"},
      {"lone high surrogate",         {0xD800},           "\xef\xbf\xbd"},
      {"lone low surrogate",          {'a', 0xDFFF, 'b'}, "a\xef\xbf\xbd" "b"},
      {"beyond the last code point",  {0x110000},         "\xef\xbf\xbd"},
      // clang-format on
  };
  for (const Row& row : rows) {
    wxString text;
    for (uint32_t cp : row.codePoints) text << wxUniChar(cp);
    EXPECT_EQ(ToStrictUtf8(text), row.bytes) << row.name;
  }
}

}  // namespace utf8text_test

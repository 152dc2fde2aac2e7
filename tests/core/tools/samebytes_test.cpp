// Byte-run equality: every length around the word size, with a single differing byte at each place, so that
// a byte no word covers or a word compared twice instead of once each shows.
#include <gtest/gtest.h>
#include <string>
#include "core/tools/samebytes.h"

namespace samebytes_test {

TEST(SameBytes, EveryByteOfEveryLengthCounts) {
  for (size_t n = 0; n <= 41; ++n) {
    std::string a(n, '\0'), b;
    for (size_t i = 0; i < n; ++i) a[i] = char('a' + i % 26);
    b = a;
    EXPECT_TRUE(SameBytes(a.data(), b.data(), n)) << n;
    for (size_t i = 0; i < n; ++i) {
      std::string c = a;
      c[i] = char(c[i] ^ 0x80);
      EXPECT_FALSE(SameBytes(a.data(), c.data(), n)) << n << " " << i;
    }
  }
}

}  // namespace samebytes_test

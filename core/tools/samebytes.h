// Equality of short byte runs (a date field, a subroutine's name) eight bytes at a time, the last eight
// overlapping the ones before: the runs compared on every line or every call are too short for the library's
// call to pay.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

inline bool SameBytes(const void* a, const void* b, size_t n) {
  constexpr size_t word = sizeof(uint64_t);
  if (n < word) return std::memcmp(a, b, n) == 0;
  auto at = [](const void* p, size_t offset) {
    uint64_t w;
    std::memcpy(&w, static_cast<const char*>(p) + offset, word);
    return w;
  };
  for (size_t i = 0; i + word < n; i += word)
    if (at(a, i) != at(b, i)) return false;
  return at(a, n - word) == at(b, n - word);
}

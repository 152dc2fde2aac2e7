// The pseudo-random numbers of Math.Rnd: a 15-bit generator of its own, so that results stay within 0 to 32767
// whatever the C library's rand() gives on this system. Process-wide, never seeded by a program.
#pragma once
#include <cstdint>

class cValueRandom {
 public:
  static constexpr int32_t kMax = 32767;

  // The next number, 0 to kMax: bits 16 to 30 of the state after state * 214013 + 2531011.
  int32_t Next();
  // Starts the sequence over; the process starts with seed 1.
  void Seed(uint32_t seed) { state = seed; }

 private:
  uint32_t state = 1;
};

cValueRandom& ValueRandom();

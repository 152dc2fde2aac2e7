// The clock that batch programs see: the built-in variables read it; tests put a fixed instant in its place.
#pragma once
#include <cstdint>

// Local civil time, daylight saving included.
struct cLocalTime {
  int year = 1970;
  int month = 1;  // 1 (January) to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 (Sunday) to 6 (Saturday)
  int yearDay = 1;  // 1 on 1 January
};

class cBatchClock {
 public:
  virtual ~cBatchClock() = default;
  // Milliseconds since 1970.
  virtual int64_t NowMs() const;
  // The local calendar fields of an instant, in the zone that TZ names at the moment of the call.
  virtual cLocalTime Local(int64_t ms) const;
  // The local zone's offset from UTC in seconds without daylight saving, east positive.
  virtual int32_t StandardOffsetSeconds() const;
};

// The clock in use: the system clock unless a test has put another in place.
const cBatchClock& BatchClock();
// Puts a clock in place (not owned); null restores the system clock.
void SetBatchClock(const cBatchClock* clock);

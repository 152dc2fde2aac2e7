/*
 * Gives batch programs the time through one replaceable clock object. BatchClock hands out
 * whatever SetBatchClock last put in place, so a replacement must outlive its use.
 */
#include "batch/batchclock.h"

#include "core/tools/timestamps.h"

#include <ctime>

namespace {
const cBatchClock systemClock;
const cBatchClock* current = &systemClock;
}  // namespace

// The leading :: picks the free function; without it the method would call itself.
int64_t cBatchClock::NowMs() const { return ::NowMs(); }

cLocalTime cBatchClock::Local(int64_t ms) const {
  // localtime_r does not look at TZ again by itself.
  tzset();
  // Rounds down before 1970 too: -1 ms gives second -1, where plain division would give 0.
  int64_t seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
  time_t t = static_cast<time_t>(seconds);
  struct tm fields {};
  cLocalTime local;
  // On failure the result keeps its defaults, 1 January 1970 at 0:00.
  if (localtime_r(&t, &fields) == nullptr) return local;
  local.year = fields.tm_year + 1900;
  local.month = fields.tm_mon + 1;
  local.day = fields.tm_mday;
  local.hour = fields.tm_hour;
  local.minute = fields.tm_min;
  local.second = fields.tm_sec;
  local.weekday = fields.tm_wday;
  local.yearDay = fields.tm_yday + 1;
  return local;
}

int32_t cBatchClock::StandardOffsetSeconds() const {
  tzset();
  // The C library counts the offset west of Greenwich.
  return static_cast<int32_t>(-timezone);
}

const cBatchClock& BatchClock() { return *current; }

void SetBatchClock(const cBatchClock* clock) { current = clock != nullptr ? clock : &systemClock; }

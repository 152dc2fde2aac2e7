#include "data/localtime.h"

#include <ctime>

namespace {

// The zone's offset from UTC in seconds at the true instant t.
int64_t OffsetAt(int64_t t) {
  const time_t value = time_t(t);
  struct tm parts;
  if (!localtime_r(&value, &parts)) return 0;
  return parts.tm_gmtoff;
}

}  // namespace

int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  // Months outside 1-12 carry into the year first.
  int64_t m0 = month - 1;
  year += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  m0 -= 12 * (m0 >= 0 ? m0 / 12 : -((11 - m0) / 12));
  const int64_t m = m0 + 1;
  const int64_t y = m <= 2 ? year - 1 : year;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (day - 1);
}

// Years are bounded well inside what 64-bit milliseconds hold (about 292 million years either side of 1970),
// so that no date a file gives overflows on its way to a time.
constexpr int64_t kMaxYearMagnitude = 100'000'000;

bool IsValidDate(int64_t year, int64_t month, int64_t day) {
  static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < -kMaxYearMagnitude || year > kMaxYearMagnitude) return false;
  if (month < 1 || month > 12 || day < 1) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= lengths[month - 1] + (month == 2 && leap ? 1 : 0);
}

int64_t LocalSecondsToUtc(int64_t local) {
  // Zones change their offset at most once within a day on either side, so the offsets one day before and
  // one day after are the two candidates.
  const int64_t before = OffsetAt(local - 86400);
  const int64_t after = OffsetAt(local + 86400);
  const int64_t early = local - before;
  if (OffsetAt(early) == before) return early;
  const int64_t late = local - after;
  if (OffsetAt(late) == after) return late;
  return early;
}

namespace {

int64_t LocalSeconds(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
  return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

}  // namespace

int64_t LocalDateTimeToMs(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                          int64_t milliseconds) {
  return LocalSecondsToUtc(LocalSeconds(year, month, day, hour, minute, second)) * 1000 + milliseconds;
}

int64_t cLocalTimeCache::ToMs(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                              int64_t milliseconds) {
  return ToMsOnDay(DaysFromCivil(year, month, day), hour, minute, second, milliseconds);
}

int64_t cLocalTimeCache::ToMsOnOtherDay(int64_t local, int64_t milliseconds) {
  const int64_t localDay = local >= 0 ? local / 86400 : -((86399 - local) / 86400);
  if (localDay != cachedDay) {
    cachedDay = localDay;
    cachedStart = localDay * 86400;
    offset = OffsetAt(localDay * 86400 - 2 * 86400);
    steady = OffsetAt(localDay * 86400 + 3 * 86400) == offset;
  }
  // With one offset from the day before to the day after, LocalSecondsToUtc finds that offset for every
  // second of the day.
  return (steady ? local - offset : LocalSecondsToUtc(local)) * 1000 + milliseconds;
}

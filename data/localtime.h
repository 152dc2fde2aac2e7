// Local calendar times of data files and older files as milliseconds since 1970 UTC, in the zone of the
// process (TZ). A repeated hour gives its first instant and a skipped time is read with the offset before
// the change, the rule of fold 0; glibc's mktime picks either instance, so it is not used.
#pragma once
#include <cstdint>

// Days since 1970-01-01 of a proleptic Gregorian date; month and day may run over (day 32 is the next month).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day);
// A real calendar day: month 1-12, day 1 to the month's length.
bool IsValidDate(int64_t year, int64_t month, int64_t day);
// Local wall-clock seconds (as if the zone were UTC) to true seconds since 1970.
int64_t LocalSecondsToUtc(int64_t localSeconds);
// The local date and time to ms; hours, minutes and seconds may run over into the next day.
int64_t LocalDateTimeToMs(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
                          int64_t milliseconds);

// LocalDateTimeToMs for many times in a row, as a file's lines give them: the zone's offset is kept for the
// last local day while it is the same two days before and three days after it, so that a day without a change
// costs no zone look-up. The zone must not change while the cache lives.
class cLocalTimeCache {
 public:
  int64_t ToMs(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second,
               int64_t milliseconds);
  // ToMs of the day that DaysFromCivil gives, for callers that keep it over many times of one date. Inline for
  // the times of the last day when it has one offset, a file's usual line.
  int64_t ToMsOnDay(int64_t days, int64_t hour, int64_t minute, int64_t second, int64_t milliseconds) {
    const int64_t local = days * 86400 + hour * 3600 + minute * 60 + second;
    if (steady && local >= cachedStart && local - cachedStart < 86400) return (local - offset) * 1000 + milliseconds;
    return ToMsOnOtherDay(local, milliseconds);
  }
  // Whether the day of the last ToMs has one offset throughout: each of its wall-clock times then stands for
  // one instant, which the writer turns back into the same date and clock.
  bool LastDaySteady() const { return steady; }

 private:
  // ToMsOnDay of local seconds outside the last steady day: the zone is asked for the day's offset.
  int64_t ToMsOnOtherDay(int64_t local, int64_t milliseconds);

  int64_t cachedDay = INT64_MIN;
  int64_t cachedStart = 0;  // cachedDay's first second
  bool steady = false;
  int64_t offset = 0;
};

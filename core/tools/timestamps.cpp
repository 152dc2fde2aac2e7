/*
 * Reads the system clock and turns counts since 1970 into text. The local formats go through
 * ToLocalTime, which wants whole seconds, so millisecond stamps are first split into a second and
 * a remainder. An instant that cannot be converted to local time gives an empty text.
 */
#include "core/tools/timestamps.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>

namespace {

// Floor division keeps instants before 1970 in their own second instead of rounding them towards 1970.
int64_t WholeSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-(ms + 1)) / 1000) - 1; }
// From 0 to 999 before 1970 too: -1 ms lies in second -1, so the part is -1 + 1000 = 999.
int MillisecondPart(int64_t ms) { return int(ms - WholeSeconds(ms) * 1000); }

// Fails when the year does not fit the struct. The result goes into the caller's struct, so calls
// share no buffer.
bool ToLocalTime(int64_t seconds, std::tm& local) {
  time_t t = time_t(seconds);
  return localtime_r(&t, &local) != nullptr;
}

wxString TwoDigits(int n) { return wxString::Format("%02d", n); }

}  // namespace

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

wxString FormatTimestamp(int64_t ms, bool withMilliseconds) {
  if (ms == 0) return wxString();
  std::tm local{};
  if (!ToLocalTime(WholeSeconds(ms), local)) return wxString();
  // Into a buffer of its own: the window library's formatting takes a heap block per call, which costs
  // seconds over the rows of a large export.
  char text[64];
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                             local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  // Milliseconds are added only behind a first part that was written whole.
  if (withMilliseconds && length > 0 && size_t(length) < sizeof text)
    length += std::snprintf(text + length, sizeof text - size_t(length), ".%03d", MillisecondPart(ms));
  // snprintf returns the length the full text would have had, so it is held to the 63 characters
  // the buffer can carry.
  return wxString::FromAscii(text, size_t(std::min<int>(length, int(sizeof text) - 1)));
}

wxString FormatTimestampForFileName(int64_t ms) {
  wxString text = FormatTimestamp(ms, false);
  text.Replace(":", "_");
  text.Replace(" ", "-");
  return text;
}

wxString FormatUtc(int64_t ms, const char* format) {
  const time_t seconds = static_cast<time_t>(ms / 1000);
  tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  // The formatted text and its terminator have to fit these 32 bytes; a date such as "2026-12-14"
  // takes 11.
  strftime(text, sizeof text, format, &parts);
  return wxString(text);
}

// Months come from a fixed English table, so the text does not follow the locale. Unlike in
// FormatTimestamp, a time of 0 is formatted as an ordinary instant.
wxString FormatShortDateTime(uint64_t time, bool withSeconds, bool inMilliseconds) {
  static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  uint64_t seconds = inMilliseconds ? time / 1000 : time;
  std::tm local{};
  if (!ToLocalTime(int64_t(seconds), local)) return wxString();
  wxString text;
  text << kMonths[size_t(local.tm_mon)] << ' ' << local.tm_mday << ' ' << local.tm_hour << ':'
       << TwoDigits(local.tm_min);
  if (withSeconds) text << ':' << TwoDigits(local.tm_sec);
  return text;
}

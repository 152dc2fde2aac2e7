/*
 * Converts between a count of seconds and colon-separated text. Text without a colon goes to
 * ParseIntOrNone; otherwise ParseFixedPoint reads the pieces and the total grows in base 60.
 */
#include "core/tools/durations.h"

#include <cstdint>
#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/novalue.h"
#include "core/tools/texttools.h"

wxString FormatMinutesSeconds(int32_t seconds) {
  if (seconds == NO_VALUE) return "-";
  int64_t s = seconds;
  bool negative = s < 0;
  // The sign comes off first, since / and % would otherwise both give negative parts; 64 bits
  // leave room for the negation.
  if (negative) s = -s;
  wxString text;
  if (negative) text << '-';
  text << wxString::Format("%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}

int32_t ParseDuration(const wxString& text) {
  if (text.Find(':') == wxNOT_FOUND) return ParseIntOrNone(text, true);
  // The minus sign belongs to the whole duration, so that "-1:15" reads back what FormatMinutesSeconds wrote.
  size_t start = 0;
  while (start < text.length() && text[start] == ' ') ++start;
  wxString rest = text.Mid(start);
  bool negative = rest.StartsWith("-", &rest);
  int64_t total = 0;
  for (const wxString& piece : SplitText(rest, ":")) {
    int32_t field = ParseFixedPoint(piece, 0);
    if (field == NO_VALUE) return NO_VALUE;
    // "1:02:03" runs through 1, then 62, then 62 * 60 + 3 = 3723.
    total = total * 60 + field;
    if (total > INT32_MAX || total < -INT32_MAX) return NO_VALUE;
  }
  return int32_t(negative ? -total : total);
}

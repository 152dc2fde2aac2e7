// Time stamps: signed 64-bit milliseconds since 1970-01-01 00:00:00 UTC, shown in the local time zone.
#pragma once
#include <cstdint>
#include <wx/string.h>

// The system clock's UTC time in milliseconds.
int64_t NowMs();

// "2026-12-14 05:56:08", plus ".mmm" with withMilliseconds; "" for 0, which means "no time".
wxString FormatTimestamp(int64_t ms, bool withMilliseconds);

// FormatTimestamp without milliseconds, ":" as "_" and the blank as "-": "2026-12-14-05_56_08"; "" for 0.
wxString FormatTimestampForFileName(int64_t ms);

// The UTC calendar time of ms formatted by strftime ("%Y-%m-%d", "%H:%M:%S"): the instruments' own clocks.
wxString FormatUtc(int64_t ms, const char* format);

// "Dec 14 5:56" or, withSeconds, "Dec 14 5:56:08"; time counts milliseconds with inMilliseconds, else seconds.
wxString FormatShortDateTime(uint64_t time, bool withSeconds, bool inMilliseconds);

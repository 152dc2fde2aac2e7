// The time set into an instrument's clock, and the time stamps read back from clocks that keep local time.
#pragma once
#include <cstdint>
#include <wx/string.h>

class cDevice;

// Now, as 8 lower-case hex digits of seconds since 1970, least significant byte first; local wall-clock
// time for a device whose clock keeps it. "ffffffff" when the seconds do not fit.
wxString DeviceTimeHex(const cDevice& device);
// The same for the instant ms (milliseconds since 1970, UTC).
wxString DeviceTimeHexAt(int64_t ms, bool localClock);
// The local zone's offset from UTC at the instant ms, daylight saving included.
int64_t LocalOffsetMs(int64_t ms);
// A local wall-clock reading (ms) as a true time: the zone's offset, daylight saving included, taken off.
// Inside the repeated autumn hour the earlier instant, inside the skipped spring hour the offset from before
// the change, as the data-file reader reads a file's times.
int64_t LocalClockToUtc(int64_t ms);

#include "devices/devicetime.h"

#include <ctime>

#include "core/tools/hexformat.h"
#include "core/tools/timestamps.h"
#include "devices/device.h"

namespace {

// Whole seconds towards minus infinity, so that instants before 1970 fall in the right second.
int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

}  // namespace

wxString DeviceTimeHex(const cDevice& device) { return DeviceTimeHexAt(NowMs(), device.ClockUsesLocalTime()); }

wxString DeviceTimeHexAt(int64_t ms, bool localClock) {
  if (localClock) {
    time_t seconds = static_cast<time_t>(FloorSeconds(ms));
    std::tm local{};
    // tm_gmtoff already holds the daylight-saving hour.
    if (localtime_r(&seconds, &local)) ms += int64_t(local.tm_gmtoff) * 1000;
  }
  if (ms < 0) return "ffffffff";
  int64_t s = ms / 1000;
  if (s > 2147483646) return "ffffffff";
  wxString hex;
  for (int byte = 0; byte < 4; ++byte) hex += ByteToHex(int32_t(s >> (8 * byte)));
  return hex;
}

int64_t LocalClockToUtc(int64_t ms) {
  int64_t seconds = FloorSeconds(ms);
  int64_t rest = ms - seconds * 1000;
  time_t wall = static_cast<time_t>(seconds);
  std::tm fields{};
  if (!gmtime_r(&wall, &fields)) return ms;
  fields.tm_isdst = -1;
  time_t utc = mktime(&fields);
  if (utc == time_t(-1) && seconds != -1) return ms;
  return int64_t(utc) * 1000 + rest;
}

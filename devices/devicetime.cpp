#include "devices/devicetime.h"

#include <ctime>

#include "core/tools/hexformat.h"
#include "core/tools/timestamps.h"
#include "data/localtime.h"
#include "devices/device.h"

namespace {

// Whole seconds towards minus infinity, so that instants before 1970 fall in the right second.
int64_t FloorSeconds(int64_t ms) { return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000); }

}  // namespace

int64_t LocalOffsetMs(int64_t ms) {
  time_t seconds = static_cast<time_t>(FloorSeconds(ms));
  std::tm local{};
  return localtime_r(&seconds, &local) ? int64_t(local.tm_gmtoff) * 1000 : 0;
}

wxString DeviceTimeHex(const cDevice& device) { return DeviceTimeHexAt(NowMs(), device.ClockUsesLocalTime()); }

wxString DeviceTimeHexAt(int64_t ms, bool localClock) {
  // The offset already holds the daylight-saving hour: it is added once.
  if (localClock) ms += LocalOffsetMs(ms);
  if (ms < 0) return "ffffffff";
  int64_t s = ms / 1000;
  if (s > 2147483646) return "ffffffff";
  wxString hex;
  for (int byte = 0; byte < 4; ++byte) hex += ByteToHex(int32_t(s >> (8 * byte)));
  return hex;
}

int64_t LocalClockToUtc(int64_t ms) {
  // The data-file reader's rule, so that one wall-clock reading becomes one instant wherever it is read.
  const int64_t seconds = FloorSeconds(ms);
  return LocalSecondsToUtc(seconds) * 1000 + (ms - seconds * 1000);
}

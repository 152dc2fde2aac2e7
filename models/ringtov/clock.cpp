// The instrument clock: the "AR" poll on the slow tick and its reply, shown as the instrument reads it.
#include <ctime>

#include "core/tools/hexparse.h"
#include "core/tools/timestamps.h"
#include "core/varcommand.h"
#include "models/ringtov/ringtov.h"

namespace {

constexpr int kClockPollTicks = 49;  // the poll goes out when the counter passes it
constexpr size_t kClockBytes = 4;    // the second count's bytes from position 4
constexpr size_t kClockFirst = 4;

}  // namespace

void cRingTov::OnSlowTick() {
  OnTovTick();
  if (unsigned(clockPollCounter) <= unsigned(kClockPollTicks)) ++clockPollCounter;
  if (clockPollCounter > kClockPollTicks) {
    QueuePoll("AR", "", ringIdClock);
    clockPollCounter = -1;
  }
}

void cRingTov::DecodeClock(const wxString& answer) {
  uint32_t seconds = 0;
  for (size_t k = kClockBytes; k-- > 0;)
    seconds = (seconds << 8) | uint32_t(ParseHexUnsigned(answer.Mid(kClockFirst + 2 * k, 2)));
  deviceClock = seconds;
  deviceClockValid = true;
  const wxString date = FormatUtc(int64_t{seconds} * 1000, "%Y-%m-%d");
  const wxString time = FormatUtc(int64_t{seconds} * 1000, "%H:%M:%S");
  PostMemoryText("DeviceDate", date, deviceNumber);
  PostMemoryText("DeviceTime", time, deviceNumber);
  clockPollCounter = 0;
  if (current) {
    PostMemoryText("DeviceTime", time, -1);
    PostMemoryText("DeviceDate", date, -1);
  }
}

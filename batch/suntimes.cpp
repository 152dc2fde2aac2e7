/*
 * Works out sunrise or sunset as seconds of the local day from a position and the day of the year.
 * CalcSunTime takes the day from the batch clock and passes it with the zone's standard offset to
 * SunTimeSeconds, which calculates in hours of universal time and applies the offset last. A day
 * without the event yields the no-value marker.
 */
#include "batch/suntimes.h"

#include "batch/batchclock.h"

#include <cmath>

namespace {

constexpr double deg = 0.017453292519943295;
constexpr double fullTurn = 6.2831852;  // the algorithm's 2π, slightly short of it
constexpr double quarterTurn = 1.5707963267948966;

double IntoTurn(double x) {
  if (x >= fullTurn) x -= fullTurn;
  if (x < 0) x += fullTurn;
  return x;
}

}  // namespace

int32_t SunTimeSeconds(double longitude, double latitude, int dayOfYear, int32_t offsetSeconds, bool rising) {
  double lngHour = longitude / 15;
  double t = dayOfYear + ((rising ? 6 : 18) - lngHour) / 24;
  double M = 0.017201965 * t - 0.057403879;
  double L = IntoTurn(M + 0.033440508 * std::sin(M) + 0.0003490658504 * std::sin(2 * M) + 4.932893878);
  double RA = IntoTurn(std::atan(0.91764 * std::tan(L)));
  // The arctangent loses the quadrant, so RA is moved into that of L before degrees become hours:
  // L = 2.0 gives RA near 5.175, quadrants 1 and 3, hence 296.5 - 180 = 116.5 degrees or about
  // 7.77 hours.
  double RAh = ((std::floor(L / quarterTurn) - std::floor(RA / quarterTurn)) * 90 + RA / deg) / 15;
  double sinDec = 0.39782 * std::sin(L);
  double cosDec = std::cos(std::asin(sinDec));
  double cosH = (-0.01454389765157688 - sinDec * std::sin(latitude * deg)) / (cosDec * std::cos(latitude * deg));
  // Outside -1..1 the sun stays below (above 1) or above (below -1) the horizon all day; NaN at a pole.
  if (!(cosH >= -1 && cosH <= 1)) return cNumber::noValue;
  double H = std::acos(cosH) / deg;
  if (rising) H = 360 - H;
  H /= 15;
  double T = H + RAh - 0.06571 * t - 6.622;
  double UT = T - lngHour;
  if (UT < 0) UT += 24;
  if (UT >= 24) UT -= 24;
  // The offset can carry the time over midnight: 84600 with an offset of 3600 gives 88200, brought
  // back to 1800 below.
  double s = std::trunc(UT * 3600 + offsetSeconds);
  if (!std::isfinite(s) || std::fabs(s) > 1e9) return cNumber::noValue;
  auto seconds = static_cast<int32_t>(s);
  if (seconds < 0) {
    seconds += 86400;
  } else if (seconds >= 86400) {
    seconds -= 86400;
  }
  return seconds;
}

cNumber CalcSunTime(cNumber longitude, cNumber latitude, bool rising) {
  if (!longitude.HasValue() || !latitude.HasValue()) return cNumber::None();
  const cBatchClock& clock = BatchClock();
  int dayOfYear = clock.Local(clock.NowMs()).yearDay;
  int32_t s =
      SunTimeSeconds(longitude.ToDouble(), latitude.ToDouble(), dayOfYear, clock.StandardOffsetSeconds(), rising);
  return cNumber(s, 0);
}

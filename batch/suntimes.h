// Sunrise and sunset of the almanac algorithm (radians, official zenith 90°50'), as seconds since local
// midnight in standard time.
#pragma once
#include "batch/number.h"

#include <cstdint>

// dayOfYear counts from 1 on 1 January; offsetSeconds is the zone's standard offset, east positive.
// NO_VALUE when the sun does not rise or set that day (polar day or night).
int32_t SunTimeSeconds(double longitude, double latitude, int dayOfYear, int32_t offsetSeconds, bool rising);

// Today's sunrise (rising) or sunset by the batch clock, with 0 decimals; no value on a polar day or night.
cNumber CalcSunTime(cNumber longitude, cNumber latitude, bool rising);

/*
 * Turns the leaf clip's flag byte into status values and warnings through the shared
 * ReportErrorFlags, with errorBits keeping the error state from one byte to the next.
 */
#include "sensors/leafclip.h"

#include <iterator>

namespace {

// clang-format off
const cSensor::cErrorBit kLeafclipErrorBits[] = {
  {0, "LCADC", " - Leafclip: ADC Error",          " - Leafclip: ADC Error fixed"},
  {1, "LCTE",  " - Leafclip: Thermocouple Error", " - Leafclip: Thermocouple Error fixed"},
};
// clang-format on

}  // namespace

cLeafclip::cLeafclip(const std::string& idText, cDevice* device) : cSensor(4, idText, device, "LCCALIB") {
  for (const char* name : {"LCC", "LCADC", "LCTE"}) statusNames.Add(name);
}

void cLeafclip::CheckErrorFlags(unsigned char flags) {
  // A byte of 0x81 passes 128 for "LCC" and has the ADC error bit set.
  ReportErrorFlags(flags, "LCC", flags & 0x80, kLeafclipErrorBits, errorBits,
                   static_cast<int>(std::size(kLeafclipErrorBits)));
}

void cLeafclip::ParseCalibrationReply(const std::string&) {}

// What a device class's record parser carries from one block or dataset of a download to the next.
#pragma once
#include <cstdint>

#include "core/tools/novalue.h"

struct cDownloadParserContext {
  int flag = 1;
  int count1 = 0;
  int count2 = 0;
  int32_t value1 = NO_VALUE;
  int32_t value2 = NO_VALUE;

  // Counters to 0 and values to none; the flag stays.
  void ResetCounts() {
    count1 = count2 = 0;
    value1 = value2 = NO_VALUE;
  }
  void Reset() { *this = cDownloadParserContext(); }
};

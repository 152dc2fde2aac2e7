/*
 * Integer arithmetic for progress displays, with 64-bit products so that a large value or width
 * does not overflow before the division.
 */
#include "ui/progressgeometry.h"

int ProgressPercent(int32_t value, int32_t total) {
  if (total == -1 || value == 0 || total == 0) return 0;
  return int(int64_t(value) * 100 / total);
}

int ProgressBarWidth(int percent, int width) { return int(int64_t(percent) * width / 100); }

std::vector<cProgressSegment> ProgressSegments(int count, int current, int width, bool blink) {
  std::vector<cProgressSegment> segments;
  if (count <= 0) return segments;
  segments.reserve(count);
  for (int i = 0; i < count; ++i) {
    // Both edges come from the whole width, so rounding does not add up: 3 items over 100 pixels
    // start at 0, 33 and 66, and the last separator lands on 99.
    const int x0 = int(int64_t(width) * i / count);
    const int x1 = int(int64_t(width) * (i + 1) / count);
    cProgressSegment segment;
    segment.x = x0;
    segment.width = x1 - 1 - x0;
    segment.separatorX = x1 - 1;
    if (i < current)
      segment.colour = kProgressDone;
    else if (i == current)
      segment.colour = blink ? kProgressCurrentOn : kProgressCurrentOff;
    else
      segment.colour = kProgressToCome;
    segments.push_back(segment);
  }
  return segments;
}

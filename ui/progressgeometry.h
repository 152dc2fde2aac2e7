// What the progress bar and the curve-program progress row draw, without a window.
#pragma once
#include <cstdint>
#include <vector>

#include "core/valuetypes.h"

// The whole percentage of a progress bar: 0 before a total is known (-1), for a value of 0 and for a total
// of 0; otherwise value × 100 / total, truncated toward zero.
int ProgressPercent(int32_t value, int32_t total);

// The blue part of a bar client width pixels wide: p × width / 100. The white part starts one pixel after it.
int ProgressBarWidth(int percent, int width);

// One item of the program progress row: filled from x up to and including x + width - 1, followed by a white
// separator line at separatorX.
struct cProgressSegment {
  int x = 0;
  int width = 0;
  int separatorX = 0;
  cRgb colour;
  friend bool operator==(const cProgressSegment&, const cProgressSegment&) = default;
};

inline constexpr cRgb kProgressDone{0, 0, 255};
inline constexpr cRgb kProgressCurrentOn{70, 140, 255};
inline constexpr cRgb kProgressCurrentOff{120, 140, 255};
inline constexpr cRgb kProgressToCome{150, 150, 150};

// The segments of count items over width pixels with the current item and its blink state; none for a count
// that is not above 0.
std::vector<cProgressSegment> ProgressSegments(int count, int current, int width, bool blink);

// Fixed-point numbers: a 32-bit integer holding the value times 10^decimals, decimals known from context.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <wx/string.h>
#include "core/tools/novalue.h"

// Reads "12.5", "12,5", "- 5" or "1 000" with the wanted decimals; extra decimals are cut off, not rounded.
// NO_VALUE for "-", the empty text, anything that is no number, and numbers outside the 32-bit range.
int32_t ParseFixedPoint(const wxString& text, int decimals);
// The same for bytes, without a text object: the data file's numbers are ASCII.
int32_t ParseFixedPointBytes(std::string_view bytes, int decimals);

// (1250, 2) gives "12.50", (-5, 3, true) "- 0.005", (-5, 3, false) "-0.005"; NO_VALUE gives "-".
wxString FormatFixedPoint(int32_t value, int decimals, bool blankAfterMinus);
// FormatFixedPoint as a byte string, NO_VALUE included.
std::string FormatFixedPointRaw(int32_t value, int decimals, bool blankAfterMinus);
// FormatFixedPointRaw appended to text, for writers that build a line in one string.
void AppendFixedPointRaw(std::string& text, int32_t value, int decimals, bool blankAfterMinus);
// FormatFixedPoint as a standard wide string for chart axis labels; INT32_MIN prints as a number here.
std::wstring FormatFixedPointWide(int32_t value, int decimals, bool blankAfterMinus);

// FormatFixedPoint(value, 0, false) with "0" put in front, also before a minus sign, up to width characters.
wxString FormatIntZeroPadded(int32_t value, int width);

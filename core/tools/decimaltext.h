// Decimal texts besides the fixed-point form: integers, 64-bit counters, doubles and rounding of texts.
#pragma once
#include <cstdint>
#include <wx/string.h>
#include "core/tools/novalue.h"

// "12.7" gives 12, or 127 with skipDots; every "-" toggles the sign; "" gives 0. NO_VALUE for "-", for any
// other character, and for numbers outside the 32-bit range.
int32_t ParseIntOrNone(const wxString& text, bool skipDots);

// Reads the leading number and stops at the first character it does not know; never NO_VALUE. "" gives 0,
// "0-5" gives -5, "5-3" gives 5; stops at +-2147483647.
int32_t ParseDecimal(const wxString& text);

// Every decimal digit of the text in order, all other characters skipped; "" gives 0. Wraps in 64 bits.
uint64_t ParseUInt64(const wxString& text);

// "1.25", "-2.5e-3", "1.5e+06", " 7 "; stops at the first character it does not know; "" gives 0.
double ParseDouble(const wxString& text);

// The exponent of a number whose "E" or "e" stands at marker: the text up to the last "E"/"e" further on,
// else to the end, without a "+" in front, so that "1.5e+06" and "1E+3" read as they were written.
wxString ExponentText(const wxString& text, size_t marker);

// The number of characters after the first "."; 0 when there is none.
int CountDecimals(const wxString& text);

// The decimal digits of value without padding; 0 gives "0".
wxString UInt64ToText(uint64_t value);

// The number in text rounded half away from zero to decimals, written with the blank after the minus
// ("-1.25", 1 gives "- 1.3"). With decimals 100 the text comes back unchanged.
wxString RoundDecimalText(const wxString& text, int decimals);

// Nine significant digits and an exponent: 1234.5 gives "1.23450000e3", 0.00123 "1.23000000e-3".
wxString FormatScientific(double value);

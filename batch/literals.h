// How the batch language reads the text of a numeric literal, independent of the process locale.
#pragma once
#include "batch/number.h"

#include <string>

// The leading number of the text as the C library's atof reads it in the "C" locale; 0 when there is none.
double ReadCDouble(const std::string& text);

// A decimal literal such as 007 or 12.3456, rounded to three decimals.
cNumber ReadNumberLiteral(const std::string& text);

// A time of day in seconds: two parts are hours and minutes (8:00 is 28800), three are hours, minutes and
// seconds (1:30:15 is 5415). Each part counts its whole number; no value when the total leaves 32 bits.
cNumber ReadTimeLiteral(const std::string& text);

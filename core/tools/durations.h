// Durations: whole seconds in a signed 32-bit integer, NO_VALUE for none, written as minutes and seconds.
#pragma once
#include <cstdint>
#include <wx/string.h>

// "1:15" for 75, "-1:15" for -75, "60:00" for 3600 (no hours); "-" for NO_VALUE.
wxString FormatMinutesSeconds(int32_t seconds);

// Reads "90", "2:30" or "1:02:03" as seconds; a leading "-" negates the whole duration. NO_VALUE when a
// field is not a number or the total leaves the 32-bit range.
int32_t ParseDuration(const wxString& text);

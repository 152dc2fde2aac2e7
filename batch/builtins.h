// The reserved names of the batch language: the clock, the calendar, the current device, a stopwatch and the
// sun times, computed at each read from the batch clock.
#pragma once
#include "batch/number.h"

#include <wx/string.h>

class cVariables;

enum class eBuiltIn {
  None,
  Now,
  CurrentChannel,
  Year,
  DayOfMonth,
  Month,
  Date,
  DayOfWeek,
  Timer,
  CalcSunrise,
  CalcSunset,
};

// The built-in that the full name names exactly (case-sensitive); None for every other name.
eBuiltIn FindBuiltIn(const wxString& fullName);

cNumber ReadBuiltIn(eBuiltIn which, cVariables& scope);
// CurrentChannel makes a device current and TIMER restarts at the value; the others drop it silently.
void WriteBuiltIn(eBuiltIn which, cNumber value, cVariables& scope);
// CurrentChannel moves to the next or previous device; TIMER gains or loses one second; the others do
// nothing.
void StepBuiltIn(eBuiltIn which, bool up, cVariables& scope);

// The string built-ins: "DATE" as 2024-01-31 and "TIME" as 14:05:09, local time.
bool IsBuiltInString(const wxString& name);
wxString ReadBuiltInString(const wxString& name);

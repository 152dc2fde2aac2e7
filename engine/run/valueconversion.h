// Batch values (evaluated command parameters) as numbers and texts, for the object commands and alias calls.
#pragma once
#include <optional>
#include <wx/string.h>

#include "batch/number.h"
#include "batch/values.h"

// A number gives itself, a numeric variable its current value; anything else no value.
cNumber ValueToNumber(const cValuePointer& value);
// A text (a string variable reads its current text); anything else "".
wxString ValueToText(const cValuePointer& value);
// Rounded half away from zero; nothing without a value, so that no port or index reads as INT_MIN.
std::optional<int> ValueToInt(const cValuePointer& value);
double ValueToDouble(const cValuePointer& value);
// Numbers with their own decimals ("-" without a value), texts as they are.
wxString ValueToDisplayText(const cValuePointer& value);
// The name of a string-variable value; "dummy" for any other.
wxString StringVariableName(const cValuePointer& value);

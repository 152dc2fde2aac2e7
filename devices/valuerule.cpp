/*
 * Turns a requested number into one the setting may hold and reports whether the stored value
 * changed.
 */
#include "devices/valuerule.h"

#include <algorithm>

int AdjustToDefinition(const cVariableDefinition& definition, int value) {
  if (value == NO_VALUE) return NO_VALUE;
  int step = definition.step > 0 ? definition.step : 1;
  int rounded = step * (value / step);
  // Rounding comes first: with CW's step 10 and range 10 to 2400, 19 becomes 10, and 7 becomes 0
  // and is then raised to 10.
  return rounded < definition.min ? definition.min : std::min(rounded, definition.max);
}

int ApplyValueRule(cVariableDefinition& definition, int value) {
  if (value == NO_VALUE) {
    if (!definition.hasValue && definition.value == NO_VALUE) return vrUnchanged;
    definition.value = NO_VALUE;
    definition.hasValue = false;
    return vrCleared;
  }
  int result = AdjustToDefinition(definition, value);
  if (definition.hasValue && definition.value == result) return value == result ? vrUnchanged : vrUnchangedAdjusted;
  definition.value = result;
  definition.hasValue = true;
  return value == result ? vrChanged : vrAdjusted;
}

// How a requested value becomes a setting's value: rounded towards zero to the step, clamped to the range.
#pragma once
#include "core/variabledefinition.h"

// Outcomes of ApplyValueRule.
enum : int {
  vrUnchanged = 0,
  vrChanged = 1,
  vrAdjusted = 2,           // changed, but rounded or clamped
  vrUnchangedAdjusted = 3,  // the request, once adjusted, is the value already stored
  vrCleared = 4,
};

// The request rounded and clamped by the definition's step and range; NO_VALUE stays NO_VALUE.
int AdjustToDefinition(const cVariableDefinition& definition, int value);
// Stores the adjusted request in the definition; NO_VALUE clears it.
int ApplyValueRule(cVariableDefinition& definition, int value);

// The numeric settings of the fluorometers as tables: name, range, step, decimals, coarse step factor, time
// format and the common flag (a setting the collection merges over all devices, kept off the generic bus).
#pragma once
#include <wx/string.h>

#include "core/variabledefinition.h"

struct cTovVariableRow {
  const char* name;
  int min;
  int max;
  int step;
  int decimals;
  int coarseFactor;
  bool timeFormat;
  bool common;
};

cVariableDefinition MakeDefinition(const cTovVariableRow& row);
// The row of that name in one of the tables below, null when none has it.
const cTovVariableRow* FindTovVariableRow(const wxString& name);

// Every fluorometer; CW is given with its short maximum.
extern const cTovVariableRow kTovVariables[];
extern const int kTovVariableCount;
// TG and LG: the first two rows for the first generation, the last two for the second.
extern const cTovVariableRow kCurveVariables[];
// The first-generation bus settings list, and GA of the second generation.
extern const cTovVariableRow kBusTovVariables[];
extern const int kBusTovVariableCount;

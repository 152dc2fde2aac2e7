/*
 * Holds the ranges of the fluorometers' numeric settings and turns them into variable definitions
 * when a device is set up. SetupTovVariables drives this: rows are found by name, converted by
 * MakeDefinition and added to the device in a fixed order, after the sensors have registered their
 * variables. The curve settings are the exception and are taken by index. Definitions start
 * without a value, and the startup queries and the timer come only after all of them have been
 * added.
 */
#include "devices/tovvariables.h"

#include <iterator>

#include "devices/tov.h"

// clang-format off
const cTovVariableRow kTovVariables[] = {
  // name    min   max  step dec coarse time   common
  {"AI",       1,   12,   1,  0,   1, false, true },
  {"MEA",      1,   12,   1,  0,   1, false, true },
  {"EF",      10,  100,   1,  2,   5, false, true },
  {"AW",       5,  300,   5,  0,   1, true,  true },
  {"SI",       1,   12,   1,  0,   1, false, true },
  {"SW",       2,   20,   2,  1,   1, false, true },
  {"LCW",      5,  600,   5,  0,  10, true,  true },
  {"LCI",      1,    5,   1,  0,   1, false, true },
  {"ICW",      5,  600,   5,  0,  10, true,  true },
  {"ICD",      5,  600,   5,  0,  10, true,  true },
  {"CI",       1,    9,   1,  0,   1, false, true },
  {"CW",      10, 2400,  10,  0,  10, true,  true },
  {"TO",    -300,  300,   1,  1,  10, false, false},
  {"LO",    -300,  300,   1,  0,  10, false, false},
  {"FZ",       0, 4096,   1,  0,  25, false, false},
};

// TG and LG occur twice with different steps and limits, so these rows are picked by index, not
// name. Reordering them changes the ranges a device gets.
const cTovVariableRow kCurveVariables[] = {
  {"TG",       0,  500,   2,  2,   4, false, false},
  {"LG",       0,  500,   2,  0,   4, false, false},
  {"TG",       0,  500,   1,  2,   4, false, false},
  {"LG",       0, 1000,   1,  0,   4, false, false},
};

const cTovVariableRow kBusTovVariables[] = {
  {"FRI",      1,   12,   1,  0,   1, false, true },
  {"TRM",      0,  254,   1,  0,  10, false, false},
  {"TRA",      0,  254,   1,  0,  10, false, false},
  {"MLC",      0,  100,   1,  0,   5, false, false},
  {"G",        1,    2,   1,  0,   1, false, true },
  {"MI",       1,    5,   1,  0,   1, false, true },
  {"ICL",      8,   50,   1,  0,   1, false, true },
  {"FRW",      2,   30,   1,  0,   1, false, true },
  {"ITO",   -300,  300,   1,  1,  10, false, false},
  {"ITG",      0,  500,   2,  2,   4, false, false},
  {"GA",       1,    4,   1,  0,   1, false, true },
};
// clang-format on

const int kTovVariableCount = static_cast<int>(std::size(kTovVariables));
// The header declares the tables without a size, so other files need these counts to loop over
// them.
const int kBusTovVariableCount = static_cast<int>(std::size(kBusTovVariables));

// The value 0 with hasValue false means that nothing is known yet; ApplyValueRule therefore
// reports a first request for 0 as a change when the range allows 0.
cVariableDefinition MakeDefinition(const cTovVariableRow& row) {
  cVariableDefinition definition;
  definition.name = row.name;
  definition.min = row.min;
  definition.max = row.max;
  definition.step = row.step;
  definition.decimals = row.decimals;
  definition.coarseFactor = row.coarseFactor;
  definition.timeFormat = row.timeFormat ? 1 : 0;
  definition.internal = row.common;
  definition.value = 0;
  definition.hasValue = false;
  return definition;
}

// The match is case-sensitive. The curve table is not searched, so TG and LG give null here.
const cTovVariableRow* FindTovVariableRow(const wxString& name) {
  for (const cTovVariableRow& row : kTovVariables)
    if (name == row.name) return &row;
  for (const cTovVariableRow& row : kBusTovVariables)
    if (name == row.name) return &row;
  return nullptr;
}

namespace {

// The name must have a row in one of the two searched tables, because the result is dereferenced
// without a test.
void Define(cDevice& device, const char* name) { device.AddVariable(MakeDefinition(*FindTovVariableRow(name))); }

}  // namespace

void cTov::AddSwVariable() { Define(*this, "SW"); }

void cTov::AddModelCurveVariables() {
  AddVariable(MakeDefinition(kCurveVariables[0]));
  AddVariable(MakeDefinition(kCurveVariables[1]));
}

void cTov::SetupTovVariables() {
  isVirtual = false;
  sensors.RegisterAllVariables();
  for (const char* name : {"AI", "MEA", "EF", "AW", "SI"}) Define(*this, name);
  AddSwVariable();
  for (const char* name : {"LCW", "LCI", "ICW", "ICD", "CI"}) Define(*this, name);
  if (!cwOmitted) {
    cVariableDefinition cw = MakeDefinition(*FindTovVariableRow("CW"));
    // Raises the limit in this device's copy only; the shared row keeps 2400 for the others.
    if (AllowsLongCw()) cw.max = 3600;
    AddVariable(cw);
  }
  Define(*this, "TO");
  Define(*this, "LO");
  if (HasFZRegister()) Define(*this, "FZ");
  AddModelCurveVariables();
  StartupQueries();
  pollCountdown = 1;
  Start(cGlobalTimerHelper::slowTickMs);
}

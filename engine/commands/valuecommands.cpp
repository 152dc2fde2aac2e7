// Buffer, Str and Math: rows of numbers, text building and arithmetic on variables.
#include "engine/commands/commandtable.h"

std::span<const cCommandRow> ValueCommandRows() { return {}; }

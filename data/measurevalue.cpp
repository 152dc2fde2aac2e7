/*
 * Turns one value of a measure into text through the value catalogue, telling it whether the value
 * was calculated.
 */
#include "core/valuetypes.h"
#include "data/measure.h"

wxString cMeasure::FormatValue(int id, bool raw) const {
  return GetValueTypes().FormatTypedValue(GetValue(id), id, raw, IsValueCalculated(id));
}

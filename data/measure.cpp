/*
 * Gives measures their default lookups by label and type id, built on the subclass's virtual
 * methods, and fits value lists to a length.
 */
#include "data/measure.h"

#include <algorithm>

#include "core/tools/novalue.h"
#include "core/valuetypes.h"

cMeasure::cMeasure(int32_t typeCode, int64_t time, int32_t measureNumber, int32_t deviceNumber, int32_t modelNumber,
                   bool fast, cValueArray values)
    : cRecord(typeCode, time),
      measureNumber(measureNumber),
      deviceNumber(deviceNumber),
      modelNumber(modelNumber),
      values(std::move(values)),
      fast(fast) {}

int32_t cMeasure::GetValueByName(const wxString& label) const { return GetValue(GetValueTypes().FindValueType(label)); }

bool cMeasure::IsValueCalculated(int) const { return false; }

// The search ends at the id count, not the value count: a sample series holds many values under
// one id.
bool cMeasure::HasValueType(int id) const {
  const int32_t* ids = GetValueTypeIds();
  return std::find(ids, ids + GetValueTypeIdCount(), id) != ids + GetValueTypeIdCount();
}

// {5, 7} fitted to 3 gives {5, 7, NO_VALUE}; fitted to 1, {5}.
std::vector<int32_t> FitValues(std::vector<int32_t> values, size_t count) {
  values.resize(count, NO_VALUE);
  return values;
}

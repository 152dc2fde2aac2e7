/*
 * Builds the online records and looks up their values by value type id. The constructors hand the
 * numbers to cMeasure, and an id that a record does not carry gives NO_VALUE. In the fixed and the
 * universal record the position ties a value to its id, while all samples of the multi record
 * share one id.
 */
#include "data/onlinemeasure.h"

#include <algorithm>

#include "core/tools/novalue.h"

namespace {

// Must keep the order in which the constructors below list their values; Ft stands last so that a
// record without it is merely shorter.
constexpr int32_t kOnlineIds[] = {2, 3, 1};

}  // namespace

cOnlineMeasure::cOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber,
                               int32_t par, int32_t temperature, int32_t ft)
    : cMeasure(kTypeOnlineMeasure, time, measureNumber, deviceNumber, modelNumber, true, {par, temperature, ft}) {}

cOnlineMeasure::cOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber,
                               int32_t par, int32_t temperature)
    : cMeasure(kTypeOnlineMeasure, time, measureNumber, deviceNumber, modelNumber, true, {par, temperature}) {}

int32_t cOnlineMeasure::GetValue(int id) const {
  // Bounded by the carried values, not by the id table: id 1 of a two-value record gives NO_VALUE.
  for (int32_t position = 0; position < GetValueCount(); ++position) {
    if (kOnlineIds[position] == id) return values[size_t(position)];
  }
  return NO_VALUE;
}

const int32_t* cOnlineMeasure::GetValueTypeIds() const { return kOnlineIds; }

cMultiOnlineMeasure::cMultiOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber, int32_t measureNumber,
                                         int32_t intervalMs, int32_t valueTypeId, std::vector<int32_t> samples)
    : cMeasure(kTypeMultiOnlineMeasure, time, measureNumber, deviceNumber, modelNumber, true, std::move(samples)),
      valueTypeId(valueTypeId),
      intervalMs(intervalMs) {}

int32_t cMultiOnlineMeasure::GetValue(int id) const {
  return id == valueTypeId && !values.empty() ? values.front() : NO_VALUE;
}

// The base class is initialised first, so ids.size() is read before the vector is moved into the
// member.
cUniversalOnlineMeasure::cUniversalOnlineMeasure(int64_t time, int32_t deviceNumber, int32_t modelNumber,
                                                 int32_t measureNumber, std::vector<int32_t> ids,
                                                 std::vector<int32_t> values)
    : cMeasure(kTypeUniversalOnlineMeasure, time, measureNumber, deviceNumber, modelNumber, true,
               FitValues(std::move(values), ids.size())),
      ids(std::move(ids)) {}

int32_t cUniversalOnlineMeasure::GetValue(int id) const {
  const auto found = std::find(ids.begin(), ids.end(), id);
  // FitValues made values as long as ids, so the index is valid in both; of a repeated id the
  // first counts.
  return found == ids.end() ? NO_VALUE : values[size_t(found - ids.begin())];
}

/*
 * Builds and reads records whose values lie in the order of a shared layout. A constructor asks
 * the admin of its kind for the layout of the given ids, fills every position with NO_VALUE and
 * then copies in what the caller gave. Later reads and writes find their position through the same
 * layout, so a record's value list must keep the layout's length.
 */
#include "data/dynmeasure.h"

#include <map>
#include <memory>

#include "core/tools/novalue.h"

namespace {

struct cKindIds {
  int kind;
  std::vector<int32_t> fixedIds;
};

// Kinds not listed (6 and above) have no fixed ids: all their values are dynamic.
const cKindIds kFixedIdsByKind[] = {
    // clang-format off
    {kDynKindLightMeter,     {}},
    {kDynKindPex500Old,      {46}},
    {kDynKindPex485pH,       {46, 45, 47, 48, 51, 52, 53, 54, 55, 56, 57, 58}},
    {kDynKindPex485pHOnline, {31, 36, 37, 38, 39, 40, 41, 42, 43}},
    {kDynKindPex500,         {46, 45, 47, 48, 50, 49, 75, 76}},
    {kDynKindTovOnline,      {2, 3}},
    // clang-format on
};

}  // namespace

std::vector<int32_t> cDynMeasAdmin::FixedIdsOfKind(int kind) {
  for (const auto& row : kFixedIdsByKind) {
    if (row.kind == kind) return row.fixedIds;
  }
  return {};
}

cDynMeasAdmin& cDynMeasAdmin::ForKind(int kind) {
  // Never freed: records that outlive everything else still point into the layouts.
  static auto* admins = new std::map<int, std::unique_ptr<cDynMeasAdmin>>;
  // The lookup creates an empty slot for a new kind, which the next line fills.
  auto& admin = (*admins)[kind];
  if (!admin) admin.reset(new cDynMeasAdmin(kind));
  return *admin;
}

cLightMeterMeasure::cLightMeterMeasure(int64_t time, int32_t deviceNumber, int32_t measureNumber,
                                       const std::vector<int32_t>& ids, const std::vector<int32_t>& values)
    : cMeasure(kTypeLightMeterMeasure, time, measureNumber, deviceNumber, 13, false, {}),
      layout(&cDynMeasAdmin::ForKind(kDynKindLightMeter).FindLayout(ids)) {
  this->values.assign(size_t(layout->ValueCount()), NO_VALUE);
  for (size_t i = 0; i < ids.size() && i < values.size(); ++i)
    this->values[size_t(layout->DynamicPosition(ids[i]))] = values[i];
}

int32_t cLightMeterMeasure::GetValue(int id) const { return layout->ValueOf(values.data(), id); }

cDynMeasure::cDynMeasure(int64_t time, int32_t modelNumber, int32_t deviceNumber, int32_t measureNumber,
                         const std::vector<int32_t>& dynamicIds, const std::vector<int32_t>& values, int kind,
                         bool slow)
    : cMeasure(slow ? kTypeSlowDynMeasure : kTypeFastDynMeasure, time, measureNumber, deviceNumber, modelNumber, !slow,
               {}),
      layout(&cDynMeasAdmin::ForKind(kind).FindLayout(dynamicIds)) {
  this->values.assign(size_t(layout->ValueCount()), NO_VALUE);
  // The dynamic values are the last ones in the list, so the fixed count follows from the lengths.
  // For fixed ids 2 and 3 and one dynamic id, two values give 1: the first goes to id 2, id 3
  // stays NO_VALUE and the second goes to the dynamic id. With fewer values than dynamic ids it is
  // negative, and the first dynamic ids stay NO_VALUE.
  const long given = long(values.size()) - long(dynamicIds.size());  // fixed values the caller gave
  const long fixedCount = long(layout->ids.size() - layout->dynamicIds.size());
  for (long i = 0; i < given && i < fixedCount; ++i) this->values[size_t(i)] = values[size_t(i)];
  for (size_t i = 0; i < dynamicIds.size(); ++i) {
    const long source = given + long(i);
    if (source >= 0) this->values[size_t(layout->DynamicPosition(dynamicIds[i]))] = values[size_t(source)];
  }
}

int32_t cDynMeasure::GetValue(int id) const { return layout->ValueOf(values.data(), id); }

void cDynMeasure::SetValue(int id, int32_t value) {
  const int32_t position = layout->PositionOf(id);
  if (position >= 0) values[size_t(position)] = value;
}

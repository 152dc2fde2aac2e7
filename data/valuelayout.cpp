/*
 * Tells at which index of a record's values each id sits. Find tries the layout of the previous
 * call first, then the registered ones, and builds a new one when both fail. Each layout has an
 * allocation of its own, so references handed out stay valid while the registry grows.
 */
#include "data/valuelayout.h"

#include <algorithm>
#include <atomic>

namespace {

bool Matches(const cValueLayout& layout, const std::vector<int32_t>& dynamicIds, size_t fixedCount) {
  if (layout.dynamicIds.size() != dynamicIds.size()) return false;
  if (layout.ids.size() != fixedCount + dynamicIds.size()) return false;
  return std::all_of(dynamicIds.begin(), dynamicIds.end(), [&](int32_t id) {
    return std::find(layout.dynamicIds.begin(), layout.dynamicIds.end(), id) != layout.dynamicIds.end();
  });
}

}  // namespace

int32_t cValueLayout::DynamicPosition(int32_t id) const {
  const int32_t position = PositionOf(id);
  if (position >= 0) return position;
  const auto found = std::find(dynamicIds.begin(), dynamicIds.end(), id);
  // With 10 fixed and 3 dynamic ids, the second dynamic id gives 10 + 1 = 11. An id that is not in
  // the list gives 13, one past the last value.
  return int32_t(ids.size() - dynamicIds.size()) + int32_t(found - dynamicIds.begin());
}

cLayoutRegistry::cLayoutRegistry(std::vector<int32_t> fixedIds) : fixed(std::move(fixedIds)) {}

const cValueLayout& cLayoutRegistry::Find(const std::vector<int32_t>& dynamicIds) {
  // A file's pulses carry the same extra values one after the other, in the same order. Atomic: a lookup
  // that finds its layout changes nothing else, and two such may run at once.
  const cValueLayout* known = last.load(std::memory_order_acquire);
  // Equality here includes the order; the same ids in another order are left to Matches below.
  if (known != nullptr && known->dynamicIds == dynamicIds) return *known;
  for (const auto& layout : layouts) {
    if (Matches(*layout, dynamicIds, fixed.size())) {
      last.store(layout.get(), std::memory_order_release);
      return *layout;
    }
  }
  auto layout = std::make_unique<cValueLayout>();
  layout->dynamicIds = dynamicIds;
  layout->ids = fixed;
  layout->ids.insert(layout->ids.end(), dynamicIds.begin(), dynamicIds.end());
  layout->positions.fill(-1);
  for (size_t position = 0; position < layout->ids.size(); ++position) {
    const int32_t id = layout->ids[position];
    // For an id that stands twice the later position overwrites the earlier one, and PositionOf
    // then answers with it.
    if (id >= 0 && id < kValueTypeCount) layout->positions[size_t(id)] = int32_t(position);
  }
  layouts.push_back(std::move(layout));
  last.store(layouts.back().get(), std::memory_order_release);
  return *layouts.back();
}

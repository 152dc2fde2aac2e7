// Where each value type sits in a record's value array. Records of one layout share it, so a record carries
// only its values; layouts are registered once per distinct id list and live until the program ends.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/tools/novalue.h"
#include "core/valuetypes.h"

struct cValueLayout {
  std::vector<int32_t> dynamicIds;                 // the ids after the fixed ones, as first registered
  std::vector<int32_t> ids;                        // fixed ids, then the dynamic ids: position order
  std::array<int32_t, kValueTypeCount> positions;  // position of each id, -1 where the layout has none

  int32_t ValueCount() const { return int32_t(ids.size()); }
  // -1 also for ids outside the catalogue, so that any id can be asked.
  int32_t PositionOf(int id) const { return id >= 0 && id < kValueTypeCount ? positions[size_t(id)] : -1; }
  // Where the value of one of the dynamic ids goes: the position that GetValue reads for it, also when the
  // same id stands twice or among the fixed ids; an id outside the catalogue keeps its place in the list.
  int32_t DynamicPosition(int32_t id) const;
  // The value of id in a value array of this layout; NO_VALUE when the layout has no such id.
  int32_t ValueOf(const int32_t* values, int id) const {
    const int32_t position = PositionOf(id);
    return position < 0 ? NO_VALUE : values[position];
  }
};

// The layouts over one fixed id list, one per set of dynamic ids (the same ids in another order share one).
class cLayoutRegistry {
 public:
  explicit cLayoutRegistry(std::vector<int32_t> fixedIds);
  cLayoutRegistry(const cLayoutRegistry&) = delete;
  cLayoutRegistry& operator=(const cLayoutRegistry&) = delete;

  // The registered layout for these dynamic ids, registered now when none matches.
  const cValueLayout& Find(const std::vector<int32_t>& dynamicIds);

  const std::vector<int32_t>& FixedIds() const { return fixed; }
  size_t LayoutCount() const { return layouts.size(); }

 private:
  std::vector<int32_t> fixed;
  std::vector<std::unique_ptr<cValueLayout>> layouts;  // registration order; records point into them
  std::atomic<const cValueLayout*> last{nullptr};      // the one found last
};

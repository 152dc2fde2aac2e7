/*
 * Works out which value types belong to a side bar group, in which grid cells their boxes stand,
 * and which of them are ticked and on offer. A group state takes its types from the catalogue and
 * keeps its flags in vectors parallel to them, so one index reaches a type and its flags.
 * Availability starts as true throughout and follows a value list only from the first
 * RefreshAvailability call; ticking and ShownTypes then depend on it.
 */
#include "ui/sidebarlogic.h"

#include <algorithm>
#include <array>

#include "core/valuetypes.h"

namespace {

// The types whose box stands in the right column; all others stand in the left one.
constexpr int kRightColumnTypes[] = {
    3,   7,   9,   11,  13,  17,  19,  21,  24,  28,  31,  33,  35,  37,  39,  41,  43,  46,  48,
    50,  52,  54,  56,  58,  61,  64,  66,  68,  70,  72,  76,  78,  80,  82,  84,  88,  90,  93,
    95,  97,  99,  101, 105, 107, 109, 111, 113, 118, 120, 122, 124, 126, 128, 130, 132, 135, 137,
    139, 141, 143, 145, 147, 149, 152, 154, 156, 159, 162, 164, 166, 169, 171, 173, 175, 198, 201,
};

// The lookup table is built on the first call and kept. The ids index it without a range check, so
// each id in the list must lie from 0 to below kValueTypeCount.
const std::array<bool, kValueTypeCount>& RightColumnTable() {
  static const std::array<bool, kValueTypeCount> table = [] {
    std::array<bool, kValueTypeCount> right{};
    for (int id : kRightColumnTypes) right[size_t(id)] = true;
    return right;
  }();
  return table;
}

}  // namespace

bool IsRightColumnType(int valueType) {
  // The range test has to come first, because the table lookup does not check its index.
  return valueType >= 0 && valueType < kValueTypeCount && RightColumnTable()[size_t(valueType)];
}

std::vector<int> GroupValueTypes(int heading, const std::vector<int>& members) {
  const cValueTypes& catalogue = GetValueTypes();
  std::vector<int> types;
  // The clamp lets a negative heading start at id 0. With no further heading the walk ends at the
  // catalogue's end.
  for (int id = std::max(heading + 1, 0); id < kValueTypeCount && !catalogue.IsHeading(id); ++id)
    if (ListHolds(members, id)) types.push_back(id);
  return types;
}

std::vector<int> GridCells(const std::vector<int>& types) {
  std::vector<int> cells;
  bool expectRight = false;
  for (int type : types) {
    // Ids 2, 3, 4, 6 give the cells 2, 3, 4, -1, 6: after 4 a right box is due, but 6 stands left,
    // so an empty cell goes in first. The expectation stays unchanged then, because two cells were
    // filled.
    if (IsRightColumnType(type) == expectRight) {
      expectRight = !expectRight;
    } else {
      cells.push_back(kEmptyGridCell);
    }
    cells.push_back(type);
  }
  return cells;
}

bool IsValueTypeOffered(int valueType, const std::vector<int>& valueList) {
  return ListHolds(valueList, valueType) && !GetValueTypes().IsHidden(valueType);
}

bool ListHolds(const std::vector<int>& list, int valueType) {
  return std::find(list.begin(), list.end(), valueType) != list.end();
}

// The members initialise in declaration order, so types is complete before the flag vectors take
// their size from it.
cValueTypeGroupState::cValueTypeGroupState(int heading, const std::vector<int>& members,
                                           const std::vector<int>& initiallyTicked)
    : types(GroupValueTypes(heading, members)),
      ticked(types.size()),
      available(types.size(), true),
      enabled(types.size(), true) {
  for (size_t i = 0; i < types.size(); ++i) ticked[i] = ListHolds(initiallyTicked, types[i]);
}

bool cValueTypeGroupState::RefreshAvailability(const std::vector<int>& valueList) {
  bool changed = false;
  for (size_t i = 0; i < types.size(); ++i) {
    const bool offered = IsValueTypeOffered(types[i], valueList);
    if (offered == available[i]) continue;
    available[i] = offered;
    changed = true;
  }
  return changed;
}

bool cValueTypeGroupState::AnyAvailable() const {
  return std::find(available.begin(), available.end(), true) != available.end();
}

void cValueTypeGroupState::TickOffered(bool tick) {
  if (!AnyAvailable()) return;
  for (size_t i = 0; i < types.size(); ++i)
    if (available[i]) ticked[i] = tick;
}

void cValueTypeGroupState::TickOffered(int valueType, bool tick) {
  if (!AnyAvailable()) return;
  for (size_t i = 0; i < types.size(); ++i)
    if (available[i] && types[i] == valueType) ticked[i] = tick;
}

std::vector<int> cValueTypeGroupState::ShownTypes() const {
  std::vector<int> list;
  if (!AnyAvailable()) return list;
  // A disabled type can still take a tick through TickOffered; it is left out here until it is
  // enabled again.
  for (size_t i = 0; i < types.size(); ++i)
    if (available[i] && enabled[i] && ticked[i]) list.push_back(types[i]);
  return list;
}

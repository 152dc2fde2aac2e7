// The value-type side bars without their windows: the interface through which owners change and read the
// choice, the column of each type's box, the types and grid cells of a group, and which types are offered.
#pragma once
#include <vector>

// What a view that draws value types asks of its side bar.
class cSideBarInterface {
 public:
  virtual ~cSideBarInterface() = default;
  virtual void EnableValueType(int valueType, bool enable) = 0;
  // True unticks every box, false ticks every box.
  virtual void UncheckAllValueTypes(bool uncheck) = 0;
  virtual void CheckValueType(int valueType, bool check) = 0;
  // The types that the view draws.
  virtual std::vector<int> GetShownValueTypes() const = 0;
};

// Whether a type's box stands in the right column of its group's grid, so that pairs such as "F" and "Fm'"
// share a row; false for every id outside the catalogue.
bool IsRightColumnType(int valueType);
// A group's types: the catalogue ids after the heading up to the next heading that the member list holds,
// in catalogue order; members outside that stretch are ignored.
std::vector<int> GroupValueTypes(int heading, const std::vector<int>& members);

// An empty cell of a group's grid.
inline constexpr int kEmptyGridCell = -1;
// The cells of a group's two-column grid, row by row: every type's box lands in its own column, and an empty
// cell fills the place a box skips to get there.
std::vector<int> GridCells(const std::vector<int>& types);

// Whether a list of value types holds the type.
bool ListHolds(const std::vector<int>& list, int valueType);

// A type is offered while some connected device delivers it (the collection's value list) and the
// catalogue does not hide it.
bool IsValueTypeOffered(int valueType, const std::vector<int>& valueList);

// One group of a side bar whose boxes are not made yet: the ticks, the offer and the owner's enabling that the
// boxes would show, so that the bar answers and takes its owner's calls the same before and after it is made.
struct cValueTypeGroupState {
  cValueTypeGroupState(int heading, const std::vector<int>& members, const std::vector<int>& initiallyTicked);

  // Notes which types the value list offers; answers whether any type came or went.
  bool RefreshAvailability(const std::vector<int>& valueList);
  bool AnyAvailable() const;
  // A shown group's offered types take the tick; types that are not offered keep theirs.
  void TickOffered(bool tick);
  void TickOffered(int valueType, bool tick);
  // Ticked, enabled and offered types in group order; none while no type is offered (the group is hidden).
  std::vector<int> ShownTypes() const;

  std::vector<int> types;  // catalogue order
  std::vector<bool> ticked, available, enabled;
};

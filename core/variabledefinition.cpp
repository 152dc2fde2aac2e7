/*
 * Converts a setting between text and number and keeps the owning list of settings. SetFromText
 * parses, fits the number to step and range, stores it, then formats the stored value again and
 * compares that with the given text to choose its result code. The list holds raw pointers that it
 * alone deletes, so its copies are deep.
 */
#include "core/variabledefinition.h"

#include <algorithm>

#include "core/tools/durations.h"
#include "core/tools/fixedpoint.h"

int cVariableDefinition::ParseValue(const wxString& text) const {
  if (text == "-") return NO_VALUE;
  return timeFormat ? ParseDuration(text) : ParseFixedPoint(text, decimals);
}

wxString cVariableDefinition::FormatValue() const {
  if (!hasValue) return "-";
  return timeFormat ? FormatMinutesSeconds(value) : FormatFixedPoint(value, decimals, true);
}

int cVariableDefinition::SetFromText(const wxString& text) {
  int parsed = ParseValue(text);
  int provisional;
  if (parsed == NO_VALUE) {
    if (hasValue) {
      hasValue = false;
      return 4;
    }
    // Without hasValue a number may still be left from before; dropping it also counts as
    // clearing.
    if (value != NO_VALUE) {
      value = NO_VALUE;
      return 4;
    }
    provisional = 0;
  } else {
    // Integer division cuts towards zero: with step 5, 13 becomes 10 and -13 becomes -10. Clamping
    // comes afterwards, so a limit off the step is reachable: with max 12, 17 becomes 15 and then
    // 12.
    int rounded = parsed / step * step;
    int candidate = rounded < min ? min : std::min(rounded, max);
    if (hasValue && value == candidate) {
      if (parsed != candidate) return 3;
      provisional = 0;
    } else {
      value = candidate;
      hasValue = true;
      if (parsed != candidate) return 2;
      provisional = 1;
    }
  }
  // A text in another form than FormatValue writes turns 0 into 3 and 1 into 2, so the sender
  // learns that its text needs replacing.
  if (FormatValue() == text) return provisional;
  return provisional == 0 ? 3 : 2;
}

cVariableDefinitionArray::cVariableDefinitionArray(const cVariableDefinitionArray& other) {
  items.reserve(other.items.size());
  for (const cVariableDefinition* definition : other.items) items.push_back(new cVariableDefinition(*definition));
}

cVariableDefinitionArray& cVariableDefinitionArray::operator=(const cVariableDefinitionArray& other) {
  if (this == &other) return *this;
  // The copy is complete before the old definitions are deleted, so a failed allocation leaves
  // this array as it was.
  cVariableDefinitionArray copy(other);
  DeleteAll();
  std::swap(items, copy.items);
  return *this;
}

cVariableDefinitionArray::~cVariableDefinitionArray() { DeleteAll(); }

void cVariableDefinitionArray::Add(const cVariableDefinition& definition, int count) {
  Insert(definition, GetCount(), count);
}

void cVariableDefinitionArray::Insert(const cVariableDefinition& definition, int index, int count) {
  if (count <= 0) return;
  index = std::clamp(index, 0, GetCount());
  std::vector<cVariableDefinition*> copies;
  copies.reserve(count);
  for (int i = 0; i < count; ++i) copies.push_back(new cVariableDefinition(definition));
  // Only pointers move here; references to definitions already in the list stay valid.
  items.insert(items.begin() + index, copies.begin(), copies.end());
}

void cVariableDefinitionArray::RemoveAt(int index, int count) {
  if (index < 0 || index >= GetCount() || count <= 0) return;
  // A count past the end is cut: with three definitions, RemoveAt(2, 5) deletes one.
  int end = std::min(GetCount(), index + count);
  for (int i = index; i < end; ++i) delete items[i];
  items.erase(items.begin() + index, items.begin() + end);
}

int cVariableDefinitionArray::IndexOf(const wxString& name) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i]->name == name) return static_cast<int>(i);
  return -1;
}

void cVariableDefinitionArray::DeleteAll() {
  for (cVariableDefinition* definition : items) delete definition;
  items.clear();
}

void AddUniqueInt(std::vector<int>& array, int value) {
  if (std::find(array.begin(), array.end(), value) == array.end()) array.push_back(value);
}

// A device setting: a named integer with a range, a step and a display format, and the owning list in which
// devices keep their settings.
#pragma once
#include <vector>
#include <wx/string.h>

#include "core/tools/novalue.h"

class cVariableDefinition {
 public:
  // "-" is NO_VALUE; durations read as "m:ss", "h:mm:ss" or seconds; others as fixed point with decimals.
  int ParseValue(const wxString& text) const;
  // "-" without a value; durations as "m:ss"; others with decimals and "- " for negatives.
  wxString FormatValue() const;
  // Takes a new value from text, rounded towards zero to the step and clamped to min and max:
  // 0 unchanged and the text matches, 1 changed and the text matches, 2 changed but rounded, clamped or
  // written differently, 3 unchanged but the text differs, 4 cleared. 1 and 2 mean the setting changed.
  int SetFromText(const wxString& text);

  wxString name;
  int value = NO_VALUE;  // fixed point with decimals (seconds with timeFormat); meaningful with hasValue
  int min = 0;
  int max = 0;
  int step = 1;  // at least 1
  int decimals = 0;
  int coarseFactor = 1;   // the factor of the coarse increment and decrement
  int timeFormat = 0;     // non-zero: a duration in seconds
  bool internal = false;  // held by the device, never published on the bus
  bool hasValue = false;
};

// Owns its definitions: adding stores copies, copying the array copies them.
class cVariableDefinitionArray {
 public:
  cVariableDefinitionArray() = default;
  cVariableDefinitionArray(const cVariableDefinitionArray& other);
  cVariableDefinitionArray& operator=(const cVariableDefinitionArray& other);
  ~cVariableDefinitionArray();

  // count copies at the end; 0 adds nothing.
  void Add(const cVariableDefinition& definition, int count = 1);
  // count copies at index (at most the size).
  void Insert(const cVariableDefinition& definition, int index, int count = 1);
  // Deletes count definitions from index on; an index at or past the end removes nothing.
  void RemoveAt(int index, int count = 1);
  // The first definition with exactly that name; -1 when none.
  int IndexOf(const wxString& name) const;
  void DeleteAll();

  int GetCount() const { return static_cast<int>(items.size()); }
  cVariableDefinition& operator[](int index) { return *items[index]; }
  const cVariableDefinition& operator[](int index) const { return *items[index]; }

 private:
  std::vector<cVariableDefinition*> items;
};

// Appends value unless the array holds it already.
void AddUniqueInt(std::vector<int>& array, int value);

// The records of the open data set in time order, and the rows of the report built over them.
#pragma once
#include <memory>
#include <vector>
#include <wx/string.h>

#include "data/record.h"
#include "data/reportrow.h"

// Owns its records. Positions are plain integers that the report and the charts read directly.
class cDataEntryList {
 public:
  cDataEntryList() = default;
  cDataEntryList(const cDataEntryList&) = delete;
  cDataEntryList& operator=(const cDataEntryList&) = delete;
  ~cDataEntryList() { DeleteAll(); }

  cRecord* Item(int i) const { return items[size_t(i)]; }
  // The record at i for a caller that changes it: sets modified unless readOnly.
  cRecord* ItemForChange(int i, bool readOnly) {
    if (!readOnly) modified = true;
    return items[size_t(i)];
  }
  cRecord* Last() const { return items.back(); }
  int GetCount() const { return int(items.size()); }
  // Takes ownership; unless keepFlags, sets modified and clears empty.
  void Add(cRecord* entry, bool keepFlags) {
    items.push_back(entry);
    if (!keepFlags) Touch();
  }
  // Forgets all pointers without deleting the records; the caller keeps or deletes them.
  void Clear() {
    items.clear();
    modified = true;
    empty = true;
  }
  void ClearModified() { modified = false; }
  bool IsModified() const { return modified; }
  bool IsEmpty() const { return empty; }

  // For the data object's own insertion, removal and merge.
  std::vector<cRecord*>& Items() { return items; }
  const std::vector<cRecord*>& Items() const { return items; }
  void Touch() {
    modified = true;
    empty = false;
  }
  void SetModified() { modified = true; }
  void DeleteAll() {
    for (cRecord* item : items) delete item;
    Clear();
  }

 private:
  std::vector<cRecord*> items;
  bool modified = false;  // changes not yet saved
  bool empty = true;      // nothing but device lines added since the last clear
};

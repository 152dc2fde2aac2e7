// Ordering of variable names: plain names first, then device copies "Name(#n)" by device number.
#pragma once
#include <algorithm>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

// Negative when a comes first, zero when equal, positive when b comes first.
int CompareVariableNames(const wxString& a, const wxString& b);

// All keys of a map keyed by variable names, in CompareVariableNames order.
template <class Map>
wxArrayString SortedVariableNames(const Map& names) {
  std::vector<wxString> keys;
  keys.reserve(names.size());
  for (const auto& entry : names) keys.push_back(entry.first);
  std::sort(keys.begin(), keys.end(),
            [](const wxString& a, const wxString& b) { return CompareVariableNames(a, b) < 0; });
  wxArrayString sorted;
  sorted.reserve(keys.size());
  for (const auto& key : keys) sorted.Add(key);
  return sorted;
}

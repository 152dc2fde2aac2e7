// Hashing of wxString keys without copying the text.
#pragma once
#include <cstddef>
#include <functional>
#include <string_view>
#include <wx/string.h>

struct cNameHash {
  size_t operator()(const wxString& name) const {
    return std::hash<std::wstring_view>{}(std::wstring_view(name.wc_str(), name.length()));
  }
};

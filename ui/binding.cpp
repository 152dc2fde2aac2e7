#include "ui/binding.h"

#include <iterator>

bool PlainBindingValue(const wxString& text, const wxString& name, wxString& value) {
  if (name.empty()) return false;
  const size_t length = name.length();
  if (text.length() <= length || text[length] != '=' || text.compare(0, length, name) != 0) return false;
  value = text.Mid(length + 1);
  // A lone quote or an unclosed one loses its first and last character like a closed pair: nothing is read
  // beyond the text.
  if (!value.empty() && value[0] == '"') value = value.length() >= 2 ? value.Mid(1, value.length() - 2) : wxString();
  return true;
}

wxString ValueLabelText(const wxString& prefix, const wxString& value, const wxString& suffix) {
  return prefix + value + suffix;
}

wxString ValueLabelPlaceholder(const wxString& prefix, const wxString& suffix) {
  return ValueLabelText(prefix, "  0:00", suffix);
}

namespace {

// PAR in µmol/(m²·s) of the twelve light levels, level 1 first.
constexpr const char* kBramelPar[] = {"600",  "1200", "1800", "2300", "2900", "3500",
                                      "4100", "4700", "5300", "5800", "6400", "7000"};

}  // namespace

wxString BramelParText(int level) {
  constexpr int levels = static_cast<int>(std::size(kBramelPar));
  return level >= 1 && level <= levels ? wxString(kBramelPar[level - 1]) : wxString();
}

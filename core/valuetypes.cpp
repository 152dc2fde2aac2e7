/*
 * Holds the value-type catalogue. The constructor fills fixed arrays from the compiled-in tables;
 * the getters then read them by index and give a default for an index out of range. After that the
 * methods here change only the hidden flags and the temperature group's conversion flag, which
 * FormatTypedValue combines with a type's decimals and scale group. Nothing here locks, so a
 * change of a flag must not run alongside readers in other threads.
 */
#include "core/valuetypes.h"

#include <algorithm>
#include <cmath>

#include "core/embeddedtables.h"
#include "core/tools/arithmetic.h"
#include "core/tools/fixedpoint.h"
#include "core/tools/traceline.h"
#include "core/valuetypetable.h"

int cValueTypes::decimals[kValueTypeCount] = {};

cValueTypes::cValueTypes() {
  std::vector<wxString> problems;
  for (const cValueTypeRow& row : ReadValueTypeRows(ValueTypeTableText(), &problems)) {
    // The id indexes the array directly, so the reader has to deliver ids from 0 to 210. A type
    // without a row keeps the defaults of cEntry.
    cEntry& entry = m_entries[row.id];
    entry.label = row.label;
    entry.name = row.name;
    entry.scaleGroup = row.scaleGroup;
    entry.decimals = row.decimals;
    // A row without a colour leaves the default, black on white.
    if (row.background) entry.background = *row.background;
    if (row.foreground) entry.foreground = *row.foreground;
    entry.marker = row.marker;
    entry.chartMultiplier = row.chartMultiplier;
    entry.chartStyle = row.chartStyle;
    entry.hidden = row.hidden;
  }
  for (const cScaleGroupRow& row : ReadScaleGroupRows(ScaleGroupTableText(), &problems)) {
    // Only the name comes from the table; convert stays false, so temperatures show in Celsius
    // until SetCelsius(false).
    m_groups[row.group].name = row.name;
  }
  // The tables are compiled in and checked by the tests; a broken row here is a build of a broken table.
  for (const wxString& problem : problems) WriteTraceLine("Value-type table, " + problem.utf8_string());
  // Copied last, once the rows are in, so that the static array agrees with GetDecimals.
  for (int id = 0; id < kValueTypeCount; ++id) decimals[id] = m_entries[id].decimals;
}

wxString cValueTypes::GetLabel(int id) const { return IsValidId(id) ? m_entries[id].label : wxString(); }
wxString cValueTypes::GetName(int id) const { return IsValidId(id) ? m_entries[id].name : wxString(); }

int cValueTypes::GetScaleGroup(int id) const { return IsValidId(id) ? m_entries[id].scaleGroup : kNoScaleGroup; }
int cValueTypes::GetDecimals(int id) const { return IsValidId(id) ? m_entries[id].decimals : 0; }

cRgb cValueTypes::GetBackgroundColour(int id) const {
  return IsValidId(id) ? m_entries[id].background : cEntry().background;
}

cRgb cValueTypes::GetForegroundColour(int id) const {
  return IsValidId(id) ? m_entries[id].foreground : cEntry().foreground;
}

std::optional<cChartMarker> cValueTypes::GetMarker(int id) const {
  return IsValidId(id) ? m_entries[id].marker : std::nullopt;
}

int cValueTypes::GetChartMultiplier(int id) const { return IsValidId(id) ? m_entries[id].chartMultiplier : 1; }
int cValueTypes::GetChartStyle(int id) const { return IsValidId(id) ? m_entries[id].chartStyle : 0; }
bool cValueTypes::IsHidden(int id) const { return IsValidId(id) && m_entries[id].hidden; }

bool cValueTypes::IsHeading(int id) const {
  // The test for an empty label must come first, since the next one reads its first character.
  return IsValidId(id) && !m_entries[id].label.empty() && m_entries[id].label[0] == '+';
}

wxString cValueTypes::GetGroupName(int group) const {
  return group >= 0 && group < kScaleGroupCount ? m_groups[group].name : wxString();
}

bool cValueTypes::IsGroupConverted(int group) const {
  return group >= 0 && group < kScaleGroupCount && m_groups[group].convert;
}

// Stored temperatures are Celsius, so the group converts exactly when Celsius is not wanted.
void cValueTypes::SetCelsius(bool celsius) { m_groups[kTemperatureGroup].convert = !celsius; }

void cValueTypes::SetHidden(int id, bool hidden) {
  if (IsValidId(id)) m_entries[id].hidden = hidden;
}

int cValueTypes::FindValueType(const wxString& label) const {
  for (int id = 0; id < kValueTypeCount; ++id) {
    if (m_entries[id].label == label) return id;
  }
  return kNoValueType;
}

int cValueTypes::FindValueTypeByName(const wxString& name) const {
  for (int id = 0; id < kValueTypeCount; ++id) {
    if (m_entries[id].name == name) return id;
  }
  return kNoValueType;
}

std::vector<int> cValueTypes::ListGroups(const std::vector<int>& excluded) const {
  std::vector<int> headings;
  for (int id = 0; id < kValueTypeCount; ++id) {
    if (IsHeading(id) && std::find(excluded.begin(), excluded.end(), id) == excluded.end()) {
      headings.push_back(id);
    }
  }
  return headings;
}

std::vector<int> cValueTypes::ListGroupMembers(int heading) const {
  std::vector<int> members;
  // A heading of -1 starts at id 0 and lists the types before the first heading. A hidden heading
  // still ends the group, because IsHeading does not look at the hidden flag.
  for (int id = std::max(heading + 1, 0); id < kValueTypeCount && !IsHeading(id); ++id) {
    if (!m_entries[id].hidden) members.push_back(id);
  }
  return members;
}

wxString cValueTypes::FormatTypedValue(int32_t value, int id, bool keepStoredUnit, bool approximate) const {
  const int places = GetDecimals(id);
  // An id out of range has no decimals and belongs to kNoScaleGroup, so its value takes this path
  // as a whole number.
  if (keepStoredUnit || !IsGroupConverted(GetScaleGroup(id))) {
    const wxString text = FormatFixedPoint(value, places, true);
    return approximate ? "~" + text : text;
  }
  // Has to come before the arithmetic, which would turn the marker into an ordinary-looking
  // temperature.
  if (value == NO_VALUE) return "-";
  // One decimal at a time: the rounding of these steps decides the last digit shown.
  double x = value;
  // Example: 370 with one decimal becomes 37, then 98.6 degrees Fahrenheit, and is scaled back to
  // 986 for the fixed-point formatter.
  for (int i = 0; i < places; ++i) x /= 10;
  double fahrenheit = CelsiusToFahrenheit(x);
  for (int i = 0; i < places; ++i) fahrenheit *= 10;
  const double rounded = std::round(fahrenheit);
  // Converting a double outside the range of int32_t is undefined, so the check precedes the cast.
  // With no decimals, 1500000000 would give 2700000032, which does not fit. The negated form also
  // catches a NaN.
  if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) return "-";
  return FormatFixedPoint(static_cast<int32_t>(rounded), places, true);
}

// The local static is built once even when several threads make the first call together.
cValueTypes& GetValueTypes() {
  static cValueTypes types;
  return types;
}

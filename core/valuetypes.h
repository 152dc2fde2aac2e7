// The catalogue of the 211 value types: how each measured or computed quantity is labelled, named, scaled,
// coloured and formatted. One process-wide catalogue, built on the first call of GetValueTypes.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>
#include <wx/string.h>

inline constexpr int kValueTypeCount = 211;  // valid types are 0 to 210
inline constexpr int kNoValueType = 211;     // "no value type" throughout the system
inline constexpr int kScaleGroupCount = 23;
inline constexpr int kTemperatureGroup = 6;
inline constexpr int kNoScaleGroup = 22;

// A fully opaque colour; windows convert it to their own colour type where they draw.
struct cRgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  friend bool operator==(const cRgb&, const cRgb&) = default;
};

// A chart marker: shape 4 plus, 5 cross, 6 bar with cross, 7 Y, 8 square, 10 circle, 15 T, 16 V,
// 20 triangle down, 21 diamond outline, 22 diamond polygon; filled with the foreground colour when filled.
struct cChartMarker {
  int shape = 0;
  bool filled = false;
  friend bool operator==(const cChartMarker&, const cChartMarker&) = default;
};

class cValueTypes {
 public:
  // The decimals of each type, read by id without the catalogue. Zeros until GetValueTypes first runs.
  static int decimals[kValueTypeCount];

  cValueTypes();
  cValueTypes(const cValueTypes&) = delete;
  cValueTypes& operator=(const cValueTypes&) = delete;

  // Label and internal name; "" for kNoValueType (and for any id outside 0-211).
  wxString GetLabel(int id) const;
  wxString GetName(int id) const;

  // Column access by id 0-210; ids outside give the defaults.
  int GetScaleGroup(int id) const;
  int GetDecimals(int id) const;
  cRgb GetBackgroundColour(int id) const;
  cRgb GetForegroundColour(int id) const;
  std::optional<cChartMarker> GetMarker(int id) const;
  int GetChartMultiplier(int id) const;
  // 0 and 1 plain curve, 2 curve plus a dotted level line, 3 the level line alone.
  int GetChartStyle(int id) const;
  bool IsHidden(int id) const;
  // A group heading is a type whose label starts with "+".
  bool IsHeading(int id) const;

  // By scale group 0-22; group 22 has the empty name.
  wxString GetGroupName(int group) const;
  // True when the group's values are shown in Fahrenheit (only the temperature group ever converts).
  bool IsGroupConverted(int group) const;

  // true: temperatures show in Celsius, the stored unit; false: in Fahrenheit.
  void SetCelsius(bool celsius);
  void SetHidden(int id, bool hidden);

  // The lowest id whose label / internal name equals the text exactly; kNoValueType when none does.
  int FindValueType(const wxString& label) const;
  int FindValueTypeByName(const wxString& name) const;

  // The ids of all headings in ascending order, less those in excluded.
  std::vector<int> ListGroups(const std::vector<int>& excluded = {}) const;
  // The shown ids after heading, up to the next heading.
  std::vector<int> ListGroupMembers(int heading) const;

  // The value with the type's decimals and "- " for negatives, "~" in front when approximate; "-" for
  // NO_VALUE. Temperatures in Fahrenheit (never with "~") when the unit is switched and keepStoredUnit is
  // false; files pass keepStoredUnit true because they always hold Celsius.
  wxString FormatTypedValue(int32_t value, int id, bool keepStoredUnit, bool approximate) const;

 private:
  struct cEntry {
    wxString label;
    wxString name;
    int scaleGroup = kNoScaleGroup;
    int decimals = 0;
    cRgb background{255, 255, 255};
    cRgb foreground{0, 0, 0};
    std::optional<cChartMarker> marker;
    int chartMultiplier = 1;
    int chartStyle = 0;
    bool hidden = false;
  };
  struct cGroup {
    wxString name;
    bool convert = false;
  };

  static bool IsValidId(int id) { return id >= 0 && id < kValueTypeCount; }

  cEntry m_entries[kValueTypeCount];
  cGroup m_groups[kScaleGroupCount];
};

// The one catalogue of the process, built on the first call.
cValueTypes& GetValueTypes();

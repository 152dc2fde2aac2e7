/*
 * Carries a window's place from one session to the next. ReadStoredGeometry turns four config
 * texts into numbers, PlaceWindow chooses from them between the maximised, the stored and the
 * default place, ApplyPlacement carries the choice out, and StoreGeometry writes the values for
 * the next start. Writer and reader share the key order and one sign: width and height both 0 mean
 * maximised.
 */
#include "app/windowgeometry.h"

#include <wx/config.h>
#include <wx/display.h>
#include <wx/toplevel.h>

#include "core/tools/decimaltext.h"
#include "core/tools/fixedpoint.h"

namespace {

const char* const kGeometryKeys[] = {"MainFrameX", "MainFrameY", "MainFrameWidth", "MainFrameHeight"};
const wxPoint kDefaultPosition(10, 10);
const wxSize kDefaultSize(800, 600);
// A window narrower or lower than this was never a real one.
constexpr int kSmallestStored = 100;

int ReadGeometryValue(wxConfigBase& config, const wxString& key) {
  return ParseIntOrNone(config.Read(key, "-1"), false);
}

void WriteGeometryValue(wxConfigBase& config, const wxString& key, int value) {
  config.Write(key, FormatFixedPoint(value, 0, true));
}

}  // namespace

cStoredGeometry ReadStoredGeometry(wxConfigBase& config, const wxString& prefix) {
  return {ReadGeometryValue(config, prefix + kGeometryKeys[0]), ReadGeometryValue(config, prefix + kGeometryKeys[1]),
          ReadGeometryValue(config, prefix + kGeometryKeys[2]), ReadGeometryValue(config, prefix + kGeometryKeys[3])};
}

cWindowPlacement PlaceWindow(const cStoredGeometry& stored, const std::function<bool(const wxPoint&)>& onDisplay) {
  // A first start does not come in here: missing keys give -1, not 0. The size is then raised to
  // 740 by 610, x == -1 fails the test below, and the default place is returned with growToPages
  // set.
  if (stored.width == 0 && stored.height == 0) return {kDefaultPosition, kDefaultSize, true};
  // NO_VALUE is below every minimum, so a value that did not convert becomes the minimum too.
  const int w = std::max(stored.width, kMinFrameWidth);
  const int h = std::max(stored.height, kMinFrameHeight);
  const int x = stored.x;
  const int y = stored.y;
  // For a stored 100, 50 with 1000 by 700 the points tested are (100, 50), (1100, 50) and (100,
  // 150), so the lower part may hang off the display.
  if (w > kSmallestStored && h > kSmallestStored && x != -1 && onDisplay(wxPoint(x, y)) &&
      onDisplay(wxPoint(x + w, y)) && onDisplay(wxPoint(x, y + kSmallestStored))) {
    return {wxPoint(x, y), wxSize(w, h), false};
  }
  return {kDefaultPosition, kDefaultSize, false, true};
}

cWindowPlacement PlaceWindowOnDisplays(const cStoredGeometry& stored) {
  return PlaceWindow(stored, [](const wxPoint& point) { return wxDisplay::GetFromPoint(point) != wxNOT_FOUND; });
}

void ApplyPlacement(wxTopLevelWindow& window, const cWindowPlacement& placement) {
  // Set before maximising, so that the window has a normal rectangle to return to.
  window.SetSize(wxRect(placement.position, placement.size));
  if (placement.maximize) window.Maximize(true);
}

void StoreGeometry(const wxTopLevelWindow& window, wxConfigBase& config, const wxString& prefix) {
  const bool maximized = window.IsMaximized();
  const wxRect rect = window.GetRect();
  // Same order as kGeometryKeys, since the loop pairs the two by index.
  const int values[] = {rect.x, rect.y, rect.width, rect.height};
  for (size_t i = 0; i < std::size(values); ++i)
    WriteGeometryValue(config, prefix + kGeometryKeys[i], maximized ? 0 : values[i]);
}

// Where the main and the teaching window open: the four stored values of the last close, raised to the
// minimum size, and a fall-back for a window that no display would show. The close stores them again.
#pragma once
#include <functional>
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxConfigBase;
class wxTopLevelWindow;

inline constexpr int kMinFrameWidth = 740;
inline constexpr int kMinFrameHeight = 610;

struct cStoredGeometry {
  int x, y, width, height;  // NO_VALUE for a text that did not convert
};

struct cWindowPlacement {
  wxPoint position;
  wxSize size;
  bool maximize;
  // No size of the user's to keep: the window may open as large as its pages need, where the screen has room.
  bool growToPages = false;
};

// The keys are the prefix ("" for the main window, "T" for the teaching window) and "MainFrameX", "...Y",
// "...Width", "...Height"; a missing key reads as -1.
cStoredGeometry ReadStoredGeometry(wxConfigBase& config, const wxString& prefix);
// onDisplay tells whether a point lies on some display.
cWindowPlacement PlaceWindow(const cStoredGeometry& stored, const std::function<bool(const wxPoint&)>& onDisplay);
// PlaceWindow with the displays of the session.
cWindowPlacement PlaceWindowOnDisplays(const cStoredGeometry& stored);
void ApplyPlacement(wxTopLevelWindow& window, const cWindowPlacement& placement);
// "0" four times for a maximised window, else its position and size; "- 8" for a window 8 pixels left of 0.
void StoreGeometry(const wxTopLevelWindow& window, wxConfigBase& config, const wxString& prefix);

// Which page the result box shows for a device, and the box's title; no windows involved.
#pragma once
#include <wx/string.h>

// The kinds of result page, also the index of a page in the box.
enum eResultPageKind { rp_LightMeter = 0, rp_Fluorometer = 1, rp_Placeholder = 2, rp_KindCount = 3 };

// Fluorometers get their page, light meters and sensor modules theirs; every other category, an unknown
// device (category 7) and no device (a negative number) get the empty placeholder.
eResultPageKind ResultPageKindFor(int deviceNumber, int deviceCategory);
// The title of a box that follows the current device: "Result (#n)" for a device, "Result (-)" for none.
wxString DeviceBoxTitle(const wxString& title, int deviceNumber);

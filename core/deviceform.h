// The device form of a variable name: the plain name, "(#", the device number and ")" ("Fo(#3)"); device -1
// stands for the system-wide variable.
#pragma once
#include <wx/string.h>

struct cDeviceForm {
  wxString name;
  int device;
};

inline bool HasDeviceForm(const wxString& name) { return name.find("(#") != wxString::npos; }

// The plain name is the text before the first "("; the device number is the text after the first "#" less
// its last character, NO_VALUE when that is no number. For names with "(#".
cDeviceForm SplitDeviceForm(const wxString& name);

// name + "(#" + device + ")".
wxString DeviceFormName(const wxString& name, int device);

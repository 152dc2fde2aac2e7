#include "ui/infoline.h"

#include <wx/datetime.h>

wxString StampedInfoLine(int64_t ms, const wxString& text) {
  // One instant for the date and the time, so that a line written at midnight cannot mix two days.
  const wxDateTime when{wxLongLong(ms)};
  return when.Format("%Y-%m-%d %H:%M:%S") + " -> " + text + "\n";
}

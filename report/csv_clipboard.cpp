#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "report/csv.h"

namespace Export {

// On X11 the text stays on offer only while this program runs, unless a clipboard manager takes it over on
// Flush.
bool cCsv::CopyToClipboard() {
  wxClipboard* clipboard = wxTheClipboard;
  if (!clipboard || !clipboard->Open()) return false;
  clipboard->Clear();
  const bool placed = clipboard->SetData(new wxTextDataObject(wxString::FromUTF8(ClipboardText())));
  if (placed) clipboard->Flush();
  clipboard->Close();
  return placed;
}

}  // namespace Export

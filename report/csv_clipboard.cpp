#include <cstring>
#include <utility>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "report/csv.h"

namespace Export {

namespace {

// The table's text as the UTF-8 bytes it already is: X11 readers take UTF-8, so a wide copy of a large table
// (four bytes a character) and the conversion back would only cost time and memory.
class cUtf8TextObject : public wxTextDataObject {
 public:
  explicit cUtf8TextObject(std::string text) : bytes(std::move(text)) {}

  size_t GetTextLength() const override { return GetText().length() + 1; }
  wxString GetText() const override { return wxString::FromUTF8(bytes.data(), bytes.size()); }
  size_t GetDataSize(const wxDataFormat&) const override { return bytes.size(); }
  bool GetDataHere(const wxDataFormat&, void* buffer) const override {
    if (buffer == nullptr) return false;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return true;
  }

 private:
  std::string bytes;
};

}  // namespace

// On X11 the text stays on offer only while this program runs, unless a clipboard manager takes it over on
// Flush.
bool cCsv::CopyToClipboard() {
  if (order == ro_RowsInOrder) return false;
  wxClipboard* clipboard = wxTheClipboard;
  if (!clipboard || !clipboard->Open()) return false;
  clipboard->Clear();
  const bool placed = clipboard->SetData(new cUtf8TextObject(ClipboardText()));
  if (placed) clipboard->Flush();
  clipboard->Close();
  return placed;
}

}  // namespace Export

/*
 * Gathers a load's complaints into one entry per reason text and turns the entries into messages.
 * Skip and Error both go through Add, which counts repeats; Post only reads the entries, so a
 * second Post sends them all again.
 */
#include "data/loadwarnings.h"

#include "core/commandprocessor.h"
#include "core/tools/texttools.h"

namespace {

constexpr size_t kDetailLength = 60;

}  // namespace

void cLoadWarnings::Skip(const wxString& reason, int lineIndex, const wxString& detail) {
  Add(reason, lineIndex, detail, false);
}

void cLoadWarnings::Error(const wxString& reason, int lineIndex, const wxString& detail) {
  Add(reason, lineIndex, detail, true);
}

// The reason text alone is the key, and the first call fixes the error flag: an Error after a Skip
// with the same reason only raises the count of a warning.
void cLoadWarnings::Add(const wxString& reason, int lineIndex, const wxString& detail, bool error) {
  for (cEntry& entry : entries)
    if (entry.reason == reason) {
      ++entry.count;
      return;
    }
  // A damaged line's field can be megabytes long and hold any byte: the warning quotes a short piece of it.
  entries.push_back({reason, BoundedQuote(detail, kDetailLength), lineIndex + 1, 1, error});
}

int cLoadWarnings::Count(const wxString& reason) const {
  for (const cEntry& entry : entries)
    if (entry.reason == reason) return entry.count;
  return 0;
}

wxString cLoadWarnings::Text(const cEntry& entry) const {
  wxString text = wxString::Format("%s: %d line%s, first line %d", entry.reason, entry.count,
                                   entry.count == 1 ? "" : "s", entry.firstLine);
  if (!entry.detail.empty()) text << " (" << entry.detail << ")";
  return text;
}

wxArrayString cLoadWarnings::Texts() const {
  wxArrayString texts;
  for (const cEntry& entry : entries) texts.Add(Text(entry));
  return texts;
}

void cLoadWarnings::Post(cCommandProcessor& poster) const {
  for (const cEntry& entry : entries) {
    if (entry.error)
      poster.SendError(Text(entry));
    else
      poster.SendWarning(Text(entry), 0);
  }
}

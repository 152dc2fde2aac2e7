#include "data/loadwarnings.h"

#include "core/commandprocessor.h"

void cLoadWarnings::Skip(const wxString& reason, int lineIndex, const wxString& detail) {
  Add(reason, lineIndex, detail, false);
}

void cLoadWarnings::Error(const wxString& reason, int lineIndex, const wxString& detail) {
  Add(reason, lineIndex, detail, true);
}

void cLoadWarnings::Add(const wxString& reason, int lineIndex, const wxString& detail, bool error) {
  for (cEntry& entry : entries)
    if (entry.reason == reason) {
      ++entry.count;
      return;
    }
  entries.push_back({reason, detail, lineIndex + 1, 1, error});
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
    if (entry.error) poster.SendError(Text(entry));
    else poster.SendWarning(Text(entry), 0);
  }
}

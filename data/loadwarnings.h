// Lines that a reader could not take, gathered by reason so that a damaged file gives one warning per reason
// with the count and the first line, instead of one message per line or none.
#pragma once
#include <vector>
#include <wx/string.h>

class cCommandProcessor;

class cLoadWarnings {
 public:
  // reason: the user's text for the kind of line; lineIndex counts from 0 and is shown from 1. detail names
  // the first line's case (a tag, a name) and is kept from the first line only, cut short and escaped.
  void Skip(const wxString& reason, int lineIndex, const wxString& detail = wxString());
  // As Skip, for a line that was read all the same; posted as an error instead of a warning.
  void Error(const wxString& reason, int lineIndex, const wxString& detail = wxString());

  // "<reason>: <count> line(s), first line <n> (<detail>)" per reason in order of first appearance.
  void Post(cCommandProcessor& poster) const;
  int Count(const wxString& reason) const;
  bool Empty() const { return entries.empty(); }
  wxArrayString Texts() const;

 private:
  struct cEntry {
    wxString reason;
    wxString detail;
    int firstLine = 0;
    int count = 0;
    bool error = false;
  };
  void Add(const wxString& reason, int lineIndex, const wxString& detail, bool error);
  wxString Text(const cEntry& entry) const;

  std::vector<cEntry> entries;
};

// Numbered read-only fields in two columns, and the light list built on them: the PAR of each of the
// actinic intensity steps of the current device, marked by colour. The light list also publishes the PAR
// of the step that is set as the global "AIIntPar".
#pragma once
#include <vector>
#include <wx/panel.h>

#include "core/commandprocessor.h"

class cViewField;

class cCommandListPanel : public wxPanel, public cCommandProcessor {
 public:
  cCommandListPanel(wxWindow* parent, int entryCount);

  // The index runs from 0 to the entry count - 1.
  wxString GetEntryText(int index) const;
  void SetEntryText(int index, const wxString& text);
  int EntryCount() const { return int(entries.size()); }
  cViewField& Entry(int index) const { return *entries[size_t(index)]; }

 protected:
  std::vector<cViewField*> entries;  // the panel's children
};

class cLightListPanel : public cCommandListPanel {
 public:
  explicit cLightListPanel(wxWindow* parent);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cLightListPanel"; }
  int SelectedStep() const { return selectedStep; }

 private:
  void PostPar(int value, const wxString& text);

  int selectedStep = -1;
};

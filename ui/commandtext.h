// A one-line text field bound to a free-text variable of one device (or the global one): every keystroke
// posts the whole text; a value from the bus replaces it without being posted back.
#pragma once
#include <wx/textctrl.h>

#include "core/commandprocessor.h"
#include "ui/binding.h"

class cCommandTextCtrl : public wxTextCtrl, public cCommandProcessor {
 public:
  // A size of (n, 0) makes the field as wide as n bold zeros; maxLength 0 sets no limit. The style takes the
  // library's text styles, wxTE_PASSWORD for a field that never shows its text.
  cCommandTextCtrl(const wxString& name, wxWindow* parent, const wxPoint& pos, const wxSize& size, int maxLength,
                   int channel, int device, long style = 0);

  // Sets the text as typing would, then posts it once more.
  void SetAndSend(const wxString& text);

  virtual void OnText(wxCommandEvent& event);
  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cCommandTextCtrl " + name.Text(); }

 private:
  void PostText(const wxString& text);
  void OnTextEvent(wxCommandEvent& event) { OnText(event); }

  cBoundName name;
  int channel;
  int device;
  bool updatingFromBus = false;

  wxDECLARE_EVENT_TABLE();
};

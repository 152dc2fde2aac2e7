// A label that shows a global variable's text between a fixed prefix and suffix and follows it on the bus.
#pragma once
#include "core/commandprocessor.h"
#include "ui/binding.h"
#include "ui/widgets/statictext.h"

class cValueStaticText : public cStaticText, public cCommandProcessor {
 public:
  // Shows prefix + "  0:00" + suffix until the variable's value arrives on channel 16.
  cValueStaticText(const wxString& name, const wxString& prefix, const wxString& suffix, wxWindow* parent,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize);

  void OnVariableCommand(cVarCommand* command) override;
  wxString GetProcessorName() const override { return "cValueStaticText " + name.Text(); }

 private:
  cBoundName name;
  wxString prefix;
  wxString suffix;
};

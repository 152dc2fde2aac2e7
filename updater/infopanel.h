// The "Messages" page of the update program: every report of the scan and the update as a time-stamped line,
// warnings in blue and errors in red.
#pragma once
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "updater/engine/devicelist.h"

namespace fwupdate {

class cInfoPanel : public wxPanel, public cObserver {
 public:
  explicit cInfoPanel(wxWindow* parent);
  ~cInfoPanel() override;

  // Appends local date, blank, local time, " -> ", the text and a line break.
  void AddLine(const wxString& text);
  wxTextCtrl& Text() { return *text; }

  void OnNewDevice(int index) override;
  void OnAddressChanged(int oldAddress, cDevice& device) override;
  void OnMessage(const wxString& message) override;
  void OnWarning(const wxString& message) override;
  void OnError(const wxString& message) override;

 private:
  wxTextCtrl* text;
};

}  // namespace fwupdate

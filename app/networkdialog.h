// The network dialog shown before the search: the box addresses to use, found by discovery or the
// instrument's own wireless network.
#pragma once
#include <wx/dialog.h>

#include <functional>

class wxConfigBase;
class wxTextCtrl;

class cNetworkConfigDialog : public wxDialog {
 public:
  using cDetector = std::function<wxString()>;
  // detector null: DetectInterfaceBox on the link-local net. config null: the process's configuration.
  explicit cNetworkConfigDialog(const wxString& address, cDetector detector = {}, wxConfigBase* config = nullptr);

  wxString Address() const;
  wxTextCtrl* AddressField() const { return addressField; }

  static constexpr int idAutoDetect = 1101;
  static constexpr int idWifi = 1102;

 private:
  void OnAutoDetect(wxCommandEvent& event);
  void OnWifiButton(wxCommandEvent& event);

  wxTextCtrl* addressField;
  cDetector detector;
};

// The wireless network's name and key as the dialog names them, read from "WifiNetworkName" and
// "WifiNetworkKey".
wxString WifiHint(wxConfigBase& config);

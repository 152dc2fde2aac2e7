/*
 * A modal dialog that ends with an address in its text field. There are three ways to OK: typing
 * and pressing OK, the detector finding a box, or the wireless button filling in a fixed address.
 * Each leaves its result in the field, so the caller reads Address() after wxID_OK without knowing
 * which way was taken. The detector is passed in, so the search can be replaced.
 */
#include "app/networkdialog.h"

#include "app/boxdiscovery.h"

#include <wx/button.h>
#include <wx/config.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
const char* const kWifiAddress = "192.168.0.1";
}  // namespace

// The second argument of Read is what comes back when the entry is missing; nothing is written to
// the configuration here.
wxString WifiHint(wxConfigBase& config) {
  const wxString name = config.Read("WifiNetworkName", "KARSEL-TOV-II");
  const wxString key = config.Read("WifiNetworkKey", "tulmabex");
  return "Karsel-TOV Wifi connection: Make sure that\nyour PC is connected to the wireless network\n\"" + name +
         "\" (Key \"" + key + "\") and\nclick here:";
}

// In the initialiser the bare name detector means the parameter, which hides the member. An empty
// function is replaced by a lambda, so OnAutoDetect can call the member without a test.
cNetworkConfigDialog::cNetworkConfigDialog(const wxString& address, cDetector detector, wxConfigBase* config)
    : wxDialog(nullptr, 0, "Network Configuration", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      detector(detector ? std::move(detector) : cDetector([] { return DetectInterfaceBox(); })) {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(new wxStaticText(this, wxID_ANY,
                              "Please enter the IP-address or name of\nthe device that controls the TOV devices.\n"
                              "Separate multiple addresses with semicolon.",
                              wxDefaultPosition, wxDefaultSize, 0, "staticText"),
             0, wxALL, 3);
  addressField =
      new wxTextCtrl(this, wxID_ANY, address, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
  // Only the width is forced; -1 leaves the height to the control. It has to be set before
  // SetSizerAndFit, which sizes the dialog from the minimum sizes.
  addressField->SetMinSize(wxSize(500, -1));
  sizer->Add(addressField, 0, wxEXPAND | wxALL, 3);
  // OK and Cancel need no handlers, as wxDialog closes itself on these standard ids.
  sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL, 3);
  sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
             wxEXPAND | wxALL, 5);
  sizer->Add(new wxStaticText(this, wxID_ANY,
                              "Using auto-detection you can search for\nan RZ4 interface that is directly "
                              "connected\nto the PC with a network cable\n(directly or using a switch)."),
             0, wxALL, 3);
  auto* detect = new wxButton(this, idAutoDetect, "Auto-Detect", wxDefaultPosition, wxDefaultSize, 0,
                              wxDefaultValidator, "button");
  sizer->Add(detect, 0, wxALL, 3);
  sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
             wxEXPAND | wxALL, 5);
  // config is used for this text alone and not kept.
  sizer->Add(new wxStaticText(this, wxID_ANY, WifiHint(config ? *config : *wxConfigBase::Get())), 0, wxALL, 3);
  auto* wifi =
      new wxButton(this, idWifi, "KARSEL-TOV", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
  sizer->Add(wifi, 0, wxALL, 3);
  SetSizerAndFit(sizer);
  detect->Bind(wxEVT_BUTTON, &cNetworkConfigDialog::OnAutoDetect, this);
  wifi->Bind(wxEVT_BUTTON, &cNetworkConfigDialog::OnWifiButton, this);
}

wxString cNetworkConfigDialog::Address() const { return addressField->GetValue(); }

void cNetworkConfigDialog::OnAutoDetect(wxCommandEvent&) {
  // The detector runs inside the button handler, so the dialog does not react until it returns.
  const wxString found = detector();
  if (found.empty()) {
    wxMessageBox(
        "No RZ4 interface could be found. Please make sure\nthat both RZ4 and PC are in DHCP mode and "
        "disable\nall windows network interfaces except the connected one.",
        "No RZ4 found", wxOK | wxCENTRE, this);
    // After a failure the dialog stays open with the typed address untouched.
    return;
  }
  addressField->SetValue(found);
  EndModal(wxID_OK);
}

void cNetworkConfigDialog::OnWifiButton(wxCommandEvent&) {
  // The address is taken without testing that anything answers there.
  addressField->SetValue(kWifiAddress);
  EndModal(wxID_OK);
}

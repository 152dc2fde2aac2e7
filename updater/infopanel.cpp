/*
 * Writes the events of the device list as time-stamped lines into a read-only text field. The
 * handlers pass their text through AddLine; warnings and errors set a colour before it and black
 * after it. The destructor takes the panel off the observer list, but the constructor does not put
 * it on.
 */
#include "updater/infopanel.h"

#include <wx/datetime.h>
#include <wx/sizer.h>

#include "core/tools/codepage.h"
#include "core/tools/traceline.h"
#include "ui/widgets/fitsize.h"
#include "updater/engine/portmanager.h"

namespace fwupdate {

cInfoPanel::cInfoPanel(wxWindow* parent) : wxPanel(parent, 0, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel") {
  auto sizer = new wxBoxSizer(wxVERTICAL);
  // The rich style is what lets GTK show the text colours of the default style.
  text = new wxTextCtrl(this, 0, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE | wxTE_RICH2,
                        wxDefaultValidator, "text");
  // Its page may be hidden when lines come; GTK still lays out its scroll bars, which need this much room.
  KeepAtLeastBestSize(*text, wxSize(kScrollBarRoom, kScrollBarRoom));
  sizer->Add(text, 1, wxEXPAND | wxALL, 3);
  // This stops typing only; AppendText still adds lines.
  text->SetEditable(false);
  SetSizer(sizer);
}

// Without this the list would go on notifying a destroyed panel.
cInfoPanel::~cInfoPanel() { GetDevices().RemoveObserver(*this); }

void cInfoPanel::AddLine(const wxString& line) {
  // Taken once, so that date and time belong together even at midnight.
  const wxDateTime now = wxDateTime::Now();
  text->AppendText(now.Format("%Y-%m-%d") + " " + now.Format("%H:%M:%S") + " -> " + line + "\n");
}

void cInfoPanel::OnNewDevice(int index) {
  cDevice* device = GetDevices().GetDevice(index);
  // An index without a device is only traced and adds no line.
  if (device == nullptr) {
    WriteTraceLine("Error NotifyNewDevice, devid: " + std::to_string(index));
    return;
  }
  AddLine("Found device on port " + BytesToText(GetPortManager().PortName(device->Port())) + ": #" +
          wxString::Format("%d", device->Address()) + " - " + device->TypeName());
}

void cInfoPanel::OnAddressChanged(int oldAddress, cDevice& device) {
  AddLine(device.TypeName() + wxString::Format(": changed address from %d to %d", oldAddress, device.Address()));
}

void cInfoPanel::OnMessage(const wxString& message) { AddLine(message); }

void cInfoPanel::OnWarning(const wxString& message) {
  WriteTraceLine("AddWarning");
  // The style applies to text appended from now on, so it must be set back or later plain messages
  // would be blue too.
  text->SetDefaultStyle(wxTextAttr(wxColour(0, 0, 255)));
  AddLine(message);
  text->SetDefaultStyle(wxTextAttr(*wxBLACK));
}

void cInfoPanel::OnError(const wxString& message) {
  WriteTraceLine("AddError" + message.utf8_string());
  // A refused colour is only traced; the error line itself is still written.
  if (!text->SetDefaultStyle(wxTextAttr(wxColour(255, 0, 0)))) WriteTraceLine("could not change style");
  AddLine(message);
  text->SetDefaultStyle(wxTextAttr(*wxBLACK));
}

}  // namespace fwupdate

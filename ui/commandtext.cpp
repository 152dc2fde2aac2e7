/*
 * Posts the whole text at each edit and shows the text that its variable's commands bring in.
 * SetValue raises the same text event as typing, so a flag tells the two apart.
 */
#include "ui/commandtext.h"

#include <wx/dcclient.h>

#include "core/varcommand.h"

namespace {

// The event table matches on this id; a field built with another one would never reach
// OnTextEvent.
constexpr wxWindowID kCommandTextId = 10100;
constexpr int kTextMargin = 6;

}  // namespace

wxBEGIN_EVENT_TABLE(cCommandTextCtrl, wxTextCtrl) EVT_TEXT(kCommandTextId, cCommandTextCtrl::OnTextEvent)
    wxEND_EVENT_TABLE()

        cCommandTextCtrl::cCommandTextCtrl(const wxString& name, wxWindow* parent, const wxPoint& pos,
                                           const wxSize& size, int maxLength, int channel, int device,
                                           long style)
    : wxTextCtrl(parent, kCommandTextId, wxString(), pos, size, style, wxDefaultValidator, "text"),
      name(name),
      channel(channel),
      device(device) {
  SetFont(GetFont().Bold());
  // Measured after the font turned bold: a size of (8, 0) fits "00000000" plus the margin.
  if (size.y == 0) {
    wxClientDC dc(this);
    dc.SetFont(GetFont());
    const wxSize extent = dc.GetTextExtent(wxString('0', size_t(std::max(size.x, 0))));
    SetSize(extent.x + kTextMargin, extent.y + kTextMargin);
  }
  SetMaxLength(maxLength);
  Subscribe({channel}, cc_None, true);
}

void cCommandTextCtrl::PostText(const wxString& text) {
  PostCommand(std::make_unique<cVarCommand>(channel, name.Text(), text, device), false, false);
}

void cCommandTextCtrl::OnText(wxCommandEvent&) {
  if (!updatingFromBus) PostText(GetValue());
}

void cCommandTextCtrl::SetAndSend(const wxString& text) {
  SetValue(text);
  PostText(text);
}

void cCommandTextCtrl::OnVariableCommand(cVarCommand* command) {
  if (!MatchesBinding(*command, name, device)) return;
  // SetValue sends its event before it returns, so the flag must enclose the call.
  updatingFromBus = true;
  command->handled = true;
  SetValue(command->text);
  updatingFromBus = false;
}

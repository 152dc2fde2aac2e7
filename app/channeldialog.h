// The dialog in which the user settles channel-id clashes of the found devices: keep, ignore or move each.
#pragma once
#include <wx/dialog.h>

#include <vector>

#include "app/channelconfig.h"
#include "comm/founddevice.h"

class wxBoxSizer;
class wxRadioButton;
class wxTextCtrl;

class cTovSearchConfigurationDialog : public wxDialog {
 public:
  // devices is not owned; OK writes the choices into it.
  cTovSearchConfigurationDialog(wxWindow* parent, std::vector<cFoundDevice>* devices);

  // The shown rows in order, with their controls (the change button and field null where the type cannot
  // be re-addressed).
  const std::vector<cChannelRow>& Rows() const { return rows; }
  wxRadioButton* KeepButton(std::size_t row) const { return keepButtons[row]; }
  wxRadioButton* IgnoreButton(std::size_t row) const { return ignoreButtons[row]; }
  wxRadioButton* ChangeButton(std::size_t row) const { return changeButtons[row]; }
  wxTextCtrl* IdField(std::size_t row) const { return idFields[row]; }

 private:
  wxBoxSizer* AddDeviceRow(const cChannelRow& row);
  void OnButton(wxCommandEvent& event);
  void OnIdText(wxCommandEvent& event);
  std::vector<cRowChoice> Choices() const;

  std::vector<cFoundDevice>* devices;
  std::vector<cChannelRow> rows;
  std::vector<wxRadioButton*> keepButtons;
  std::vector<wxRadioButton*> ignoreButtons;
  std::vector<wxRadioButton*> changeButtons;
  std::vector<wxTextCtrl*> idFields;
};

// The three notebook pages that show the current device's settings: the settings page, the system-settings
// page and the algae page. Each keeps one panel per device category, made when first needed, and shows the
// current device's; their buttons only post plain commands, which the device side and the main window act on.
#pragma once
#include "settings/settingsadmin.h"

class cPageScrollArea;
class cStaticText;

// What a page makes for each category 0 to 6; every panel gets the scroll area as its parent.
using cDevicePanelMaker = cSettingsAdmin* (*)(wxWindow* parent);
using cDevicePanelTable = std::array<cDevicePanelMaker, cSettingPanelAdmin::kNoCategory>;

// The part the three pages share: the header's selector, port label and comment, the scroll area of the
// device panels, and the panel table.
class cDeviceSettingsPage : public cSettingPanelAdmin {
 public:
  cPageScrollArea* ScrollArea() const { return scrollArea; }
  cStaticText* SerialLabel() const { return serialLabel; }

 protected:
  cDeviceSettingsPage(wxWindow* parent, const cDevicePanelTable& table);

  bool CreateDevicePanel(int category) override;
  void FitDevicePanels() override;
  // The current-device selector, the port label, the serial-number label when wanted, and the comment.
  void AddDeviceHeader(wxSizer* row, const wxString& commentLabel, bool withSerial);
  // Makes the scroll area with the panels of the categories that have devices already.
  void AddScrollArea(wxSizer* main);
  // The identity row: model, model number and serial number of the current device.
  wxWindow* MakeIdentityPanel();
  // The serial number of the current device; other devices' reports are not shown.
  void ShowSerialNumber(cVarCommand* command);

 private:
  const cDevicePanelTable& table;
  cPageScrollArea* scrollArea = nullptr;
  cStaticText* serialLabel = nullptr;
};

class cSettingsPanel : public cDeviceSettingsPage {
 public:
  cSettingsPanel(wxWindow* parent, bool withSystemButton);
  void OnVariableCommand(cVarCommand* command) override { ShowSerialNumber(command); }
  wxString GetProcessorName() const override { return "cSettingsPanel"; }
};

class cSystemSettingsPanel : public cDeviceSettingsPage {
 public:
  explicit cSystemSettingsPanel(wxWindow* parent);
  wxString GetProcessorName() const override { return "cSystemSettingsPanel"; }
};

class cAlgaeSettingsPanel : public cDeviceSettingsPage {
 public:
  explicit cAlgaeSettingsPanel(wxWindow* parent);
  void OnVariableCommand(cVarCommand* command) override { ShowSerialNumber(command); }
  wxString GetProcessorName() const override { return "cAlgaeSettingsPanel"; }
};

// The per-device settings panels and the pages that host them. A panel is built once with every control of
// its device family; each control is registered under the key whose presence on the current device decides
// whether it shows. A page shows one panel at a time, the one of the current device's category.
#pragma once
#include <array>
#include <vector>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/string.h>

#include "core/commandprocessor.h"

class wxStaticText;

class cSettingsAdmin : public wxPanel {
 public:
  explicit cSettingsAdmin(wxWindow* parent);
  ~cSettingsAdmin() override;

  // The control then shows only while the panel's device knows the key. A key may serve several controls;
  // a control registered under none always shows.
  void RegisterSetting(const wxString& key, wxWindow* control);
  // Shows the registered controls whose key the device knows and hides the others, touching only those
  // whose state changes. Not named Update: the window library calls that itself.
  void UpdateVisibility();

  // The device whose keys decide; -1 for none, which hides every registered control.
  int deviceNumber = -1;

  const std::vector<wxString>& Keys() const { return keys; }
  const std::vector<wxWindow*>& Controls() const { return controls; }

 private:
  std::vector<wxString> keys;
  std::vector<wxWindow*> controls;  // parallel to keys; owned by their parents
};

// For device categories without a panel of their own, and the logger's system settings.
class cEmptySettingsPanel : public cSettingsAdmin {
 public:
  explicit cEmptySettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {}
};

class cSarnDASystemSettingsPanel : public cSettingsAdmin {
 public:
  explicit cSarnDASystemSettingsPanel(wxWindow* parent) : cSettingsAdmin(parent) {}
};

// A group box with two setting rows; the caller adds the sizer to its layout.
wxSizer* CreateSettingPairBox(const wxString& boxLabel, const wxString& label1, const wxString& key1,
                              const wxString& label2, const wxString& key2, wxWindow* parent);

// The base of the settings pages: follows the current channel with the panel of the device's category. A page
// builds its header and panel sizer and subscribes to "ChannelList" and "CCProcess" with replay.
class cSettingPanelAdmin : public wxPanel, public cCommandProcessor {
 public:
  static constexpr int kNoCategory = 7;

  explicit cSettingPanelAdmin(wxWindow* parent);

  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  // "NewGroup " prepares the panel of the category whose first device was found.
  void OnPlainCommand(cCommand* command) override;
  // "AddChannel" prepares the panel of a new device's category; "ChannelVirtualized" re-evaluates every panel.
  void OnDeviceCommand(cDeviceCommand* command) override;
  virtual void OnCurrentChannel(cCurrentChannelCommand* command);

  int ShownCategory() const { return shownCategory; }
  cSettingsAdmin* Panel(int category) const;

 protected:
  // Creates the hidden panel of the category unless it exists; false when it existed.
  virtual bool CreateDevicePanel(int category) = 0;
  // Lays the page out again after the shown panel changed.
  virtual void FitDevicePanels() {}
  // What CreateDevicePanel does with the panel it made: stored, added to the panel sizer and hidden.
  void AddDevicePanel(int category, cSettingsAdmin* panel);

  wxStaticText* portLabel = nullptr;  // may be absent
  wxSizer* panelSizer = nullptr;
  wxWindow* panelContainer = nullptr;  // the parent of the device panels

 private:
  void HideShownPanel();

  int shownCategory = kNoCategory;
  std::array<cSettingsAdmin*, kNoCategory> panels{};
};

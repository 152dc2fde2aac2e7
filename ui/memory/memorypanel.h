// The "Memory" page of the main notebook: a choice of the connected devices that have a memory, in number
// order, and below it the download panel that fits the chosen device's kind of memory. Each panel is made
// the first time it is needed and only one is shown.
#pragma once
#include <array>
#include <vector>
#include <wx/panel.h>

#include "core/commandprocessor.h"
#include "ui/memory/memorylogic.h"
#include "ui/updateable.h"

class cDeviceCommand;
class cDownloadPanel;
class wxBoxSizer;
class wxComboBox;

class cMemoryPanel : public wxPanel, public cUpdateable, public cCommandProcessor {
 public:
  // device: the announcement that made the main window create the page.
  cMemoryPanel(wxWindow* parent, cDeviceCommand* device);

  void OnDeviceCommand(cDeviceCommand* command) override;
  // True when it made a panel; false when one of that type exists.
  bool CreateDownloadPanel(int type, int number);
  void SetDeviceSelection(int index);
  // Only the shown panel follows the page's activation; the others stay inactive.
  void SetUpdateActive(bool on) override;
  // Passes the redraw request on to the download panels.
  void Update() override;
  wxString GetProcessorName() const override { return "cMemoryPanel"; }

  int CurrentType() const { return currentType; }
  cDownloadPanel* Panel(int type) const { return panels[size_t(type)]; }
  wxComboBox* Choice() const { return choice; }
  const std::vector<int>& Numbers() const { return numbers; }

 private:
  void AddDevice(cDeviceCommand* command);
  void RemoveDevice(cDeviceCommand* command);
  void OnDeviceChoice(wxCommandEvent& event);
  void HidePage();

  int currentType = ddt_End;
  std::array<cDownloadPanel*, ddt_End> panels{};
  wxPanel* container = nullptr;
  wxBoxSizer* containerSizer = nullptr;
  wxComboBox* choice = nullptr;
  std::vector<int> numbers;  // of the choice's items, in item order
};

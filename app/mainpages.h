// The pages of the main notebook that other parts of the program provide: their titles by slot, and the one
// factory through which the main window makes them, so that tests put their own windows in the slots.
#pragma once
#include <wx/string.h>

#include "ui/notebooklogic.h"

class cDeviceCommand;
class cWinData;
class wxWindow;

// The tab title of a slot: a GUI text or a fixed title; empty for the slots that stay empty.
wxString MainPageTitle(int slot);

class cMainPageFactory {
 public:
  virtual ~cMainPageFactory() = default;
  // The page of a slot as a child of parent. device is the command of the device the page is for (the memory
  // and sensor pages), else null. Slots the main window fills itself (Sarn-Bus, Warnings, Status) never come.
  virtual wxWindow* MakePage(int slot, wxWindow* parent, cDeviceCommand* device) = 0;
  // A key press on the report page, as the report's own key handler takes it.
  virtual void HandleReportKey(wxWindow* report, int keyCode, bool shift, bool control, bool alt) = 0;
  // Asks every open batch program of the batch page whether it may close; false vetoes the close.
  virtual bool BatchPagesMayClose(wxWindow* batchPage) = 0;
};

// The program's own pages, each slot's class; the slots the main window fills itself (and those whose page
// needs a data object while there is none) get an empty panel named after the slot's title.
class cProgramPageFactory : public cMainPageFactory {
 public:
  // data is not owned.
  explicit cProgramPageFactory(cWinData* data = nullptr) : data(data) {}
  wxWindow* MakePage(int slot, wxWindow* parent, cDeviceCommand* device) override;
  void HandleReportKey(wxWindow* report, int keyCode, bool shift, bool control, bool alt) override;
  bool BatchPagesMayClose(wxWindow* batchPage) override;

 private:
  cWinData* data;
};

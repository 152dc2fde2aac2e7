// The pages of the main notebook that other parts of the program provide: their titles by slot, and the one
// factory through which the main window makes them, so that tests put their own windows in the slots.
#pragma once
#include <wx/string.h>

#include "ui/notebooklogic.h"

class cDeviceCommand;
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

// The pages that have their own classes, and empty panels named after their slot's title for the others.
class cPlaceholderPageFactory : public cMainPageFactory {
 public:
  wxWindow* MakePage(int slot, wxWindow* parent, cDeviceCommand* device) override;
  void HandleReportKey(wxWindow*, int, bool, bool, bool) override {}
  bool BatchPagesMayClose(wxWindow*) override { return true; }
};

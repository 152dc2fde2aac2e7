// The download steps of a memory panel on the real data object, the device collection's clock, the
// variable store and the bus, with the panel's questions asked through the control prompts.
#pragma once
#include <functional>
#include <wx/string.h>

#include "ui/memory/memorylogic.h"

class cCommandProcessor;
class wxWindow;

class cPanelDownloadSteps : public cDownloadSteps {
 public:
  // The dialog's two choices in the panel's words; start posts the panel's "MemDownload".
  cPanelDownloadSteps(wxWindow& panel, cCommandProcessor& poster, const wxString& clearText,
                      const wxString& mergeText, std::function<void()> start);

  bool DataEmpty() override;
  cDataPrompts::eDownloadTarget AskTarget() override;
  bool MeasureRunning() override;
  void TellMeasureRunning() override;
  bool ClockRunning() override;
  void SwitchClock(bool on) override;
  bool ClearData() override;
  bool ArmMerge() override;
  void SetLoadingMode() override;
  void StartDownload() override { start(); }

 private:
  wxWindow& panel;
  cCommandProcessor& poster;
  wxString clearText;
  wxString mergeText;
  std::function<void()> start;
};

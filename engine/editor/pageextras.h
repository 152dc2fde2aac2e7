// The hook through which the command templates and the macro recorder serve a batch page: the page builds
// their menu items and hands on what reaches it for them. Without an installed set the templates insert
// nothing and recording stays off.
#pragma once

class cBaseCommand;
class cBatchPanel;

class cBatchPageExtras {
 public:
  virtual ~cBatchPageExtras() = default;
  // A template item of the page's edit menu (ids 315-329) was chosen.
  virtual void InsertTemplate(cBatchPanel& page, int menuId) = 0;
  // "Record Macro" was switched; on is its new check state.
  virtual void SwitchRecording(cBatchPanel& page, bool on) = 0;
  // A string command (channel 30) or current-channel command (27) that the page received.
  virtual void Recorded(cBatchPanel& page, cBaseCommand& command) = 0;
};

// Not owned; null removes it.
void InstallBatchPageExtras(cBatchPageExtras* extras);
cBatchPageExtras* BatchPageExtras();

// The one modal progress window of the program, opened, advanced and closed by plain commands on the Progress
// channel on behalf of whoever sends them (device downloads and calibrations among them), so that devices
// never create windows. An abort in a window opened with "Abort" goes back as "ProgressWindowAborted" on the
// same channel; the window stays until its opener closes it. One window serves every sender.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <wx/string.h>

#include "core/commandprocessor.h"

// The window as the window layer shows it.
class cProgressDialog {
 public:
  virtual ~cProgressDialog() = default;
  // 0 to 100, the message kept; false once the user has pressed the abort button. May run the event loop.
  virtual bool Update(int percent) = 0;
};

// A new window with its message, with an abort button or without.
using cProgressDialogMaker = std::function<std::unique_ptr<cProgressDialog>(const wxString& message, bool canAbort)>;

class cWinProgress : public cCommandProcessor {
 public:
  explicit cWinProgress(cProgressDialogMaker maker);
  ~cWinProgress() override;

  void OnPlainCommand(cCommand* command) override;
  wxString GetProcessorName() const override { return "WinProgress"; }

  bool IsOpen() const { return dialog != nullptr; }
  bool AbortAllowed() const { return abortAllowed; }
  int TotalSteps() const { return totalSteps; }
  int Position() const { return position; }
  int LastPercent() const { return lastPercent; }

 private:
  void Open(const wxString& fields);
  void Advance(const wxString& steps);
  void Close();

  cProgressDialogMaker maker;
  std::unique_ptr<cProgressDialog> dialog;
  bool abortAllowed = false;
  int totalSteps = 0;
  int lastPercent = 0;
  int position = 0;
  bool abortReported = false;  // the open window's abort went out
  // An update may run the event loop, and a command that arrives meanwhile must not delete the window under
  // it: it waits until the update has returned.
  bool updating = false;
  std::unique_ptr<cCommand> waiting;
};

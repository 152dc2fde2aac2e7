// The batch page of the main notebook: "New Batch" and "Load Batch File" above a notebook of batch pages.
// It opens and starts the start-up batch, starts and pauses pages when another part sets "BatchRunning",
// keeps "BatchRunning" at 1 while a page runs a program, and asks every page before the program closes.
#pragma once
#include <string>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "core/commandprocessor.h"

class cBatchPanel;

namespace batchframe {
enum : int { idLoadBatchFile = 300, idNewBatch = 312 };
inline constexpr const char* kRunningName = "BatchRunning";
inline constexpr const char* kAutoStartWord = "BatchAutoStart";
inline constexpr const char* kNewTitle = "new.qvb";
}  // namespace batchframe

class cBatchFrame : public wxPanel, public cCommandProcessor {
 public:
  explicit cBatchFrame(wxWindow* parent);
  ~cBatchFrame() override;

  bool QueryCloseAll();
  void OpenAndRun(const wxString& path, const std::string& bytes);
  // Posts "BatchRunning" when the running state of the pages differs from the one last posted.
  void BroadcastRunningState();
  void RemoveBatchPage(cBatchPanel* page);
  void SetBatchPageTitle(cBatchPanel* page, const wxString& title);
  // True while the destructor closes the pages' engines: the pages then go with the frame's windows.
  bool IsClosingAll() const { return closingAll; }

  void OnVariableCommand(cVarCommand* command) override;
  void OnPlainCommand(cCommand* command) override;

  wxNotebook* Notebook() const { return notebook; }

 private:
  void OnNewBatch(wxCommandEvent& event);
  void OnLoadBatchFile(wxCommandEvent& event);
  // The open dialog; false when cancelled.
  bool AskBatchFile(const wxString& folder, wxString& name, wxString& path, wxString& chosenFolder);
  cBatchPanel* AddPage(const wxString& name, const wxString& path, const wxString& title,
                       const std::string* checkedBytes = nullptr);
  bool AnyPageRunning() const;

  wxNotebook* notebook = nullptr;
  bool running = false;  // the "BatchRunning" that the frame last stood for
  bool closingAll = false;

  wxDECLARE_EVENT_TABLE();
};

// A tab of the batch editor: one program with its row of buttons, the source editor and the console under
// it. The page owns one engine for its whole life; it turns button presses into engine operations, shows
// what the engine reports, saves the program and asks before it closes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stopwatch.h>

#include "batch/batchevents.h"
#include "core/commandprocessor.h"
#include "engine/run/engineevents.h"

class cBatchEngine;
class cBatchFrame;
class cBatchSourcePanel;
class cConsole;
class cBatchWindowManager;
class cMacroRecorder;
class cViewField;

namespace batchpage {
// Window ids of the page's buttons and menu items.
enum : int {
  idSave = 301,
  idClose = 302,
  idRun = 303,
  idStop = 304,
  idStep = 305,
  idCheckSarnDA = 308,
  idUpload = 309,
  idExport = 310,
  idOptions = 311,
  idUpdateIndentation = 314,
  idFirstTemplate = 315,
  idLastTemplate = 329,
  idEdit = 330,
  idRecordMacro = 331,
  idZoomIn = 332,
  idZoomOut = 333,
};
inline constexpr int kConsoleLines = 5;
inline constexpr int kZoomSteps = 5;
inline constexpr const char* kFolderKey = "LastOpenedBatchFileDir";

// The page shows interactions only as the engine's owner; as an event listener it takes none.
class cEventSide : public cBatchEventListener {
 public:
  void OnBatchInteraction(cBatchInteraction&) override {}
};
class cOwnerSide : public cBatchEngineEventListener {
 public:
  void OnBatchInteraction(cBatchInteraction& interaction) override { ShowInteraction(interaction); }

 protected:
  virtual void ShowInteraction(cBatchInteraction& interaction) = 0;
};
}  // namespace batchpage

class cBatchPanel : public wxPanel, public batchpage::cEventSide, public batchpage::cOwnerSide, public cCommandProcessor {
 public:
  // name and path of the batch file, both empty for a new batch; frame null for a page outside the editor.
  // checkedBytes: the file's bytes as already read from the descriptor that was checked; null: read the path.
  cBatchPanel(wxWindow* parent, cBatchFrame* frame, const wxString& name, const wxString& path,
              const std::string* checkedBytes = nullptr);
  ~cBatchPanel() override;

  // Starts from idle (after the clock question), or continues a paused program.
  void Run();
  // Pauses a running program, else stops it.
  void StopOrPause();
  // True when the page may close: nothing unsaved, saved now, or given up.
  bool QueryClose();
  // The save dialog; false when it was cancelled or the file could not be written.
  bool SaveAs();

  void OnBatchEvent(cBatchEvent& event) override;
  void OnFileDialogRequest(const wxString& message, wxString& folderOrPath, wxString& fileName,
                           const wxString& wildcard, long style) override;
  bool OnClearDataRequest(bool force) override;

  // Null once the engine has closed.
  cBatchEngine* Engine() const { return engine; }
  cBatchSourcePanel* Source() const { return sourcePanel; }
  cConsole* Console() const { return console; }
  wxButton* RunButton() const { return runButton; }
  wxButton* StopButton() const { return stopButton; }
  wxButton* StepButton() const { return stepButton; }
  wxButton* OptionsButton() const { return optionsButton; }
  wxButton* EditButton() const { return editButton; }
  wxMenu& OptionsMenu() { return optionsMenu; }
  wxMenu& EditMenu() { return editMenu; }
  cViewField* DelayField() const { return delayField; }
  const wxString& SavedText() const { return savedText; }

  // The page's macro recorder, which inserts what it records into this page's editor.
  bool IsRecording() const;
  void SetRecording(bool on);

 protected:
  void ShowInteraction(cBatchInteraction& interaction) override;

 private:
  void CreateControls();
  void BuildMenus();
  void UpdateButtons();
  void NotifyRunningChanged();
  void CommonRefresh();
  // Before every run and step from idle: the clock question (when asked for), then the editor's text,
  // re-indented and without marks, goes to the engine. False when the user refused.
  bool PrepareStart(bool checkClock);
  bool ClockPermitted();
  void PostComment(int32_t kind, const wxString& description, const wxString& text);
  void FocusEditor();

  void OnSaveButton(wxCommandEvent& event);
  void OnCloseButton(wxCommandEvent& event);
  void OnRunButton(wxCommandEvent& event);
  void OnStopButton(wxCommandEvent& event);
  void OnStepButton(wxCommandEvent& event);
  void OnOptionsButton(wxCommandEvent& event);
  void OnEditButton(wxCommandEvent& event);
  void OnCheckSarnDACompatibility(wxCommandEvent& event);
  void OnUploadToDevice(wxCommandEvent& event);
  void OnExport(wxCommandEvent& event);
  void OnUpdateIndentation(wxCommandEvent& event);
  void OnTemplate(wxCommandEvent& event);
  void OnRecordMacro(wxCommandEvent& event);
  void OnZoomIn(wxCommandEvent& event);
  void OnZoomOut(wxCommandEvent& event);

  cBatchFrame* frame;              // not owned
  cBatchEngine* engine = nullptr;  // closed, never deleted, by the page; null once closed
  bool running = false;            // what the frame was last told
  cBatchSourcePanel* sourcePanel = nullptr;
  wxString savedText;  // the editor text at the last load or save
  cConsole* console = nullptr;
  wxButton* runButton = nullptr;
  wxButton* stopButton = nullptr;
  wxButton* stepButton = nullptr;
  wxButton* optionsButton = nullptr;
  wxButton* editButton = nullptr;
  wxMenu optionsMenu;
  wxMenu editMenu;
  cViewField* delayField = nullptr;
  std::unique_ptr<cMacroRecorder> recorder;
  std::unique_ptr<cBatchWindowManager> windowHost;  // outlives the engine, which takes its windows down

  wxDECLARE_EVENT_TABLE();
};

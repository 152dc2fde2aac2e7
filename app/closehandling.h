// How the main and the teaching window close, and how the program's end treats the data files on the roads
// out that end through the exit handler: a close, "MainWin.ForceClose" and the teaching close.
#pragma once
#include <wx/string.h>

#include <functional>

class cAppData;
class cData;
class wxCloseEvent;
class wxTopLevelWindow;
class wxWindow;

// The teaching window's question, behind an interface so that tests answer it.
class cCloseQuestions {
 public:
  virtual ~cCloseQuestions() = default;
  // "Exit": the unsaved data will be lost; true for OK.
  virtual bool ConfirmTeachingExit(wxWindow* parent) = 0;
};

class cCloseBoxes : public cCloseQuestions {
 public:
  bool ConfirmTeachingExit(wxWindow* parent) override;
};

// What the main window owns that its close saves or tears down; an empty hook is skipped.
struct cCloseHooks {
  std::function<bool()> batchPagesAgree;  // every batch page may close
  std::function<void()> saveGeometry;
  std::function<void()> deleteTrayIcon;
  std::function<void()> deletePluginManager;
  std::function<void()> deleteRemoteListener;
};

class cMainCloseHandling {
 public:
  // Neither is owned. teachingMode: the teaching window is the one the user closes; this one only hides.
  cMainCloseHandling(wxTopLevelWindow& frame, cAppData& appData, bool teachingMode, cCloseHooks hooks);

  // The main window's close handler: a hidden window refuses, the batch pages and the unsaved-data question
  // may stop it; otherwise the record-file folder and the geometry are stored, the owned parts torn down and
  // the window destroyed.
  void OnClose(wxCloseEvent& event);
  cCloseHooks& Hooks() { return hooks; }

 private:
  void TearDownAndDestroy();

  wxTopLevelWindow& frame;
  cAppData& appData;
  bool teachingMode;
  cCloseHooks hooks;
};

// The teaching window's close handler: after OK its geometry is saved and the record file stopped (its key
// stays unwritten), then the teaching window and the main window it was built with are destroyed.
void CloseTeachingWindow(wxTopLevelWindow& teaching, wxTopLevelWindow& mainWindow, cAppData& appData,
                         cCloseQuestions& questions, const std::function<void()>& saveGeometry, wxCloseEvent& event);

// The user answered for the unsaved data (saved it, or was told it would go): the exit may delete the
// autosave file.
void DismissUnsavedData();

// The program's end: the pending lines are written and the record file stopped; the autosave file, the only
// copy of unsaved data, is deleted only when nothing is unsaved or the user answered for it.
void FinishDataFiles(cData& data);

// For tests: forgets what DismissUnsavedData noted.
void ResetExitState();

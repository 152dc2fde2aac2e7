// What a program holds beyond its variables while it runs: the windows it opened and the drivers it started.
// The window side implements the host; the engine only tells it which window to take down.
#pragma once
#include <wx/string.h>

#include "batch/number.h"

class cBatchEngine;

// A window that a program opened and fills element by element. Variable names are as the program wrote them:
// a batch variable, a device variable, or one device's variable as Fo(#2).
class cBatchWindowBase {
 public:
  virtual ~cBatchWindowBase() = default;
  virtual void Show() {}
  // orientation is wxHORIZONTAL or wxVERTICAL; an empty title draws no box around the elements.
  virtual void BeginBox(int /*orientation*/, const wxString& /*title*/) {}
  virtual void BeginGrid(int /*columns*/) {}
  virtual void EndBox() {}
  virtual void AddActivationButton(const wxString& /*text*/, const wxString& /*variable*/) {}
  // channel -1: the pulse graph of every device.
  virtual void AddSatGraphPanel(int /*channel*/) {}
  virtual void AddChartPanel() {}
  // decimals 0 to 3, or 100 for the value text as it comes.
  virtual void AddVariableViewField(const wxString& /*variable*/, int /*decimals*/, const wxString& /*label*/) {}
  virtual void AddVariableInputField(const wxString& /*variable*/, cNumber /*minimum*/, cNumber /*maximum*/,
                                     cNumber /*step*/) {}
  virtual void AddCheckbox(const wxString& /*text*/, const wxString& /*variable*/) {}
  virtual void AddLabel(const wxString& /*text*/) {}
  virtual void VariableChanged(const wxString& name, const wxString& value) = 0;
};

enum class eBatchWindowKind : int { Frame = 2, NotebookTab = 3, WebWindow = 4 };

struct cBatchWindowLevel {
  cBatchWindowBase* window = nullptr;  // owned by the window system
  eBatchWindowKind kind = eBatchWindowKind::Frame;
};

class cBatchWindowHost {
 public:
  virtual ~cBatchWindowHost() = default;
  // Each makes a window for a new level of the engine, or null when this host has no place for it (a tab
  // without a notebook). A frame tells the engine when the user closes it.
  virtual cBatchWindowBase* CreateFrameWindow(cBatchEngine& /*engine*/, bool /*fullScreen*/) { return nullptr; }
  virtual cBatchWindowBase* CreateTabWindow(cBatchEngine& /*engine*/) { return nullptr; }
  virtual cBatchWindowBase* CreateWebWindow(cBatchEngine& /*engine*/) { return nullptr; }
  // Lays the frame window out in its frame and shows the frame.
  virtual void ShowFrame(cBatchWindowBase* /*window*/) {}
  virtual void DestroyFrame(cBatchWindowBase* window) = 0;
  // Deletes the tab page from the main notebook.
  virtual void RemovePage(cBatchWindowBase* window) = 0;
  virtual void ForgetWebWindow(cBatchWindowBase* window) = 0;
};

// A driver whose queued commands a program can wait for (the liquid handler).
class cQueuedDriver {
 public:
  virtual ~cQueuedDriver() = default;
  virtual bool IsIdle() const = 0;
  // The program was stopped: what is queued is no longer carried out or waited for.
  virtual void Abandon() = 0;
};

// The save dialog of the export; the window side shows it.
class cBatchFileDialogs {
 public:
  virtual ~cBatchFileDialogs() = default;
  // False when the user cancels.
  virtual bool AskExportPath(wxString& path) = 0;
};

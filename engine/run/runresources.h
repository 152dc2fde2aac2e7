// What a program holds beyond its variables while it runs: the windows it opened and the drivers it started.
// The window side implements the host; the engine only tells it which window to take down.
#pragma once
#include <wx/string.h>

// A window that a program opened; its elements follow the program's variables.
class cBatchWindowBase {
 public:
  virtual ~cBatchWindowBase() = default;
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
};

// The save dialog of the export; the window side shows it.
class cBatchFileDialogs {
 public:
  virtual ~cBatchFileDialogs() = default;
  // False when the user cancels.
  virtual bool AskExportPath(wxString& path) = 0;
};

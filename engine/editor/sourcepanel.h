// The editor of a batch page: the program text coloured by the batch scanner, re-indented on request, with
// whole-line highlights for the line the engine runs next, an error line, warning lines and lines just
// inserted. Lines of the engine count from 1, those of the control from 0; the operations that take an engine
// line say so.
#pragma once
#include <wx/stc/stc.h>
#include <wx/timer.h>

#include "core/wheelreceiver.h"
#include "engine/editor/batchcolouring.h"

class cBatchEngine;

class cBatchSourcePanel : public wxStyledTextCtrl, public cMouseWheelEventReceiver {
 public:
  // Marker numbers; where several sit on one line the highest gives the colour.
  static constexpr int kErrorMarker = 2;
  static constexpr int kInsertedMarker = 3;
  static constexpr int kWarningMarker = 4;
  static constexpr int kCurrentMarker = 24;
  static constexpr int kMarkerTimerId = 10101;
  static constexpr int kInsertedMarkMs = 1000;

  explicit cBatchSourcePanel(wxWindow* parent);
  ~cBatchSourcePanel() override;

  // Not owned; set by the page right after it made the panel.
  void SetEngine(cBatchEngine* batchEngine) { engine = batchEngine; }

  // True when the editor took the engine's text (it differed).
  bool ReloadFromEngine();
  void StoreToEngine();
  void Reindent();
  // Inserts text ("\n" between lines) on a new line below the caret's line and selects the characters from
  // selStart to selEnd of it (selStart -1: the caret goes after it); the lines stay highlighted for a second.
  void InsertCommandText(const wxString& text, int selStart, int selEnd);
  // Brings the 0-based line into view; forced, it also keeps the line out of the top and bottom fifths.
  void ScrollToLine(int line, bool force);
  void MarkErrorLine(int engineLine);
  void MarkWarningLine(int engineLine);
  void ClearMarks();
  void ShowCurrentLine();
  // Editable only while the engine is idle.
  void SyncReadOnly();

  void OnMouseWheel(wxMouseEvent& event) override;

 private:
  void OnStyleNeeded(wxStyledTextEvent& event);
  void OnModified(wxStyledTextEvent& event);
  void OnMouseEnter(wxMouseEvent& event);
  void OnMouseLeave(wxMouseEvent& event);
  void OnMarkerTimer(wxTimerEvent& event);
  bool EngineIdle() const;
  // The last line at or before line from whose start a fresh scan colours as the scan from the top does.
  int RestartLine(int line) const;

  cBatchEngine* engine = nullptr;  // not owned
  int markedLine = -1;             // 0-based line of the error highlight, -1 none
  bool hasWarningMarks = false;
  int shownCurrentLine = -1;  // 0-based line of the current-line highlight, -1 none
  wxTimer markerTimer;
  // Characters of the text that ISO-8859-15 cannot hold: while there are any nothing is coloured.
  size_t nonIsoCharacters = 0;
  cBatchIndenter indenter;

  wxDECLARE_EVENT_TABLE();
};

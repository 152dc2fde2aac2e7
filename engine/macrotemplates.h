// Batch code written without typing: the command templates of a page's "Add command" menu, and the macro
// recorder that turns what the user does elsewhere in the program into timed batch lines. Both hand their
// text to the page's source editor, which inserts it on a new line below the caret and selects a part.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <wx/string.h>

#include "core/commandprocessor.h"

class wxMenu;
class wxWindow;

// The source editor's insertion: the text, then the anchor and the caret as offsets into it (-1, -1: both
// after the text).
using cInsertCommandText = std::function<void(const wxString& text, int selStart, int selEnd)>;

// One ready-made command: its menu item and text, and the placeholder word it selects for the user to type
// over. "\t" is a tab, "\n" a line break.
struct cCommandTemplate {
  int id;
  const char* group;  // the submenu of "Add command"
  const char* item;
  const char* text;
  int selStart;
  int selEnd;
  bool separatorBefore;
};

std::span<const cCommandTemplate> CommandTemplates();
// False, and nothing inserted, for an id without a template.
bool InsertCommandTemplate(int id, const cInsertCommandText& insert);
// The "Add command" submenu: one submenu per group, the items with the templates' ids.
wxMenu* NewAddCommandMenu();

// A page's macro recorder. At most one page of the process records: MacroRecordingActive says whether one
// does, and the bound controls and the main window then post each user action as its batch line on channel
// 30; device changes arrive on channel 27. Each is inserted after a line that reproduces its timing.
class cMacroRecorder : public cCommandProcessor {
 public:
  static constexpr int idRecordMacro = 331;
  // Microseconds of a monotonic clock.
  using cStopwatch = std::function<int64_t()>;

  // The stopwatch runs from here on; empty: the steady clock.
  explicit cMacroRecorder(cInsertCommandText insert, cStopwatch stopwatch = {});
  // A page that goes while it records ends the process's recording.
  ~cMacroRecorder() override;

  // The "Record Macro" item: switches this page's recording, unless another page records, which the user is
  // told over parent. Returns what the item's check mark must show.
  bool OnRecordMacro(wxWindow* parent);
  void SetMacroRecording(bool on);
  bool IsRecording() const { return recording; }

  // "$TIMER = 0.0" at the first step since recording began, else the wait until the step's time since then,
  // in whole tenths of a second; a line end after either.
  wxString MacroTimingText();

  void OnStringCommand(cStringCommand* command) override;
  void OnCurrentChannelCommand(cCurrentChannelCommand* command) override;
  wxString GetProcessorName() const override { return "cMacroRecorder"; }

 private:
  void Record(const wxString& line);

  cInsertCommandText insert;
  cStopwatch stopwatch;
  int64_t stopwatchStart = 0;
  bool recording = false;
  bool firstRecordedStep = false;
};

/*
 * Keeps the editor control in step with the engine and with its own text. The source goes in
 * through ReloadFromEngine and back through StoreToEngine, while ShowCurrentLine and SyncReadOnly
 * follow the engine's state. Colouring runs on demand: OnStyleNeeded scans whole lines and leaves
 * restart points in the line states for the next scan. OnModified drops the error, warning and
 * inserted highlights before the text changes, so code that both edits and highlights must edit
 * first.
 */
#include "engine/editor/sourcepanel.h"

#include <algorithm>

#include "core/tools/traceline.h"
#include "engine/run/batchengine.h"

namespace {

// A style's foreground or a marker's line background.
struct cColourRow {
  int number;
  unsigned char red, green, blue;
};
// clang-format off
constexpr cColourRow kStyleColours[] = {
    {batchstyle::kWord,     0,   0,   180},
    {batchstyle::kPlain,    0,   0,   0},
    {batchstyle::kComment,  180, 0,   0},
    {batchstyle::kVariable, 0,   140, 0},
    {batchstyle::kString,   180, 0,   180},
};
// clang-format on

// clang-format off
constexpr cColourRow kMarkerColours[] = {
    {cBatchSourcePanel::kCurrentMarker,  120, 220, 255},
    {cBatchSourcePanel::kErrorMarker,    255, 180, 180},
    {cBatchSourcePanel::kInsertedMarker, 180, 255, 180},
    {cBatchSourcePanel::kWarningMarker,  255, 200, 80},
};
// clang-format on

constexpr int kLastStyle = 32;  // the control's default style
constexpr int kTabColumns = 32;  // a comment after a TAB lines up at column 32
constexpr int kIndentColumns = 2;
constexpr int kLookBothGuides = 3;
constexpr int kWrapFlagsBothEnds = 3;
constexpr int kWrapFlagNextToText = 1;
constexpr int kWrapIndentDeeper = 2;
// The line state of a line whose start the scanner passed in its normal state.
constexpr int kRestartable = 1;
constexpr int kBeforeChange = wxSTC_MOD_BEFOREINSERT | wxSTC_MOD_BEFOREDELETE;

}  // namespace

wxBEGIN_EVENT_TABLE(cBatchSourcePanel, wxStyledTextCtrl)
    EVT_STC_STYLENEEDED(wxID_ANY, cBatchSourcePanel::OnStyleNeeded)
    EVT_STC_MODIFIED(wxID_ANY, cBatchSourcePanel::OnModified)
    EVT_ENTER_WINDOW(cBatchSourcePanel::OnMouseEnter)
    EVT_LEAVE_WINDOW(cBatchSourcePanel::OnMouseLeave)
wxEND_EVENT_TABLE()

cBatchSourcePanel::cBatchSourcePanel(wxWindow* parent)
    : wxStyledTextCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "stcwindow"),
      markerTimer(this, kMarkerTimerId) {
  // The editor styles and wraps long texts in idle time, and the program sends idle events only to the
  // windows that ask for them.
  SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
  SetLexer(wxSTC_LEX_CONTAINER);
  wxFont font = parent->GetFont();
  font.SetFamily(wxFONTFAMILY_TELETYPE);
  font.SetPointSize(font.GetPointSize() + 2);
  for (int style = 0; style <= kLastStyle; ++style) StyleSetFont(style, font);
  for (const cColourRow& row : kStyleColours) {
    StyleSetForeground(row.number, wxColour(row.red, row.green, row.blue));
    StyleSetFont(row.number, font);
  }
  // A marker tints the whole line only when no visible margin displays it, so the margins must
  // stay at width 0 for the highlights to work.
  for (int margin = 0; margin <= 2; ++margin) SetMarginWidth(margin, 0);
  for (const cColourRow& row : kMarkerColours)
    MarkerSetBackground(row.number, wxColour(row.red, row.green, row.blue));
  SetTabWidth(kTabColumns);
  SetIndent(kIndentColumns);
  SetIndentationGuides(kLookBothGuides);
  SetTabIndents(true);
  SetBackSpaceUnIndents(true);
  SetWrapMode(wxSTC_WRAP_WORD);
  SetWrapVisualFlags(kWrapFlagsBothEnds);
  SetWrapVisualFlagsLocation(kWrapFlagNextToText);
  SetWrapIndentMode(kWrapIndentDeeper);
  Bind(wxEVT_TIMER, &cBatchSourcePanel::OnMarkerTimer, this, kMarkerTimerId);
}

cBatchSourcePanel::~cBatchSourcePanel() { markerTimer.Stop(); }

// A panel without an engine counts as idle, so it stays editable, and callers may read engine once
// this returns false.
bool cBatchSourcePanel::EngineIdle() const { return engine == nullptr || engine->GetState() == eEngineState::Idle; }

int cBatchSourcePanel::RestartLine(int line) const {
  while (line > 0 && GetLineState(line) != kRestartable) --line;
  return std::max(line, 0);
}

// The control asks for colours from where they last ended (an edit moves that back to the edit); the scan
// starts afresh at the last line before it where the scanner stood in its normal state, and ends with the
// line the control needs, so a keystroke costs a few lines, not the whole text.
void cBatchSourcePanel::OnStyleNeeded(wxStyledTextEvent& event) {
  if (nonIsoCharacters > 0) return;
  const int startLine = RestartLine(LineFromPosition(GetEndStyled()));
  const int startPos = PositionFromLine(startLine);
  const int endLine = LineFromPosition(std::min(event.GetPosition(), GetLength()));
  const int endPos = endLine + 1 < GetLineCount() ? PositionFromLine(endLine + 1) : GetLength();
  if (endPos <= startPos) return;
  const cColouring colouring = ColourBatchText(GetTextRange(startPos, endPos));
  StartStyling(startPos);
  for (const cStyleRun& run : colouring.runs) SetStyling(static_cast<int>(run.bytes), run.style);
  for (const auto& [offset, normal] : colouring.lineStarts) {
    const int line = LineFromPosition(startPos + static_cast<int>(offset));
    // Only an offset that falls exactly on a line start of the control may mark that line. Writing
    // 0 matters as much as writing 1: it takes back a restart point that an earlier scan left and
    // that no longer holds.
    if (PositionFromLine(line) == startPos + static_cast<int>(offset)) SetLineState(line, normal ? kRestartable : 0);
  }
}

void cBatchSourcePanel::OnModified(wxStyledTextEvent& event) {
  const int type = event.GetModificationType();
  if (type & wxSTC_MOD_INSERTTEXT) nonIsoCharacters += CountNonIso885915(event.GetText());
  // The count is unsigned, so the subtraction is capped at its present value and can't wrap round
  // to a huge number that would switch colouring off.
  if (type & wxSTC_MOD_DELETETEXT) nonIsoCharacters -= std::min(nonIsoCharacters, CountNonIso885915(event.GetText()));
  if (!(type & kBeforeChange)) return;
  if (markedLine >= 0 || hasWarningMarks) ClearMarks();
  MarkerDeleteAll(kInsertedMarker);
}

bool cBatchSourcePanel::ReloadFromEngine() {
  if (engine == nullptr) return false;
  const wxString text = engine->GetSourceText();
  // SetText replaces the whole text and loses the caret position, so equal text is left alone.
  if (text == GetText()) return false;
  SetText(text);
  return true;
}

void cBatchSourcePanel::StoreToEngine() {
  if (engine == nullptr) return;
  wxArrayString lines;
  const int count = GetLineCount();
  lines.reserve(static_cast<size_t>(count));
  for (int line = 0; line < count; ++line) {
    const wxString text = GetLine(line);
    const size_t end = text.find_first_of("\r\n");
    lines.Add(end == wxString::npos ? text : text.Left(end));
  }
  engine->SetSourceLines(lines);
}

void cBatchSourcePanel::Reindent() {
  int depth = 0;
  for (int line = 0; line < GetLineCount(); ++line) {
    const int level = indenter.LevelOf(GetLine(line), depth);
    SetLineIndentation(line, kIndentColumns * std::max(level, 0));
  }
}

// Everything up to EndUndoAction is one undo step: line breaks, text and new indentation go back
// together. The highlights come after that, because each insertion or deletion makes OnModified
// remove them.
void cBatchSourcePanel::InsertCommandText(const wxString& text, int selStart, int selEnd) {
  BeginUndoAction();
  LineEnd();
  const int p = GetCurrentPos();
  int k = 0;
  if (p > 0) {
    wxString current = GetLine(GetCurrentLine());
    current.Trim(true).Trim(false);
    k = current.empty() ? 1 : 2;
    InsertText(p, wxString('\n', static_cast<size_t>(k)));
  }
  const int start = p + k;
  InsertText(start, text);
  if (selStart == -1)
    SetSelection(start + static_cast<int>(text.length()), start + static_cast<int>(text.length()));
  else
    SetSelection(start + selStart, start + selEnd);
  ScrollToLine(GetCurrentLine(), false);
  // Taken before Reindent, since changed indentation moves positions but leaves line numbers as
  // they are.
  const int firstLine = LineFromPosition(start);
  Reindent();
  EndUndoAction();
  // Counts the lines to highlight: "a\nb" and "a\nb\n" both give 2, as a closing line break adds
  // no further line of inserted text.
  int pieces = static_cast<int>(text.Freq('\n')) + 1;
  if (text.EndsWith("\n")) --pieces;
  MarkerDeleteAll(kInsertedMarker);
  for (int i = 0; i < pieces; ++i) {
    WriteTraceLine("Add Marker in line " + std::to_string(firstLine + i));
    MarkerAdd(firstLine + i, kInsertedMarker);
  }
  markerTimer.StartOnce(kInsertedMarkMs);
  SetFocus();
}

void cBatchSourcePanel::ScrollToLine(int line, bool force) {
  const int first = GetFirstVisibleLine();
  const int onScreen = LinesOnScreen();
  if (line < first || (force && line < first + 0.2 * onScreen))
    SetFirstVisibleLine(std::max(0, static_cast<int>(line - 0.2 * onScreen)));
  else if (line > first + onScreen || (force && line > first + 0.8 * onScreen))
    SetFirstVisibleLine(static_cast<int>(line - 0.8 * onScreen));
}

void cBatchSourcePanel::MarkErrorLine(int engineLine) {
  MarkerDeleteAll(kErrorMarker);
  markedLine = engineLine - 1;
  if (markedLine >= GetLineCount()) markedLine = GetLineCount() - 1;
  if (markedLine >= 0) MarkerAdd(markedLine, kErrorMarker);
  ScrollToLine(markedLine, true);
}

void cBatchSourcePanel::MarkWarningLine(int engineLine) {
  if (engineLine >= 1 && engineLine <= GetLineCount()) MarkerAdd(engineLine - 1, kWarningMarker);
  hasWarningMarks = true;
}

void cBatchSourcePanel::ClearMarks() {
  if (markedLine != -1) {
    MarkerDeleteAll(kErrorMarker);
    markedLine = -1;
  }
  if (hasWarningMarks) {
    MarkerDeleteAll(kWarningMarker);
    hasWarningMarks = false;
  }
}

void cBatchSourcePanel::ShowCurrentLine() {
  const int target = EngineIdle() ? -1 : engine->GetCurrentLine() - 1;
  // Nothing happens while the line stays the same, so the user can scroll away without being
  // pulled back until the engine reaches another line.
  if (target == shownCurrentLine) return;
  MarkerDeleteAll(kCurrentMarker);
  shownCurrentLine = target;
  if (target >= 0) {
    MarkerAdd(target, kCurrentMarker);
    ScrollToLine(target, true);
  }
}

void cBatchSourcePanel::SyncReadOnly() {
  const bool idle = EngineIdle();
  if (idle && GetReadOnly())
    SetReadOnly(false);
  else if (!idle && !GetReadOnly())
    SetReadOnly(true);
}

void cBatchSourcePanel::OnMouseWheel(wxMouseEvent& event) { wxStyledTextCtrl::OnMouseWheel(event); }

void cBatchSourcePanel::OnMouseEnter(wxMouseEvent& event) {
  SetWheelReceiver();
  event.Skip();
}

void cBatchSourcePanel::OnMouseLeave(wxMouseEvent& event) {
  ReleaseWheelReceiver();
  event.Skip();
}

void cBatchSourcePanel::OnMarkerTimer(wxTimerEvent&) { MarkerDeleteAll(kInsertedMarker); }

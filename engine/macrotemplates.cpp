/*
 * Supplies ready-made program text and records the user's actions as program lines; both hand
 * their text to an insert callback. One table of templates serves the menu as well as the lookup
 * by id. A recorder receives commands at other times too but writes only while recording, putting
 * a timing line before each step. A shared flag keeps recording to one page at a time, and only
 * the recorder that is recording clears it.
 */
#include "engine/macrotemplates.h"

#include <chrono>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include "core/channels.h"
#include "core/macrorecording.h"
#include "core/tools/fixedpoint.h"

namespace {

constexpr int kCaretAfter = -1;

// The two numbers select a placeholder, counted in characters from the start of the text with the
// end excluded: in "$AI = level" 6 to 11 covers "level". Change a text and its numbers must
// follow. Equal numbers only place the caret, as 7 and 7 do after "while 1".
const cCommandTemplate kTemplates[] = {
    // clang-format off
    {315, "Measure",       "Saturation pulse",                "$S = 1\t// Start saturation pulse\nwait $S = 0\t// Wait until measurement finished", kCaretAfter, kCaretAfter, false},
    {316, "Measure",       "Fo, Fm determination",            "$FOFM = 1\t// Start Fo, Fm determination\nwait $FOFM = 0\t// Wait until measurement finished", kCaretAfter, kCaretAfter, false},
    {317, "Light sources", "Actinic light ON",                "$A = 1\t// Activate actinic light\n$AI = level\t// Set act. light intensity to specified level (1-12)", 39, 44, false},
    {318, "Light sources", "Actinic light OFF",               "$A = 0\t// Deactivate actinic light", kCaretAfter, kCaretAfter, false},
    {319, "Light sources", "Change intensity",                "$AI = level\t// Set act. light intensity to specified level (1-12)", 6, 11, false},
    {320, "Light sources", "Meas. light ON",                  "$M = 1\t// Activate measuring light", kCaretAfter, kCaretAfter, true},
    {321, "Light sources", "Meas. light OFF",                 "$M = 0\t// Deactivate measuring light", kCaretAfter, kCaretAfter, false},
    {322, "Light sources", "Change intensity",                "$MI = level\t// Set measuring light intensity to specified level", 6, 11, false},
    {323, "Settings",      "Reset settings to default",       "Settings.Reset", kCaretAfter, kCaretAfter, false},
    {325, "Timing",        "Delay",                           "delay seconds\t// Pause for specified nr. of seconds", 6, 13, false},
    {326, "Timing",        "Continue Delay",                  "contdelay seconds\t// Pause for specified nr. of seconds, starting at last delay/contdelay's end", 10, 17, false},
    {327, "Timing",        "Wait until time of day",          "at time\t// Wait until specified time of day (HH:MM:SS)", 3, 7, false},
    {328, "Repetition",    "Repeat specific number of times", "for $loopvar = 1 to count\t// Start repetition block with specified number of repetitions\n\nnext\t// End of repetition block", 20, 25, false},
    {329, "Repetition",    "Repeat indefinitely",             "while 1\t// Start block repeating indefinitely\n\nwend\t// End of repetition block", 7, 7, false},
    // clang-format on
};

// The submenus in the order the menu shows them.
const char* const kTemplateGroups[] = {"Measure", "Light sources", "Settings", "Repetition", "Timing"};

int64_t SteadyMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::span<const cCommandTemplate> CommandTemplates() { return kTemplates; }

bool InsertCommandTemplate(int id, const cInsertCommandText& insert) {
  for (const cCommandTemplate& t : kTemplates) {
    if (t.id != id) continue;
    insert(wxString::FromUTF8(t.text), t.selStart, t.selEnd);
    return true;
  }
  return false;
}

wxMenu* NewAddCommandMenu() {
  auto* menu = new wxMenu;
  // The outer list sets the order of the submenus and the table the order within each; a row whose
  // group is missing from the list gets no menu item.
  for (const char* group : kTemplateGroups) {
    auto* submenu = new wxMenu;
    for (const cCommandTemplate& t : kTemplates) {
      if (wxString(t.group) != group) continue;
      if (t.separatorBefore) submenu->AppendSeparator();
      submenu->Append(t.id, t.item);
    }
    menu->AppendSubMenu(submenu, group);
  }
  return menu;
}

cMacroRecorder::cMacroRecorder(cInsertCommandText insert, cStopwatch stopwatch)
    : insert(std::move(insert)), stopwatch(stopwatch ? std::move(stopwatch) : cStopwatch(SteadyMicroseconds)) {
  // The member is meant here: the parameter of the same name may have been moved from.
  stopwatchStart = this->stopwatch();
  Subscribe({ch_RecordMacro, ch_CCFinish}, cc_None, false);
}

// A recorder destroyed while recording frees the flag; otherwise no other page could start.
cMacroRecorder::~cMacroRecorder() {
  if (recording) MacroRecordingActive = false;
}

bool cMacroRecorder::OnRecordMacro(wxWindow* parent) {
  if (!MacroRecordingActive || recording) {
    SetMacroRecording(!recording);
    return recording;
  }
  wxMessageBox("Macro recording is already active\nin another batch.", "Macro recording", wxOK | wxCENTRE, parent);
  return false;
}

void cMacroRecorder::SetMacroRecording(bool on) {
  if (on) {
    // Switching on twice keeps the running time base; only a fresh start makes the next step reset
    // $TIMER.
    if (!recording) firstRecordedStep = true;
    recording = true;
    MacroRecordingActive = true;
  } else {
    // Only the recording page may end the process's recording: another page's start must not end it.
    if (recording) MacroRecordingActive = false;
    recording = false;
  }
}

// Each wait counts from the first step, not from the previous one, so the lost fractions do not
// add up over a long macro. Tenths are cut, not rounded: 2,390,000 microseconds give 23, written
// as 2.3.
wxString cMacroRecorder::MacroTimingText() {
  if (firstRecordedStep) {
    stopwatchStart = stopwatch();
    firstRecordedStep = false;
    return "$TIMER = 0.0\n";
  }
  const int64_t tenths = (stopwatch() - stopwatchStart) / 1000 / 100;
  return "wait $TIMER >= " + FormatFixedPoint(static_cast<int32_t>(tenths), 1, false) + "\n";
}

void cMacroRecorder::Record(const wxString& line) {
  const wxString timing = MacroTimingText();
  // Timing and step go in as one piece, with the caret left after them.
  insert(timing + line, -1, -1);
}

void cMacroRecorder::OnStringCommand(cStringCommand* command) {
  if (recording && command->channel == ch_RecordMacro) Record(command->text);
}

// A negative device is turned away before Record is reached, so it neither writes a line nor uses
// up the first step.
void cMacroRecorder::OnCurrentChannelCommand(cCurrentChannelCommand* command) {
  if (recording && command->channel == ch_CCFinish && command->device >= 0)
    Record(wxString::Format("$CurrentChannel = %d", command->device));
}

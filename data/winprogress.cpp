/*
 * Turns text commands into calls on a single dialog. Open replaces the dialog and resets the
 * counters, Advance adds steps and redraws only when the whole percent changes, and Close destroys
 * it. Because a redraw can let further commands in, an open or close that arrives then is kept and
 * run afterwards.
 */
#include "data/winprogress.h"

#include <algorithm>

#include "core/commands.h"
#include "core/tools/decimaltext.h"
#include "core/tools/texttools.h"

namespace {

const wxString kOpen = "ProgressWindowOpen=";
const wxString kProgress = "ProgressWindowProgress=";
const wxString kClose = "ProgressWindowClose";
const wxString kAborted = "ProgressWindowAborted";

}  // namespace

cWinProgress::cWinProgress(cProgressDialogMaker maker) : maker(std::move(maker)) {
  Subscribe({ch_Progress}, cc_None, true);
}

cWinProgress::~cWinProgress() { dialog.reset(); }

void cWinProgress::OnPlainCommand(cCommand* command) {
  if (command->channel != ch_Progress) return;
  const wxString& text = command->text;
  wxString rest;
  bool open = text.StartsWith(kOpen, &rest);
  if (updating && (open || text == kClose)) {
    // The last of them counts: a close after an open closes, an open after a close opens.
    waiting = std::make_unique<cCommand>(command->channel, text);
    return;
  }
  // Steps that arrive during an update are dropped, not kept; the position does not count them.
  if (updating) return;
  if (open)
    Open(rest);
  else if (text.StartsWith(kProgress, &rest))
    Advance(rest);
  else if (text == kClose)
    Close();
}

void cWinProgress::Open(const wxString& fields) {
  dialog.reset();
  wxArrayString parts = SplitText(fields, ";");
  // "200;Abort;Reading" gives 200 steps, an abort button and the message "Reading".
  totalSteps = parts.empty() ? NO_VALUE : ParseIntOrNone(parts[0], true);
  abortAllowed = parts.size() > 1 && parts[1] == "Abort";
  wxString message = parts.size() > 2 ? parts[2] : wxString("Working...");
  lastPercent = 0;
  position = 0;
  abortReported = false;
  dialog = maker(message, abortAllowed);
}

void cWinProgress::Advance(const wxString& steps) {
  if (!dialog) return;
  // In 64 bits: a step that is no number adds NO_VALUE, which drops the position to 0.
  int64_t sum = static_cast<int64_t>(position) + ParseIntOrNone(steps, true);
  sum = std::clamp<int64_t>(sum, 0, INT32_MAX);
  // A total of 0 or less keeps the bar at 0 %.
  int percent = 0;
  if (totalSteps > 0) {
    // Stops one step short of the total, so the bar never reaches 100: with 200 steps the most is
    // 199 * 100 / 200 = 99.
    sum = std::min<int64_t>(sum, totalSteps - 1);
    percent = static_cast<int>(sum * 100 / totalSteps);
  }
  position = static_cast<int>(sum);
  if (percent == lastPercent) return;
  lastPercent = percent;
  updating = true;
  bool going = dialog->Update(percent);
  updating = false;
  if (!going && abortAllowed && !abortReported) {
    abortReported = true;
    PostCommand(std::make_unique<cCommand>(ch_Progress, kAborted));
  }
  // The command is moved out first, leaving waiting empty, and runs with updating already false;
  // otherwise it would be put back.
  if (std::unique_ptr<cCommand> next = std::move(waiting)) OnPlainCommand(next.get());
}

void cWinProgress::Close() { dialog.reset(); }

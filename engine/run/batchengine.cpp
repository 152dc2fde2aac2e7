/*
 * Runs one batch program as a state machine driven by a timer. Run compiles and turns the timer
 * on; OnFastTick then executes statements, counts a delay down or polls an awaited condition,
 * depending on the state. Statements act back on the engine while they execute, through
 * OnBatchInteraction, WaitForGlobal, CallAlias and WaitForDriver, which change the state for the
 * calling loop to react to. The current line stays until a statement's delay or wait is over. Stop
 * ends a run: it deletes the program, frees the run's resources and tells the owners.
 */
#include "engine/run/batchengine.h"

#include <chrono>
#include <cmath>

#include "batch/batchclock.h"
#include "batch/batchparser.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"

namespace {

int gNextInstance = 0;
cObjectCommands* gObjectCommands = nullptr;
cBatchWindowHost* gWindowHost = nullptr;  // not owned

cBatchEngine::cStopwatchClock& StopwatchClock() {
  static cBatchEngine::cStopwatchClock clock;
  return clock;
}

int64_t StopwatchUs() {
  if (StopwatchClock()) return StopwatchClock()();
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Seconds to milliseconds the way the timing statements count: the fraction cut off toward zero.
int64_t SecondsToMs(cNumber seconds) {
  if (!seconds.HasValue()) return 0;
  return static_cast<int64_t>(seconds.ToDouble() * 1000.0);
}

}  // namespace

void cBatchEngine::SetStopwatchClock(cStopwatchClock clock) { StopwatchClock() = std::move(clock); }

void cBatchEngine::InstallObjectCommands(cObjectCommands* commands) { gObjectCommands = commands; }

wxString DelayText(uint64_t secondsLeft) {
  // One is added because the caller passes whole seconds cut off, so the last second shows as
  // 00:01 and not 00:00. 59 gives "01:00" and 3599 gives "1:00:00".
  const uint64_t t = secondsLeft + 1;
  const uint64_t hours = t / 3600;
  wxString text = wxString::Format("%02u:%02u", unsigned((t / 60) % 60), unsigned(t % 60));
  if (hours != 0) text = wxString::Format("%llu:", static_cast<unsigned long long>(hours)) + text;
  return text;
}

cBatchEngine::cBatchEngine(bool reportExternalDelayTime, eCommandLineSource source)
    : reportExternalDelayTime(reportExternalDelayTime),
      commandSource(source),
      makeLoggerCompiler(MakeSarnCompiler),
      instanceNumber(gNextInstance++) {
  SubscribeDefault();
}

cBatchEngine::~cBatchEngine() {
  // Resources go first: closing the windows also detaches the variable listener, for which the
  // program must still exist.
  ReleaseRunResources();
  program.reset();
  gilson.reset();
}

int64_t cBatchEngine::Now() const { return BatchClock().NowMs(); }

void cBatchEngine::SetTimer(bool on) {
  if (on)
    Start(kTimerArgument);
  else
    cGlobalTimer::Stop();
}

void cBatchEngine::Broadcast(int32_t code, const wxString& text) {
  cBatchEvent event;
  event.code = code;
  event.text = text;
  // A listener may add or remove listeners while it is told.
  for (size_t i = 0; i < listenerCount; ++i)
    if (listeners[i] != nullptr) listeners[i]->OnBatchEvent(event);
}

void cBatchEngine::AddEventListener(cBatchEventListener* listener) {
  if (listenerCount < kMaxListeners) listeners[listenerCount++] = listener;
}

void cBatchEngine::RemoveEventListener(cBatchEventListener* listener) {
  // Slots are emptied, not closed up, so a Broadcast under way neither skips a listener nor tells
  // one twice.
  for (size_t i = 0; i < listenerCount; ++i)
    if (listeners[i] == listener) listeners[i] = nullptr;
}

void cBatchEngine::AddEngineEventListener(cBatchEngineEventListener* listener) { owners.push_back(listener); }

bool cBatchEngine::ExecuteStatement() {
  if (!program) return false;
  // While this flag is set, DeleteProgram parks a stopped program in retiredProgram instead of
  // destroying it under its own running statement. It is freed below, once Run has returned.
  executing = true;
  const bool ok = program->runContext.Run();
  executing = false;
  retiredProgram.reset();
  return ok;
}

bool cBatchEngine::AdvanceLine() {
  currentLine = program ? program->runContext.GetNextLineNr() : 0;
  if (currentLine != 0) return true;
  Stop();
  return false;
}

void cBatchEngine::Run() {
  switch (state) {
    case eEngineState::Idle:
      if (!Compile()) return;
      state = eEngineState::Running;
      SetTimer(true);
      return;
    case eEngineState::Paused:
      state = eEngineState::Running;
      SetTimer(true);
      Broadcast(cEngineEvent::stateChanged);
      return;
    case eEngineState::PausedInDelay:
      // A relative deadline moves by the length of the pause: due at 10000, paused at 4000 and
      // resumed at 9000, it becomes 15000. An absolute one stays, and may be over at the first
      // tick.
      if (!deadlineAbsolute) deadline += Now() - pauseStart;
      state = eEngineState::Delaying;
      SetTimer(true);
      ShowDelay();
      Broadcast(cEngineEvent::stateChanged);
      return;
    default: return;
  }
}

void cBatchEngine::Step() {
  switch (state) {
    case eEngineState::Idle:
    case eEngineState::Paused: {
      const bool fromIdle = state == eEngineState::Idle;
      if (fromIdle) {
        if (!Compile()) return;
        // Set before the statement runs: OnBatchInteraction starts delays only in the state
        // Running, so a stepped delay is passed over at once.
        state = eEngineState::Paused;
      }
      const bool ok = ExecuteStatement();
      if (!program) return;  // a listener stopped the program meanwhile
      if (!ok || state == eEngineState::Halted) {
        Stop();
        return;
      }
      if (state == eEngineState::Waiting) {
        // The line stays until the wait ends, and only the tick can see the awaited condition.
        waitFromStep = true;
        SetTimer(true);
        Broadcast(cEngineEvent::stateChanged);
        return;
      }
      if (!AdvanceLine() && fromIdle) return;
      Broadcast(cEngineEvent::stateChanged);
      return;
    }
    case eEngineState::Delaying:
      HideDelay();
      // Stepping out of a delay cuts it short and lets the program run on; from PausedInDelay,
      // below, the program stays paused on the next line.
      state = eEngineState::Running;
      if (!AdvanceLine()) return;
      Broadcast(cEngineEvent::stateChanged);
      return;
    case eEngineState::PausedInDelay:
      state = eEngineState::Paused;
      HideDelay();
      if (!AdvanceLine()) return;
      Broadcast(cEngineEvent::stateChanged);
      return;
    default: return;
  }
}

void cBatchEngine::Pause() {
  switch (state) {
    case eEngineState::Running:
      state = eEngineState::Paused;
      Broadcast(cEngineEvent::stateChanged);
      SetTimer(false);
      return;
    case eEngineState::Delaying:
      state = eEngineState::PausedInDelay;
      pauseStart = Now();
      Broadcast(cEngineEvent::stateChanged);
      SetTimer(false);
      return;
    default: return;
  }
}

void cBatchEngine::Resume(bool afterDelay) {
  state = eEngineState::Running;
  // The line still names the statement that waited, so it moves on before anything is told. At the
  // program's end Stop has cleared the delay text too.
  if (!AdvanceLine()) return;
  if (afterDelay) HideDelay();
  Broadcast(cEngineEvent::stateChanged);
}

void cBatchEngine::Stop() {
  SetTimer(false);
  if (gilson) gilson->Abandon();
  waitFromStep = false;
  // Idle is set before the program goes and the listeners are told, so a listener that asks sees
  // an engine at rest; StatementLoop also leaves its loop by it.
  state = eEngineState::Idle;
  DeleteProgram();
  HideDelay();
  currentLine = 0;
  Broadcast(cEngineEvent::stateChanged);
  ReleaseRunResources();
  // Owners hear last, when windows and buffers are already released. The call comes in every
  // state, so an owner that stops the engine itself must expect it.
  for (cBatchEngineEventListener* owner : owners) owner->OnBatchHalted();
}

void cBatchEngine::Close() {
  Stop();
  Broadcast(cEngineEvent::engineClosing);
  // The engine must have been made with new and belong to nobody else; the caller may not touch it
  // afterwards.
  delete this;
}

void cBatchEngine::DeleteProgram() {
  if (executing && program) retiredProgram = std::move(program);
  program.reset();
  waitAlias.reset();
  waitValues.clear();
}

void cBatchEngine::OnFastTick() {
  switch (state) {
    case eEngineState::Running: StatementLoop(); return;
    case eEngineState::Delaying: TickDelay(); return;
    case eEngineState::Waiting: TickWait(); return;
    default: return;
  }
}

void cBatchEngine::StatementLoop() {
  const int64_t start = StopwatchUs();
  const int limit = rapidExecution ? 10 : 1;
  int32_t previousLine = -1;
  int executed = 0;
  bool ran = false;
  while (state == eEngineState::Running) {
    if ((StopwatchUs() - start) / 1000 > kTickBudgetMs) break;
    const int32_t line = currentLine;
    // A second statement in a row from the same line ends the tick, so a one-line loop goes round
    // once per tick even in rapid execution.
    if (line == previousLine) break;
    if (!ExecuteStatement()) {
      // Run, Step and Pause ignore this state; Stop leads back to Idle. ran becomes false because
      // the state change is told right here.
      state = eEngineState::Failed;
      SetTimer(false);
      if (program) program->runContext.DumpState();
      Broadcast(cEngineEvent::lineMessage, "Unknown Error");
      Broadcast(cEngineEvent::stateChanged);
      ran = false;
    } else if (state == eEngineState::Halted) {
      Stop();
      ran = false;
    } else if (state == eEngineState::Delaying || state == eEngineState::Idle || state == eEngineState::Waiting) {
      ran = true;
    } else {
      // A stop statement, which left the state Paused, comes here too: the line moves on, so Run
      // continues behind it.
      ran = AdvanceLine();
    }
    if (++executed == limit) break;
    previousLine = line;
  }
  if (ran) Broadcast(cEngineEvent::stateChanged);
}

void cBatchEngine::TickDelay() {
  const int64_t now = Now();
  if (now >= deadline) {
    Resume(true);
    return;
  }
  // The text changes only with the whole second: 2500 ms left counts as 2, and the next display
  // waits until fewer than 2000 are left.
  if ((deadline - now) / 1000 != lastShownSeconds) ShowDelay();
}

void cBatchEngine::TickWait() {
  switch (waitKind) {
    case eWaitKind::GlobalValue: {
      const bool found =
          waitOnText ? GlobalTexts().count(waitName) != 0 : GlobalNumbers().count(waitName) != 0;
      if (found) EndWait();
      return;
    }
    case eWaitKind::AliasCall: {
      if (!waitAlias || !IsAliasCallComplete(*waitAlias, waitValues)) return;
      // The kept values go before the program moves on, whatever the delivery does.
      const cAliasPointer alias = std::move(waitAlias);
      const std::vector<cValuePointer> values = std::move(waitValues);
      waitAlias.reset();
      waitValues.clear();
      DeliverAliasCall(*alias, values);
      EndWait();
      return;
    }
    case eWaitKind::DriverIdle:
      if (!gilson || gilson->IsIdle()) EndWait();
      return;
  }
}

void cBatchEngine::EndWait() {
  if (!waitFromStep) {
    Resume(false);
    return;
  }
  // The wait came from Step, which had turned the timer on just for it; the program goes back to
  // Paused on the next line.
  waitFromStep = false;
  state = eEngineState::Paused;
  SetTimer(false);
  if (!AdvanceLine()) return;
  Broadcast(cEngineEvent::stateChanged);
}

void cBatchEngine::ShowDelay() {
  // A deadline that passed while the program was paused shows no time left, not a wrapped count.
  const int64_t left = deadline > Now() ? deadline - Now() : 0;
  const uint64_t seconds = static_cast<uint64_t>(left) / 1000;
  lastShownSeconds = static_cast<int64_t>(seconds);
  Broadcast(cEngineEvent::delayText, DelayText(seconds));
}

void cBatchEngine::HideDelay() { Broadcast(cEngineEvent::delayText); }

void cBatchEngine::StartDelay(int64_t deadlineMs, bool absolute) {
  state = eEngineState::Delaying;
  deadline = deadlineMs;
  deadlineAbsolute = absolute;
  lastShownSeconds = 0;
  ShowDelay();
}

void cBatchEngine::OnBatchEvent(cBatchEvent& event) {
  if (event.code != cEngineEvent::runError) {
    Broadcast(event.code, event.text);
    return;
  }
  // A run-time error may quote the program's text, which an outside client sent.
  const wxString text = BoundOutsideText(event.text, kShownMessageLimit);
  SendError(text);
  Broadcast(event.code, text);
}

void cBatchEngine::OnBatchInteraction(cBatchInteraction& interaction) {
  const bool running = state == eEngineState::Running;
  switch (interaction.kind) {
    case cBatchInteraction::delay:
    case cBatchInteraction::contDelay:
    case cBatchInteraction::at: {
      if (!running) return;
      const cNumber seconds = static_cast<cBatchInteractionSingleParameterNoReturn<cNumber>&>(interaction).parameter;
      const int64_t ms = SecondsToMs(seconds);
      const int64_t now = Now();
      if (interaction.kind == cBatchInteraction::delay) {
        StartDelay(now + std::max<int64_t>(ms, 0), false);
      } else if (interaction.kind == cBatchInteraction::contDelay) {
        int64_t next = now + std::max<int64_t>(ms, 0);
        // Counted from the previous deadline, so the time statements take does not add up: with
        // 10000, a delay of 1000 and now at 10300 it is due at 11000, not 11300. A deadline
        // already missed becomes now.
        if (deadline != 0) next = std::max(deadline + std::max<int64_t>(ms, 0), now);
        StartDelay(next, false);
      } else {
        const int64_t target = ms % kDayMs;
        const cLocalTime local = BatchClock().Local(now);
        const int64_t timeOfDay = (local.hour * 3600 + local.minute * 60 + local.second) * int64_t(1000);
        // A time of day already reached means tomorrow: at 23:00 a target of 01:00 gives 3600000 -
        // 82800000 + 86400000 = 7200000 ms, two hours. Equal times wait a whole day.
        const int64_t wait = timeOfDay < target ? target - timeOfDay : target - timeOfDay + kDayMs;
        StartDelay(now + wait, true);
      }
      return;
    }
    case cBatchInteraction::waitMs:
      if (!running) return;
      // Absolute, so a pause does not lengthen it, unlike delay and contDelay.
      StartDelay(Now() + static_cast<cBatchInteractionSingleParameterNoReturn<unsigned int>&>(interaction).parameter,
                 true);
      return;
    case cBatchInteraction::stop:
      if (!running) return;
      state = eEngineState::Paused;
      SetTimer(false);
      return;
    // Only marks the end, for the statement is still executing; StatementLoop or Step sees the
    // mark and calls Stop.
    case cBatchInteraction::end: state = eEngineState::Halted; return;
    case cBatchInteraction::inputOk:
    case cBatchInteraction::inputYesNo:
    case cBatchInteraction::inputVar:
      // The owner's dialog runs an event loop of its own: no tick may enter the engine meanwhile.
      if (running) SetTimer(false);
      for (size_t i = 0; i < owners.size(); ++i) owners[i]->OnBatchInteraction(interaction);
      if (running) SetTimer(true);
      return;
    default: return;
  }
}

int32_t cBatchEngine::CheckCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) {
  if (gObjectCommands != nullptr) return gObjectCommands->Check(*this, nameSpace, command, node);
  if (nameSpace == "card") return FailCheck("error evaluating card command");
  return FailCheck("Unknown command " + BoundOutsideText(nameSpace + "." + command));
}

void cBatchEngine::ExecuteCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) {
  if (gObjectCommands != nullptr) gObjectCommands->Execute(*this, nameSpace, command, node);
}

void cBatchEngine::WaitForGlobal(const wxString& name, bool onText) {
  state = eEngineState::Waiting;
  waitKind = eWaitKind::GlobalValue;
  waitName = name;
  waitOnText = onText;
}

void cBatchEngine::CallAlias(cAliasPointer declaration, std::vector<cValuePointer> values) {
  if (!declaration) return;
  // Values that are already complete are delivered within the statement, without waiting;
  // otherwise TickWait asks again at each tick.
  if (IsAliasCallComplete(*declaration, values)) {
    DeliverAliasCall(*declaration, values);
    return;
  }
  state = eEngineState::Waiting;
  waitKind = eWaitKind::AliasCall;
  waitAlias = std::move(declaration);
  waitValues = std::move(values);
}

void cBatchEngine::WaitForDriver() {
  state = eEngineState::Waiting;
  waitKind = eWaitKind::DriverIdle;
}

bool cBatchEngine::AskFirstListener(const std::function<bool(cBatchEventListener& listener)>& question) {
  cBatchEventListener* first = listenerCount != 0 ? listeners[0] : nullptr;
  if (first == nullptr) return false;
  const bool held = state == eEngineState::Running;
  if (held) SetTimer(false);
  if (!question(*first)) {
    Stop();
    return false;
  }
  // The page may have stopped or paused the program while its dialog was open.
  if (held && state == eEngineState::Running) SetTimer(true);
  return true;
}

bool cBatchEngine::PushWindow(cBatchWindowLevel level) {
  if (windows.size() >= kMaxWindowLevels) return false;
  windows.push_back(level);
  ListenWhileWindowsStand();
  return true;
}

void cBatchEngine::PopWindow() {
  if (!windows.empty()) windows.pop_back();
  ListenWhileWindowsStand();
}

void cBatchEngine::DropWindow(const cBatchWindowBase* window) {
  std::erase_if(windows, [window](const cBatchWindowLevel& level) { return level.window == window; });
  ListenWhileWindowsStand();
}

void cBatchEngine::ListenWhileWindowsStand() {
  // Variable changes are listened to only while a window is open. The retired program counts too:
  // its statement may still be finishing after a stop.
  cVariableChangeListener* listener = windows.empty() ? nullptr : this;
  for (cBatchParser* compiled : {program.get(), retiredProgram.get()})
    if (compiled != nullptr) compiled->variables.SetChangeListener(listener);
}

void cBatchEngine::InstallWindowHost(cBatchWindowHost* host) { gWindowHost = host; }

cBatchWindowHost* cBatchEngine::WindowHost() const { return windowHost != nullptr ? windowHost : gWindowHost; }

void cBatchEngine::CloseAllWindows() {
  std::vector<cBatchWindowLevel> levels;
  // Taken out first, so a DropWindow or PushWindow made while the host closes them cannot disturb
  // the loop. Without a host the levels are simply forgotten.
  levels.swap(windows);
  ListenWhileWindowsStand();
  cBatchWindowHost* host = WindowHost();
  if (host == nullptr) return;
  for (const cBatchWindowLevel& level : levels) {
    switch (level.kind) {
      case eBatchWindowKind::Frame: host->DestroyFrame(level.window); break;
      case eBatchWindowKind::NotebookTab: host->RemovePage(level.window); break;
      case eBatchWindowKind::WebWindow: host->ForgetWebWindow(level.window); break;
    }
  }
}

void cBatchEngine::ReleaseRunResources() {
  // Runs at each Stop and again in the destructor, so it must bear being called with nothing left
  // to release.
  CloseAllWindows();
  buffers.clear();
  if (commandState) commandState->ReleaseRunResources();
}

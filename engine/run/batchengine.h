// The run time of one batch program: its source lines, the compiled program object, the statement loop on
// the 10 ms fast tick, and the states in which it waits without blocking (delays, "at" times, timed waits,
// global values, alias calls, pauses). Editor pages and plug-ins own one; the lines of outside clients run in
// a temporary engine that compiles, steps once and goes. All on the GUI thread, but for the compile of the
// logger mode's check (engine/run/loggercheck.h).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "batch/batchevents.h"
#include "batch/commandnode.h"
#include "batch/variables.h"
#include "core/commandlinesource.h"
#include "core/commandprocessor.h"
#include "core/globaltimer.h"
#include "engine/run/engineevents.h"
#include "engine/run/globalvalues.h"
#include "engine/run/loggercheck.h"
#include "engine/run/loggercompiler.h"
#include "engine/run/runresources.h"
#include "engine/run/valueconversion.h"

class cBatchEngine;
class cBatchParser;

// The object commands: checked while a program is parsed, carried out each time their statement runs. One set
// serves every engine of the process; without it every object command is refused as unknown.
class cObjectCommands {
 public:
  virtual ~cObjectCommands() = default;
  // cBatchCommandHandler::accepted, or the code of cBatchEngine::FailCheck.
  virtual int32_t Check(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
                        cCommandNode& node) = 0;
  virtual void Execute(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
                       cCommandNode& node) = 0;
};

// What the object commands keep for one engine beyond the members below (a serial port, say): they define
// it, the engine owns it for its life and tells it when the program's run resources go.
class cCommandRunState {
 public:
  virtual ~cCommandRunState() = default;
  virtual void ReleaseRunResources() {}
};

// The batch windows set program variables through it when the user changes a bound value.
class cVariableSetAgent {
 public:
  virtual ~cVariableSetAgent() = default;
  virtual wxString GetAgentKeyword() = 0;
  virtual void SetVariable(const wxString& name, const wxString& valueText) = 0;
};

enum class eEngineState : int32_t {
  LoadFailed = 0,     // the last LoadFile could not open its file
  Paused = 1,         // compiled, stopped between statements
  Running = 2,        // the fast tick executes statements
  Delaying = 3,       // a delay, "at" or timed wait counts down
  Failed = 4,         // a statement failed
  PausedInDelay = 5,  // paused while delaying
  Idle = 6,           // no compiled program
  Waiting = 7,        // for a global value, an alias call or the liquid handler
  Halted = 8,         // the halt statement ran; the check after the statement stops the program
};

class cBatchEngine : public cGlobalTimer,
                     public cBatchEventListener,
                     public cBatchCommandHandler,
                     public cCommandProcessor,
                     public cVariableChangeListener,
                     public cVariableSetAgent {
 public:
  static constexpr size_t kMaxListeners = 200;
  static constexpr int64_t kDayMs = 86400000;
  // The statement loop ends a tick once the stopwatch shows more than this.
  static constexpr int64_t kTickBudgetMs = 4;
  static constexpr int kTimerArgument = 50;

  // Microseconds of a monotonic clock; tests replace it (null restores the steady clock).
  using cStopwatchClock = std::function<int64_t()>;
  static void SetStopwatchClock(cStopwatchClock clock);

  // The source is that of every line this engine runs: device writes and steps carry it.
  explicit cBatchEngine(bool reportExternalDelayTime, eCommandLineSource source = eCommandLineSource::Batch);
  // Takes down the program's windows; tells nobody. Owners that want the listeners told use Close.
  ~cBatchEngine() override;
  cBatchEngine(const cBatchEngine&) = delete;
  cBatchEngine& operator=(const cBatchEngine&) = delete;

  // Run states.
  void Run();
  void Step();
  void Pause();
  void Stop();
  void Resume(bool afterDelay);
  // Stop, EngineClosing, then the engine deletes itself: owners hold a plain pointer and forget it then.
  void Close();
  void OnFastTick() override;

  void AddEventListener(cBatchEventListener* listener);
  void RemoveEventListener(cBatchEventListener* listener);
  void AddEngineEventListener(cBatchEngineEventListener* listener);

  // From the program.
  void OnBatchEvent(cBatchEvent& event) override;
  void OnBatchInteraction(cBatchInteraction& interaction) override;
  // Object commands go to the installed set (null: none, every one refused).
  static void InstallObjectCommands(cObjectCommands* commands);
  int32_t CheckCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) override;
  void ExecuteCommand(const wxString& nameSpace, const wxString& command, cCommandNode& node) override;

  // Files and source lines.
  void LoadFile(const wxString& name, const wxString& path);
  // The same with the file's bytes already read (from the descriptor that was checked, ReadTrustedFile).
  void LoadFileBytes(const wxString& name, const wxString& path, const std::string& bytes);
  // Replaces the file whole, or leaves it as it was and posts the reason: false then, with the old name kept.
  bool SaveFile(const wxString& name, const wxString& path);
  void SetSourceLines(const wxArrayString& lines);
  wxString GetSourceText() const;
  // The source, then the logger listing, into a file chosen with the dialogs.
  void ExportBatch();

  // Compilation.
  bool Compile();
  // Rejects the command being checked with this message; returns the rejection code for CheckCommand.
  int32_t FailCheck(const wxString& text);
  // Switched on, checks the text with the logger compiler on a thread of its own; the outcome is reported, as
  // LoggerCompile reports it, once it is back on the GUI thread, unless the source, the mode or a later compile
  // for the logger came in between.
  void SetLoggerMode(bool on);
  bool LoggerCompile();
  void UploadToLogger();

  // Variables and the bus.
  void OnVariableChanged(const wxString& name, const wxString& valueText) override;
  wxString GetAgentKeyword() override { return "GETVAL"; }
  // The text read as a batch number: "-" or "" give no value.
  void SetVariable(const wxString& name, const wxString& valueText) override;
  virtual void SetNumericVariable(const cValuePointer& variable, cNumber value);
  // Only a string variable that exists; none is created.
  virtual void SetStringVariable(const wxString& name, const wxString& text);
  virtual wxString GetStringVariable(const wxString& name);
  virtual wxString GetStringVariableName(const cValuePointer& value);
  void OnPlainCommand(cCommand* command) override;

  // Waits. Called by the commands that run inside a statement.
  void WaitForGlobal(const wxString& name, bool onText);
  // Delivers at once when the call is complete; otherwise waits with a copy of the values.
  void CallAlias(cAliasPointer declaration, std::vector<cValuePointer> values);
  void DeliverAliasCall(const cAliasDeclaration& declaration, const std::vector<cValuePointer>& values);
  void WaitForDriver();
  // The file and clear-data questions of File.Open and Data.Clear go to the first listener (the editor page).
  // A running program's timer is held meanwhile, so that no tick enters the engine during the dialog. False
  // when there is no first listener (nothing is asked) or when it answers false, which stops the program.
  bool AskFirstListener(const std::function<bool(cBatchEventListener& listener)>& question);

  // Run resources.
  void SetWindowHost(cBatchWindowHost* host) { windowHost = host; }
  // The host of engines that were given none (the window library's, without a notebook); null for none.
  static void InstallWindowHost(cBatchWindowHost* host);
  // The engine's own host, else the installed one; may be null.
  cBatchWindowHost* WindowHost() const;
  static constexpr size_t kMaxWindowLevels = 10;
  // False, and nothing kept, once the stack holds its ten levels.
  bool PushWindow(cBatchWindowLevel level);
  size_t WindowCount() const { return windows.size(); }
  // Null when no level is open.
  const cBatchWindowLevel* TopWindow() const { return windows.empty() ? nullptr : &windows.back(); }
  // Removes the top level; its window is not taken down.
  void PopWindow();
  // Forgets every level of the window, which is going away by itself (its frame closes).
  void DropWindow(const cBatchWindowBase* window);
  void CloseAllWindows();
  void ReleaseRunResources();
  // Named rows of numbers; each number keeps its own decimals.
  std::map<wxString, std::vector<std::vector<cNumber>>>& Buffers() { return buffers; }
  void SetDriver(std::unique_ptr<cQueuedDriver> driver) { gilson = std::move(driver); }
  cQueuedDriver* Driver() const { return gilson.get(); }
  std::unique_ptr<cCommandRunState>& CommandState() { return commandState; }
  std::unique_ptr<cCommandRunState>& DeviceCommandState() { return deviceCommandState; }  // the Comm port

  // Collaborators.
  void SetLoggerCompilerFactory(cLoggerCompilerFactory factory) { makeLoggerCompiler = std::move(factory); }
  void SetFileDialogs(cBatchFileDialogs* dialogs) { fileDialogs = dialogs; }

  // Read access.
  eEngineState GetState() const { return state; }
  int32_t GetCurrentLine() const { return currentLine; }
  const wxString& GetFileName() const { return fileName; }
  const wxString& GetFilePath() const { return filePath; }
  const std::vector<cLineWarning>& GetWarnings() const { return warnings; }
  const wxArrayString& GetSourceLines() const { return sourceLines; }
  eCommandLineSource GetCommandSource() const { return commandSource; }
  int GetInstanceNumber() const { return instanceNumber; }
  // The compiled program, null when none.
  cBatchParser* Program() const { return program.get(); }
  bool IsRapidExecution() const { return rapidExecution; }
  void SetRapidExecution(bool on) { rapidExecution = on; }
  void SetReportExternalDelayTime(bool on) { reportExternalDelayTime = on; }
  const wxString& GetExportFileName() const { return exportFileName; }
  void SetExportFileName(const wxString& name) { exportFileName = name; }

 protected:
  void Broadcast(int32_t code, const wxString& text = wxString());

 private:
  void SetTimer(bool on);
  bool ExecuteStatement();
  // The next statement's line into currentLine; false (after Stop) when there is none.
  bool AdvanceLine();
  void StatementLoop();
  void TickDelay();
  void TickWait();
  void EndWait();
  void ShowDelay();
  void HideDelay();
  void StartDelay(int64_t deadlineMs, bool absolute);
  void DeleteProgram();
  // The engine hears the program's variable changes only while a window stands to be told: without a
  // listener every write skips formatting its value, and the interpreter's quick loop passes may run.
  void ListenWhileWindowsStand();
  int64_t Now() const;
  // Reports what a logger compile found; false when it failed.
  bool ApplyLoggerOutcome(const cLoggerOutcome& outcome);
  // Broadcasts the change; a logger check still running is then out of date.
  void SourceChanged();

  wxArrayString sourceLines;
  wxArrayString headerLines;  // the plug-in header that LoadFile skipped, written back first by SaveFile
  wxString fileName = "new.qvb";
  wxString filePath;
  wxString exportFileName;
  eEngineState state = eEngineState::Idle;

  enum class eWaitKind { GlobalValue = 0, AliasCall = 1, DriverIdle = 2 };
  eWaitKind waitKind = eWaitKind::GlobalValue;
  wxString waitName;
  bool waitOnText = false;
  // A wait entered by Step ends paused on the next line, as the step would have.
  bool waitFromStep = false;
  cAliasPointer waitAlias;
  std::vector<cValuePointer> waitValues;

  std::unique_ptr<cBatchParser> program;
  // A program that a listener stopped while its statement ran lives on until the statement has returned.
  std::unique_ptr<cBatchParser> retiredProgram;
  bool executing = false;
  wxString checkError;
  std::vector<cLineWarning> warnings;
  int32_t currentLine = 0;
  std::array<cBatchEventListener*, kMaxListeners> listeners{};
  size_t listenerCount = 0;
  std::vector<cBatchEngineEventListener*> owners;
  int64_t deadline = 0;  // ms since 1970; 0 when no delay ran since the last compile
  bool deadlineAbsolute = false;
  int64_t pauseStart = 0;
  int64_t lastShownSeconds = 0;
  bool rapidExecution = false;
  bool loggerMode = false;
  uint64_t loggerCheckGeneration = 0;  // counts the changes that leave a running logger check out of date
  bool reportExternalDelayTime;
  const eCommandLineSource commandSource;
  std::unique_ptr<cQueuedDriver> gilson;
  std::unique_ptr<cCommandRunState> commandState;
  std::unique_ptr<cCommandRunState> deviceCommandState;
  std::vector<cBatchWindowLevel> windows;
  cBatchWindowHost* windowHost = nullptr;  // not owned
  std::map<wxString, std::vector<std::vector<cNumber>>> buffers;
  cLoggerCompilerFactory makeLoggerCompiler;
  cBatchFileDialogs* fileDialogs = nullptr;  // not owned
  const int instanceNumber;
  // Last: its destruction waits for the compiles still running, before anything else of the engine goes.
  cLoggerChecks loggerChecks;
};

// "MM:SS" below an hour, else "H:MM:SS", of the whole seconds left plus one.
wxString DelayText(uint64_t secondsLeft);

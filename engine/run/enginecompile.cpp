/*
 * Turns the engine's source lines into a program object, and checks or uploads the same text for
 * the logger. Compile hands the engine itself to the parser, so a command refused through
 * FailCheck during Parse supplies the message that Compile reports. The blocking and the
 * background logger check both end in ApplyLoggerOutcome, and a generation counter drops a
 * background result that something newer has overtaken.
 */
#include "batch/batchparser.h"
#include "core/channels.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "engine/run/batchengine.h"

// In logger mode a failed logger check returns before the present program is replaced. After a
// parse error, or when the reset program has no next line (line number 0), no program is left; the
// latter returns false without a message.
bool cBatchEngine::Compile() {
  gilson.reset();
  checkError.clear();
  if (loggerMode && !LoggerCompile()) return false;
  deadline = 0;
  program = std::make_unique<cBatchParser>(GetSourceText(), this, this);
  ListenWhileWindowsStand();
  program->variables.SetCommandSource(commandSource);
  program->Parse();
  if (program->errorLine >= 0) {
    // Set before the broadcasts, because a lineMessage belongs to the engine's current line.
    currentLine = program->errorLine;
    Broadcast(cEngineEvent::stateChanged);
    // The text from FailCheck says why a command was refused, so it goes before the parser's own
    // error text.
    const wxString message = !checkError.empty() ? checkError : program->errorText;
    Broadcast(cEngineEvent::lineMessage, message);
    WriteTraceLine(("Batch parse error in line " + wxString::Format("%d", currentLine) + ": " + message).utf8_string());
    DeleteProgram();
    return false;
  }
  rapidExecution = false;
  exportFileName.clear();
  program->Reset();
  currentLine = program->runContext.GetNextLineNr();
  if (currentLine != 0) return true;
  DeleteProgram();
  return false;
}

int32_t cBatchEngine::FailCheck(const wxString& text) {
  // A check's message may quote a parameter of the program, which an outside client sent.
  checkError = BoundOutsideText(text, kShownMessageLimit);
  return cBatchCommandHandler::rejected;
}

void cBatchEngine::SetLoggerMode(bool on) {
  loggerMode = on;
  const uint64_t generation = ++loggerCheckGeneration;
  if (!on) return;
  // The check runs beside the GUI thread; what it finds is shown only while nothing newer came since.
  loggerChecks.Start(makeLoggerCompiler(GetSourceText()), [this, generation](const cLoggerOutcome& outcome) {
    if (generation == loggerCheckGeneration) ApplyLoggerOutcome(outcome);
  });
}

bool cBatchEngine::LoggerCompile() {
  // Outdates a background check still running, so that its late result cannot replace the line and
  // warnings found here.
  ++loggerCheckGeneration;
  std::unique_ptr<cLoggerCompiler> compiler = makeLoggerCompiler(GetSourceText());
  return ApplyLoggerOutcome(CompileForLogger(*compiler));
}

bool cBatchEngine::ApplyLoggerOutcome(const cLoggerOutcome& outcome) {
  auto fail = [this](int32_t line, const wxString& message) {
    currentLine = line;
    Broadcast(cEngineEvent::stateChanged);
    Broadcast(cEngineEvent::lineMessage, message);
    return false;
  };
  if (outcome.errorLine >= 0) return fail(outcome.errorLine, outcome.errorText);
  if (outcome.result != 0)
    return fail(1, wxString::Format("Internal parse error %d, please contact customer support", outcome.result));
  if (outcome.instructions > kMaxLoggerInstructions) return fail(1, "Maximum batch size exceeded");
  if (outcome.strings > kMaxLoggerStrings) return fail(1, "Maximum string count exceeded");
  warnings = outcome.warnings;
  if (!warnings.empty()) Broadcast(cEngineEvent::warningsChanged);
  return true;
}

void cBatchEngine::UploadToLogger() {
  if (!LoggerCompile()) return;
  // LoggerCompile hands back only success or failure and its compiler is gone by now, so a second
  // one compiles the same text to supply the upload commands.
  std::unique_ptr<cLoggerCompiler> compiler = makeLoggerCompiler(GetSourceText());
  compiler->Compile();
  wxString text = "SarnDABatchUpload:\n";
  for (const wxString& line : compiler->UploadCommands()) text << line << '\n';
  PostCommand(std::make_unique<cCommand>(ch_Unknown, text));
}

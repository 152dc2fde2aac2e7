#include "batch/batchparser.h"
#include "core/channels.h"
#include "core/tools/traceline.h"
#include "engine/run/batchengine.h"

bool cBatchEngine::Compile() {
  gilson.reset();
  checkError.clear();
  if (loggerMode && !LoggerCompile()) return false;
  deadline = 0;
  program = std::make_unique<cBatchParser>(GetSourceText(), this, this, this);
  program->variables.SetCommandSource(commandSource);
  program->Parse();
  if (program->errorLine >= 0) {
    currentLine = program->errorLine;
    Broadcast(cEngineEvent::stateChanged);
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
  checkError = text;
  return cBatchCommandHandler::rejected;
}

void cBatchEngine::SetLoggerMode(bool on) {
  loggerMode = on;
  if (on) LoggerCompile();
}

bool cBatchEngine::LoggerCompile() {
  std::unique_ptr<cLoggerCompiler> compiler = makeLoggerCompiler(GetSourceText());
  const int result = compiler->Compile();
  auto fail = [this](int32_t line, const wxString& message) {
    currentLine = line;
    Broadcast(cEngineEvent::stateChanged);
    Broadcast(cEngineEvent::lineMessage, message);
    return false;
  };
  if (compiler->ErrorLine() >= 0) return fail(compiler->ErrorLine(), compiler->ErrorText());
  if (result != 0)
    return fail(1, wxString::Format("Internal parse error %d, please contact customer support", result));
  if (compiler->InstructionCount() > kMaxLoggerInstructions) return fail(1, "Maximum batch size exceeded");
  if (compiler->StringCount() > kMaxLoggerStrings) return fail(1, "Maximum string count exceeded");
  warnings = compiler->Warnings();
  if (!warnings.empty()) Broadcast(cEngineEvent::warningsChanged);
  return true;
}

void cBatchEngine::UploadToLogger() {
  if (!LoggerCompile()) return;
  std::unique_ptr<cLoggerCompiler> compiler = makeLoggerCompiler(GetSourceText());
  compiler->Compile();
  wxString text = "SarnDABatchUpload:\n";
  for (const wxString& line : compiler->UploadCommands()) text << line << '\n';
  PostCommand(std::make_unique<cCommand>(ch_Unknown, text));
}

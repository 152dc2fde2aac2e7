/*
 * Moves values between the program's variables, its windows and the command bus, and turns value
 * pointers into plain numbers and texts. The readers give a fixed result when a value has another
 * type, so callers need no type check first. The engine's setters do nothing while there is no
 * compiled program. OnPlainCommand uses them to pass a bus answer to the program of the engine it
 * is addressed to.
 */
#include "batch/batchparser.h"
#include "engine/run/batchengine.h"
#include "engine/run/valueconversion.h"

namespace {

const wxString kUploadProgressPrefix = "SarnDABatchUploadProgress=";

}  // namespace

cNumber ValueToNumber(const cValuePointer& value) {
  const cVTNumberBase* number = AsNumber(value.Get());
  return number != nullptr ? number->GetNumber() : cNumber::None();
}

wxString ValueToText(const cValuePointer& value) {
  const cVTText* text = AsText(value.Get());
  return text != nullptr ? text->GetText() : wxString();
}

std::optional<int> ValueToInt(const cValuePointer& value) { return ValueToNumber(value).RoundToInt(); }

double ValueToDouble(const cValuePointer& value) { return ValueToNumber(value).ToDouble(); }

// A value that is neither number nor text gives an empty text.
wxString ValueToDisplayText(const cValuePointer& value) {
  if (AsNumber(value.Get()) != nullptr) return ValueToNumber(value).Format();
  return ValueToText(value);
}

wxString StringVariableName(const cValuePointer& value) {
  const cVTStringVar* var = AsStringVariable(value.Get());
  // SetStringVariable ignores a name the program lacks, so a value that is no string variable is
  // normally dropped there.
  return var != nullptr ? var->GetName() : wxString("dummy");
}

void cBatchEngine::OnVariableChanged(const wxString& name, const wxString& valueText) {
  // Tells every open level, not just the top one, so that covered windows stay current too.
  for (const cBatchWindowLevel& level : windows)
    if (level.window != nullptr) level.window->VariableChanged(name, valueText);
}

void cBatchEngine::SetVariable(const wxString& name, const wxString& valueText) {
  if (!program) return;
  cNumber number;
  number.SetFromText(valueText);
  program->variables.SetValueByName(name, number);
}

void cBatchEngine::SetNumericVariable(const cValuePointer& variable, cNumber value) {
  const cVTVarBase* var = AsNumericVariable(variable.Get());
  if (!program || var == nullptr) return;
  program->variables.SetNumericValue(*var, value);
}

void cBatchEngine::SetStringVariable(const wxString& name, const wxString& text) {
  if (!program || !program->variables.StringVariableExists(name)) return;
  program->variables.SetStringValueByName(name, text);
}

wxString cBatchEngine::GetStringVariable(const wxString& name) {
  return program ? program->variables.GetStringValue(name) : wxString();
}

wxString cBatchEngine::GetStringVariableName(const cValuePointer& value) { return StringVariableName(value); }

void cBatchEngine::OnPlainCommand(cCommand* command) {
  const wxString& text = command->text;
  // Tested before the check for a program, because an upload reports its progress whether or not
  // one is compiled.
  if (text.StartsWith(kUploadProgressPrefix)) {
    Broadcast(cEngineEvent::uploadProgress, text.Mid(kUploadProgressPrefix.size()));
    return;
  }
  if (!program) return;
  // The instance number picks the engine: number 3 takes "ReceivedBatchBusComJobResponse(3)=OK=1"
  // and the others ignore it. The text is cut at the first '=', so the program receives "OK=1"
  // whole.
  const wxString prefix = wxString::Format("ReceivedBatchBusComJobResponse(%d)=", instanceNumber);
  if (!text.StartsWith(prefix)) return;
  SetVariable("BusComJobResponseReceived", "1");
  SetStringVariable("BusComJobResponse", text.AfterFirst('='));
}

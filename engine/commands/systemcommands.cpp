// Registry, Com, DDE and System: the configuration store, automation, IPC servers, programs and files.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "core/commands.h"
#include "core/tools/codepage.h"
#include "core/tools/texttools.h"
#include "core/tools/traceline.h"
#include "core/tools/utf8text.h"
#include "data/data.h"
#include "engine/commands/commandtable.h"
#include "engine/commands/startprogram.h"
#include "engine/commands/systemipc.h"
#include "engine/run/batchengine.h"

namespace systemcommands {

using cKindTest = bool (*)(int32_t kind);

// Exactly these parameters, each of its group.
bool HasKinds(const cCommandCall& call, std::initializer_list<cKindTest> rule) {
  if (call.kinds.size() != rule.size()) return false;
  size_t i = 0;
  for (cKindTest test : rule)
    if (!test(call.kinds[i++])) return false;
  return true;
}

// The commands whose rule is a fixed list of parameters and whose message is a whole text.
int32_t CheckKinds(const cCommandCall& call, std::initializer_list<cKindTest> rule, const wxString& message) {
  return HasKinds(call, rule) ? call.Accept() : call.Fail(message);
}

// The target of a command that writes a number: a numeric variable's name, or empty for anything else.
wxString NumericVariableName(const cValuePointer& value) {
  const cVTVarBase* variable = AsNumericVariable(value.Get());
  return variable == nullptr ? wxString() : variable->GetName();
}

void SetNumberText(cCommandCall& call, size_t target, const wxString& text) {
  const wxString name = NumericVariableName(call.values[target]);
  if (!name.empty()) call.engine.SetVariable(name, text);
}

// --- Registry ---------------------------------------------------------------------------------------------

// In a file-based store the dotted key is a path: a "/" or "\" in the program's name would reach keys of
// the program's own. They are written as %2F and %5C, and "%" as %25 so that no two names share a key.
wxString StoreKey(const wxString& name) {
  wxString escaped;
  for (wxUniChar c : name) {
    if (c == '%')
      escaped += "%25";
    else if (c == '/')
      escaped += "%2F";
    else if (c == '\\')
      escaped += "%5C";
    else
      escaped += c;
  }
  // From the root, whatever group another part of the program left the store in.
  return "/Batch." + escaped;
}

int32_t CheckRegistryRead(const cCommandCall& call) {
  const std::vector<int32_t>& k = call.kinds;
  const bool fits = (k.size() == 2 || k.size() == 3) && IsStringLiteral(k[0]) && IsVariable(k[1]) &&
                    (k.size() == 2 || IsNumeric(k[2]));
  return fits ? call.Accept()
              : call.Fail("Registry.Read takes one string, one variable and optionally one expression parameter");
}

int32_t CheckRegistryWrite(const cCommandCall& call) {
  return CheckKinds(call, {IsStringLiteral, IsNumeric},
                    call.Name() + " takes one string and one expression or variable parameter");
}

void RegistryRead(cCommandCall& call) {
  const wxString fallback = call.values.size() > 2 ? ValueToDisplayText(call.values[2]) : wxString("0");
  SetNumberText(call, 1, wxConfigBase::Get()->Read(StoreKey(ValueToText(call.values[0])), fallback));
}

void RegistryWrite(cCommandCall& call) {
  wxConfigBase* store = wxConfigBase::Get();
  store->Write(StoreKey(ValueToText(call.values[0])), ValueToDisplayText(call.values[1]));
  // On disk at once: System.Quit and a crash skip the store's own write at the end.
  store->Flush();
}

// --- Com --------------------------------------------------------------------------------------------------

int32_t CheckCom(const cCommandCall& call) {
  const std::vector<int32_t>& k = call.kinds;
  if (k.size() < 2 || !IsStringLiteral(k[0]) || !IsStringLiteral(k[1]))
    return call.Fail(call.Name() + " command parameters must start with two strings");
  if (call.command == "Connect" && k.size() != 2) return call.Fail("Com.Connect takes two string parameters");
  if (call.command == "PutProperty" && k.size() != 3)
    return call.Fail("Com.PutProperty takes two string and one variant parameter");
  if (call.command == "GetObject" && (k.size() < 3 || !IsStringLiteral(k[2])))
    return call.Fail("Com.GetObject takes at least three string parameters");
  return call.Accept();
}

void TellOutput(cBatchEngine& engine, const wxString& text) {
  cBatchEvent event;
  event.code = cEngineEvent::output;
  event.text = text;
  engine.OnBatchEvent(event);
}

// No automation servers exist here: connecting and fetching objects fail as they do where a server is
// missing, and every Com statement tells the user that the program cannot do what it asks.
void RunCom(cCommandCall& call) {
  if (call.command == "Connect")
    TellOutput(call.engine, "Com.Connect: Failed to connect to " + ValueToText(call.values[1]));
  if (call.command == "GetObject")
    TellOutput(call.engine, "Com.GetObject: Failed to get object " + ValueToText(call.values[1]));
  call.engine.SendError("COM automation does not exist on this system");
}

// --- DDE ----------------------------------------------------------------------------------------------------

int32_t CheckDdeRequest(const cCommandCall& call) {
  return CheckKinds(call, {IsString, IsString, IsString, IsVariable},
                    "DDE.Request command takes three string parameters and one variable parameter");
}

int32_t CheckDdeExecute(const cCommandCall& call) {
  return CheckKinds(call, {IsString, IsString, IsString}, "DDE.Execute command takes three string parameters");
}

void DdeRequest(cCommandCall& call) {
  const std::optional<wxString> answer =
      IpcRequest(ValueToText(call.values[0]), ValueToText(call.values[1]), ValueToText(call.values[2]));
  SetNumberText(call, 3, answer.value_or("-"));
}

void DdeExecute(cCommandCall& call) {
  IpcExecute(ValueToText(call.values[0]), ValueToText(call.values[1]), ValueToText(call.values[2]));
}

// --- System -------------------------------------------------------------------------------------------------

int32_t CheckExec(const cCommandCall& call) {
  return CheckKinds(call, {IsStringLiteral}, "System.Command takes one string parameter.");
}
int32_t CheckFileExists(const cCommandCall& call) {
  return CheckKinds(call, {IsStringLiteral, IsVariable}, "System.FileExists takes one string and one variable parameter.");
}
int32_t CheckFileDelete(const cCommandCall& call) {
  return CheckKinds(call, {IsStringLiteral}, "System.FileDelete takes one string parameter.");
}
int32_t CheckFileMove(const cCommandCall& call) {
  return CheckKinds(call, {IsString, IsString}, "System.FileMove takes two string parameters");
}
int32_t CheckSendCommand(const cCommandCall& call) {
  return CheckKinds(call, {IsString}, "System.SendCommand takes one string parameter");
}
int32_t CheckQuit(const cCommandCall& call) {
  return CheckKinds(call, {}, "System.Quit does not take any parameters.");
}

// The command line is split into the program and its arguments and started without a shell, so that no
// text of the program's is read as shell syntax; the engine does not wait for it. The words are file names
// and arguments to the system, so they go as UTF-8, whatever code page the batch text was read in. A
// program that cannot start fails the line with the system's reason, so that a client of /rest/exec is told.
void Exec(cCommandCall& call) {
  const wxString command = ValueToText(call.values[0]);
  std::vector<std::string> argv;
  for (const wxString& word : wxCmdLineParser::ConvertStringToArgs(command, wxCMD_LINE_SPLIT_UNIX))
    argv.push_back(ToStrictUtf8(word));
  const std::optional<std::string> failure = StartProgram(argv);
  if (!failure) return;
  WriteTraceLine(("execvp(" + BoundOutsideText(command) + ") failed: ").utf8_string() + *failure);
  call.engine.SendError("System.Exec cannot start " + BoundOutsideText(command) + ": " + BytesToText(*failure));
}

void FileExists(cCommandCall& call) {
  SetNumberText(call, 1, wxFileExists(ValueToText(call.values[0])) ? "1" : "0");
}

void FileDelete(cCommandCall& call) {
  const wxString path = ValueToText(call.values[0]);
  wxLogNull quiet;
  if (wxFileExists(path)) wxRemoveFile(path);
}

// Renaming falls back to copying and removing when the target is on another file system.
void FileMove(cCommandCall& call) {
  wxLogNull quiet;
  wxRenameFile(ValueToText(call.values[0]), ValueToText(call.values[1]), true);
}

void SendCommand(cCommandCall& call) {
  call.engine.PostCommand(std::make_unique<cCommand>(ValueToText(call.values[0])), false, false);
}

// Ends at once, without the main window's closing steps; what was measured still reaches the record and
// autosave files, whose queued lines would otherwise go with the process.
void Quit(cCommandCall&) {
  if (cData* data = cData::First()) data->AppendToFiles();
  std::fflush(stdout);
  std::_Exit(0);
}

const cCommandRow systemRows[] = {
    {"Registry", "Read",        CheckRegistryRead,  RegistryRead},
    {"Registry", "Write",       CheckRegistryWrite, RegistryWrite},
    {"Com",      "*",           CheckCom,           RunCom},
    {"DDE",      "Request",     CheckDdeRequest,    DdeRequest},
    {"DDE",      "Execute",     CheckDdeExecute,    DdeExecute},
    {"System",   "Exec",        CheckExec,          Exec},
    {"System",   "FileExists",  CheckFileExists,    FileExists},
    {"System",   "FileDelete",  CheckFileDelete,    FileDelete},
    {"System",   "FileMove",    CheckFileMove,      FileMove},
    {"System",   "SendCommand", CheckSendCommand,   SendCommand},
    {"System",   "Quit",        CheckQuit,          Quit},
};

}  // namespace systemcommands

std::span<const cCommandRow> SystemCommandRows() { return systemcommands::systemRows; }

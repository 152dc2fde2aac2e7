// One row per object command: its namespace and command text, the check of its parameters and what it does.
// Each family of commands keeps its rows in a table of its own; the dispatcher finds a row by exact,
// case-sensitive names.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>
#include <wx/string.h>

#include "batch/commandnode.h"
#include "batch/number.h"
#include "batch/values.h"

class cBatchEngine;

// The statement being checked or run. values is empty while checking.
struct cCommandCall {
  cBatchEngine& engine;
  const wxString& nameSpace;
  const wxString& command;
  cCommandNode& node;
  const std::vector<int32_t>& kinds;
  std::vector<cValuePointer> values;

  // "Namespace.Command", the head of most check messages.
  wxString Name() const { return nameSpace + "." + command; }
  // Rejects with the text; the code for the check to return.
  int32_t Fail(const wxString& text) const;
  int32_t Accept() const { return cBatchCommandHandler::accepted; }

  // The number of the parameter at index; nothing when there is no such parameter or it has no value. A
  // command whose integer parameter has no value does nothing rather than act on the no-value marker; it
  // rounds (RoundToInt) or cuts (cNumber::Truncate) what it gets as its own rule says.
  std::optional<cNumber> Number(size_t index) const;
  // The parameter's text ("" for a number or a missing parameter).
  wxString Text(size_t index) const;
  // A plain command on channel 0 through the engine's own processor, not deferred.
  void PostPlain(const wxString& text) const;
};

using cCheckCommand = int32_t (*)(const cCommandCall& call);
// Null: the command passes the check and has no effect.
using cExecuteCommand = void (*)(cCommandCall& call);

struct cCommandRow {
  const char* nameSpace;
  // "*": every command of the namespace that has no row of its own.
  const char* command;
  cCheckCommand check;
  cExecuteCommand execute;
};

// The kind groups the checks use.
inline bool IsString(int32_t kind) {
  return kind == cCommandNode::kindText || kind == cCommandNode::kindStringVariable;
}
inline bool IsStringLiteral(int32_t kind) { return kind == cCommandNode::kindText; }
inline bool IsStringVariable(int32_t kind) { return kind == cCommandNode::kindStringVariable; }
inline bool IsNumeric(int32_t kind) {
  return kind == cCommandNode::kindNumericVariable || kind == cCommandNode::kindNumber;
}
inline bool IsVariable(int32_t kind) { return kind == cCommandNode::kindNumericVariable; }
inline bool IsAny(int32_t kind) { return kind >= cCommandNode::kindText && kind <= cCommandNode::kindNumber; }

// Accepts without looking at the parameters.
int32_t AcceptAnyParameters(const cCommandCall& call);

// The families, each in the order its commands are checked.
std::span<const cCommandRow> WindowCommandRows();   // Window.*
std::span<const cCommandRow> ViewCommandRows();     // card, Chart, LightCurve, InductionCurve, Report, Log, File,
                                                    // Data, MainWin, Settings
std::span<const cCommandRow> DeviceCommandRows();   // Porometer, UserDevice, Device, Gilson, Comm
std::span<const cCommandRow> SystemCommandRows();   // Registry, Com, DDE, System
std::span<const cCommandRow> ValueCommandRows();    // Buffer, Str, Math
std::span<const cCommandRow> ProgramCommandRows();  // Global, Batch, Monitoring, Plugin, InternalTestingOnly

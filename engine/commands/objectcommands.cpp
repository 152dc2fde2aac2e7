/*
 * Finds the handler of a "Namespace.Command" line, checks its parameters and runs it. The
 * families' rows sit in one map under both names, and a name without a row falls back to the
 * plug-in aliases. Check judges the kinds of the parameters and answers accepted or a failure;
 * Execute evaluates them and calls the row's function without testing them again, so it relies on
 * Check having accepted the same node. One table serves the whole process, built at the first call
 * of ObjectCommands.
 */
#include "engine/commands/objectcommands.h"

#include "core/outsidecommands.h"
#include "core/tools/texttools.h"
#include "data/data.h"
#include "engine/run/globalvalues.h"

namespace {

// The line break keeps the names apart: without it "Ab" with "C" and "A" with "bC" would share the
// key "AbC".
std::string Key(const wxString& nameSpace, const wxString& command) {
  return nameSpace.utf8_string() + '\n' + command.utf8_string();
}

// Every descriptor but a constant takes the parameter at its place: a result needs a variable of its kind,
// any other a text or a number.
bool AliasParametersFit(const cAliasDeclaration& alias, const std::vector<int32_t>& kinds) {
  // Counts parameters, not descriptors: a constant, a text and a numeric result together need two
  // kinds, a string and then a numeric variable.
  size_t next = 0;
  for (const cAliasDescriptor& descriptor : alias.descriptors) {
    if (descriptor.prefix == cAliasDescriptor::ePrefix::Constant) continue;
    if (next >= kinds.size()) return false;
    const int32_t kind = kinds[next++];
    const bool result = descriptor.prefix == cAliasDescriptor::ePrefix::Result;
    const bool fits = descriptor.text ? (result ? IsStringVariable(kind) : IsString(kind))
                                      : (result ? IsVariable(kind) : IsNumeric(kind));
    if (!fits) return false;
  }
  return next == kinds.size();
}

}  // namespace

int32_t cCommandCall::Fail(const wxString& text) const { return engine.FailCheck(text); }

// Check passes an empty list of values, so a row's check always gets nullopt here and has to judge
// by the kinds.
std::optional<cNumber> cCommandCall::Number(size_t index) const {
  if (index >= values.size()) return std::nullopt;
  const cNumber number = ValueToNumber(values[index]);
  if (!number.HasValue()) return std::nullopt;
  return number;
}

wxString cCommandCall::Text(size_t index) const {
  return index < values.size() ? ValueToText(values[index]) : wxString();
}

void cCommandCall::PostPlain(const wxString& text) const {
  engine.PostCommand(std::make_unique<cCommand>(ch_Unknown, text));
}

int32_t AcceptAnyParameters(const cCommandCall&) { return cBatchCommandHandler::accepted; }

cObjectCommandTable::cObjectCommandTable() {
  Add(WindowCommandRows());
  Add(ViewCommandRows());
  Add(DeviceCommandRows());
  Add(SystemCommandRows());
  Add(ValueCommandRows());
  Add(ProgramCommandRows());
}

void cObjectCommandTable::Add(std::span<const cCommandRow> family) {
  // emplace keeps the first row of a name, so an earlier family wins over a later one. Only the
  // rows' addresses are stored: the arrays behind the spans must outlive the table.
  for (const cCommandRow& row : family) rows.emplace(Key(row.nameSpace, row.command), &row);
}

const cCommandRow* cObjectCommandTable::Find(const wxString& nameSpace, const wxString& command) const {
  auto found = rows.find(Key(nameSpace, command));
  // Tried second, so that a command's own row goes before the "*" row of its namespace.
  if (found == rows.end()) found = rows.find(Key(nameSpace, "*"));
  return found == rows.end() ? nullptr : found->second;
}

int32_t cObjectCommandTable::Check(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
                                   cCommandNode& node) {
  const std::vector<int32_t>& kinds = node.GetParameterKinds();
  for (int32_t kind : kinds)
    if (kind == cCommandNode::kindUnusable) return engine.FailCheck("Internal parameter parse error");
  const cCommandRow* row = Find(nameSpace, command);
  cAliasPointer alias = row == nullptr ? AliasTable().Find(nameSpace, command) : nullptr;
  // Asked before any check of the parameter shapes, and for unknown names too, so a line that may
  // not run gets the refusal as its message.
  const wxString refusal = OutsideCommandRefusal(engine.GetCommandSource(), nameSpace + "." + command,
                                                 allowOutsideSystemCommands, alias != nullptr);
  if (!refusal.empty()) {
    // A temporary engine has no listener: the refusal reaches the user as a warning.
    engine.SendRefusal(refusal);
    return engine.FailCheck(refusal);
  }
  if (row != nullptr) return row->check(cCommandCall{engine, nameSpace, command, node, kinds, {}});
  if (!alias) return engine.FailCheck("Unknown command " + BoundOutsideText(nameSpace + "." + command));
  if (!AliasParametersFit(*alias, kinds)) return engine.FailCheck("Invalid plugin alias parameters");
  return cBatchCommandHandler::accepted;
}

void cObjectCommandTable::Execute(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
                                  cCommandNode& node) {
  const std::vector<int32_t>& kinds = node.GetParameterKinds();
  const cCommandRow* row = Find(nameSpace, command);
  if (row == nullptr) {
    engine.CallAlias(AliasTable().Find(nameSpace, command), node.EvaluateParameters());
    return;
  }
  // A row without a function is accepted and does nothing; its parameters are not even evaluated.
  if (row->execute == nullptr) return;
  const eCommandLineSource source = engine.GetCommandSource();
  // Has to come before the parameters are evaluated and the command runs, while the records are
  // still there to keep.
  if (IsOutsideSource(source) && DiscardsRecords(nameSpace + "." + command)) {
    if (cData* data = cData::First())
      data->KeepUnsavedRecords(nameSpace + "." + command + " from the " + CommandLineSourceName(source) + " source");
  }
  cCommandCall call{engine, nameSpace, command, node, kinds, node.EvaluateParameters()};
  row->execute(call);
}

cObjectCommandTable& ObjectCommands() {
  static cObjectCommandTable table;
  return table;
}

void InstallObjectCommands() { cBatchEngine::InstallObjectCommands(&ObjectCommands()); }

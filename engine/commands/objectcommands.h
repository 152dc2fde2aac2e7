// The object commands of every engine: the families' rows in the order the check looks at them, the
// refusals for lines from outside clients, and the plug-in aliases for every name no family has.
#pragma once
#include <unordered_map>
#include <string>

#include "engine/commands/commandtable.h"
#include "engine/run/batchengine.h"

class cObjectCommandTable : public cObjectCommands {
 public:
  cObjectCommandTable();

  int32_t Check(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
                cCommandNode& node) override;
  void Execute(cBatchEngine& engine, const wxString& nameSpace, const wxString& command,
               cCommandNode& node) override;

  // "AllowRemoteSystemCommands": lines from HTTP and remote clients may use the dangerous families.
  void SetAllowOutsideSystemCommands(bool on) { allowOutsideSystemCommands = on; }

  // The row of the names, null when neither the command nor its namespace has one.
  const cCommandRow* Find(const wxString& nameSpace, const wxString& command) const;

 private:
  void Add(std::span<const cCommandRow> rows);
  std::unordered_map<std::string, const cCommandRow*> rows;
  bool allowOutsideSystemCommands = false;
};

// The process's table, installed into the engines.
cObjectCommandTable& ObjectCommands();
void InstallObjectCommands();

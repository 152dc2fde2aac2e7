// What the algae page tests share: a stand-in for the bus device that posts what the instrument reports, and
// a recorder of what the pages post.
#pragma once
#include <string>
#include <vector>

#include "core/channels.h"
#include "core/commandprocessor.h"
#include "core/varcommand.h"

namespace algaepagebus {

struct cBusStandIn : cCommandProcessor {
  void List(const char* name, std::vector<int> values, int channel = ch_OtherVars) {
    PostCommand(std::make_unique<cVarListCommand>(channel, name, values, -1));
  }
  void Setting(const wxString& name, int value) { PostCommand(std::make_unique<cVarCommand>(ch_Setting, name, value, -1)); }
  void Plain(const char* text) { PostCommand(std::make_unique<cCommand>(ch_Unknown, text)); }
};

// "channel name=text" for variables, "channel name=v v v" for lists, "plain text" for plain commands.
struct cRecorder : cCommandProcessor {
  cRecorder() { Subscribe({ch_Unknown, ch_Setting, ch_OtherVars}, cc_None, false); }
  void OnPlainCommand(cCommand* command) override { seen.push_back("plain " + command->text.utf8_string()); }
  void OnVariableCommand(cVarCommand* command) override {
    std::string line = std::to_string(command->channel) + " " + command->name.utf8_string() + "=";
    if (auto* list = dynamic_cast<cVarListCommand*>(command)) {
      for (size_t i = 0; i < list->values.size(); ++i) line += (i ? " " : "") + std::to_string(list->values[i]);
    } else {
      line += command->text.utf8_string();
    }
    seen.push_back(line);
  }
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
  std::vector<std::string> seen;
};

}  // namespace algaepagebus

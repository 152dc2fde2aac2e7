// Straight-line programs run to their last statement with the program kept, so that a test reads the
// variables the commands wrote: the end of a program deletes its variables, and one step more runs it anew.
#pragma once
#include <string>
#include <vector>

#include "tests/engine/commands/commandsfixture.h"

namespace programrun {

class ProgramRunTest : public commandtest::CommandsTest {
 protected:
  // Steps once per line; a last line of its own holds the program. What was posted meanwhile.
  std::vector<std::string> Run(const std::string& source) {
    NewEngine(source + "\n$endOfTest = 0");
    log.clear();
    const size_t lines = engine->GetSourceLines().size() - 1;
    for (size_t i = 0; i < lines; ++i) engine->Step();
    return log;
  }
  std::string Text(const std::string& name) const {
    return engine->Program()->variables.GetStringValue(wxString::FromUTF8(name)).utf8_string();
  }
};

}  // namespace programrun

// What the batch fuzz target does with one input, shared with the test that replays its corpus: the bytes as
// a batch program's source, compiled and, when it compiles, stepped.
#pragma once
#include <cstdint>
#include <string>

#include "batch/batchparser.h"
#include "batch/commandnode.h"
#include "core/tools/codepage.h"

namespace qvfuzz {

// Accepts every object command and runs none: the program's own statements are what is stepped.
class cFuzzCommands : public cBatchCommandHandler {
 public:
  int32_t CheckCommand(const wxString&, const wxString&, cCommandNode&) override { return accepted; }
  void ExecuteCommand(const wxString&, const wxString&, cCommandNode&) override {}
};

// A batch program compiled, and when it compiles, stepped as the engine steps it for at most 200 lines, so
// that a loop in the program ends the input instead of the run.
inline void CompileAndStep(const std::string& bytes) {
  cFuzzCommands commands;
  cBatchParser program(BytesToText(bytes), &commands);
  program.Parse();
  if (program.errorLine != -1) return;
  program.Reset();
  for (int lines = 0; lines < 200 && program.runContext.GetNextLineNr() != 0; ++lines)
    if (!program.runContext.Run()) break;
}

}  // namespace qvfuzz

// The program object of one compiled batch program: the generated parser, the scanner, the program's
// variables and its run context. The engine makes one per compile, parses once, keeps it only when no error
// was recorded, and deletes it as a whole.
#pragma once
#include <wx/string.h>

#include <cstdint>

#include "batch/batchgrammar.hpp"
#include "batch/node.h"
#include "batch/parseactions.h"
#include "batch/runcontext.h"
#include "batch/scanner.h"
#include "batch/variables.h"

class cBatchCommandHandler;
class cBatchEventListener;
class cVariableChangeListener;

class cBatchParser : public yy::BatchParserBase {
 public:
  // The handler checks object commands while parsing and runs them later; the listeners may be null.
  cBatchParser(const wxString& source, cBatchCommandHandler* handler, cBatchEventListener* eventListener = nullptr,
               cVariableChangeListener* changeListener = nullptr);
  ~cBatchParser() override = default;
  cBatchParser(const cBatchParser&) = delete;
  cBatchParser& operator=(const cBatchParser&) = delete;

  // 0 when the input was accepted, 1 when the parse ended at a syntax error. Judge the compile by errorLine:
  // an accepted parse can still carry a semantic error. A second call parses nothing and answers 1.
  int32_t Parse();
  // Keeps the first error with the scanner's line and writes every one to the standard error stream.
  void Error(const char* message);
  // Before the program runs: variables back to their start values, the run context to its first line.
  void Reset();

  // The grammar's token source; the token's value goes to tokenValue.
  int NextToken(cNodePointer& tokenValue);
  // Keeps the error when it is the first with keptLine, and prints it with printedLine.
  void ReportError(const wxString& message, int32_t keptLine, int32_t printedLine);

  cNodePointer value;  // the scanner's value slot: the current token's value
  Scanner scanner;
  cVariables variables;
  cBatchRunContext runContext;
  cBatchCommandHandler* commandHandler;  // not owned
  wxString errorText;
  int32_t errorLine = -1;
  cParseActions actions;

 private:
  bool parsed = false;
};

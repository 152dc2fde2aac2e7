/*
 * Connects scanner, generated parser, variables and run context into one program object. The
 * constructor wires them together, Parse lets the grammar pull tokens through NextToken, and
 * errors from the scanner and the grammar meet in ReportError.
 */
#include "batch/batchparser.h"

#include <exception>
#include <iostream>

#include "batch/batchtokens.h"
#include "core/tools/texttools.h"

// Checks each named token at compile time, so that a number changed in the grammar or in the table
// alone stops the build.
#define QV_SAME_TOKEN_ID(symbol, id, name)                                                  \
  static_assert(static_cast<int>(yy::BatchParserBase::token::symbol) == batchtoken::symbol, \
                "the grammar's id of " #symbol " is the scanner's");
QV_BATCH_TOKEN_TABLE(QV_SAME_TOKEN_ID)
#undef QV_SAME_TOKEN_ID
static_assert(static_cast<int>(yy::BatchParserBase::token::QUOTE) == batchtoken::QUOTE);

cBatchParser::cBatchParser(const wxString& source, cBatchCommandHandler* handler, cBatchEventListener* eventListener,
                           cVariableChangeListener* changeListener)
    : yy::BatchParserBase(*this), commandHandler(handler), actions(*this) {
  runContext.commandHandler = handler;
  scanner.SetVariables(&variables);
  scanner.SetValueSlot(&value);
  // The sink holds this object's address, which is one reason why the parser must not be copied.
  scanner.SetErrorSink([this](const wxString& message, int32_t lineNr) { ReportError(message, lineNr, lineNr); });
  scanner.SetSource(source);
  variables.SetChangeListener(changeListener);
  runContext.eventListener = eventListener;
}

int32_t cBatchParser::Parse() {
  if (parsed) return 1;
  // Set before parsing, so a failed parse cannot be repeated either.
  parsed = true;
  try {
    return parse() == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    // Only running out of memory gets here; the caller must still see a failed compile, not an exception.
    Error(e.what());
    return 1;
  }
}

void cBatchParser::Error(const char* message) {
  ReportError(wxString::FromUTF8(message), scanner.GetLineNr(), scanner.GetLineNr());
}

void cBatchParser::ReportError(const wxString& message, int32_t keptLine, int32_t printedLine) {
  // A message may quote the program's text, which an outside client sent.
  const wxString shown = BoundOutsideText(message, kShownMessageLimit);
  // -1 means no error so far. Later errors are printed but leave the first text and line alone.
  if (errorLine == -1) {
    errorText = shown;
    errorLine = keptLine;
  }
  std::cerr << shown.utf8_string() << " in  --- line " << printedLine << std::endl;
}

void cBatchParser::Reset() {
  variables.Reset();
  runContext.Reset();
}

int cBatchParser::NextToken(cNodePointer& tokenValue) {
  int32_t token = scanner.Lex();
  // Read after Lex, because the scanner writes the token's value into this slot.
  tokenValue = value;
  // The grammar takes 0 as the end of the input, and a negative code is turned into it.
  return token > 0 ? token : 0;
}

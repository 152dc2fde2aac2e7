// The parser's token source: feeds the program text to a yyFlexLexer, drops the tokens that the grammar never
// sees, counts lines, merges runs of line ends and builds the semantic value (a syntax-tree node) of each
// token.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "batch/node.h"

class cVariables;
class yyFlexLexer;

class Scanner {
 public:
  // Told of text that cannot be scanned: a character outside ISO-8859-15 or one that no rule takes.
  using ErrorSink = std::function<void(const wxString& message, int32_t lineNr)>;

  Scanner();
  virtual ~Scanner();
  Scanner(const Scanner&) = delete;
  Scanner& operator=(const Scanner&) = delete;

  // Null makes bare tokens: no values and no line counting.
  void SetValueSlot(cNodePointer* slot) { valueSlot = slot; }
  void SetVariables(cVariables* scope) { variables = scope; }
  void SetErrorSink(ErrorSink sink) { errorSink = std::move(sink); }

  // Replaces the text, the stream and the lexer. Text that ISO-8859-15 cannot hold scans as empty and is
  // reported with the first such character and its line.
  void SetSource(const wxString& programText);
  // The next token for the grammar, its value stored in the slot; 0 at the end of the input.
  int32_t Lex();

  // The line that the scan has reached: every line end before the current token is counted.
  int32_t GetLineNr() const { return lineNr; }

 private:
  int32_t NextGrammarToken();
  cNodePointer MakeValue(int32_t token) const;
  wxString Lexeme() const;
  void ReportRejected(int32_t token);

  std::unique_ptr<yyFlexLexer> lexer;  // none until SetSource
  cNodePointer* valueSlot = nullptr;   // not owned
  int32_t lineNr = 1;
  cVariables* variables = nullptr;  // not owned
  bool lineEndPending = false;
  std::string text;  // ISO-8859-15 bytes
  std::unique_ptr<std::istringstream> input;
  ErrorSink errorSink;
};

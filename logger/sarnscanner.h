// The logger parser's token source: the batch language's generated scanner, its tokens renumbered into the
// logger grammar's, each with a text value and the line it stands on.
#pragma once
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

class yyFlexLexer;

// The logger grammar's named tokens (the parser's numbers); characters keep their codes.
namespace sarntoken {
enum : int32_t {
  NUMBER = 257,
  VARIABLE,
  VARCH,
  CHANNELNUMBER,
  CHANNELVAR,
  TEXT,
  CR,
  IDENTIFIER,
  TIME,
  IF,
  ELSEIF,
  ELSE,
  ENDIF,
  DO,
  UNTIL,
  WHILE,
  WEND,
  WAIT,
  FOR,
  DOWNTO,
  TO,
  STEP,
  NEXT,
  DELAY,
  CONTDELAY,
  AT,
  STOP,
  BREAK,
  END,
  INPUTOK,
  INPUTYN,
  INPUT,
  PRINT,
  COMMENT,
  LOG,
  GOSUB,
  RETURN,
  INCLUDE,
  LOCAL,
  CARD,
  TIMESWITCH,
  CASE,
  ENDCASE,
  ENDTIMESWITCH,
  FROM,
  AS,
  OR,
  AND,
  NE,
  LE,
  GE,
  INC,
  DEC,
  NEG
};
static_assert(NEG == 310);
}  // namespace sarntoken

// The description of a scanner token in the token trace: a character for codes below 257, else its name.
wxString DescribeSarnToken(int32_t scannerToken);

class SarnScanner {
 public:
  // Told of source text that cannot be compiled, with the line it stands on.
  using ErrorSink = std::function<void(const wxString& message, int32_t lineNr)>;

  SarnScanner();
  virtual ~SarnScanner();
  SarnScanner(const SarnScanner&) = delete;
  SarnScanner& operator=(const SarnScanner&) = delete;

  void SetValueSlot(wxString* slot) { valueSlot = slot; }
  void SetErrorSink(ErrorSink sink) { errorSink = std::move(sink); }

  // Windows-1252 bytes of the text; a character the code page lacks empties the source and is reported, with
  // its line, at the first Lex. The line counter carries on.
  void SetSource(const wxString& programText);
  // The next token of the logger grammar, its value in the slot; 0 at the end of the input.
  int32_t Lex();
  int32_t GetLineNr() const { return lineNr; }

 private:
  int32_t NextScannerToken();
  wxString Lexeme() const;

  std::unique_ptr<yyFlexLexer> lexer;
  wxString* valueSlot = nullptr;  // not owned
  int32_t lineNr = 1;
  bool lineEndPending = false;
  std::string source;
  wxString sourceError;
  int32_t sourceErrorLine = 0;
  std::unique_ptr<std::istringstream> input;
  ErrorSink errorSink;
};
